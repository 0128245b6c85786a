#pragma once
#include "host/hostglobal.h"
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class CefViewWidgetPrivate;

struct CefViewParams {
    QString url;
    QString name;
    bool pageApi = false;
    bool transparent = false;
    bool autoResize = false;
    bool offscreen = false;
};

// The host's page view: a browser widget that gives its page the suite's extension API.
class HOST_API CefViewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CefViewWidget(QWidget *parent = nullptr);
    ~CefViewWidget() override;

    void init(const CefViewParams &params);
    // Called once the page has loaded its scripts.
    virtual void pageReady();
    void setGroupName(const QString &name);
    void setWindowBackgroundColor(const QColor &color);
    void addDragArea(const QRect &area);
    void executeJavaScript(const QString &script);

signals:
    void sigLoadFinished(bool ok);
    void sigClose();
    void sigHide();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CefViewWidgetPrivate *d;
};
