#pragma once
#include "host/hostglobal.h"
#include <QProgressBar>

struct VaneProgressBarPrivate;

// The UI kit's slim progress bar, drawn from its theme class.
class HOST_API VaneProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit VaneProgressBar(QWidget *parent = nullptr);
    ~VaneProgressBar() override;

    void applyThemeClass(const QString &themeClass);
    void setProgressingAnimation(int animation);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VaneProgressBarPrivate *d;
};
