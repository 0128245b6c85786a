/*
 * Asks the user to accept two agreements and ends once two independent answers are in: the
 * agreement's and the user's certification state. init must follow construction, as it builds the
 * rows. onAuthenticatConfirm starts both requests, and each success goes through onHalfAnswered,
 * which emits the outcome and closes the dialog when the second one arrives. If either fails, the
 * button is released and a toast appears, so the user can try again. Hiding the dialog without an
 * outcome reports a negative one, and m_closed and m_finished keep late answers and repeated
 * closing from reporting again.
 */
#include "kprotocolwidget.h"
#include "gate/kagreeprotocol.h"
#include "gate/kaiprotocoltask.h"
#include "gate/kgateutil.h"
#include "host/hostaccountsdk.h"
#include "host/hostapplication.h"
#include "host/hostjsonhelper.h"
#include "host/hostmorphmanager.h"
#include "host/hostservices.h"
#include "host/hostskin.h"
#include "host/uikit/vanebutton.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vaneclickablelabel.h"
#include "host/uikit/vaneclosebutton.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/uikit/vanelabel.h"
#include "host/uikit/vaneshadowborder.h"
#include "host/uikit/vaneskin.h"
#include "host/uikit/vanestyle.h"
#include "host/uikit/vanetooltip.h"
#include "kcertificationtoastwidget.h"
#include "kprotocolwidgetcheckboxfilter.h"
#include "module/ksartoentrylog.h"
#include "module/ksartoentryutil.h"
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

const char *const kWindowClass = "__#_USER_PROTOCOL_CERTIFICATION_WND_#__";
const char *const kThemeClass = "KProtocolWidget";
const char *const kToolTipClass = "KProtocolWidget_ToolTip";
const char *const kDarkCheckBoxIcon = ":/icons_svg/other/protocoldlg_checkbox_dark.svg";

int scaled(int length)
{
    return int(VaneStyle::dpiScaled(length));
}

// Renders the image at the scaled 16 by 16 size and wraps that bitmap again, so the icon holds
// this one size only.
QIcon checkBoxIcon(const char *path)
{
    return QIcon(QIcon(QString::fromLatin1(path)).pixmap(VaneStyle::dpiScaledSize(QSize(16, 16))));
}

} // namespace

KProtocolWidget::KProtocolWidget(const QString &source, QWidget *parent)
    : VaneDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_source(source)
{
    setProperty("winClassName", QString::fromLatin1(kWindowClass));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    applyThemeClass(QString::fromLatin1(kThemeClass), false);
    setWindowIcon(VaneDrawHelper::loadIcoIcon(QStringLiteral(":/icons/zel_logo.ico")));
    // Needs the theme class applied above, because the shadow reads its measures through
    // themeClass().
    initShadow();

    setDefaultCloseBtnVisible(false);
    setShadowContentsMargins(QMargins(0, 0, 0, 0));
    // The height of 0 is provisional; init sets the real one when the contents exist.
    resize(scaled(392), 0);
    setFixedWidth(scaled(392));

    HostApplication *app = HostApplication::instance();
    // Without an application or account SDK the dialog works but does not close on a login change.
    if (HostAccountSdk *sdk = app ? app->getAccountSDK() : nullptr)
        sdk->connectToLoginInfoChanged(QStringLiteral("plugin_ksartoentrylite"), this,
                                       SLOT(onUserLoginStatusChanged()));
    // The report for a user who leaves without confirming. onAuthenticatConfirm and the answers
    // overwrite these two, and hideEvent sends whatever they hold then.
    m_item = QStringLiteral("cancel");
    m_resultCode = QStringLiteral("accessfailed");
}

KProtocolWidget::~KProtocolWidget()
{
    // Destroyed while shown, with its parent window: the base destructor's hide no longer reaches hideEvent,
    // so the chain ends here as a closed dialog's does. Nobody's gate window first, for the callers it runs.
    if (isVisible() && !m_finished) {
        // Set before the signal, so an answer that arrives while the receivers run is ignored by
        // onHalfAnswered.
        m_closed = true;
        setProperty("winClassName", QVariant());
        emit sigCertificationFinish(false);
    }
    // The base destructor hides the dialog, which moves the focus; at unload the module's statics may be
    // gone by then, so the box's filter must not see those events.
    delete m_checkBoxFilter;
    // Does nothing after a normal close, which has already emptied the list.
    releaseConnections();
    // The manager's parent is the application, not this dialog, so it has to be deleted here. If
    // the application has deleted it already, the guarded pointer is null and delete does nothing.
    delete m_morphManager.data();
}

