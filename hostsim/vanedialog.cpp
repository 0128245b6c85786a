/*
 * Paints the panel of a kit dialog, a rounded surface with a thin border, in the colours of its
 * theme class. Setting the class or changing the theme asks for a repaint. The shadow margins are
 * left unpainted around the panel.
 */
#include "host/uikit/vanedialog.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>

VaneDialog::VaneDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, qOverload<>(&QWidget::update));
}

VaneDialog::~VaneDialog() = default;

void VaneDialog::applyThemeClass(const QString &themeClass, bool recursive)
{
    Q_UNUSED(recursive)
    m_themeClass = themeClass;
    update();
}

void VaneDialog::setAreaDragable(bool dragable)
{
    m_areaDragable = dragable;
}

void VaneDialog::setDefaultCloseBtnVisible(bool visible)
{
    m_defaultCloseBtnVisible = visible;
}

void VaneDialog::setShadowContentsMargins(const QMargins &margins)
{
    m_shadowContentsMargins = margins;
}

QMargins VaneDialog::shadowMargins() const
{
    return m_shadowContentsMargins;
}

void VaneDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const SimVaneTheme &theme = SimVaneTheme::instance();
    // With margins of 10 on each side, a 400 by 160 dialog gets a 380 by 140 panel starting at 10,
    // 10.
    const QRectF r = QRectF(rect()).marginsRemoved(shadowMargins());
    const qreal radius = theme.hint(m_themeClass, Prop_Radius, 8);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The pen is 1 pixel wide and centred on the path, so moving the path in by half a pixel keeps
    // the border within the panel.
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, theme.color(m_themeClass, Prop_Background, Qt::white));
    p.setPen(QPen(theme.color(m_themeClass, Prop_Border, QColor("#d9d9d9")), 1));
    p.drawPath(path);
}
