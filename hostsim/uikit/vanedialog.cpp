/*
 * Shows a themed dialog whose contents are built late and whose modal run can be answered by a
 * hook instead of a user. Both exec() and open() first ask SimDialogExec for a hook. With one,
 * they build the contents and take its answer as the result; without one, QDialog runs as usual
 * and setVisible() does the building. Painting looks up colours and radius by theme class each
 * time, so a class or theme change needs just a repaint. The drag and close-button settings are
 * kept in the private part and read back through the hostsim functions.
 */
#include "host/uikit/vanedialog.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simprivate.h"
#include "simdialogexec.h"
#include "simvanetheme.h"
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

class VaneDialogPrivate : public SimPrivate<VaneDialog, VaneDialogPrivate>
{
public:
    explicit VaneDialogPrivate(VaneDialog *dialog) : SimPrivate(dialog) {}

    QString themeClass;
    bool areaDragable = true;
    bool defaultCloseBtnVisible = true;
    QMargins shadowContentsMargins;
    bool initialised = false;
};

VaneDialog::VaneDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), d(new VaneDialogPrivate(this))
{
    connect(&SimVaneTheme::instance(), &SimVaneTheme::changed, this, qOverload<>(&QWidget::update));
}

VaneDialog::~VaneDialog()
{
    delete d;
}

void VaneDialog::applyThemeClass(const QString &themeClass, bool recursive)
{
    Q_UNUSED(recursive)
    d->themeClass = themeClass;
    update();
}

QString VaneDialog::themeClass() const
{
    return d->themeClass;
}

void VaneDialog::setAreaDragable(bool dragable)
{
    d->areaDragable = dragable;
}

void VaneDialog::setDefaultCloseBtnVisible(bool visible)
{
    d->defaultCloseBtnVisible = visible;
}

void VaneDialog::setShadowContentsMargins(const QMargins &margins)
{
    d->shadowContentsMargins = margins;
}

QMargins VaneDialog::shadowMargins() const
{
    return d->shadowContentsMargins;
}

int VaneDialog::exec()
{
    if (const SimDialogExec::Hook hook = SimDialogExec::instance().beginRun(this)) {
        // Built as a show would build it, so that the hook sees the whole dialog.
        ensureInitialised();
        // Answer at once, on the caller's stack, without a nested event loop.
        const int result = hook(this);
        // Keeps result() in step with the value handed back to the caller.
        setResult(result);
        return result;
    }
    return QDialog::exec();
}

void VaneDialog::open()
{
    if (const SimDialogExec::Hook hook = SimDialogExec::instance().beginRun(this)) {
        ensureInitialised();
        // Ended with the hook's answer on the caller's stack, as a user's click would end it later.
        QPointer<VaneDialog> self(this);
        const int result = hook(this);
        // The hook may have deleted the dialog, in which case the guard reads null and done() must
        // not run on it. Otherwise done() hides the dialog, stores the result and emits
        // finished().
        if (self)
            done(result);
        return;
    }
    QDialog::open();
}

void VaneDialog::setVisible(bool visible)
{
    // The kit's delayed initialisation: the contents are built before the first show lays them out.
    if (visible)
        ensureInitialised();
    QDialog::setVisible(visible);
}

void VaneDialog::init() {}

void VaneDialog::ensureInitialised()
{
    if (d->initialised)
        return;
    // Set before init() runs, so an init() that shows the dialog or otherwise comes back here does
    // not build the contents twice.
    d->initialised = true;
    init();
}

void VaneDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const SimVaneTheme &theme = SimVaneTheme::instance();
    // The band taken by the shadow margins stays unpainted; the surface starts inside it.
    const QRectF r = QRectF(rect()).marginsRemoved(shadowMargins());
    const qreal radius = theme.hint(d->themeClass, Prop_Radius, 8);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the 1-pixel border on pixel centres: across a width of 100 the
    // path runs from 0.5 to 99.5 and the stroke covers 0 to 100, so nothing is clipped.
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, theme.color(d->themeClass, Prop_Background, Qt::white));
    p.setPen(QPen(theme.color(d->themeClass, Prop_Border, QColor("#d9d9d9")), 1));
    p.drawPath(path);
}

bool hostsim::isAreaDragable(const VaneDialog *dialog)
{
    return VaneDialogPrivate::valueOf(dialog, &VaneDialogPrivate::areaDragable, true);
}

bool hostsim::isDefaultCloseBtnVisible(const VaneDialog *dialog)
{
    return VaneDialogPrivate::valueOf(dialog, &VaneDialogPrivate::defaultCloseBtnVisible, true);
}

// Emits the signal and leaves closing to whatever is connected to it. A null dialog or a hidden
// button gives false and no signal.
bool hostsim::clickDefaultCloseBtn(VaneDialog *dialog)
{
    if (!dialog || !isDefaultCloseBtnVisible(dialog))
        return false;
    emit dialog->defaultCloseBtnClicked();
    return true;
}