void KProtocolWidget::initShadow()
{
    m_shadowBorder = new VaneShadowBorder(this, this, false, 10);
    m_shadowBorder->setPaintingMethod(VaneShadowBorder::DialogPainting);
    m_shadowBorder->setRetainZOrderToParent(true);
    m_shadowBorder->setFundamentalStyle(VaneShadowBorder::DialogStyle);
    m_shadowBorder->setShadowGrabToHostCorner(true);
    const QString theme = themeClass();
    // Hints missing from the theme fall back to 0, so radius, offset and blur vanish rather than
    // take arbitrary values.
    m_shadowBorder->setRadius(scaled(VaneDrawHelper::getHintFromTheme(theme, Prop_ShadowRadius, 0)));
    m_shadowBorder->setShadowOffset(QPoint(scaled(VaneDrawHelper::getHintFromTheme(theme, Prop_ShadowX, 0)),
                                           scaled(VaneDrawHelper::getHintFromTheme(theme, Prop_ShadowY, 0))));
    m_shadowBorder->setShadowWidth(scaled(VaneDrawHelper::getHintFromTheme(theme, Prop_ShadowBlurRadius, 0)));
    m_shadowBorder->setShadowColor(VaneDrawHelper::getColorFromTheme(theme, Prop_Shadow, QColor("#0d0d0d")));
}

// Called once after construction. The rows come first, because onSkinChanged and the final resize
// work on the widgets they create.
void KProtocolWidget::init()
{
    // Parented to the application, which is why the destructor deletes it explicitly.
    m_morphManager = new HostMorphManager(HostApplication::instance());
    initConnections();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(VaneStyle::dpiScaledMargins(QMargins(20, 24, 24, 25)));
    layout->setSpacing(0);
    layout->addLayout(buildTitleRow());
    layout->addSpacing(scaled(20));
    layout->addLayout(buildContentColumn());
    layout->addSpacing(scaled(6));
    layout->addLayout(buildAgreementRow());
    layout->addSpacing(scaled(23));
    layout->addLayout(buildButtonRow());

    updateCheckTip(false);
    VaneDialog::init();
    // Gives the check box and the shadow their look for the current skin; the signal only reports
    // later changes.
    onSkinChanged();
    // The width is fixed; the height follows the wrapped contents.
    resize(width(), layout->hasHeightForWidth() ? layout->totalHeightForWidth(width()) : sizeHint().height());
}

QHBoxLayout *KProtocolWidget::buildTitleRow()
{
    const QString title = tr("ZEL AI notice for use");
    setWindowTitle(title);
    auto *titleLabel = new VaneLabel(this);
    titleLabel->applyThemeClass(QStringLiteral("KProtocolWidget_TitleLabel"));
    titleLabel->setText(title);

    m_closeBtn = new VaneCloseButton(true, this);
    m_closeBtn->setFixedSize(VaneStyle::dpiScaledSize(QSize(24, 24)));
    m_closeBtn->setIconSize(VaneStyle::dpiScaledSize(QSize(16, 16)));
    m_closeBtn->applyThemeClass(QStringLiteral("TarnCloseButton"));
    // Leaves without an outcome, so hideEvent reports the negative one.
    connect(m_closeBtn, &VaneButton::clicked, this, &KProtocolWidget::onCloseWidget);

    auto *row = new QHBoxLayout;
    // Together with the outer left margin of 20 the title starts at 25 logical pixels, in line
    // with the content column. The agreement row has no such inset and starts at 20.
    row->setContentsMargins(scaled(5), 0, 0, 0);
    row->addWidget(titleLabel);
    row->addWidget(m_closeBtn, 0, Qt::AlignRight);
    return row;
}

