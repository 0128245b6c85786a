#pragma once
// Control API of the simulated UI kit: skin, DPI scale and the message dialog's modal run.
#include "hostsimglobal.h"
#include <functional>

class VaneContentDlg;

namespace hostsim
{
// Switches the skin and tells every application skin (skinChanged) and every kit widget.
HOSTSIM_API void setDarkSkin(bool dark);
HOSTSIM_API void setDpiScale(double scale);
// While set, VaneContentDlg::exec calls the hook instead of running a nested event loop and returns
// its answer, and VaneContentDlg::open calls it instead of showing the dialog and ends the dialog with
// its answer; the dialog is fully built and may be inspected or clicked in the hook.
HOSTSIM_API void setContentDlgExecHook(std::function<int(VaneContentDlg *)> hook);
// Runs of exec and open.
HOSTSIM_API int contentDlgExecCount();
// Light skin, scale 1, no hook, no count; hostsim::reset() calls it.
HOSTSIM_API void resetUiKit();
} // namespace hostsim
