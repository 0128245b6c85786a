#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanelabel.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

class VaneContentDlgPrivate : public SimPrivate<VaneContentDlg, VaneContentDlgPrivate>
{
public:
    explicit VaneContentDlgPrivate(VaneContentDlg *dialog) : SimPrivate(dialog) {}

    VaneButton *button(int kind) const { return kind >= 0 && kind < 3 ? buttons[kind] : nullptr; }

    QLabel *icon = nullptr;
    QLabel *title = nullptr;
    QLabel *content = nullptr;
    VaneButton *buttons[3] = {nullptr, nullptr, nullptr};
    int results[3] = {QDialog::Accepted, QDialog::Rejected, QDialog::Rejected};
};

VaneContentDlg::VaneContentDlg(int iconType, QWidget *parent)
    : VaneDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), d(new VaneContentDlgPrivate(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    applyThemeClass(QStringLiteral("default"), false);
    d->icon = new QLabel(this);
    d->icon->setFixedSize(24, 24);
    const QString iconPath = iconType == 0 ? QStringLiteral(":/vaneui/icons/dialog_warning_24.svg")
                                           : QStringLiteral(":/vaneui/icons/dialog_info_24.svg");
    d->icon->setPixmap(QIcon(iconPath).pixmap(24, 24));
    auto *title = new VaneLabel(this);
    title->applyThemeClass(QStringLiteral("VaneContentDlg_title"));
    d->title = title;
    auto *content = new VaneLabel(this);
    content->applyThemeClass(QStringLiteral("VaneContentDlg_content"));
    content->setWordWrap(true);
    d->content = content;

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(24, 24, 24, 24);
    main->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(d->icon);
    titleRow->addWidget(d->title, 1);
    main->addLayout(titleRow);
    auto *contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(36, 0, 0, 0);
    contentRow->addWidget(d->content);
    main->addLayout(contentRow);
    main->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    static const char *const kinds[] = {"VaneButton_Text_Major", "", ""};
    for (int kind = 2; kind >= 0; --kind) {
        auto *b = new VaneButton(VaneButton::StandardSize, this);
        b->setFixedHeight(32);
        b->setMinimumWidth(88);
        if (*kinds[kind])
            b->applyThemeClass(QString::fromLatin1(kinds[kind]));
        connect(b, &QPushButton::clicked, this, [this, kind] { done(d->results[kind]); });
        d->buttons[kind] = b;
    }
    d->buttons[0]->setText(tr("OK"));
    d->buttons[1]->hide();
    d->buttons[2]->setText(tr("Cancel"));
    for (int kind = 2; kind >= 0; --kind)
        buttons->addWidget(d->buttons[kind]);
    main->addLayout(buttons);
    setFixedSize(400, 160);
}

VaneContentDlg::~VaneContentDlg()
{
    delete d;
}

void VaneContentDlg::setTitle(const QString &title)
{
    d->title->setText(title);
}

void VaneContentDlg::setContent(const QString &content)
{
    d->content->setText(content);
}

void VaneContentDlg::setButtonVisible(int kind, bool visible)
{
    if (VaneButton *b = d->button(kind))
        b->setVisible(visible);
}

void VaneContentDlg::setButtonResult(int kind, int result)
{
    if (kind >= 0 && kind < 3)
        d->results[kind] = result;
}

void VaneContentDlg::setButtonText(int kind, const QString &text)
{
    if (VaneButton *b = d->button(kind))
        b->setText(text);
}

namespace hostsim
{

QString contentDlgTitle(const VaneContentDlg *dialog)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    return p ? p->title->text() : QString();
}

QString contentDlgContent(const VaneContentDlg *dialog)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    return p ? p->content->text() : QString();
}

QString contentDlgButtonText(const VaneContentDlg *dialog, int kind)
{
    const VaneButton *b = contentDlgButton(dialog, kind);
    return b ? b->text() : QString();
}

bool isContentDlgButtonVisible(const VaneContentDlg *dialog, int kind)
{
    const VaneButton *b = contentDlgButton(dialog, kind);
    return b && !b->isHidden();
}

VaneButton *contentDlgButton(const VaneContentDlg *dialog, int kind)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    return p ? p->button(kind) : nullptr;
}

} // namespace hostsim