QVBoxLayout *KProtocolWidget::buildContentColumn()
{
    const QSize logoSize = VaneStyle::dpiScaledSize(QSize(36, 36));
    auto *logo = new VaneLabel(this);
    logo->setFixedSize(logoSize);
    logo->setPixmap(VaneDrawHelper::loadIcon(QStringLiteral("zel_ai_logo"), this, -1).pixmap(logoSize));

    auto *abstract = new VaneLabel(this);
    abstract->setAlignment(Qt::AlignCenter);
    abstract->applyThemeClass(QStringLiteral("KProtocolWidget_AbstractLabel"));
    abstract->setText(tr("Welcome to ZEL AI"));

    auto *content = new VaneLabel(this);
    content->applyThemeClass(QStringLiteral("KProtocolWidget_ContentLabel"));
    content->setWordWrap(true);
    // A lower limit only: a longer translation wraps into more lines and init's height calculation
    // makes room for it.
    content->setMinimumHeight(scaled(134));
    content->setText(tr(
        "In order to protect your relevant rights and interests and help you to simply understand ZEL AI "
        "services and how we protect and process your personal information in accordance with the law, we "
        "have formulated the ZEL AI Service Agreement and ZEL AI Privacy Policy to briefly introduce ZEL AI "
        "services to you, and agree on the disclaimer clauses and restrictions on the use of the services "
        "we provide to you. Please check and read the details of your personal information that is "
        "necessary for the purpose of the service, and you can use the Service after you confirm that you "
        "agree to the terms of the agreement."));

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(scaled(5), 0, 0, 0);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(scaled(8));
    column->addWidget(abstract, 0, Qt::AlignHCenter);
    column->addSpacing(scaled(14));
    column->addWidget(content);
    return column;
}

QHBoxLayout *KProtocolWidget::buildAgreementRow()
{
    m_checkBox = new VaneCheckBox(1, this);
    m_checkBox->applyThemeClass(QStringLiteral("KProtocolWidget_CheckBox"));
    m_checkBox->setContentsMargins(0, 0, 0, 0);
    m_checkBox->setFixedHeight(scaled(20));
    // Kept in a member because the destructor must remove the filter before the base destructor
    // moves the focus.
    m_checkBoxFilter = new KProtocolWidgetCheckBoxFilter(m_checkBox);
    m_checkBox->installEventFilter(m_checkBoxFilter);
    connect(m_checkBox, &VaneCheckBox::stateChanged, this, &KProtocolWidget::onStateChanged);

    m_readLabel = new VaneClickableLabel(this);
    m_readLabel->setText(tr("I have read"));
    m_readLabel->applyThemeClass(QStringLiteral("KProtocolWidget_BeforeLinkLabel"));
    m_readLabel->setStateActive(false);
    m_readLabel->setFixedHeight(scaled(20));
    // Makes the words beside the box act as part of it: a click on them toggles the tick.
    connect(m_readLabel, &VaneClickableLabel::labelClicked, this, &KProtocolWidget::onLabelClicked);

    // Builds one link label and connects its click to the given member function, so both links
    // share look and height.
    auto link = [this](const QString &text, void (KProtocolWidget::*open)()) {
        auto *label = new VaneClickableLabel(this);
        label->setText(text);
        label->applyThemeClass(QStringLiteral("KProtocolWidget_LaterLinkLabel"));
        label->setUnderlineMode(2);
        label->setContentsMargins(0, 0, 0, 0);
        label->setFixedHeight(scaled(20));
        connect(label, &VaneClickableLabel::labelClicked, this, open);
        return label;
    };
    VaneClickableLabel *service =
        link(tr("ZEL AI Service Agreement"), &KProtocolWidget::openServiceAgreement);
    VaneClickableLabel *privacy = link(tr("ZEL AI Privacy Policy"), &KProtocolWidget::openPrivacyPolicy);

    auto *boxColumn = new QVBoxLayout;
    boxColumn->setContentsMargins(0, 0, 0, 0);
    // Lowers the box by two logical pixels against the labels next to it.
    boxColumn->addSpacing(scaled(2));
    boxColumn->addWidget(m_checkBox);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(boxColumn);
    row->addWidget(m_readLabel);
    row->addWidget(service);
    row->addWidget(privacy);
    // Takes up the spare width, so the box and the texts stay together on the left.
    row->addStretch();
    return row;
}

