#pragma once
#include "host/hostglobal.h"
#include <QLabel>

// The UI kit's label: font and colour come from its theme class.
class HOST_API VaneLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VaneLabel(QWidget *parent = nullptr);
    ~VaneLabel() override;

    void applyThemeClass(const QString &themeClass);
    QString themeClass() const { return m_themeClass; }

private:
    void applyTheme();
    QString m_themeClass;
};
