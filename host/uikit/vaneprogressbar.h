#pragma once
#include "host/hostglobal.h"
#include <QProgressBar>

// The UI kit's slim progress bar, drawn from its theme class.
class HOST_API VaneProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit VaneProgressBar(QWidget *parent = nullptr);
    ~VaneProgressBar() override;

    void applyThemeClass(const QString &themeClass);
    QString themeClass() const { return m_themeClass; }
    void setProgressingAnimation(int animation);
    int progressingAnimation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_themeClass;
    int m_animation = 0;
};
