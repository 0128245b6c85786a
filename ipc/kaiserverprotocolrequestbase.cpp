/*
 * Builds the JSON body of a request from the business and session structs, then lays the fields of
 * the derived record over it. requestJson() turns each reference into an object through refJson(),
 * assembles the two nested sections and finally merges in what toJson() returns. It reads the
 * members at call time, so they must be filled before the call.
 */
#include "kaiserverprotocolrequestbase.h"
#include <QJsonArray>

namespace
{

// Writes every key even when its field is empty, so an unset reference file still appears, with
// group_id 0 and empty strings.
QJsonObject refJson(const AISessionRef &ref)
{
    const AISessionRefFile &f = ref.file;
    return {
        {QStringLiteral("id"), ref.id},
        {QStringLiteral("type"), ref.type},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("content_type"), ref.contentType},
                                                {QStringLiteral("content"), ref.content}}},
        {QStringLiteral("file"), QJsonObject{{QStringLiteral("group_id"), f.groupId},
                                             {QStringLiteral("file_id"), f.fileId},
                                             {QStringLiteral("file_url"), f.fileUrl},
                                             {QStringLiteral("file_name"), f.fileName},
                                             {QStringLiteral("file_type"), f.fileType},
                                             {QStringLiteral("ext"), f.ext}}},
        {QStringLiteral("attrs"), ref.attrs},
    };
}

} // namespace

KAIServerProtocolRequestBase::~KAIServerProtocolRequestBase() = default;

QJsonObject KAIServerProtocolRequestBase::requestJson() const
{
    const AIBusinessInfo &b = businessInfo;
    const AISessionInfo &s = sessionInfo;
    // Keeps the order of the list; with no references the body still carries an empty array.
    QJsonArray refs;
    for (const AISessionRef &ref : s.refs)
        refs.append(refJson(ref));
    QJsonObject body{
        {QStringLiteral("business_info"),
         QJsonObject{{QStringLiteral("billing_info"),
                      QJsonObject{{QStringLiteral("product_name"), b.productName},
                                  {QStringLiteral("intention_code"), b.intentionCode}}},
                     {QStringLiteral("audit_info"),
                      QJsonObject{{QStringLiteral("scene"), b.scene}, {QStringLiteral("from"), b.from}}}}},
        {QStringLiteral("session_info"),
         QJsonObject{
             {QStringLiteral("session_id"), s.sessionId},
             {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), s.message.role},
                                                     {QStringLiteral("content_type"), s.message.contentType},
                                                     {QStringLiteral("content"), s.message.content}}},
             {QStringLiteral("refs"), refs},
             {QStringLiteral("attr"), QJsonObject{{QStringLiteral("id"), s.attr.id},
                                                  {QStringLiteral("version"), s.attr.version},
                                                  {QStringLiteral("type"), s.attr.type},
                                                  {QStringLiteral("metadata"), s.attr.metadata}}}}},
    };
    // The merge is shallow: insert() replaces a whole top-level value. A derived "session_info" of
    // {"x": 1} would leave that single key and drop session_id, message, refs and attr.
    const QJsonObject own = toJson();
    for (auto it = own.begin(); it != own.end(); ++it)
        body.insert(it.key(), it.value());
    return body;
}
