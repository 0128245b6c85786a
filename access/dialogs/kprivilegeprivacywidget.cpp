/*
 * Runs one reminder or consent dialog from its record to a single answer. openWithInfo stores the
 * record, reports the showing, fills title, text, agreement row and button, and opens the dialog;
 * the finished signal then leads to onFinished, which reports the click, queues the deletion and
 * emits the answer. The codes from setVesperResource must be set before openWithInfo, because the
 * showing is already reported with them. Meanwhile hover events on the confirm button drive a tip
 * built on first use, and the title icon comes from the host's icon cache, at once or later by
 * signal.
 */
#include "kprivilegeprivacywidget.h"
#include "host/hostapplication.h"
#include "host/hostappmgr.h"
#include "host/hostprivilegeresource.h"
#include "host/hostservices.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vaneclickablelabel.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vanestyle.h"
#include "host/uikit/vanetooltip.h"
#include "host/uikit/vaneuires.h"
#include "host/web/websafety.h"
#include "module/ksartoentrycontext.h"
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

const char *const kBuiltInLogo = ":/icons_svg/other/zel_ai_logo.svg";
// Equal to QDialog::Accepted, so an accept() counts as confirmation too; onFinished reads every
// other result as a close.
const int kConfirmed = 1;

int scaled(int length)
{
    // The conversion cuts a fraction instead of rounding it: 2.5 becomes 2.
    return int(VaneStyle::dpiScaled(length));
}

// Works on a copy, so family and weight of the base font stay and only the size changes.
QFont pixelFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(scaled(pixels));
    return font;
}

// Null without a running host application; loadTitleIcon then falls back to the built-in logo and
// onIconLoadFinished does nothing.
HostAppMgr *iconManager()
{
    HostApplication *app = HostApplication::instance();
    return app ? app->getAppMgr() : nullptr;
}

} // namespace

// Leaves the confirm button as the visible one of the two set here and ties it to the result that
// onFinished looks for. The check box and the tip stay null until they are needed, so code that
// uses them has to test them first.
KPrivilegePrivacyWidget::KPrivilegePrivacyWidget(const QJsonObject &winConfig, const QVariantMap &reportExtra,
                                                 QWidget *parent)
    : VaneContentDlg(1, parent), m_winConfig(winConfig), m_reportExtra(reportExtra)
{
    KSartoEntryContext::instance()->initResources();
    VaneUiRes::ensureRes();
    setButtonVisible(FirstButton, false);
    setButtonResult(ThirdButton, kConfirmed);
    setButtonVisible(ThirdButton, true);
}

KPrivilegePrivacyWidget::~KPrivilegePrivacyWidget()
{
    // The tip has no parent; it goes after the dialog.
    if (m_toolTip) {
        m_toolTip->hide();
        // Deferred, so that an event the tip is still handling can finish first.
        m_toolTip->deleteLater();
    }
}

// Only stores the values; the showing and the confirming click read them later.
void KPrivilegePrivacyWidget::setVesperResource(const QString &positionCode, const QString &mkKey)
{
    m_positionCode = positionCode;
    m_mkKey = mkKey;
}

void KPrivilegePrivacyWidget::openWithInfo(const PrivacyDialogInfo &info)
{
    // Can go out before the record is stored, since reports read the window configuration and the
    // extra map, not m_info.
    postReport(QStringLiteral("ai_remind"), QString());
    // The calls below take their data from m_info, as do the later click, link and hover handlers,
    // so it is stored before any of them.
    m_info = info;
    loadTitleIcon();
    setTitle(m_info.title);
    setContent(m_info.desc);
    if (m_info.isAgreementCase)
        setCustomContentWidget(createAgreementRow(), -1, 0);
    setButtonText(ThirdButton, m_info.buttonText);
    setTitleHitTest(true, QSize(titleArea()->width(), 50));
    HostPrivilegeResource::collectVesperShow(m_positionCode, {{QStringLiteral("mk_key"), m_mkKey}}, 1,
                                             QString());
    // Connected before open(), so that no way of ending the dialog is missed.
    connect(this, &QDialog::finished, this, &KPrivilegePrivacyWidget::onFinished);
    open();
}