QHBoxLayout *KProtocolWidget::buildButtonRow()
{
    m_confirmBtn = new VaneButton(VaneButton::StandardSize, this);
    m_confirmBtn->applyThemeClass(QStringLiteral("KProtocolWidget_ConfirmBtn"));
    m_confirmBtn->setIconSize(VaneStyle::dpiScaledSize(QSize(16, 16)));
    m_confirmBtn->setContentsMargins(0, 0, 0, 0);
    // At least 100 wide, and as wide as the wider of its two looks at the kit's font: 100 cuts the text, and
    // the kit would shrink it below the font of "Quit". The width stays while the button waits.
    int confirmWidth = scaled(100);
    // The order matters: the ordinary look comes last and is the one the button keeps. If the
    // looks need 120 and 170 pixels and the minimum is 100, the width becomes 170.
    for (const bool waiting : {true, false}) {
        setConfirmLook(waiting);
        confirmWidth = qMax(confirmWidth, m_confirmBtn->sizeHint().width());
    }
    m_confirmBtn->setFixedSize(confirmWidth, scaled(30));
    // Lets eventFilter show the reminder while the pointer is over the button.
    m_confirmBtn->installEventFilter(this);
    connect(m_confirmBtn, &VaneButton::clicked, this, &KProtocolWidget::onAuthenticatConfirm);

    auto *quit = new VaneButton(VaneButton::StandardSize, this);
    quit->setText(tr("Quit"));
    quit->applyThemeClass(QStringLiteral("KProtocolWidget_CancelBtn"));
    quit->setFixedSize(VaneStyle::dpiScaledSize(QSize(70, 30)));
    connect(quit, &VaneButton::clicked, this, &KProtocolWidget::onAuthenticatCancel);

    auto *row = new QHBoxLayout;
    row->setSpacing(scaled(14));
    // Pushes both buttons to the right edge.
    row->addStretch();
    row->addWidget(m_confirmBtn, 0, Qt::AlignRight);
    row->addWidget(quit, 0, Qt::AlignRight);
    return row;
}

// The connection is stored so that closeEvent can cut it: a closed dialog waiting for its deletion
// no longer reacts to skin changes.
void KProtocolWidget::initConnections()
{
    HostCloudSkinProxy *proxy = KSartoEntryUtil::getCloudSkinProxy();
    if (VaneSkin *skin = proxy ? proxy->skinManager() : nullptr)
        m_connections.append(connect(skin, &VaneSkin::skinChanged, this, &KProtocolWidget::onSkinChanged));
}

void KProtocolWidget::releaseConnections()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    // Emptied so that the destructor's call after a close finds nothing left to disconnect.
    m_connections.clear();
}

void KProtocolWidget::openPolicy(const QString &path)
{
    HostApplication *app = HostApplication::instance();
    HostDomainMgr *domains = app ? app->getDomainMgr() : nullptr;
    const QString origin = domains ? domains->getDomainUrl(QStringLiteral("privacy")) : QString();
    // Joined without a separator, so the path has to bring its own leading slash.
    QDesktopServices::openUrl(QUrl(origin + path));
}

void KProtocolWidget::openServiceAgreement()
{
    openPolicy(QStringLiteral("/policies/agreements/ZEL-AI"));
}

void KProtocolWidget::openPrivacyPolicy()
{
    openPolicy(QStringLiteral("/policies/privacy/ZEL-AI"));
}

