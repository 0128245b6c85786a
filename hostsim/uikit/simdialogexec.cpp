/*
 * Counts modal runs and chooses the hook that answers each one. The control functions fill in the
 * singleton's hooks, beginRun() picks from them, and reset() clears hooks and counts together.
 */
#include "simdialogexec.h"
#include "host/uikit/vanecontentdlg.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] { SimDialogExec::instance().reset(); });
}

SimDialogExec &SimDialogExec::instance()
{
    static SimDialogExec runs;
    return runs;
}

SimDialogExec::Hook SimDialogExec::beginRun(VaneDialog *dialog)
{
    ++dialogRuns;
    auto *contentDlg = qobject_cast<VaneContentDlg *>(dialog);
    if (!contentDlg)
        return dialogHook;
    // A content dialog counts in both totals: one run of it makes dialogRuns 1 and contentDlgRuns
    // 1.
    ++contentDlgRuns;
    // Without a hook of its own, a content dialog falls back to the general one, which may be
    // empty.
    if (!contentDlgHook)
        return dialogHook;
    // The cast relies on the caller passing the same dialog that the qobject_cast above accepted.
    return [hook = contentDlgHook](VaneDialog *d) { return hook(static_cast<VaneContentDlg *>(d)); };
}

void SimDialogExec::reset()
{
    dialogHook = nullptr;
    contentDlgHook = nullptr;
    dialogRuns = 0;
    contentDlgRuns = 0;
}

namespace hostsim
{

void setDialogExecHook(std::function<int(VaneDialog *)> hook)
{
    SimDialogExec::instance().dialogHook = std::move(hook);
}

void setContentDlgExecHook(std::function<int(VaneContentDlg *)> hook)
{
    SimDialogExec::instance().contentDlgHook = std::move(hook);
}

int dialogExecCount()
{
    return SimDialogExec::instance().dialogRuns;
}

int contentDlgExecCount()
{
    return SimDialogExec::instance().contentDlgRuns;
}

} // namespace hostsim
