#pragma once
// A request to the AI server as the assistant client carries it: business and session parts that every
// request has, and the derived record's own top-level fields.
#include <QJsonObject>
#include <QList>
#include <QString>

struct AIBusinessInfo {
    QString productName;
    QString intentionCode;
    QString scene;
    QString from;
};

struct AISessionMessage {
    QString role;
    QString contentType;
    QString content;
};

struct AISessionAttr {
    int version = 0;
    QString id;
    QString type;
    QJsonObject metadata;
};

struct AISessionRefFile {
    int groupId = 0;
    QString fileId;
    QString fileUrl;
    QString fileName;
    QString fileType;
    QString ext;
};

struct AISessionRef {
    QString id;
    QString type;
    QString contentType;
    QString content;
    AISessionRefFile file;
    QJsonObject attrs;
};

struct AISessionInfo {
    QString sessionId;
    AISessionMessage message;
    QList<AISessionRef> refs;
    AISessionAttr attr;
};

class KAIServerProtocolRequestBase
{
public:
    virtual ~KAIServerProtocolRequestBase();

    // The derived record's own top-level fields; they win over the built parts of the same name.
    virtual QJsonObject toJson() const = 0;
    // The "data" object of the request.
    QJsonObject requestJson() const;

    AIBusinessInfo businessInfo;
    AISessionInfo sessionInfo;
};
