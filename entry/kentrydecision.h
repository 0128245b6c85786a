#pragma once
// How a full load decides one entry from its list memberships, with its reasons in the order the load logs
// them: kept free of the host and of logging, so that every path is tested from a table.
#include <QString>

namespace KEntryDecision
{
// An entry's memberships in the load's lists.
enum Membership : quint8 { SwitchedOn = 1, InEmbedded = 2, InPublicTest = 4, InNoLogin = 8, InSpecial = 16 };

// One step of the rule; the caller writes one log line for each, with the flag as it stood then.
enum class Reason : quint8 { SwitchOn, SwitchOff, PublicTest, NoLogin, NotNoLogin, Special, Embedded };
struct Step {
    Reason reason;
    bool visible;
};

struct Result {
    bool visible = false;
    bool forceSendSig = false;
    bool needLogin = true;
    int stepCount = 0;
    Step steps[4] = {}; // the longest path takes four steps
};

// The rule itself: the switch map, then the public-test, no-login and special lists decide a tab-bar entry;
// any other entry, and a tab-bar entry that nothing made visible, is visible exactly when it is not embedded.
Result decide(const QString &entryId, quint8 memberships);
// Whether the id's second segment, splitting at every "_", is exactly "tabbarAIEntry".
bool isTabbarEntry(const QString &entryId);
} // namespace KEntryDecision
