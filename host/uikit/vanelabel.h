#pragma once
#include "host/hostglobal.h"
#include <QLabel>

class VaneLabelPrivate;

// The UI kit's label: font and colour come from its theme class.
class HOST_API VaneLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VaneLabel(QWidget *parent = nullptr);
    ~VaneLabel() override;

    void applyThemeClass(const QString &themeClass);

private:
    VaneLabelPrivate *d;
};