// Starts the two requests side by side. Their answers may come in either order, since
// onHalfAnswered waits for both.
void KProtocolWidget::onAuthenticatConfirm()
{
    // A further click while the requests run would reset the halves and send everything twice.
    if (m_waiting)
        return;
    // Without the tick the click has no effect; the tip shown on hover tells the user why.
    if (m_checkBox && m_checkBox->checkState() != Qt::Checked)
        return;
    SARTO_INFO(QString());
    // The waiting state and both flags are set before the requests go out. An answer that came
    // back at once would otherwise be overwritten here, and the button would keep waiting.
    setWaiting(true);
    m_agreeAnswered = false;
    m_certificationAnswered = false;
    // Stays "agree" even if a request fails and the user then closes the dialog; the result code
    // tells the difference in the report.
    m_item = QStringLiteral("agree");

    QMap<QString, QString> protocols{{QStringLiteral("zel_ai_service"), QString()},
                                     {QStringLiteral("zel_ai_service_privacy"), QString()}};
    // The source of known ids is optional; without one the map is empty and both ids stay empty.
    const QMap<QString, QString> known = m_protocolIds ? m_protocolIds() : QMap<QString, QString>();
    // An unknown name yields an empty text. If only "zel_ai_service" is known, the other entry
    // stays empty and its id still has to be queried.
    for (auto it = protocols.begin(); it != protocols.end(); ++it)
        it.value() = known.value(it.key());
    if (hasAllProtocolIds(protocols)) {
        agreeProtocolIds(this, protocols.values());
    } else {
        // A child, so that closing the dialog or an unload takes the query and its handlers with it.
        auto *task = new KAIProtocolTask(this);
        task->setOnlyQueryProtocol(true);
        connect(task, &KAIProtocolTask::sigComplete, this, [this, task] {
            // Whatever the outcome: an id still missing makes agreeProtocolIds answer a failure.
            agreeProtocolIds(this, task->requestedProtocols().values());
            // The task is still emitting its signal here, so deleting it directly would destroy
            // the sender under its own feet.
            task->deleteLater();
        });
        task->start(protocols);
    }
    queryUserCertification();
}

// The dialog does not query by itself: the receiver of the signal does, and the result comes in
// through onUserCertificationInfoComplete.
void KProtocolWidget::queryUserCertification()
{
    SARTO_INFO(QString());
    emit sigQueryUserCertification();
}

void KProtocolWidget::onAgreeProtocolRpcComplete(int err, bool isSuccess, const QString &errorResult,
                                                 const QString &protocolIds)
{
    SARTO_INFO(
        QStringLiteral("KProtocolWidget::onAgreeProtocolRpcComplete err:%1 isSuccess:%2 errorReuslt:%3 "
                       "protoIDs:%4")
            .arg(QString::number(err), QString::number(int(isSuccess)), errorResult, protocolIds));
    if (isSuccess) {
        // Set for the agreement alone. A certification failure that arrives later puts
        // "accessfailed" back.
        m_resultCode = QStringLiteral("accesssuccess");
        onHalfAnswered(&m_agreeAnswered);
        return;
    }
    // Releases the button, so the user can confirm again; the dialog stays open.
    setWaiting(false);
    showErrorToast();
}

void KProtocolWidget::onUserCertificationInfoComplete(int kNetworkError, int qNetworkError, bool isSuccess,
                                                      const Json::Value &info)
{
    // The record is personal data: only the codes and the flag are logged.
    SARTO_INFO(QStringLiteral("kNetworkError: %1, qNetworkError: %2, isSuccess: %3")
                   .arg(QString::number(kNetworkError), QString::number(qNetworkError),
                        QString::number(int(isSuccess))));
    // An answer for a hidden dialog is dropped; otherwise a failure would raise a toast with no
    // dialog behind it.
    if (!isVisible())
        return;
    if (isSuccess) {
        const QJsonObject record = HostJsonHelper::convertJsonCppToQJson(info);
        const QJsonValue state = record.value(QLatin1String("certification"));
        // Only the number 1 counts as certified. The text "1", the value true, any other number or
        // a missing entry gives false, and the certification dialog is asked for.
        m_isCertification = state.isDouble() && state.toDouble() == 1.0;
        SARTO_INFO(QStringLiteral("m_isCertification: %1").arg(int(m_isCertification)));
        onHalfAnswered(&m_certificationAnswered);
        return;
    }
    // Overrides a success the agreement may have stored before, so the report shows the whole
    // attempt as failed.
    m_resultCode = QStringLiteral("accessfailed");
    setWaiting(false);
    showErrorToast();
}

