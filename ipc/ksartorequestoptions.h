#pragma once
// The transport options of one assistant-client request; toJson gives its "ext" object.
#include <QJsonObject>
#include <QString>

struct KSartoRequestOptions {
    bool use_sse = false;
    int use_http = -1; // 0 or 1 when set
    int timeout_ms = -1;
    QString api_path;
    QString api_method;
    QString component;
    QJsonObject api_header;

    QJsonObject toJson() const;
};
