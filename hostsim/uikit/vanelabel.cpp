/*
 * Shows text whose pixel size, weight and colour come from a theme class. applyTheme() writes them
 * into the label's own font and palette, so it has to run again after each class or theme change;
 * a repaint alone would not pick them up.
 */
#include "host/uikit/vanelabel.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include "simvanetheme.h"

class VaneLabelPrivate : public SimPrivate<VaneLabel, VaneLabelPrivate>
{
public:
    explicit VaneLabelPrivate(VaneLabel *label) : SimPrivate(label) {}

    void applyTheme();

    QString themeClass;
};

VaneLabel::VaneLabel(QWidget *parent) : QLabel(parent), d(new VaneLabelPrivate(this))
{
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, [this] { d->applyTheme(); });
    d->applyTheme();
}

VaneLabel::~VaneLabel()
{
    delete d;
}

void VaneLabel::applyThemeClass(const QString &themeClass)
{
    d->themeClass = themeClass;
    d->applyTheme();
}

void VaneLabelPrivate::applyTheme()
{
    const SimVaneTheme &theme = SimVaneTheme::instance();
    // Starting from the current font and palette keeps the family and the other colour roles as
    // they are.
    QFont f = q->font();
    f.setPixelSize(theme.hint(themeClass, Prop_FontSize, 12));
    f.setBold(theme.hint(themeClass, Prop_FontBold, 0) != 0);
    q->setFont(f);
    QPalette pal = q->palette();
    pal.setColor(QPalette::WindowText, theme.color(themeClass, Prop_Text, Qt::black));
    q->setPalette(pal);
}

QString hostsim::themeClass(const VaneLabel *label)
{
    return VaneLabelPrivate::valueOf(label, &VaneLabelPrivate::themeClass, QString());
}
