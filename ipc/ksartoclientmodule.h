#pragma once
// The assistant client library "ksartoclient" of the add-on "ksartosdk", loaded through the host's library
// registry, which keeps it loaded; its request channels are made and ended here.
#include "host/ksartoclient.h"
#include <QLibrary>
#include <QPointer>

class KSartoClientModule
{
public:
    // Loads once, then answers whether the library and its exports are there.
    bool init();
    ksarto::KSartoRequestChannel *createRequestChannel();
    void destroyChannel(ksarto::KSartoRequestChannel *channel);

private:
    bool m_tried = false;
    bool m_ready = false;
    QPointer<QLibrary> m_library;
    ksarto::CreateSartoSessionChannelFunc m_createSessionChannel = nullptr;
    ksarto::DestroySartoChannelFunc m_destroyChannel = nullptr;
    ksarto::GetErrorMessageFunc m_getErrorMessage = nullptr;
    ksarto::InitErrorMessageResourceFunc m_initErrorMessageResource = nullptr;
    ksarto::CreateSartoRequestChannelFunc m_createRequestChannel = nullptr;
};
