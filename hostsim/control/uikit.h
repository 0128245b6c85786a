#pragma once
// Control API of the simulated UI kit: the DPI scale, the modal run of its dialogs, and what its widgets
// were given (the kit itself has no getters for it).
#include "hostsimglobal.h"
#include <QFont>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;
class VaneButton;
class VaneCheckBox;
class VaneClickableLabel;
class VaneToolTip;
class VaneContentDlg;
class VaneDialog;
class VaneLabel;
class VaneProgressRing;
class VaneProgressRingGroup;
class VaneToastWidget;
class VaneWidgetContainerWindow;
class VanePopupWidget;

namespace hostsim
{

HOSTSIM_API void setDpiScale(double scale);
// The theme lacks the class: its values, with no fall-back to the kit's "default" class (until reset).
HOSTSIM_API void setThemeClassWithheld(const QString &themeClass, bool withheld);

// While set, exec() of every VaneDialog calls the hook instead of running a nested event loop and returns
// its answer, and open() calls it instead of showing the dialog and ends the dialog with its answer; the
// dialog is fully built and may be inspected or clicked in the hook.
HOSTSIM_API void setDialogExecHook(std::function<int(VaneDialog *)> hook);
// The same for the message dialog alone (taking precedence there); other dialogs run as without a hook.
HOSTSIM_API void setContentDlgExecHook(std::function<int(VaneContentDlg *)> hook);
// Runs of exec and open: of every VaneDialog, and of the message dialog alone.
HOSTSIM_API int dialogExecCount();
HOSTSIM_API int contentDlgExecCount();

// What the module set on kit widgets. Each answers the default for an object that is none.
HOSTSIM_API QString themeClass(const VaneLabel *label);
HOSTSIM_API QString themeClass(const VaneButton *button);
HOSTSIM_API bool isWaitingStyle(const VaneButton *button);
// The font and the text a button paints at its present size (a text too wide shrinks, then is elided).
HOSTSIM_API QFont buttonTextFont(const VaneButton *button);
HOSTSIM_API QString buttonShownText(const VaneButton *button);
HOSTSIM_API QString themeClass(const VaneCheckBox *box);
HOSTSIM_API QIcon checkStateIcon(const VaneCheckBox *box);
HOSTSIM_API int underlineMode(const VaneClickableLabel *label);
HOSTSIM_API QIcon arrowIcon(const VaneToolTip *tip);
// The anchor of the tooltip's last popup, and the number of its popups.
HOSTSIM_API QWidget *toolTipAnchor(const VaneToolTip *tip);
HOSTSIM_API int toolTipPopupCount(const VaneToolTip *tip);
HOSTSIM_API bool isAreaDragable(const VaneDialog *dialog);
HOSTSIM_API bool isDefaultCloseBtnVisible(const VaneDialog *dialog);
// The user clicks the dialog's default close button; false when it is hidden.
HOSTSIM_API bool clickDefaultCloseBtn(VaneDialog *dialog);
HOSTSIM_API int progressRingRadius(const VaneProgressRing *ring);
HOSTSIM_API int progressRingBorderWidth(const VaneProgressRing *ring);
HOSTSIM_API int progressGroupDirection(const VaneProgressRingGroup *group);
HOSTSIM_API int progressGroupSpacing(const VaneProgressRingGroup *group);
// Paint passes of the theme's drawing functions, drawShadowBorder and drawBackGround.
HOSTSIM_API int themeDrawCount();

// The message dialog's texts and buttons (kinds 0, 1, 2).
HOSTSIM_API QString contentDlgTitle(const VaneContentDlg *dialog);
HOSTSIM_API QString contentDlgContent(const VaneContentDlg *dialog);
HOSTSIM_API QIcon contentDlgTitleIcon(const VaneContentDlg *dialog);
HOSTSIM_API QWidget *contentDlgCustomWidget(const VaneContentDlg *dialog);
// The title drag area's fixed size while it is on, else an invalid size.
HOSTSIM_API QSize contentDlgTitleHitTest(const VaneContentDlg *dialog);
// The title bar's close button, which rejects the dialog.
HOSTSIM_API QWidget *contentDlgCloseButton(const VaneContentDlg *dialog);
HOSTSIM_API int contentDlgStyleChanges(const VaneContentDlg *dialog);
HOSTSIM_API QString contentDlgButtonText(const VaneContentDlg *dialog, int kind);
HOSTSIM_API bool isContentDlgButtonVisible(const VaneContentDlg *dialog, int kind);
HOSTSIM_API VaneButton *contentDlgButton(const VaneContentDlg *dialog, int kind);

// The container window's default text line, and how a toast was set up and shown.
HOSTSIM_API QString defaultText(const VaneWidgetContainerWindow *window);
HOSTSIM_API QWidget *immutableRelatedWindow(const VaneWidgetContainerWindow *window);
HOSTSIM_API int hiddenTimeInvalidations(const VanePopupWidget *popup);
HOSTSIM_API int toastMessageType(const VaneToastWidget *toast);
HOSTSIM_API bool toastAutoHide(const VaneToastWidget *toast);
HOSTSIM_API bool toastAutoVisible(const VaneToastWidget *toast);
HOSTSIM_API int toastShowOffDuration(const VaneToastWidget *toast);
HOSTSIM_API bool isToastCloseButtonVisible(const VaneToastWidget *toast);
// The anchor and alignment of the last showToast, and the number of its calls.
HOSTSIM_API QWidget *toastAnchor(const VaneToastWidget *toast);
HOSTSIM_API Qt::Alignment toastAlignment(const VaneToastWidget *toast);
HOSTSIM_API int toastShowCount(const VaneToastWidget *toast);

} // namespace hostsim
