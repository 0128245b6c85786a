// Page values made from JSON text as a page would hand them over, read every way the module reads them,
// copied, detached and converted back; afterwards nothing may be left alive.
#include "host/hostjsapiutil.h"
#include "pageapi/values/kjsonvalue.h"
#include "platform/oleautocounts.h"
#include <QJsonDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
// Declared ahead of readObject, which hands it each member and is defined first.
void readValue(KJSVariant &value, int depth);

// What a caller owns after getRawValue or detach: VariantClear takes no VT_SAFEARRAY, the host's own kind;
// a string of one of the host's guarded kinds is a copy of the caller's.
void release(VARIANT &out)
{
    if (out.vt == VT_SAFEARRAY)
        SafeArrayDestroy(out.parray);
    else if (KJSVariant::isHostKind(out.vt) && KJSVariant::isGuardedKind(out.vt))
        SysFreeString(out.bstrVal);
    else if (!KJSVariant::isHostKind(out.vt))
        VariantClear(&out);
}

// Recursion goes down while depth is below 64, so the objects read lie at depths 0 to 64. Members
// of the deepest one go to readValue with depth 65, which returns at once.
void readObject(IJSONValue *object, int depth)
{
    std::vector<QString> keys;
    object->keys(&keys);
    const int count = object->count();
    // One slot more than the members: three members give four slots, and an empty object still
    // gives a valid pointer to one.
    std::vector<KJSVariant> names(std::size_t(count) + 1), values(std::size_t(count) + 1);
    object->enumerate(count + 1, names.data(), values.data());
    for (const QString &key : keys) {
        object->getBool(key, true);
        object->getInt32(key, 5);
        object->getInt64(key, 5);
        object->getDouble(key, 0.5);
        object->getString(key, "default");
        VARIANT raw;
        VariantInit(&raw);
        object->getRawValue(key, &raw);
        release(raw);
        IJSONValue *child = nullptr;
        // A successful getObject hands over a reference, released below even where the depth limit
        // skips the reading; otherwise the final count would differ.
        if (object->getObject(key, &child) == S_OK) {
            if (depth < 64)
                readObject(child, depth + 1);
            child->Release();
        }
        KJSVariant member;
        object->getValue(key, &member);
        readValue(member, depth + 1);
    }
    // front() and back() need at least one key. With a single key the member is overwritten by its
    // own value.
    if (!keys.empty()) {
        KJSVariant first;
        object->getValue(keys.front(), &first);
        object->setValue(keys.back(), first);
    }
}

// The result code is ignored because text that does not convert is an ordinary input; only
// leftovers matter.
void convertString(const VARIANT *text)
{
    for (VARTYPE vt : {VARTYPE(VT_BOOL), VARTYPE(VT_I4), VARTYPE(VT_I8), VARTYPE(VT_R8)}) {
        VARIANT out;
        VariantInit(&out);
        VariantChangeType(&out, text, 0, vt);
        VariantClear(&out);
    }
}

void readValue(KJSVariant &value, int depth)
{
    if (depth > 64)
        return;
    if (value.vt() == VT_BSTR)
        convertString(value.variant());
    // Goes through copy construction, move construction and then assignment over a value already
    // held, so a lost or doubly freed string shows in the counts.
    KJSVariant copy(value), moved(std::move(copy));
    moved = value;
    HostJsApiUtil::ConvertJSVariantToQVariant(moved.variant());
    VARIANT out;
    VariantInit(&out);
    // After detach the content belongs to out, so release has to free it.
    moved.detach(&out);
    release(out);
    KJSVariant text(value);
    text.bstrValue();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser runs once per process, before the first counts are taken.
    static const bool strict = (oleauto::setStrict(true), true);
    (void)strict;
    const oleauto::LiveCounts before = oleauto::liveCounts();
    {
        // Bytes that are no JSON give a null document and so an invalid QVariant, which still
        // takes the conversions below.
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)));
        KJSVariant page = HostJsApiUtil::ConvertQVariantToJSVariant(doc.toVariant());
        readValue(page, 0);
        if (IUnknown *unknown = page.vt() == VT_UNKNOWN ? page.interfaceValue() : nullptr) {
            void *found = nullptr;
            if (unknown->QueryInterface(IID_IJSONValue, &found) == S_OK) {
                auto *object = static_cast<IJSONValue *>(found);
                readObject(object, 0);
                HostJsApiUtil::v8JsonValueToQVariantMap(object);
                object->Release();
            }
        }
        KJSVariant back = HostJsApiUtil::ConvertQVariantToJSVariant(
            HostJsApiUtil::ConvertJSVariantToQVariant(page.variant()));
        readValue(back, 0);
    }
    // Counted after the inner block has destroyed its values; inside it, living ones would look
    // like leaks.
    const oleauto::LiveCounts after = oleauto::liveCounts();
    if (after.strings != before.strings || after.arrays != before.arrays ||
        after.jsonValues != before.jsonValues || !oleauto::violations().empty()) {
        std::fprintf(stderr, "left alive: %ld strings, %ld arrays, %ld JSON values; %zu violations %s\n",
                     after.strings - before.strings, after.arrays - before.arrays,
                     after.jsonValues - before.jsonValues, oleauto::violations().size(),
                     oleauto::violations().empty() ? "" : oleauto::violations().front().c_str());
        std::abort();
    }
    return 0;
}
