#pragma once
// The client of the cloud-service kit library: finds it in the host's plug-in folder, loads it once, and
// hands it calls. Used on the GUI thread only; the library stays loaded when the proxy goes. The callback
// wrappers of its calls are its children until they are deleted.
#include "ipc/wire/inimbekapicallback.h"
#include <QLibrary>
#include <QObject>

namespace KSartoNimbek
{

class KSartoNimbekApiProxy : public QObject
{
    Q_OBJECT
public:
    explicit KSartoNimbekApiProxy(QObject *parent = nullptr);
    ~KSartoNimbekApiProxy() override;

    bool init();
    bool loadLib();
    bool call(const QString &method, const QByteArray &argument,
              std::weak_ptr<INimbekApiCallback<QByteArray>> callback);
    void unInit();
    QString libraryPath() const;

private:
    QLibrary m_library;
    NimbekApiInitFunc m_funcNimbekApiInit = nullptr;
    NimbekApiFreeFunc m_funcNimbekApiFree = nullptr;
    NimbekApiCallFunc m_funcNimbekApiCall = nullptr;
};

} // namespace KSartoNimbek
