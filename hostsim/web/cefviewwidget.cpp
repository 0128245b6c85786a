/*
 * Takes the place of a browser view by recording what it is told. Parameters, colours, drag areas
 * and scripts are kept in the private object, where the simulation's control functions read them,
 * and no script is run. The constructor and destructor keep simweb::views() in step with the views
 * that exist.
 */
#include "host/web/cefviewwidget.h"
#include "simweb.h"
#include <QPainter>
#include <QUrl>

CefViewWidget::CefViewWidget(QWidget *parent) : QWidget(parent), d(new CefViewWidgetPrivate(this))
{
    simweb::views().append(this);
}

CefViewWidget::~CefViewWidget()
{
    simweb::views().removeAll(this);
    delete d;
}

void CefViewWidget::init(const CefViewParams &params)
{
    d->params = params;
}

void CefViewWidget::pageReady() {}

void CefViewWidget::setGroupName(const QString &name)
{
    d->groupName = name;
}

void CefViewWidget::setWindowBackgroundColor(const QColor &color)
{
    d->background = color;
}

void CefViewWidget::addDragArea(const QRect &area)
{
    d->dragAreas.append(area);
}

void CefViewWidget::executeJavaScript(const QString &script)
{
    d->scripts.append(script);
}

void CefViewWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // No browser engine: the page shows as its background with the address it was given.
    QPainter p(this);
    p.fillRect(rect(), d->background.isValid() ? d->background : QColor(Qt::white));
    p.setPen(QColor(0x80, 0x80, 0x80));
    const QUrl url(d->params.url);
    // Host and path are shown without scheme or query, and an empty address shows no text.
    p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
               url.isEmpty() ? QString() : QStringLiteral("page %1%2").arg(url.host(), url.path()));
}
