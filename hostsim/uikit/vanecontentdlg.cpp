/*
 * Builds a message dialog with an icon and title, a content column and three buttons, and sizes it
 * to what it holds. The constructor makes the widgets, the setters fill them in, and init() then
 * adds the button row and fixes the size. What affects the size or the button row therefore has to
 * be set before init(). A button click ends the dialog with the result stored for its kind, while
 * the close button rejects. The hostsim functions read the private object so that a test can see
 * what was set.
 */
#include "host/uikit/vanecontentdlg.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vaneclosebutton.h"
#include "host/uikit/vanelabel.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include "simvanetheme.h"
#include <QHBoxLayout>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

class VaneContentDlgPrivate : public SimPrivate<VaneContentDlg, VaneContentDlgPrivate>
{
public:
    explicit VaneContentDlgPrivate(VaneContentDlg *dialog) : SimPrivate(dialog) {}

    // Kinds run from 0 to 2; any other gives null, which the callers test for.
    VaneButton *button(int kind) const { return kind >= 0 && kind < 3 ? buttons[kind] : nullptr; }

    QWidget *titleArea = nullptr;
    QLabel *icon = nullptr;
    QLabel *title = nullptr;
    QLabel *content = nullptr;
    VaneCloseButton *closeButton = nullptr;
    QVBoxLayout *main = nullptr;
    QVBoxLayout *contentColumn = nullptr;
    QHBoxLayout *buttonLayout = nullptr;
    QSpacerItem *buttonSpacer = nullptr;
    // The QPointers turn null when the widget is deleted elsewhere, so neither the button row nor
    // a test gets a dangling pointer.
    QPointer<QWidget> buttonAreaWidget;
    QPointer<QWidget> customContent;
    bool titleHitTest = false;
    QSize titleHitTestSize;
    QIcon titleIcon;
    int styleChanges = 0;
    VaneButton *buttons[3] = {nullptr, nullptr, nullptr};
    // Indexed by kind, like the buttons: kind 0 accepts and the other two reject until
    // setButtonResult() says otherwise.
    int results[3] = {QDialog::Accepted, QDialog::Rejected, QDialog::Rejected};
};

