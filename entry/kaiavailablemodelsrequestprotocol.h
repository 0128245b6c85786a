#pragma once
// The AI server's available-models query for a product's intention codes.
#include "ipc/kaiserverprotocolrequestbase.h"
#include <QStringList>

class KAIAvailableModelsRequestProtocol : public KAIServerProtocolRequestBase
{
public:
    QJsonObject toJson() const override;

    QString productName;
    QStringList intentionCodes;
};
