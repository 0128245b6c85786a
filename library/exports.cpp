// The library's entry points: the one manager object, built at load and destroyed at unload (or when the
// application goes, if that comes first), and the factory of the pages' extension object.
#include "entry/ksartoentrymgr.h"
#include "gate/kusercertificationmanager.h"
#include "module/ksartoentrylog.h"
#include "pageapi/kjobjsartoentry.h"
#include "platform/winapi.h"
#include <QCoreApplication>
#include <optional>

namespace
{
// The manager lives in the library's static storage from load to unload. Once a page object pins the
// library it outlives the application; its widgets and timers need the application, so the application's
// destructor ends the manager first. The routine is taken back at unload: no pointer into this image stays.
class ManagerSlot
{
public:
    ManagerSlot()
    {
        m_manager.emplace();
        qAddPostRoutine(&ManagerSlot::applicationGoing);
    }
    ~ManagerSlot()
    {
        qRemovePostRoutine(&ManagerSlot::applicationGoing);
        m_manager.reset();
    }
    ManagerSlot(const ManagerSlot &) = delete;
    ManagerSlot &operator=(const ManagerSlot &) = delete;

    KSartoEntryMgr *manager() { return m_manager ? &*m_manager : nullptr; }

private:
    static void applicationGoing();

    std::optional<KSartoEntryMgr> m_manager;
};

ManagerSlot s_slot;

void ManagerSlot::applicationGoing()
{
    s_slot.m_manager.reset();
    // The gate is the module's other long-lived owner of windows.
    KUserCertificationManager::instance()->release();
}

// The JS core keeps the objects the factory makes, and the values they return, for as long as its pages
// hold them, and offers no way to take them back; their code is ours. So the first object a page gets
// keeps the library loaded until the process ends: a later unload leaves the image where those objects
// can still reach it, and the manager with it until the application goes. A factory call that hands out
// nothing keeps nothing.
HRESULT pinnedFactory(void *hostArg1, void *hostArg2)
{
    static bool pinned = false;
    const HRESULT status = createExtensionObject(hostArg1, hostArg2);
    if (status != S_OK || pinned)
        return status;
    HMODULE self = nullptr;
    pinned = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                reinterpret_cast<const char *>(&pinnedFactory), &self);
    if (pinned)
        SARTO_INFO(QStringLiteral("page objects handed out: the add-in stays loaded until the process ends"));
    else
        SARTO_WARNING(QStringLiteral("cannot keep the add-in loaded for its page objects"));
    return status;
}
} // namespace

extern "C" __attribute__((visibility("default"))) void *GetExtensionJsApiObj()
{
    return reinterpret_cast<void *>(&pinnedFactory);
}

extern "C" __attribute__((visibility("default"))) QObject *getSartoEntryObject()
{
    return s_slot.manager();
}
