#pragma once
#include "vanedialog.h"
#include <QIcon>

class QHBoxLayout;
class QSpacerItem;
class QVBoxLayout;
class VaneButton;
class VaneContentDlgPrivate;

// The UI kit's message dialog: icon, title, content (with an optional custom widget) and up to three
// buttons (kinds 0, 1, 2), each ending the dialog with its own result. The buttons' events pass through the
// dialog's eventFilter; subclasses may build the button area themselves and handle button 2.
class HOST_API VaneContentDlg : public VaneDialog
{
    Q_OBJECT
public:
    enum ButtonKind { FirstButton = 0, SecondButton = 1, ThirdButton = 2 };

    explicit VaneContentDlg(int iconType, QWidget *parent = nullptr);
    ~VaneContentDlg() override;

    void setTitle(const QString &title);
    void setTitleIcon(const QIcon &icon);
    void setContent(const QString &content);
    // Places a widget in the content column at the position (-1: last); the option is the kit's.
    void setCustomContentWidget(QWidget *widget, int position, int option);
    // The title area as a drag area of the fixed size.
    void setTitleHitTest(bool on, const QSize &fixedSize);
    QWidget *titleArea() const;
    // A widget the button area shows at its left.
    void setButtonAreaWidget(QWidget *widget);
    void setButtonVisible(int kind, bool visible);
    void setButtonResult(int kind, int result);
    void setButtonText(int kind, const QString &text);

protected:
    void init() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Button 2: ends the dialog with its result.
    virtual void onRightButtonClicked();
    // Lays out the buttons at the bottom of the main layout.
    virtual void initButtonArea();
    // Applies the theme again.
    virtual void changeStyle();

    QVBoxLayout *mainLayout() const;
    QHBoxLayout *buttonLayout() const;
    void setButtonLayout(QHBoxLayout *layout);
    QWidget *buttonAreaWidget() const;
    QSpacerItem *buttonSpacer() const;
    void setButtonSpacer(QSpacerItem *spacer);
    VaneButton *ensureButton(int kind);

private:
    VaneContentDlgPrivate *d;
};