// Closing by Escape arrives here as result 0 and is reported as "close"; only result 1 is also
// passed to the click collection with the button's text.
void KPrivilegePrivacyWidget::onFinished(int result)
{
    // A kit that ends the dialog twice is answered once.
    if (m_answered)
        return;
    // Raised before the reports and the signal, so that a second end arriving while they run is
    // dropped as well.
    m_answered = true;
    const bool confirmed = result == kConfirmed;
    if (confirmed) {
        postReport(QStringLiteral("ai_remindclick"), QStringLiteral("confirm"));
        HostPrivilegeResource::collectVesperClicked(m_positionCode, m_info.buttonText,
                                                    {{QStringLiteral("mk_key"), m_mkKey}}, QString());
    } else {
        postReport(QStringLiteral("ai_remindclick"), QStringLiteral("close"));
    }
    // Queued before the emission: the dialog stays valid while receivers run, and no member is
    // touched afterwards, even if a receiver deletes it directly.
    deleteLater();
    emit sigAnswered(confirmed);
}

// Builds the row from left to right: box, "Agree", service link, "And", privacy link, closing
// text. The widgets belong to the row and the row to the dialog, so nothing here needs its own
// cleanup.
QWidget *KPrivilegePrivacyWidget::createAgreementRow()
{
    auto *row = new QWidget(this);
    row->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(0, 16, 0, 0)));
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    // Kept as a member because the confirm click, the label click and the click reports read its
    // state later.
    m_checkBox = new VaneCheckBox(1, row);
    m_checkBox->applyThemeClass(QStringLiteral("KPrivilegePrivacyWidget_CheckBox"));
    m_checkBox->setContentsMargins(0, 0, 0, 0);
    m_checkBox->setFixedSize(VaneStyle::dpiScaledSize(QSize(16, 16)));
    m_checkBox->setChecked(m_info.preChecked);
    layout->addWidget(m_checkBox);

    auto *agree = new VaneClickableLabel(row);
    agree->setText(tr("Agree"));
    agree->applyThemeClass(QStringLiteral("KPrivilegePrivacyWidget_AgreeLabel"));
    agree->setStateActive(false);
    agree->setFont(pixelFont(agree->font(), 12));
    agree->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(8, 1, 0, 0)));
    // The text is a separate label, so a click on it has to be carried over to the box by hand.
    connect(agree, &VaneClickableLabel::labelClicked, this, &KPrivilegePrivacyWidget::onAgreeLabelClicked);
    layout->addWidget(agree);

    // Both links differ only in text, theme class and handler; the handler is passed as a member
    // pointer and connected to the click.
    const auto link = [this, row, layout](const QString &text, const char *themeClass,
                                          void (KPrivilegePrivacyWidget::*open)()) {
        auto *label = new VaneClickableLabel(row);
        label->setText(text);
        label->applyThemeClass(QString::fromLatin1(themeClass));
        label->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(0, 1, 0, 0)));
        label->setCursor(Qt::PointingHandCursor);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(QStringLiteral("#417FF9")));
        label->setPalette(palette);
        label->setFont(pixelFont(label->font(), 12));
        label->setUnderlineMode(2);
        connect(label, &VaneClickableLabel::labelClicked, this, open);
        layout->addWidget(label);
    };
    const auto plain = [row, layout](const QString &text, const char *themeClass) {
        auto *label = new VaneLabel(row);
        label->setText(text);
        label->applyThemeClass(QString::fromLatin1(themeClass));
        label->setFont(pixelFont(label->font(), 12));
        label->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(0, 1, 0, 0)));
        layout->addWidget(label);
    };
    // Each call appends to the layout, so the order of these four calls is the reading order of
    // the sentence.
    link(tr("Service Licence"), "KPrivilegePrivacyWidget_ServiceLinkLabel",
         &KPrivilegePrivacyWidget::onServiceLinkLabelClicked);
    plain(tr("And"), "KPrivilegePrivacyWidget_AndLabel");
    link(tr("Privacy Licence"), "KPrivilegePrivacyWidget_PrivacyLinkLabel",
         &KPrivilegePrivacyWidget::onPrivacyLinkLabelClicked);
    // U+FF0C is the full-width comma; it is put in front here, so the translated text should not
    // begin with one.
    plain(QString(QChar(0xFF0C)) + tr("Privacy Describe End"), "KPrivilegePrivacyWidget_EndLabel");
    // Takes up the spare width, which keeps the parts together at the left.
    layout->addStretch();
    return row;
}

