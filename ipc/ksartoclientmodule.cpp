/*
 * Loads the client library on first use and resolves its exports into function pointers.
 * createRequestChannel() and destroyChannel() both go through init(), whose first outcome is kept
 * for the life of the object.
 */
#include "ksartoclientmodule.h"
#include "host/hostlibraries.h"
#include "module/ksartoentrylog.h"

namespace
{

void logInit(const char *info)
{
    sartoLogPlain(QStringLiteral("KSartoClientModule"),
                  QStringLiteral("function: %1, info: %2")
                      .arg(QStringLiteral("KSartoClientModule::init"), QString::fromLatin1(info)));
}

} // namespace

bool KSartoClientModule::init()
{
    if (m_tried)
        return m_ready;
    // Set before the attempt, so a failed load is not tried again; later calls return m_ready,
    // still false.
    m_tried = true;
    const QString plugin = QStringLiteral("ksartosdk");
    const QString name = QStringLiteral("ksartoclient");
    if (!HostLibraries::loadPluginLibrary(plugin, name, QStringLiteral("./addons/%1").arg(plugin))) {
        logInit("load fail");
        return false;
    }
    m_library = HostLibraries::library(name);
    if (!m_library) {
        logInit("get nullptr item");
        return false;
    }
    m_createSessionChannel = reinterpret_cast<ksarto::CreateSartoSessionChannelFunc>(
        m_library->resolve("CreateSartoSessionChannel"));
    m_destroyChannel =
        reinterpret_cast<ksarto::DestroySartoChannelFunc>(m_library->resolve("DestroySartoChannel"));
    m_getErrorMessage = reinterpret_cast<ksarto::GetErrorMessageFunc>(m_library->resolve("GetErrorMessage"));
    m_initErrorMessageResource = reinterpret_cast<ksarto::InitErrorMessageResourceFunc>(
        m_library->resolve("InitErrorMessageResource"));
    // These four exports must all be there. The request-channel export is not among them, so
    // init() can succeed while createRequestChannel() still returns null.
    m_ready = m_createSessionChannel && m_destroyChannel && m_getErrorMessage && m_initErrorMessageResource;
    return m_ready;
}

ksarto::KSartoRequestChannel *KSartoClientModule::createRequestChannel()
{
    if (!init() || !m_library)
        return nullptr;
    // Resolved on first need; if the export is absent the pointer stays null and the next call
    // looks it up again.
    if (!m_createRequestChannel) {
        m_createRequestChannel = reinterpret_cast<ksarto::CreateSartoRequestChannelFunc>(
            m_library->resolve("CreateSartoRequestChannel"));
    }
    return m_createRequestChannel ? m_createRequestChannel() : nullptr;
}

void KSartoClientModule::destroyChannel(ksarto::KSartoRequestChannel *channel)
{
    // After a failed init() m_destroyChannel may be null, so the call is skipped.
    if (init())
        m_destroyChannel(channel);
}
