/*
 * Walks the dialog through a failed load, a retry and a page that calls back into the dialog,
 * checking after each step what the dialog shows. prepare() has to run before the dialog starts to
 * load, since it fixes the reply of that first load. play() then picks up the visible dialog and
 * its web container and fails the held load, and the click on the error page's button leads to
 * pageLoaded() on a later turn of the event loop. A step that finds the wrong page reports to the
 * host and starts no further step, while a screenshot that cannot be written is only reported.
 */
#include "realnamepage.h"
#include "demohost.h"
#include "hostsim/control/domains.h"
#include "hostsim/control/web.h"
#include "tests/support/dialogcapture.h"
#include "tests/support/toplevels.h"
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QStackedLayout>
#include <QTimer>

namespace
{

// Puts "-error" before the suffix: "shots/page.png" gives "shots/page-error.png", and "a.b.png"
// keeps its inner dot as "a.b-error.png". A path without a suffix gets ".png".
QString errorPath(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-error.") +
                               (info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix()));
}

// The page the dialog shows now: its loading page, its error page or the web view.
QWidget *shownPage(QWidget *dialog)
{
    // Null for a missing dialog or one without a stacked layout, so callers test the result before
    // they use it.
    auto *stack = dialog ? dialog->findChild<QStackedLayout *>() : nullptr;
    return stack ? stack->currentWidget() : nullptr;
}

} // namespace

RealNamePage::RealNamePage(DemoHost *host, const QString &screenshotPath, bool capture, QObject *parent)
    : QObject(parent), m_host(host), m_screenshotPath(screenshotPath), m_capture(capture)
{
}

void RealNamePage::prepare()
{
    hostsim::setDomainUrl(QStringLiteral("account"), QStringLiteral("https://account.zel.example"));
    hostsim::setAccountUrl(QStringLiteral("https://account.zel.example"));
    // Only the first load is held, until failFirstLoad() answers it. The retry's load takes the
    // default reply set below.
    hostsim::setWebLoadReplies({{hostsim::WebLoadTiming::Held, QString(), 200}});
    hostsim::setWebDefaultLoadReply({hostsim::WebLoadTiming::Queued, QString(), 200});
}

void RealNamePage::play()
{
    const QList<QWidget *> dialogs = visibleTopLevels<QWidget>("KUserCertificationWidget");
    const QList<WebViewContainer *> pages = hostsim::webContainers();
    if (dialogs.isEmpty() || pages.isEmpty()) {
        m_host->fail(QStringLiteral("the real-name dialog did not show"));
        return;
    }
    m_dialog = dialogs.first();
    // The last container is taken as the dialog's; pageLoaded() compares its view with what the
    // dialog shows.
    m_page = pages.last();
    m_host->print(QStringLiteral("the dialog \"%1\" is shown and loads the account service's page")
                      .arg(m_dialog->windowTitle()));
    // Has to come before failFirstLoad(), whose answer replaces the loading page.
    if (m_capture)
        save(m_screenshotPath, "real-name dialog's loading page");
    failFirstLoad();
}

void RealNamePage::failFirstLoad()
{
    // The shown page is read right after this call, so the answer has to take effect before it
    // returns.
    hostsim::webAnswerLoad(m_page, 502);
    if (!shownPage(m_dialog) || !shownPage(m_dialog)->inherits("KCertificationErrorWidget")) {
        m_host->fail(QStringLiteral("the failed load did not show the error page"));
        return;
    }
    m_host->print(QStringLiteral("the page fails to load (HTTP 502): the dialog shows its error page"));
    if (m_capture)
        save(errorPath(m_screenshotPath), "real-name dialog's error page");
    m_host->print(QStringLiteral("-- the user clicks \"Retry\""));
    // Without a button nothing is clicked, the error page stays, and pageLoaded() reports the
    // failure.
    if (auto *retry = shownPage(m_dialog)->findChild<QAbstractButton *>())
        retry->click();
    // The retry's load is answered from the event loop.
    QTimer::singleShot(0, this, &RealNamePage::pageLoaded);
}

void RealNamePage::pageLoaded()
{
    // Both guarded pointers are tested first because the dialog or the page may have been
    // destroyed since the click.
    if (!m_dialog || !m_page || shownPage(m_dialog) != m_page->webView()) {
        m_host->fail(QStringLiteral("the retry did not show the page"));
        return;
    }
    m_host->print(QStringLiteral("the retry loads with HTTP 200: the page is shown"));
    hostsim::webCallPageObject(m_page, QStringLiteral("clientAPI"), QStringLiteral("getFunctionList"), {},
                               {{QStringLiteral("callback"), QStringLiteral("onFunctionList")}});
    // The simulated web view records its calls as text; the last entry with this word is the
    // newest script. The prefix is cut off below and simplified() folds the script onto one line.
    const QStringList scripts = hostsim::webCalls(m_page).filter(QStringLiteral("executeJavaScript "));
    m_host->print(QStringLiteral("the page asks clientAPI.getFunctionList; the dialog runs %1")
                      .arg(scripts.isEmpty()
                               ? QStringLiteral("nothing")
                               : scripts.last().mid(int(qstrlen("executeJavaScript "))).simplified()));
    m_host->print(
        QStringLiteral("-- the user verifies the phone; the page calls clientAPI.v1IdentityFinish"));
    hostsim::webCallPageObject(m_page, QStringLiteral("clientAPI"), QStringLiteral("v1IdentityFinish"), {});
}

void RealNamePage::save(const QString &path, const char *what)
{
    // The picture format follows the path's suffix. Nothing is returned, so the sequence goes on
    // after a failed write.
    if (composeOverHost(m_host->window(), m_dialog).save(path))
        m_host->print(QStringLiteral("screenshot of the %1 saved to %2")
                          .arg(QLatin1String(what), QDir(path).absolutePath()));
    else
        m_host->fail(QStringLiteral("could not write the screenshot %1").arg(path));
}
