/*
 * Runs the base class's ready handling first, then lifts both size limits so that later resizes
 * take effect.
 */
#include "kauthcefviewwidget.h"

KAuthCefViewWidget::KAuthCefViewWidget(QWidget *parent) : CefViewWidget(parent) {}

void KAuthCefViewWidget::pageReady()
{
    CefViewWidget::pageReady();
    releaseSize();
}

void KAuthCefViewWidget::releaseSize()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
