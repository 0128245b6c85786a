#pragma once
// The can-use reply rule, free of the network: what a finished reply (its network error and body) makes the
// request emit. Outside input: any bytes give a value.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

struct KPrivilegeAuthReply {
    enum class Kind {
        Finished,     // sigPrivilegeAuthFinished(aiAvailable, isPostAuth, url, data)
        NetworkError, // sigPrivilegeAuthError(code, msg), after the error log
        Refused,      // sigPrivilegeAuthError(0, msg): "result" other than "ok"
    };
    Kind kind = Kind::Refused;
    bool aiAvailable = false;
    bool isPostAuth = false;
    QString type; // of the "vesper" walk, for the log line
    QString url;
    QVariantMap data;
    int code = 0;
    QString msg;

    // networkError is the reply's QNetworkReply::NetworkError, 0 for none.
    static KPrivilegeAuthReply read(int networkError, const QString &errorText, const QByteArray &body);
};
