/*
 * Provides a base widget that carries a theme class and paints a rounded background for it. The
 * class is looked up on each paint, so a new class or a theme change needs just a repaint.
 */
#include "host/uikit/vanewidget.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>

class VaneWidgetPrivate
{
public:
    QString themeClass;
};

VaneWidget::VaneWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), d(new VaneWidgetPrivate)
{
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, qOverload<>(&QWidget::update));
}

VaneWidget::~VaneWidget()
{
    delete d;
}

void VaneWidget::applyThemeClass(const QString &themeClass)
{
    d->themeClass = themeClass;
    update();
}

QString VaneWidget::themeClass() const
{
    return d->themeClass;
}

void VaneWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // Only a class of its own draws a surface: pages and groups stay transparent on their dialog.
    const SimVaneTheme &theme = SimVaneTheme::instance();
    // The colour lookup below has white as its default, so without this check a class with no
    // background of its own could cover its parent in white.
    if (!theme.hasOwnValue(d->themeClass, Prop_Background))
        return;
    const qreal radius = theme.hint(d->themeClass, Prop_BorderRadius, 0);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(path, theme.color(d->themeClass, Prop_Background, Qt::white));
}