// Lays out extra widget, stretching spacer and confirm button in that order. Layout and spacer are
// created only where the base class has none yet.
void KPrivilegePrivacyWidget::initButtonArea()
{
    if (!buttonLayout()) {
        auto *layout = new QHBoxLayout;
        layout->setSpacing(0);
        layout->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(10, 0, 24, 24)));
        setButtonLayout(layout);
    }
    mainLayout()->addLayout(buttonLayout());
    if (QWidget *extra = buttonAreaWidget())
        buttonLayout()->addWidget(extra, 0, Qt::AlignLeft);
    if (!buttonSpacer()) {
        // Expands horizontally and so pushes the confirm button to the right edge.
        auto *spacer = new QSpacerItem(scaled(2), scaled(20), QSizePolicy::Expanding, QSizePolicy::Minimum);
        setButtonSpacer(spacer);
        buttonLayout()->addSpacerItem(spacer);
    }
    VaneButton *confirm = ensureButton(ThirdButton);
    // Still empty if the area is built before openWithInfo has stored the record; openWithInfo
    // therefore sets the text again.
    confirm->setText(m_info.buttonText);
    buttonLayout()->addWidget(confirm);
}

// In the agreement case a click with the box unticked is swallowed: the dialog stays open, no
// result is set and nothing is reported. Without an agreement row the click goes straight to the
// base class, which ends the dialog.
void KPrivilegePrivacyWidget::onRightButtonClicked()
{
    if (m_info.isAgreementCase && m_checkBox && !m_checkBox->isChecked())
        return;
    VaneContentDlg::onRightButtonClicked();
}

void KPrivilegePrivacyWidget::onAgreeLabelClicked()
{
    if (m_checkBox)
        m_checkBox->setChecked(!m_checkBox->isChecked());
}

void KPrivilegePrivacyWidget::onServiceLinkLabelClicked()
{
    openLink(m_info.serviceUrl, QStringLiteral("agreement_details"));
}

void KPrivilegePrivacyWidget::onPrivacyLinkLabelClicked()
{
    openLink(m_info.privacyUrl, QStringLiteral("privacy_details"));
}

// The click is reported whether or not checkUrl lets the address open, so the report counts clicks
// and not opened pages. The dialog stays open either way.
void KPrivilegePrivacyWidget::openLink(const QString &url, const QString &clickName)
{
    if (corvo::safety::checkUrl(url))
        QDesktopServices::openUrl(QUrl(url));
    postReport(QStringLiteral("ai_remindclick"), clickName);
}

// Only watches the confirm button; the event is passed on to the base class in every case, so the
// button keeps its normal behaviour.
bool KPrivilegePrivacyWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ensureButton(ThirdButton)) {
        if (event->type() == QEvent::Enter)
            showButtonToolTip();
        else if (event->type() == QEvent::Leave && m_toolTip && m_toolTip->isVisible())
            m_toolTip->hidePopup();
    }
    return VaneContentDlg::eventFilter(watched, event);
}

