/*
 * Swaps the watched box's icon in the dark skin as the pointer enters, leaves or presses it, and
 * lets the box handle each event as usual.
 */
#include "kprotocolwidgetcheckboxfilter.h"
#include "gate/kgateutil.h"
#include "host/uikit/vanecheckbox.h"
#include "host/uikit/vanestyle.h"
#include <QEvent>
#include <QIcon>

// Being a child of the box, the filter cannot outlive the pointer it keeps.
KProtocolWidgetCheckBoxFilter::KProtocolWidgetCheckBoxFilter(VaneCheckBox *checkBox)
    : QObject(checkBox), m_checkBox(checkBox)
{
}

bool KProtocolWidgetCheckBoxFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_checkBox && KGateUtil::isDarkSkin()) {
        // Stays null for other events, so they leave the current icon alone.
        const char *name = nullptr;
        switch (event->type()) {
        case QEvent::Enter:
            name = ":/icons_svg/other/protocoldlg_checkbox_dark_hover.svg";
            break;
        case QEvent::Leave:
            name = ":/icons_svg/other/protocoldlg_checkbox_dark.svg";
            break;
        case QEvent::MouseButtonPress:
            name = ":/icons_svg/other/protocoldlg_checkbox_dark_click.svg";
            break;
        default:
            break;
        }
        if (name) {
            const QSize size = VaneStyle::dpiScaledSize(QSize(16, 16));
            m_checkBox->setCheckStateIcon(QIcon(QIcon(QString::fromLatin1(name)).pixmap(size)));
        }
    }
    return QObject::eventFilter(watched, event);
}
