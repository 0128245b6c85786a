#pragma once
#include "host/hostglobal.h"
#include <QWidget>

class VaneWidgetPrivate;

// The UI kit's plain widget: a themed surface when its theme class has a background.
class HOST_API VaneWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VaneWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VaneWidget() override;

    void applyThemeClass(const QString &themeClass);
    QString themeClass() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VaneWidgetPrivate *d;
};
