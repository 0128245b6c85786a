#include "host/web/cefviewwidget.h"
#include "simweb.h"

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
