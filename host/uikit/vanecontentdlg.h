#pragma once
#include "vanedialog.h"

class QLabel;
class VaneButton;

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
    QString title() const;
    void setContent(const QString &content);
    QString content() const;
    void setButtonVisible(int kind, bool visible);
    bool isButtonVisible(int kind) const;
    void setButtonResult(int kind, int result);
    void setButtonText(int kind, const QString &text);
    QString buttonText(int kind) const;
    VaneButton *button(int kind) const;

    int exec() override;
    void open() override;

private:
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_content = nullptr;
    VaneButton *m_buttons[3] = {nullptr, nullptr, nullptr};
    int m_results[3] = {QDialog::Accepted, QDialog::Rejected, QDialog::Rejected};
};