VaneContentDlg::VaneContentDlg(int iconType, QWidget *parent)
    : VaneDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), d(new VaneContentDlgPrivate(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    applyThemeClass(QStringLiteral("default"), false);
    d->titleArea = new QWidget(this);
    d->icon = new QLabel(d->titleArea);
    d->icon->setFixedSize(24, 24);
    const QString iconPath = iconType == 0 ? QStringLiteral(":/vaneui/icons/dialog_warning_24.svg")
                                           : QStringLiteral(":/vaneui/icons/dialog_info_24.svg");
    d->icon->setPixmap(QIcon(iconPath).pixmap(24, 24));
    auto *title = new VaneLabel(d->titleArea);
    title->applyThemeClass(QStringLiteral("VaneContentDlg_title"));
    d->title = title;
    d->closeButton = new VaneCloseButton(true, d->titleArea);
    d->closeButton->setFixedSize(24, 24);
    // Closing does not look at the stored results: it rejects even if every button has been given
    // another code.
    connect(d->closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *content = new VaneLabel(this);
    content->applyThemeClass(QStringLiteral("VaneContentDlg_content"));
    content->setWordWrap(true);
    d->content = content;

    d->main = new QVBoxLayout(this);
    d->main->setContentsMargins(24, 24, 24, 24);
    d->main->setSpacing(12);
    auto *titleRow = new QHBoxLayout(d->titleArea);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    titleRow->addWidget(d->icon);
    titleRow->addWidget(d->title, 1);
    titleRow->addWidget(d->closeButton, 0, Qt::AlignTop);
    d->main->addWidget(d->titleArea);
    d->contentColumn = new QVBoxLayout;
    // The indent is the icon's 24 plus the row spacing of 12, which lines the content up under the
    // title.
    d->contentColumn->setContentsMargins(36, 0, 0, 0);
    d->contentColumn->setSpacing(0);
    d->contentColumn->addWidget(d->content);
    d->main->addLayout(d->contentColumn);
    // Takes up spare height, so the button row that init() adds after it sits at the bottom.
    d->main->addStretch();
    static const char *const kinds[] = {"VaneButton_Text_Major", "", ""};
    // Widgets take their tab order from their creation, so going from 2 down to 0 makes the focus
    // move in the order in which the row lists the buttons.
    for (int kind = 2; kind >= 0; --kind) {
        auto *b = new VaneButton(VaneButton::StandardSize, this);
        b->setFixedHeight(32);
        b->setMinimumWidth(88);
        if (*kinds[kind])
            b->applyThemeClass(QString::fromLatin1(kinds[kind]));
        // This kind ends through onRightButtonClicked(), the others straight through done(). Both
        // read the result at the click, so a code set after construction counts.
        if (kind == ThirdButton)
            connect(b, &QPushButton::clicked, this, [this] { onRightButtonClicked(); });
        else
            connect(b, &QPushButton::clicked, this, [this, kind] { done(d->results[kind]); });
        // The buttons' events pass through the dialog, which may show tips for them.
        b->installEventFilter(this);
        d->buttons[kind] = b;
    }
    d->buttons[0]->setText(tr("OK"));
    // An explicit hide() keeps this button out of the row when the dialog is shown, until
    // setButtonVisible() brings it back.
    d->buttons[1]->hide();
    d->buttons[2]->setText(tr("Cancel"));
    setFixedSize(400, 160);
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, [this] { changeStyle(); });
}

VaneContentDlg::~VaneContentDlg()
{
    // The buttons are children and outlive this destructor body. With the filter left on, their
    // last events could reach a dialog whose private object is gone. This needs the three buttons
    // to be still alive here.
    for (VaneButton *b : d->buttons)
        b->removeEventFilter(this);
    delete d;
}

void VaneContentDlg::init()
{
    // The row has to be in the layout before the measuring below, or the height would leave no
    // room for the buttons.
    initButtonArea();
    changeStyle();
    VaneDialog::init();
    // At least the kit's width, wider for a custom content row; the height follows the wrapped contents.
    // Never narrower than the contents can go: the row would be squeezed, and the wrapped text measured at a
    // width the layout then does not give it.
    setMinimumSize(0, 0);
    // The constructor's fixed 400 by 160, or the size from an earlier run, is lifted before the
    // new one is worked out.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Brings the layout up to date with the texts and widgets set since, so the sizes read next
    // are current.
    d->main->activate();
    const QSize least = d->main->totalMinimumSize();
    // A wished width of 300 becomes 400, 520 stays and 900 becomes 680. Contents that need at
    // least 720 get 720, past the upper bound.
    const int width = qMax(least.width(), qBound(400, d->main->totalSizeHint().width(), 680));
    // Wrapped text gets taller as the width shrinks, so the height is asked for the width just
    // chosen.
    const int height = qMax(d->main->totalSizeHint().height(),
                            d->main->hasHeightForWidth() ? d->main->totalHeightForWidth(width) : 0);
    // With a least height of 140, a measured height of 120 still gives 160, and one of 210 gives
    // 210.
    setFixedSize(width, std::max({160, least.height(), height}));
}

bool VaneContentDlg::eventFilter(QObject *watched, QEvent *event)
{
    return VaneDialog::eventFilter(watched, event);
}

void VaneContentDlg::onRightButtonClicked()
{
    done(d->results[ThirdButton]);
}

void VaneContentDlg::initButtonArea()
{
    // A row created here is added to the main layout. One handed over through setButtonLayout() is
    // filled but not added, so whoever set it has to place it.
    if (!d->buttonLayout) {
        d->buttonLayout = new QHBoxLayout;
        d->buttonLayout->setSpacing(8);
        d->main->addLayout(d->buttonLayout);
    }
    // The stretch after the optional widget pushes the buttons to the far end, where kind 0 comes
    // last.
    if (d->buttonAreaWidget)
        d->buttonLayout->addWidget(d->buttonAreaWidget, 0, Qt::AlignLeft);
    d->buttonLayout->addStretch();
    for (int kind = 2; kind >= 0; --kind)
        d->buttonLayout->addWidget(d->buttons[kind]);
}

void VaneContentDlg::changeStyle()
{
    // Counts both the call from init() and those from theme changes: init() followed by one switch
    // gives 2.
    ++d->styleChanges;
    update();
}

void VaneContentDlg::setTitle(const QString &title)
{
    d->title->setText(title);
}

void VaneContentDlg::setTitleIcon(const QIcon &icon)
{
    // The label keeps just a pixmap, so the icon itself is stored for contentDlgTitleIcon().
    d->titleIcon = icon;
    d->icon->setPixmap(icon.pixmap(16, 16));
    // The label shrinks with the picture, from the constructor's 24 to 16.
    d->icon->setFixedSize(16, 16);
}

void VaneContentDlg::setContent(const QString &content)
{
    d->content->setText(content);
}

void VaneContentDlg::setCustomContentWidget(QWidget *widget, int position, int option)
{
    Q_UNUSED(option)
    if (!widget)
        return;
    d->customContent = widget;
    // Position 0 puts the widget above the text, 1 below it, and a negative one at the end. The
    // layout makes it a child of the dialog, which then deletes it. A second widget joins the
    // first in the column, but customContent remembers the later one.
    d->contentColumn->insertWidget(position, widget);
}

void VaneContentDlg::setTitleHitTest(bool on, const QSize &fixedSize)
{
    d->titleHitTest = on;
    d->titleHitTestSize = fixedSize;
}

QWidget *VaneContentDlg::titleArea() const
{
    return d->titleArea;
}

void VaneContentDlg::setButtonAreaWidget(QWidget *widget)
{
    // Stored until initButtonArea() places it, so it has to be set before init().
    d->buttonAreaWidget = widget;
}

void VaneContentDlg::setButtonVisible(int kind, bool visible)
{
    if (VaneButton *b = d->button(kind))
        b->setVisible(visible);
}

void VaneContentDlg::setButtonResult(int kind, int result)
{
    // Checked here because the results array is indexed directly, without the test in button().
    if (kind >= 0 && kind < 3)
        d->results[kind] = result;
}

void VaneContentDlg::setButtonText(int kind, const QString &text)
{
    if (VaneButton *b = d->button(kind))
        b->setText(text);
}

QVBoxLayout *VaneContentDlg::mainLayout() const
{
    return d->main;
}

QHBoxLayout *VaneContentDlg::buttonLayout() const
{
    // Null until init() has made the row or setButtonLayout() has given one.
    return d->buttonLayout;
}

void VaneContentDlg::setButtonLayout(QHBoxLayout *layout)
{
    d->buttonLayout = layout;
}

QWidget *VaneContentDlg::buttonAreaWidget() const
{
    return d->buttonAreaWidget;
}

QSpacerItem *VaneContentDlg::buttonSpacer() const
{
    return d->buttonSpacer;
}

void VaneContentDlg::setButtonSpacer(QSpacerItem *spacer)
{
    d->buttonSpacer = spacer;
}

VaneButton *VaneContentDlg::ensureButton(int kind)
{
    // Nothing needs creating, since the constructor makes all three buttons; a kind outside 0 to 2
    // gives null.
    return d->button(kind);
}

namespace hostsim
{

QString contentDlgTitle(const VaneContentDlg *dialog)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    return p ? p->title->text() : QString();
}

QIcon contentDlgTitleIcon(const VaneContentDlg *dialog)
{
    return VaneContentDlgPrivate::valueOf(dialog, &VaneContentDlgPrivate::titleIcon, QIcon());
}

QString contentDlgContent(const VaneContentDlg *dialog)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    return p ? p->content->text() : QString();
}

