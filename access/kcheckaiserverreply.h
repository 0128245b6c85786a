#pragma once
// The server check's reply rule, free of the network: what a finished reply (its network error and body)
// makes the request emit. Outside input: any bytes give a value.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

struct KCheckAIServerReply {
    enum class Kind {
        Finished, // sigCheckAIServerFinished(aiAvailable, url, result)
        Error,    // sigCheckAIServerError(message, fallBack)
    };
    Kind kind = Kind::Error;
    bool aiAvailable = false;
    QString type; // of the "vesper" walk, for the log line
    QString url;
    QVariantMap result;
    QString message;
    bool fallBack = false; // true exactly for network errors

    // networkError is the reply's QNetworkReply::NetworkError, 0 for none.
    static KCheckAIServerReply read(int networkError, const QString &errorText, const QByteArray &body);
};
