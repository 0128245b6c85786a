#pragma once
#include "vanebutton.h"

// The UI kit's title-bar close button.
class HOST_API VaneCloseButton : public VaneButton
{
    Q_OBJECT
public:
    explicit VaneCloseButton(bool flag, QWidget *parent = nullptr);
    ~VaneCloseButton() override;
};