QWidget *contentDlgCustomWidget(const VaneContentDlg *dialog)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    return p ? p->customContent.data() : nullptr;
}

QSize contentDlgTitleHitTest(const VaneContentDlg *dialog)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    // While the hit test is off the answer is an invalid QSize, whatever size was stored with it.
    return p && p->titleHitTest ? p->titleHitTestSize : QSize();
}

QWidget *contentDlgCloseButton(const VaneContentDlg *dialog)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    return p ? p->closeButton : nullptr;
}

int contentDlgStyleChanges(const VaneContentDlg *dialog)
{
    return VaneContentDlgPrivate::valueOf(dialog, &VaneContentDlgPrivate::styleChanges, 0);
}

QString contentDlgButtonText(const VaneContentDlg *dialog, int kind)
{
    const VaneButton *b = contentDlgButton(dialog, kind);
    return b ? b->text() : QString();
}

bool isContentDlgButtonVisible(const VaneContentDlg *dialog, int kind)
{
    const VaneButton *b = contentDlgButton(dialog, kind);
    // isHidden() tells whether the button itself was hidden, so the answer also holds before the
    // dialog is shown, when isVisible() would be false for every button.
    return b && !b->isHidden();
}

VaneButton *contentDlgButton(const VaneContentDlg *dialog, int kind)
{
    const VaneContentDlgPrivate *p = VaneContentDlgPrivate::of(dialog);
    // Null for a missing private object as well as for a kind out of range, so the two functions
    // above need a single test.
    return p ? p->button(kind) : nullptr;
}

} // namespace hostsim
