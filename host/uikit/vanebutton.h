#pragma once
#include "host/hostglobal.h"
#include <QPushButton>

class VaneButtonPrivate;

// The UI kit's button of a kit size type, drawn from its theme class (flat icon button without one).
class HOST_API VaneButton : public QPushButton
{
    Q_OBJECT
public:
    // The kit's size types; their meaning is the kit's.
    enum SizeType { CheckBoxSize = 1, StandardSize = 2 };

    explicit VaneButton(int sizeType, QWidget *parent = nullptr);
    ~VaneButton() override;

    void applyThemeClass(const QString &themeClass);
    // The kit's look of a button that waits for an answer.
    void setWaitingStyle(bool waiting);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VaneButtonPrivate *d;
};
