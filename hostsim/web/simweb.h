#pragma once
// The scripted page behind the simulated web views: its script, and what each container and view kept.
#include "host/web/cefviewwidget.h"
#include "host/web/webviewcontainer.h"
#include "hostsim/control/web.h"
#include "hostsim/simprivate.h"
#include <QHash>
#include <QPointer>
#include <QStringList>

class WebViewContainerPrivate : public SimPrivate<WebViewContainer, WebViewContainerPrivate>
{
public:
    explicit WebViewContainerPrivate(WebViewContainer *container) : SimPrivate(container) {}

    // Starts a load of url, answered as the script says.
    void startLoad(const QString &url);
    void finish(int status, const QString &finalUrl);

    hostsim::WebContainerInfo info;
    QStringList calls;
    int loads = 0;
    QList<hostsim::WebCookieRecord> cookies;
    QHash<QString, QPointer<QObject>> objects;
    QPointer<QWidget> view;
    bool pending = false;
    QString pendingUrl;
    int loadSerial = 0;
    // Whether the container is inside one of its own emissions, and whether it was deleted there.
    int emitting = 0;
    bool *deletedFlag = nullptr;
};

class CefViewWidgetPrivate : public SimPrivate<CefViewWidget, CefViewWidgetPrivate>
{
public:
    explicit CefViewWidgetPrivate(CefViewWidget *view) : SimPrivate(view) {}

    CefViewParams params;
    QString groupName;
    QColor background;
    QList<QRect> dragAreas;
    QStringList scripts;
};

namespace simweb
{
hostsim::WebLoadReply nextReply();
bool emitsBrowserCreated();
bool abortFinishOnStop();
void addViolation(const QString &violation);
QList<WebViewContainer *> &containers();
QList<CefViewWidget *> &views();
} // namespace simweb