// The argument points to the flag of the half that has succeeded, m_agreeAnswered or
// m_certificationAnswered. If the agreement comes first, its flag is set and the call returns; the
// certification's call then finds both set and goes on.
void KProtocolWidget::onHalfAnswered(bool *half)
{
    // Keeps the outcome to a single signal and ignores answers that arrive after closing.
    if (m_finished || m_closed)
        return;
    *half = true;
    if (!m_agreeAnswered || !m_certificationAnswered)
        return;
    // Set before the signals: if a receiver hides the dialog, hideEvent must not add a negative
    // outcome to the one being sent.
    m_finished = true;
    if (m_isCertification) {
        emit sigCertificationFinish(true);
    } else {
        // Makes hideEvent leave out the click report. It has to be set before close(), which
        // triggers that event.
        m_clickReportHandedOver = true;
        emit sigShowUserCertificationWidget();
    }
    // Runs after the signals, so a directly connected receiver must not delete the dialog.
    close();
}

void KProtocolWidget::setWaiting(bool waiting)
{
    m_waiting = waiting;
    // There is no button before init; the state is still remembered.
    if (!m_confirmBtn)
        return;
    setConfirmLook(waiting);
    m_confirmBtn->setWaitingStyle(waiting);
}

// Needs an existing button: buildButtonRow calls it right after creating one, and setWaiting tests
// for it first.
void KProtocolWidget::setConfirmLook(bool waiting)
{
    m_confirmBtn->setText(waiting ? tr("Checking") : tr("Acknowledge and agree"));
    m_confirmBtn->setIcon(waiting ? VaneDrawHelper::loadIcon(QStringLiteral("zel_ai_logo"), this, -1)
                                  : QIcon());
}

void KProtocolWidget::onLabelClicked()
{
    if (!m_checkBox)
        return;
    // A partly checked box matches neither branch and stays as it is.
    if (m_checkBox->checkState() == Qt::Unchecked)
        m_checkBox->setCheckState(Qt::Checked);
    else if (m_checkBox->checkState() == Qt::Checked)
        m_checkBox->setCheckState(Qt::Unchecked);
}

void KProtocolWidget::onStateChanged(int state)
{
    updateCheckTip(state == Qt::Checked);
}

void KProtocolWidget::updateCheckTip(bool ticked)
{
    // An empty text means that there is nothing to remind of, and showCheckTip then shows no tip.
    // Before the first hover there is no tip object, and showCheckTip sets the text when it
    // creates one.
    if (m_toolTip)
        m_toolTip->setDefaultText(ticked ? QString()
                                         : tr("Please confirm to read and agree to relevant agreements and "
                                              "policies"));
}

void KProtocolWidget::showCheckTip(QWidget *anchor)
{
    if (!anchor)
        return;
    // Created at the first hover and kept as a child of the dialog. Skin and tick may have changed
    // before that, so both are applied right after creation.
    if (!m_toolTip) {
        m_toolTip = new VaneToolTip(this);
        m_toolTip->setAnchorSpacing(scaled(2));
        m_toolTip->setArrowVisible(true);
        m_toolTip->setArrowSize(VaneStyle::dpiScaledSize(QSize(12, 5)));
        m_toolTip->setPopupDirection(3, true, 0, 0);
        m_toolTip->applyThemeClass(QString::fromLatin1(kToolTipClass));
        onSkinChanged();
        updateCheckTip(m_checkBox && m_checkBox->checkState() == Qt::Checked);
    }
    // The box is ticked, so nothing is shown.
    if (m_toolTip->defaultText().isEmpty())
        return;
    m_toolTip->setRelatedWindow(anchor);
    m_toolTip->resetHiddenTimeDetection();
    const Qt::WindowType type = m_toolTip->windowType();
    m_toolTip->popupAt(anchor, true, type == Qt::Widget || type == Qt::SubWindow, false);
}

// Only watches the confirm button: the events go on to the base, so the button's own hover
// handling is unaffected.
bool KProtocolWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_confirmBtn && watched == m_confirmBtn) {
        if (event->type() == QEvent::Enter)
            showCheckTip(m_confirmBtn);
        else if (event->type() == QEvent::Leave && m_toolTip && m_toolTip->isVisible())
            m_toolTip->hide();
    }
    return VaneDialog::eventFilter(watched, event);
}