// Builds the tip on the first hover and reuses it afterwards. Its text is taken once, at creation,
// so a later change of m_info would not reach it.
void KPrivilegePrivacyWidget::showButtonToolTip()
{
    if (!m_info.isAgreementCase)
        return;
    VaneButton *confirm = ensureButton(ThirdButton);
    if (!m_toolTip) {
        // Has no parent to delete it, which is why the destructor does.
        m_toolTip = new VaneToolTip(nullptr);
        m_toolTip->setAnchorSpacing(scaled(2));
        m_toolTip->setArrowVisible(true);
        m_toolTip->setArrowSize(VaneStyle::dpiScaledSize(QSize(12, 5)));
        m_toolTip->setPopupDirection(3, true, 0, 0);
        m_toolTip->applyThemeClass(QStringLiteral("KPrivilegePrivacyWidget_ToolTip"));
        // Has to follow the assignment of m_toolTip, because changeStyle skips the tip's font and
        // colour while the pointer is null.
        changeStyle();
        m_toolTip->setDefaultText(m_info.buttonHoverText);
    }
    // An entry without a hover text gets no popup, though the tip object is kept.
    if (m_toolTip->defaultText().isEmpty())
        return;
    m_toolTip->setImmutableRelatedWindow(confirm);
    m_toolTip->invalidateHiddenTimeDetection();
    m_toolTip->popupAt(confirm, true, false, false);
}

// Before the first hover there is no tip to style; showButtonToolTip calls this again once it has
// made one.
void KPrivilegePrivacyWidget::changeStyle()
{
    VaneContentDlg::changeStyle();
    if (m_toolTip) {
        // Gives "KPrivilegePrivacyWidget_ToolTip" here; a subclass with its own Q_OBJECT would
        // look up its own theme class instead.
        const QString themeClass =
            QString::fromLatin1(metaObject()->className()) + QStringLiteral("_ToolTip");
        m_toolTip->applyThemeClass(themeClass);
        QFont font = VaneDrawHelper::getFontFromThemeWithDpi(themeClass, Prop_Text, m_toolTip->font());
        font.setBold(false);
        m_toolTip->setFont(font);
        QPalette palette = m_toolTip->palette();
        palette.setColor(QPalette::WindowText,
                         VaneDrawHelper::getColorFromTheme(themeClass, Prop_Text, QColor(13, 13, 13, 230)));
        m_toolTip->setPalette(palette);
    }
    update();
}

