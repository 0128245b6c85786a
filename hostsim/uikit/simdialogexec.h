#pragma once
// The simulated UI kit's modal runs: the hooks that answer exec() and open() of its dialogs without a
// nested event loop, and the count of runs.
#include <functional>

class VaneContentDlg;
class VaneDialog;

class SimDialogExec
{
public:
    using Hook = std::function<int(VaneDialog *)>;

    static SimDialogExec &instance();

    // Counts the run, and answers the hook that takes it (a copy: a hook may replace itself), or none.
    Hook beginRun(VaneDialog *dialog);
    void reset();

    Hook dialogHook;
    std::function<int(VaneContentDlg *)> contentDlgHook;
    int dialogRuns = 0;
    int contentDlgRuns = 0;
};
