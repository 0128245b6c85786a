/*
 * Builds a message dialog: an icon beside a title, the content below them, and a row of three
 * buttons whose clicks end the dialog with a result kept per button kind. Callers set it up by
 * kind, 0 to 2, and then call exec() or open(). Both count the call in SimVaneTheme and, when a
 * hook is installed there, take the answer from it instead of showing the dialog themselves.
 * Without a hook the base class runs the dialog.
 */
#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanelabel.h"
#include "simvanetheme.h"
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

VaneContentDlg::VaneContentDlg(int iconType, QWidget *parent)
    : VaneDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    applyThemeClass(QStringLiteral("default"), false);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(24, 24);
    const QString iconPath = iconType == 0 ? QStringLiteral(":/vaneui/icons/dialog_warning_24.svg")
                                           : QStringLiteral(":/vaneui/icons/dialog_info_24.svg");
    m_icon->setPixmap(QIcon(iconPath).pixmap(24, 24));
    auto *title = new VaneLabel(this);
    title->applyThemeClass(QStringLiteral("VaneContentDlg_title"));
    m_title = title;
    auto *content = new VaneLabel(this);
    content->applyThemeClass(QStringLiteral("VaneContentDlg_content"));
    content->setWordWrap(true);
    m_content = content;

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(24, 24, 24, 24);
    main->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(m_icon);
    titleRow->addWidget(m_title, 1);
    main->addLayout(titleRow);
    auto *contentRow = new QHBoxLayout;
    // The icon's 24 pixels and the title row's spacing of 12 make 36, which lines the content up
    // with the title.
    contentRow->setContentsMargins(36, 0, 0, 0);
    contentRow->addWidget(m_content);
    main->addLayout(contentRow);
    main->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    // Kind 0 gets the major look; the empty strings leave kinds 1 and 2 without a theme class
    // call.
    static const char *const kinds[] = {"VaneButton_Text_Major", "", ""};
    for (int kind = 2; kind >= 0; --kind) {
        auto *b = new VaneButton(VaneButton::StandardSize, this);
        b->setFixedHeight(32);
        b->setMinimumWidth(88);
        if (*kinds[kind])
            b->applyThemeClass(QString::fromLatin1(kinds[kind]));
        // The result is looked up at the click, so a setButtonResult() made after construction
        // still counts.
        connect(b, &QPushButton::clicked, this, [this, kind] { done(m_results[kind]); });
        m_buttons[kind] = b;
    }
    m_buttons[0]->setText(tr("OK"));
    m_buttons[1]->hide();
    m_buttons[2]->setText(tr("Cancel"));
    // Adding from 2 down to 0 after the stretch puts kind 0 at the far right in a left-to-right
    // layout.
    for (int kind = 2; kind >= 0; --kind)
        buttons->addWidget(m_buttons[kind]);
    main->addLayout(buttons);
    setFixedSize(400, 160);
}

VaneContentDlg::~VaneContentDlg() = default;

void VaneContentDlg::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString VaneContentDlg::title() const
{
    return m_title->text();
}

void VaneContentDlg::setContent(const QString &content)
{
    m_content->setText(content);
}

QString VaneContentDlg::content() const
{
    return m_content->text();
}

void VaneContentDlg::setButtonVisible(int kind, bool visible)
{
    if (VaneButton *b = button(kind))
        b->setVisible(visible);
}

bool VaneContentDlg::isButtonVisible(int kind) const
{
    VaneButton *b = button(kind);
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for all
    // three buttons until the dialog is on screen.
    return b && !b->isHidden();
}

void VaneContentDlg::setButtonResult(int kind, int result)
{
    if (kind >= 0 && kind < 3)
        m_results[kind] = result;
}

void VaneContentDlg::setButtonText(int kind, const QString &text)
{
    if (VaneButton *b = button(kind))
        b->setText(text);
}

QString VaneContentDlg::buttonText(int kind) const
{
    VaneButton *b = button(kind);
    return b ? b->text() : QString();
}

// Gives null for a kind outside 0 to 2. The accessors above test for it, so an unknown kind
// changes nothing and reads as hidden, with an empty text.
VaneButton *VaneContentDlg::button(int kind) const
{
    return kind >= 0 && kind < 3 ? m_buttons[kind] : nullptr;
}

int VaneContentDlg::exec()
{
    SimVaneTheme &kit = SimVaneTheme::instance();
    ++kit.execCount;
    if (kit.execHook) {
        // Answer at once, on the caller's stack, without a nested event loop.
        const auto hook = kit.execHook;
        // hook is a copy, so the function may replace or clear kit.execHook while it is running.
        const int result = hook(this);
        // Stores the code without sending finished() or accepted(), whereas open() ends through
        // done(), which does signal.
        setResult(result);
        return result;
    }
    return VaneDialog::exec();
}

void VaneContentDlg::open()
{
    SimVaneTheme &kit = SimVaneTheme::instance();
    ++kit.execCount;
    if (kit.execHook) {
        // Ended with the hook's answer on the caller's stack, as a user's click would end it later.
        const auto hook = kit.execHook;
        // The hook may delete the dialog. self is null then, and done() must not be called.
        QPointer<VaneContentDlg> self(this);
        const int result = hook(this);
        if (self)
            done(result);
        return;
    }
    VaneDialog::open();
}
