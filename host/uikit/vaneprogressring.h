#pragma once
#include "host/hostglobal.h"
#include <QWidget>

class VaneProgressRingPrivate;

// The UI kit's busy ring: an arc that turns while the ring is shown.
class HOST_API VaneProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit VaneProgressRing(QWidget *parent = nullptr);
    ~VaneProgressRing() override;

    void setRadius(int radius);
    void setBorderWidth(int width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    VaneProgressRingPrivate *d;
};