// The last segment of the address path names the icon: a path of "/img/tip.png" gives
// "KPrivilegePrivacyWidget_tip.png". A query is not part of the path, and a path without a slash
// is taken whole, since lastIndexOf then gives -1 and mid starts at 0.
QString KPrivilegePrivacyWidget::titleIconCacheName() const
{
    if (m_info.titleIconUrl.isEmpty())
        return QString();
    const QString path = QUrl(m_info.titleIconUrl).path();
    return QStringLiteral("KPrivilegePrivacyWidget_%1").arg(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void KPrivilegePrivacyWidget::loadTitleIcon()
{
    const QString cacheName = titleIconCacheName();
    if (HostAppMgr *icons = iconManager(); icons && !cacheName.isEmpty()) {
        // Connected before the address is handed over, so that a load finishing at once is not
        // missed.
        connect(icons, &HostAppMgr::loadIconFinished, this, &KPrivilegePrivacyWidget::onIconLoadFinished);
        icons->addIconUrl(cacheName, m_info.titleIconUrl);
        const QIcon icon = icons->getIcon(cacheName, true);
        if (!icon.isNull()) {
            setTitleIcon(QIcon(icon.pixmap(VaneStyle::dpiScaledSize(QSize(16, 16)), QIcon::Normal)));
            return;
        }
    }
    // Reached without an icon address, without a manager or while the icon is still loading; in
    // the last case onIconLoadFinished replaces the logo later.
    const QSize size = VaneStyle::dpiScaledSize(QSize(16, 16));
    // QIcon::pixmap may return less than the size asked for, so the result is scaled to exactly
    // that size.
    setTitleIcon(QIcon(QIcon(QString::fromLatin1(kBuiltInLogo))
                           .pixmap(size)
                           .scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// The manager's signal carries a cache name, and names other than this dialog's are ignored. The
// first match ends the connection, so later loads leave the title alone.
void KPrivilegePrivacyWidget::onIconLoadFinished(const QString &cacheName)
{
    HostAppMgr *icons = iconManager();
    if (!icons || cacheName != titleIconCacheName())
        return;
    disconnect(icons, &HostAppMgr::loadIconFinished, this, &KPrivilegePrivacyWidget::onIconLoadFinished);
    setTitleIcon(icons->getIcon(cacheName, false));
}

// The place of the link depends on the jump type: for "innerurl" it is
// button_config.innerurl.link, for "in_browser_mode" button_config.link. Any other type reports an
// empty remind_url. Missing configuration entries turn into empty texts, not errors.
QHash<QString, QString> KPrivilegePrivacyWidget::buildReportParams(const QVariantMap &extra,
                                                                   const QString &clickName) const
{
    const QVariantMap button = m_winConfig.value(QStringLiteral("button_config")).toObject().toVariantMap();
    const QString jumpType = button.value(QStringLiteral("jump_type")).toString();
    QString remindUrl;
    if (jumpType == QLatin1String("innerurl"))
        remindUrl = button.value(jumpType).toMap().value(QStringLiteral("link")).toString();
    else if (jumpType == QLatin1String("in_browser_mode"))
        remindUrl = button.value(QStringLiteral("link")).toString();

    QHash<QString, QString> fields;
    fields.insert(QStringLiteral("remind_pop_style"), QStringLiteral("pop-up"));
    fields.insert(QStringLiteral("rp"), QStringLiteral("1"));
    fields.insert(QStringLiteral("platform"), QStringLiteral("pc"));
    // A "comp" of "docs" gives "zel-docs-pc".
    fields.insert(QStringLiteral("product_name"),
                  QStringLiteral("zel-%1-pc").arg(extra.value(QStringLiteral("comp")).toString()));
    fields.insert(QStringLiteral("remind_button_jump_type"), jumpType);
    fields.insert(QStringLiteral("remind_url"), remindUrl);
    // The showing is posted with an empty click name and so carries no click_btn field at all.
    if (!clickName.isEmpty())
        fields.insert(QStringLiteral("click_btn"), clickName);
    // Both texts go in with one arg call, so a "%2" inside the title is left as it is.
    fields.insert(QStringLiteral("remind_content_writing"),
                  QStringLiteral("%1_%2").arg(m_winConfig.value(QStringLiteral("title")).toString(),
                                              m_winConfig.value(QStringLiteral("desc")).toString()));
    fields.insert(QStringLiteral("remind_button_writing"),
                  button.value(QStringLiteral("button_text")).toString());
    fields.insert(QStringLiteral("win_type"), m_winConfig.value(QStringLiteral("win_type")).toString());
    // Must stay last, since insert overwrites: a win_type in the extra map replaces the configured
    // one.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        fields.insert(it.key(), it.value().toString());
    return fields;
}

void KPrivilegePrivacyWidget::postReport(const QString &eventName, const QString &clickName)
{
    // A copy, so that the box state added for one click does not stay in the stored map.
    QVariantMap extra = m_reportExtra;
    // Read at the moment of the click; 0 also stands for a dialog without an agreement row.
    if (eventName.compare(QLatin1String("ai_remindclick"), Qt::CaseInsensitive) == 0)
        extra.insert(QStringLiteral("agreement_checkboxs"), m_checkBox && m_checkBox->isChecked() ? 1 : 0);
    const QHash<QString, QString> fields = buildReportParams(extra, clickName);
    HostApplication *app = HostApplication::instance();
    // Without an application or collector the report is dropped silently and the dialog goes on.
    if (HostDataCollector *collector = app ? app->getDcInfo() : nullptr)
        collector->postGeneralEvent(eventName, fields, 0, 0, 1, true);
}
