#pragma once
#include "vanedialog.h"

class VaneContentDlgPrivate;

// The UI kit's message dialog: icon, title, content and up to three buttons (kinds 0, 1, 2), each ending
// the dialog with its own result.
class HOST_API VaneContentDlg : public VaneDialog
{
    Q_OBJECT
public:
    enum ButtonKind { FirstButton = 0, SecondButton = 1, ThirdButton = 2 };

    explicit VaneContentDlg(int iconType, QWidget *parent = nullptr);
    ~VaneContentDlg() override;

    void setTitle(const QString &title);
    void setContent(const QString &content);
    void setButtonVisible(int kind, bool visible);
    void setButtonResult(int kind, int result);
    void setButtonText(int kind, const QString &text);

private:
    VaneContentDlgPrivate *d;
};
