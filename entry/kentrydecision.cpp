/*
 * Settles an entry in two stages: the membership bits give a first visible flag, then the id
 * decides whether it stands or embedded membership replaces it. Each step keeps the flag's value
 * at that moment for the caller's log.
 */
#include "kentrydecision.h"

namespace KEntryDecision
{

namespace
{
void step(Result &result, Reason reason)
{
    // The array's four places fit the longest path: SwitchOff, NotNoLogin, Special, Embedded.
    result.steps[result.stepCount++] = {reason, result.visible};
}
} // namespace

Result decide(const QString &entryId, quint8 memberships)
{
    Result result;
    result.needLogin = !(memberships & InNoLogin);
    if (memberships & SwitchedOn) {
        result.visible = true;
        step(result, Reason::SwitchOn);
    } else {
        step(result, Reason::SwitchOff);
        if (memberships & InPublicTest) {
            result.visible = true;
            step(result, Reason::PublicTest);
        } else if (!result.needLogin) {
            result.visible = true;
            step(result, Reason::NoLogin);
        } else {
            step(result, Reason::NotNoLogin);
            if (memberships & InSpecial) {
                result.visible = true;
                step(result, Reason::Special);
            }
        }
    }
    if (result.visible && isTabbarEntry(entryId)) {
        result.forceSendSig = true;
    } else {
        const bool embedded = memberships & InEmbedded;
        // The earlier flag is overwritten: a switched-on entry outside the tab bar that is
        // embedded ends hidden.
        result.visible = !embedded;
        if (embedded)
            step(result, Reason::Embedded);
    }
    return result;
}

bool isTabbarEntry(const QString &entryId)
{
    const int first = entryId.indexOf(QLatin1Char('_'));
    if (first < 0)
        return false;
    const int second = entryId.indexOf(QLatin1Char('_'), first + 1);
    // For "a_tabbarAIEntry_b" the underscores are at 1 and 15, giving length 13; without a second
    // one, -1 takes the rest.
    const QStringRef segment = entryId.midRef(first + 1, second < 0 ? -1 : second - first - 1);
    return segment == QLatin1String("tabbarAIEntry");
}

} // namespace KEntryDecision
