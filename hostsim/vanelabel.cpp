/*
 * Shows text in the font and colour of a theme class. Both are stored in the label's own font and
 * palette, since QLabel does the painting, so applyTheme() has to run again whenever the class or
 * the theme changes.
 */
#include "host/uikit/vanelabel.h"
#include "simvanetheme.h"

VaneLabel::VaneLabel(QWidget *parent) : QLabel(parent)
{
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, &VaneLabel::applyTheme);
    applyTheme();
}

VaneLabel::~VaneLabel() = default;

void VaneLabel::applyThemeClass(const QString &themeClass)
{
    m_themeClass = themeClass;
    applyTheme();
}

void VaneLabel::applyTheme()
{
    const SimVaneTheme &theme = SimVaneTheme::instance();
    QFont f = font();
    f.setPixelSize(theme.hint(m_themeClass, Prop_FontSize, 12));
    f.setBold(theme.hint(m_themeClass, Prop_FontBold, 0) != 0);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, theme.color(m_themeClass, Prop_Text, Qt::black));
    setPalette(pal);
}
