#pragma once
#include "host/hostglobal.h"
#include <QLabel>

class VaneClickableLabelPrivate;

// The UI kit's label that reports a click; links underline by their underline mode.
class HOST_API VaneClickableLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VaneClickableLabel(QWidget *parent = nullptr);
    ~VaneClickableLabel() override;

    void applyThemeClass(const QString &themeClass);
    void setStateActive(bool active);
    // The kit's underline modes; their meaning is the kit's (2: underlined on hover).
    void setUnderlineMode(int mode);

signals:
    void labelClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    VaneClickableLabelPrivate *d;
};
