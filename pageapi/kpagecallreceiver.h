#pragma once
// One page call answered later, as Qt WebChannel answers each call by its id: it knows the page the call
// came through (its extension object and context) and what the answer goes to (that page's callback, or an
// event at that page's context), and nothing of another page. A child of the page handle, handed to the
// manager with its method's answer slot; it answers once and goes, or goes with its page.
#include "host/vrnjscore.h"
#include "pageapi/values/kjsvariant.h"
#include <QObject>
#include <QString>
#include <QVariantMap>

class KPageCallReceiver : public QObject
{
    Q_OBJECT
public:
    KPageCallReceiver(QObject *handle, const IJSExtentionObject *object, const JsCallContext &context);
    ~KPageCallReceiver() override;

    const IJSExtentionObject *object() const { return m_object; }
    // The page function the answer calls, as a stored value (agreements, revocation) ...
    void setCallback(const KJSVariant &callback) { m_callback = callback; }
    // ... or as the page's callback interface, held with a reference (server check).
    void setServerCallback(IJSCallback *callback);
    // The revocation's request id: an answer naming another is not this call's.
    void setRequestId(const QString &requestId) { m_key = requestId; }
    // A reasoning-display question: the manager answers it by signal, naming its intention code.
    void setCotQuestion(const QString &intentionCode);
    bool waitsForCotVisible(const QString &intentionCode) const;

    // Its page went: what it holds of the page goes now. A reasoning-display question stays, silent, until
    // its answer comes, so that the answer is not taken as anyone else's.
    void pageGone();
    // Goes without an answer: nothing will answer it.
    void dismiss();
    // The reasoning-display answer to its question, as the handle made it.
    void answerCotVisible(const KJSVariantList &arguments);

private slots:
    // The answer slots the manager is given, by name.
    void onCheckAIAccess(bool ok, const QVariantMap &result);
    void onCheckAIServerAccess(bool ok, const QVariantMap &params);
    void onHandleUserAitrigger(bool ok);
    void onSignPrivacyAgreementTrigger(bool ok);
    void onGetPrivacyAgreementTrigger(const QVariantMap &result);
    void onRevokeUserAgreementsFinish(const QVariantMap &result);

private:
    friend struct KSartoEntryHandleTestAccess;

    // True for the one answer that is delivered, after which the receiver goes; false once answered or
    // after its page went.
    bool takeAnswer();
    void fireToPage(const char *eventName, const KJSVariantList &arguments);
    void callPage(const KJSVariantList &arguments);
    void releaseCallbacks();

    const IJSExtentionObject *m_object; // only compared, never called
    JsCallContext m_context;
    KJSVariant m_callback;
    IJSCallback *m_serverCallback = nullptr;
    QString m_key;
    bool m_cotQuestion = false;
    bool m_pageGone = false;
    bool m_done = false;
};
