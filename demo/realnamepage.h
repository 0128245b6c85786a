#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class DemoHost;
class QWidget;
class WebViewContainer;

// Plays the account service's real-name page in the add-in's real-name dialog: the first load fails, the
// user retries, the page loads, asks for the function list and reports the identity check done. With
// --capture realname it saves the dialog's loading page and, as FILE-error, its error page.
class RealNamePage : public QObject
{
    Q_OBJECT
public:
    RealNamePage(DemoHost *host, const QString &screenshotPath, bool capture, QObject *parent = nullptr);
    // Before the dialog exists: the account service's address, and the first load held so that the
    // loading page can be seen.
    static void prepare();
    void play();

private:
    void failFirstLoad();
    void pageLoaded();
    void save(const QString &path, const char *what);

    DemoHost *m_host = nullptr;
    QString m_screenshotPath;
    bool m_capture = false;
    QPointer<QWidget> m_dialog;
    QPointer<WebViewContainer> m_page;
};
