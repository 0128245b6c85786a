#pragma once
// A page call's values as the page handle reads and writes them: the arguments the host passes (never read
// past its count), the references taken from them, and the result and error values the handler sets.
#include "host/vrnjscore.h"
#include "pageapi/values/ijsonvalue.h"
#include "pageapi/values/kjsvariant.h"
#include <QString>
#include <QVariantMap>
#include <cstdint>

namespace KPageArgs
{
// The page's booleans as a method's result code.
constexpr short kTrue = -1;
constexpr short kFalse = 0;
inline constexpr JsCallContext kNoPage{};

// A reference the handler took, released when the handler returns.
template <typename T> class HeldRef
{
public:
    explicit HeldRef(T *p = nullptr) : m_p(p) {}
    ~HeldRef()
    {
        if (m_p)
            m_p->Release();
    }
    HeldRef(const HeldRef &) = delete;
    HeldRef &operator=(const HeldRef &) = delete;
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p;
};

// Never past the host's count.
KJSVariant *argumentAt(JsArgs *args, std::int64_t index);

// The interface behind an argument, with a reference the caller holds; null for any other value.
template <typename T> T *queryArgument(JsArgs *args, std::int64_t index, REFIID iid)
{
    KJSVariant *value = argumentAt(args, index);
    IUnknown *unknown = value ? value->interfaceValue() : nullptr;
    void *found = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(iid, &found)))
        return nullptr;
    return static_cast<T *>(found);
}

IJSONValue *jsonArgument(JsArgs *args);
QVariantMap mapOf(IJSONValue *json);
// The first argument's object as a map; false, with the page's "empty Json" error, when it gives none.
bool paramsArgument(JsArgs *args, KJSVariant *error, QVariantMap &params);
QString textArgument(JsArgs *args, std::int64_t index);
JsCallContext contextOf(const JsCallContext *context);

// A stored callback keeps no reference into the host's argument, which lives only for the call: a value
// passed by reference is stored resolved.
KJSVariant storedCopy(const KJSVariant *argument);
bool isCallbackValue(const KJSVariant *argument);

void setError(KJSVariant *error, const QString &text);
void setReturn(KJSVariant *result, short code, const QString &errormsg = QString(),
               const QString &text = QString());
QString compactJson(const QVariantMap &map);
} // namespace KPageArgs