// Runs from init, on each skin change and when the tip is created. Each part tests for its widget,
// because the tip does not exist during init.
void KProtocolWidget::onSkinChanged()
{
    const bool dark = KGateUtil::isDarkSkin();
    if (m_toolTip) {
        const QString cls = QString::fromLatin1(kToolTipClass);
        QFont font = VaneDrawHelper::getFontFromTheme(cls, Prop_Text, m_toolTip->font());
        // Overrides the theme: the tip's text is never bold, even if the theme's font is.
        font.setBold(false);
        m_toolTip->setFont(font);
        QPalette palette = m_toolTip->palette();
        palette.setColor(QPalette::WindowText,
                         VaneDrawHelper::getColorFromTheme(cls, Prop_Text, QColor(13, 13, 13, 230)));
        m_toolTip->setPalette(palette);
        m_toolTip->setArrowIcon(VaneDrawHelper::loadIcon(
            dark ? QStringLiteral("popup_arrow_dark") : QStringLiteral("popup_arrow_white"), this, -1));
    }
    // Outside the dark skin an empty icon is passed, so the dark one does not stay after a switch
    // back.
    if (m_checkBox)
        m_checkBox->setCheckStateIcon(dark ? checkBoxIcon(kDarkCheckBoxIcon) : QIcon());
    // The dark skin uses a fixed shadow colour with alpha 20 of 255, about 8 percent opaque, in
    // place of the theme's.
    if (m_shadowBorder)
        m_shadowBorder->setShadowColor(
            dark ? QColor(13, 13, 13, 20)
                 : VaneDrawHelper::getColorFromTheme(themeClass(), Prop_Shadow, QColor("#0d0d0d")));
    update();
}

void KProtocolWidget::showErrorToast()
{
    // A toast that is still held is fitted and shown again, so repeated failures do not pile up
    // windows.
    if (!m_toast) {
        m_toast = new KCertificationToastWidget;
        m_toast->setText(tr("The network is abnormal. Check the network Settings"));
        // Without a parent it outlives the dialog; the owner deletes it if it is still open at unload.
        emit sigErrorToastCreated(m_toast);
    }
    // No wider than the dialog's contents: where both stand on the same screen's middle, the toast stays
    // within the dialog's sides.
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // At a scale of 1 the dialog is 392 wide with margins of 20 and 24, which leaves 348 for the
    // toast.
    m_toast->fitWithin(width() - margins.left() - margins.right());
    m_toast->show();
    // Comes last, when the toast has its final size.
    KSartoEntryUtil::moveToCursorScreen(m_toast);
}

void KProtocolWidget::showEvent(QShowEvent *event)
{
    KGateUtil::reportAccessShow(m_source);
    VaneDialog::showEvent(event);
}

void KProtocolWidget::hideEvent(QHideEvent *event)
{
    // Cancelling, the close button, Escape and a login change all arrive here without m_finished,
    // so the caller gets an answer even if the user gives none.
    if (!m_finished)
        emit sigCertificationFinish(false);
    // Sends the values current at this moment, so the item and result code must be set before the
    // dialog hides.
    if (!m_clickReportHandedOver)
        KGateUtil::reportAccessClick(m_item, m_resultCode, m_source);
    QWidget::hideEvent(event);
}

void KProtocolWidget::closeEvent(QCloseEvent *event)
{
    // A closed dialog is nobody's gate window any more: a request until the deferred delete opens a new one.
    m_closed = true;
    // Clears the property for the same reason as the flag, so that looking for the window by this
    // name no longer finds the closing one.
    setProperty("winClassName", QVariant());
    releaseConnections();
    VaneDialog::closeEvent(event);
}

// Escape arrives here, and the base's reject would only hide the dialog without deleting it. The
// first call therefore closes; closeEvent sets m_closed, and the second call, coming from that
// close, reaches the base.
void KProtocolWidget::reject()
{
    // Closing a visible dialog rejects it too: only the first call closes.
    if (!m_closed) {
        close();
        return;
    }
    VaneDialog::reject();
}

void KProtocolWidget::onCloseWidget()
{
    SARTO_INFO(QString());
    close();
}

// Needs no report of its own: m_item is still "cancel" unless the user has confirmed before, and
// hideEvent does the rest.
void KProtocolWidget::onAuthenticatCancel()
{
    close();
}

// Requests still running belong to the earlier login state; closing makes onHalfAnswered ignore
// their answers.
void KProtocolWidget::onUserLoginStatusChanged()
{
    SARTO_INFO(QString());
    close();
}
