/*
 * Builds the request body from the product name and the list of intention codes.
 */
#include "kaiavailablemodelsrequestprotocol.h"
#include <QJsonArray>

QJsonObject KAIAvailableModelsRequestProtocol::toJson() const
{
    return {{QStringLiteral("product_name"), productName},
            {QStringLiteral("intention_code"), QJsonArray::fromStringList(intentionCodes)}};
}
