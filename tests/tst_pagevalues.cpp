/*
 * Drives KJSVariant, KJSONValue and makeReturnObject through copies, moves, assignments, reads and
 * releases, and checks after each who owns the string, array, block or object behind a value. Most
 * tests build a value by a kind name through Kinds, apply one operation, then compare type,
 * payload pointer and live counts with figures taken beforehand. init() records the live counts
 * and empties the list of violations before every data row, and cleanup() demands the same counts
 * and an empty list afterwards, so a leak or double free fails even a test that never looks for
 * one. A test must therefore have given up all it holds by the time it returns.
 */
#include "pageapi/values/kjsonvalue.h"
#include "pageapi/values/kjsvariant.h"
#include "platform/oleautocounts.h"
#include "tests/support/countedunknown.h"
#include "tests/support/pagetexts.h"
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Takes the length from the BSTR's own prefix, so a nul inside the string doesn't end it. A null
// BSTR gives a null QString, which still compares equal to an empty one.
QString text(BSTR s)
{
    return s ? QString::fromUtf16(s, int(SysStringLen(s))) : QString();
}

// Passes the length explicitly, so embedded nuls are stored too. The string comes to life inside
// v, which then answers for freeing it.
void setText(KJSVariant &v, const QString &t)
{
    v.setString(reinterpret_cast<const OLECHAR *>(t.utf16()), UINT(t.size()));
}

// The pointer members of a VARIANT share one union slot, so byref reads the address of a string,
// object, array or block alike. It means something only for types that hold a pointer.
void *payload(const VARIANT &v)
{
    return v.byref;
}

// The values one row works on; what they point to belongs to the fixture.
struct Kinds {
    // Starts with one reference that belongs to the fixture, which is why tests expect refs to be
    // back at 1 once their values are gone.
    CountedUnknown unknown;
    LONG target = 3;
    void *block = nullptr;

    Kinds()
    {
        // Two entries: "ab" and "c".
        block = std::malloc(4 + 4 + 2 + 4 + 1);
        // Layout of the 15 bytes: count 2 at offset 0, length 2 at offset 4, "ab" at 8, length 1
        // at 10, "c" at 14, with no terminators. The second length falls on an unaligned offset,
        // hence memcpy instead of a cast to an integer pointer.
        const std::uint32_t count = 2, first = 2, second = 1;
        auto *b = static_cast<char *>(block);
        std::memcpy(b, &count, 4);
        std::memcpy(b + 4, &first, 4);
        std::memcpy(b + 8, "ab", 2);
        std::memcpy(b + 10, &second, 4);
        std::memcpy(b + 14, "c", 1);
    }
    // Frees the block itself, so a KJSVariant that pointed to it must not have done so. Declare
    // Kinds before the values made from it, so that it is destroyed after them.
    ~Kinds() { std::free(block); }

    // Builds a value from its name in the data tables. A name without a branch, such as "EMPTY",
    // attaches the untouched VT_EMPTY VARIANT, so a misspelt kind yields an empty value and no
    // error.
    KJSVariant make(const QString &kind)
    {
        KJSVariant v;
        VARIANT raw;
        VariantInit(&raw);
        if (kind == "BSTR") {
            // Goes through setString() rather than attach(), which gives the string a guard that
            // copies can share.
            setText(v, "guarded");
            return v;
        }
        if (kind == "0x800D") {
            setText(v, "host text");
            // Only the type tag changes; the string stored by setText() stays in place under the
            // host's type.
            v.variant()->vt = VT_HOST_STRING;
            return v;
        }
        if (kind == "I4") {
            raw.vt = VT_I4;
            raw.lVal = 42;
        } else if (kind == "BOOL") {
            raw.vt = VT_BOOL;
            raw.boolVal = VARIANT_TRUE;
        } else if (kind == "null BSTR") {
            raw.vt = VT_BSTR;
        } else if (kind == "UNKNOWN") {
            raw.vt = VT_UNKNOWN;
            raw.punkVal = &unknown;
            // The VARIANT gets a reference of its own, given back when the value is cleared; the
            // fixture keeps the first one.
            unknown.AddRef();
        } else if (kind == "SAFEARRAY") {
            raw.vt = VT_SAFEARRAY;
            raw.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
        } else if (kind == "0x8004") {
            raw.vt = VT_HOST_JSON;
            // The address of a plain LONG stands in as payload. It can be compared as a pointer,
            // but code that used it as an object would read garbage.
            raw.byref = &target;
        } else if (kind == "0x8007") {
            raw.vt = VT_HOST_BLOCK;
            raw.byref = block;
        } else if (kind == "0x4000") {
            raw.vt = VT_BYREF;
            raw.byref = &target;
        }
        // attach() takes over what raw points to without copying, so raw must not be cleared
        // afterwards.
        v.attach(raw);
        return v;
    }
};
} // namespace

class TestPageValues : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void variantOperations_data();
    void variantOperations();
    void lastCopyFreesTheStringOnce();
    void assignmentToItselfKeepsTheValue();
    void failedAllocationStoresAnError();
    void hostKindsNeverReachVariantClear_data();
    void hostKindsNeverReachVariantClear();
    void jsonMembers();
    void rawValueIsTheCallers_data();
    void rawValueIsTheCallers();
    void typedGetters_data();
    void typedGetters();
    void getStringOfHostKinds();
    void getStringTakesTheTextAsWritten_data();
    void getStringTakesTheTextAsWritten();
    void getObject();
    void queryInterface_data();
    void queryInterface();
    void enumerateFillsOnlyTheMembers();
    void returnObject();
    void releaseFromAnotherThread();
    void concurrentReferences_data();
    void concurrentReferences();

private:
    // Live counts at the start of the current row. Tests compare against these and not against
    // zero, since other values may be alive in the process.
    oleauto::LiveCounts m_baseline;
};

// Runs before each data row as well as each plain test. Violations are emptied here so that those
// of an earlier row don't fail this one.
void TestPageValues::init()
{
    oleauto::setStrict(true);
    oleauto::clearViolations();
    m_baseline = oleauto::liveCounts();
}

// Runs once the test function has returned and its locals are destroyed. A failed check returns
// early and skips the Release() calls below it, so a count mismatch here may only follow from the
// first failure.
void TestPageValues::cleanup()
{
    const auto now = oleauto::liveCounts();
    QCOMPARE(now.strings, m_baseline.strings);
    QCOMPARE(now.arrays, m_baseline.arrays);
    QCOMPARE(now.jsonValues, m_baseline.jsonValues);
    QCOMPARE(oleauto::violations(), std::vector<std::string>());
}

void TestPageValues::variantOperations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("type");     // of the result
    QTest::addColumn<bool>("shared");  // the result points to the source's very string, object or block
    QTest::addColumn<int>("strings");  // live strings added while both exist
    QTest::addColumn<int>("refs");     // references added to the object
    QTest::addColumn<bool>("emptied"); // the source is left VT_EMPTY

    const QStringList plain = {"EMPTY", "I4", "BOOL"};
    // Plain values own nothing, so all six operations expect no sharing and no change in strings
    // or references; what varies is whether the source ends up empty.
    for (const QString &kind : plain) {
        const int vt = kind == "EMPTY" ? VT_EMPTY : kind == "I4" ? VT_I4 : VT_BOOL;
        for (const char *op : {"copy", "copy-assign", "move", "move-assign", "assign", "detach"}) {
            // True for "move", "move-assign" and "detach", which take the value away from the
            // source; false for the copies and for "assign".
            const bool moves = QByteArray(op).startsWith("move") || QByteArray(op) == "detach";
            QTest::addRow("%s %s", qPrintable(kind), op) << kind << op << vt << false << 0 << 0 << moves;
        }
    }
    struct Row {
        const char *kind;
        const char *op;
        int type;
        bool shared;
        int strings;
        int refs;
        bool emptied;
    };
    // Copying a BSTR shares the guarded string (0 new strings), while "assign" sees only a raw
    // VARIANT and must duplicate it (+1). A detached BSTR or 0x8007 block is a fresh copy, so its
    // pointer differs from the source's. SAFEARRAY copies are deep, UNKNOWN copies add one
    // reference, and changeType frees the text it converted (-1). For a null BSTR, shared merely
    // means that both pointers are null.
    const Row rows[] = {
        {"BSTR", "copy", VT_BSTR, true, 0, 0, false},
        {"BSTR", "copy-assign", VT_BSTR, true, 0, 0, false},
        {"BSTR", "move", VT_BSTR, true, 0, 0, true},
        {"BSTR", "move-assign", VT_BSTR, true, 0, 0, true},
        {"BSTR", "assign", VT_BSTR, false, 1, 0, false},
        {"BSTR", "detach", VT_BSTR, false, 0, 0, true},
        {"BSTR", "changeType", VT_I4, false, -1, 0, false},
        {"null BSTR", "copy", VT_BSTR, true, 0, 0, false},
        {"null BSTR", "assign", VT_BSTR, true, 0, 0, false},
        {"null BSTR", "detach", VT_BSTR, true, 0, 0, true},
        {"UNKNOWN", "copy", VT_UNKNOWN, true, 0, 1, false},
        {"UNKNOWN", "move", VT_UNKNOWN, true, 0, 0, true},
        {"UNKNOWN", "assign", VT_UNKNOWN, true, 0, 1, false},
        {"UNKNOWN", "detach", VT_UNKNOWN, true, 0, 0, true},
        {"SAFEARRAY", "copy", VT_SAFEARRAY, false, 0, 0, false},
        {"SAFEARRAY", "move", VT_SAFEARRAY, true, 0, 0, true},
        {"SAFEARRAY", "assign", VT_SAFEARRAY, false, 0, 0, false},
        {"0x8004", "copy", VT_HOST_JSON, true, 0, 0, false},
        {"0x8004", "assign", VT_HOST_JSON, true, 0, 0, false},
        {"0x8004", "detach", VT_HOST_JSON, true, 0, 0, true},
        {"0x800D", "copy", VT_HOST_STRING, true, 0, 0, false},
        {"0x800D", "move", VT_HOST_STRING, true, 0, 0, true},
        {"0x8007", "copy", VT_HOST_BLOCK, true, 0, 0, false},
        {"0x8007", "detach", VT_HOST_BLOCK, false, 0, 0, true},
        {"0x4000", "copy", VT_BYREF, true, 0, 0, false},
        {"0x4000", "assign", VT_BYREF, true, 0, 0, false},
    };
    // The const char * fields land in the QString columns because QTestData stores such a pointer
    // as a QString. The order of the stream must match that of addColumn().
    for (const Row &r : rows)
        QTest::addRow("%s %s", r.kind, r.op)
            << r.kind << r.op << r.type << r.shared << r.strings << r.refs << r.emptied;
}

// Performs one operation on one kind and measures its effect while source and result are both
// alive. The inner block then destroys them, so that the last two checks see what the fixture's
// object has left.
void TestPageValues::variantOperations()
{
    QFETCH(QString, kind);
    QFETCH(QString, operation);
    QFETCH(int, type);
    QFETCH(bool, shared);
    QFETCH(int, strings);
    QFETCH(int, refs);
    QFETCH(bool, emptied);

    Kinds kinds;
    {
        KJSVariant source = kinds.make(kind);
        // "guarded" can't be read as a number, so this operation gets a text that converts to 12.
        if (operation == "changeType")
            setText(source, "12");
        // A bitwise copy that owns nothing and must not be cleared. After a move or detach its
        // pointer may dangle, so later checks compare only the address, and the text is saved now.
        const VARIANT before = *source.variant();
        const QString beforeText = before.vt == VT_BSTR ? text(before.bstrVal) : QString();
        const long stringsBefore = oleauto::liveCounts().strings;
        const int refsBefore = kinds.unknown.refs;

        KJSVariant result;
        VARIANT out;
        VariantInit(&out);
        if (operation == "copy") {
            // The copy constructor is what is tested; moving the copy on into result lets it
            // outlive this branch and leaves just source and result to be counted.
            KJSVariant copy(source);
            result = std::move(copy);
        } else if (operation == "copy-assign") {
            result = source;
        } else if (operation == "move") {
            KJSVariant moved(std::move(source));
            result = std::move(moved);
        } else if (operation == "move-assign") {
            result = std::move(source);
        } else if (operation == "assign") {
            QCOMPARE(result.assign(*source.variant()), S_OK);
        } else if (operation == "detach") {
            // From here on out belongs to this test, which has to free it by its type further
            // down.
            QCOMPARE(source.detach(&out), S_OK);
        } else if (operation == "changeType") {
            QCOMPARE(source.changeType(VT_I4), S_OK);
        }
        // Detach delivers into out, changeType works in place on source, and the other operations
        // leave their outcome in result.
        const VARIANT &got = operation == "detach"       ? out
                             : operation == "changeType" ? *source.variant()
                                                         : *result.variant();
        QCOMPARE(int(got.vt), type);
        // Empty, integer and boolean values hold no pointer, so comparing their payload as one
        // would prove nothing.
        if (type != VT_EMPTY && type != VT_I4 && type != VT_BOOL)
            QCOMPARE(payload(got) == payload(before), shared);
        if (type == VT_BSTR)
            QCOMPARE(text(got.bstrVal), beforeText);
        if (operation == "changeType")
            QCOMPARE(got.lVal, LONG(12));
        if (kind == "BSTR" && operation == "detach") {
            // The fresh copy is out's; the guarded original went with the page value.
            QCOMPARE(oleauto::liveCounts().strings, stringsBefore);
        } else {
            QCOMPARE(oleauto::liveCounts().strings - stringsBefore, long(strings));
        }
        // Taken before the block ends: for UNKNOWN a copy raises refs from 2 to 3, a move leaves
        // them at 2.
        QCOMPARE(kinds.unknown.refs - refsBefore, refs);
        // A source of kind EMPTY is empty even after a copy, where the emptied column says false.
        QCOMPARE(source.vt() == VT_EMPTY, emptied || kind == "EMPTY");
        // A source that kept its guard after giving the value away would drop a share that it no
        // longer owns.
        if (emptied)
            QVERIFY(!source.guardedString());

        // Frees out by its type: the copied block came from malloc, a host kind must not reach
        // VariantClear, and a VT_BYREF value points into the fixture. For operations other than
        // detach, out is still VT_EMPTY and clearing it does nothing.
        if (out.vt == VT_HOST_BLOCK) {
            QCOMPARE(std::memcmp(out.byref, kinds.block, 15), 0);
            std::free(out.byref);
        } else if (!KJSVariant::isHostKind(out.vt) && out.vt != VT_BYREF) {
            QCOMPARE(VariantClear(&out), S_OK);
        }
    }
    // Source, result and out are gone, so just the fixture's own reference may remain. A surplus
    // Release() would show in overReleases.
    QCOMPARE(kinds.unknown.refs.load(), 1);
    QCOMPARE(kinds.unknown.overReleases.load(), 0);
}

// Uses heap objects to choose the order of destruction: the original goes first, then one copy,
// and the remaining copy must still read the text. The string count stays one above the start
// until the last delete.
void TestPageValues::lastCopyFreesTheStringOnce()
{
    const long before = oleauto::liveCounts().strings;
    auto *a = new KJSVariant;
    setText(*a, "shared");
    auto *b = new KJSVariant(*a);
    auto *c = new KJSVariant;
    *c = *b;
    QCOMPARE(c->variant()->bstrVal, a->variant()->bstrVal);
    QCOMPARE(oleauto::liveCounts().strings, before + 1);
    delete a;
    delete c;
    QCOMPARE(oleauto::liveCounts().strings, before + 1);
    QCOMPARE(text(b->bstrValue()), QString("shared"));
    delete b;
    QCOMPARE(oleauto::liveCounts().strings, before);
}

void TestPageValues::assignmentToItselfKeepsTheValue()
{
    KJSVariant v;
    setText(v, "self");
    // Through the alias, source and target are the same object. An assignment that released the
    // old value before taking the new one would read a freed string.
    KJSVariant &alias = v;
    v = alias;
    QCOMPARE(text(v.variant()->bstrVal), QString("self"));
    v = std::move(alias);
    QCOMPARE(text(v.variant()->bstrVal), QString("self"));
    // Here the argument is the target's own VARIANT, so the duplicate has to be made before the
    // old string is let go.
    QCOMPARE(v.assign(*v.variant()), S_OK);
    QCOMPARE(text(v.variant()->bstrVal), QString("self"));

    // A copy of a member shares its guard; assigning the member to that copy keeps the string alive.
    KJSVariant copy(v);
    // Emptying v leaves copy with the last share, so the self-assignment that follows would free
    // the string if it released first.
    v = KJSVariant();
    copy = copy;
    QCOMPARE(text(copy.variant()->bstrVal), QString("self"));
}

// Running out of memory is reported in the stored value, not by the return code: assign() still
// answers S_OK and the value becomes VT_ERROR with E_OUTOFMEMORY.
void TestPageValues::failedAllocationStoresAnError()
{
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_BSTR;
    raw.bstrVal = SysAllocString(u"text");
    KJSVariant v;
    // Set only after raw has its string, so the allocation that fails is the duplicate made by
    // assign().
    oleauto::failNextAllocations(1);
    QCOMPARE(v.assign(raw), S_OK);
    QCOMPARE(v.vt(), VARTYPE(VT_ERROR));
    QCOMPARE(v.variant()->scode, E_OUTOFMEMORY);
    VariantClear(&raw);

    auto *object = new KJSONValue;
    // Set after the object exists, so it hits the string. The member is stored all the same, and
    // getValue() succeeds with the error value in it.
    oleauto::failNextAllocations(1);
    object->setString("a", "lost");
    KJSVariant member;
    QCOMPARE(object->getValue("a", &member), S_OK);
    QCOMPARE(member.vt(), VARTYPE(VT_ERROR));
    object->Release();
}

void TestPageValues::hostKindsNeverReachVariantClear_data()
{
    QTest::addColumn<QString>("kind");
    // The SAFEARRAY row adds a type that owns memory: both clears must free their own array, which
    // the array count in cleanup() confirms.
    for (const char *kind : {"0x8004", "0x800D", "0x8007", "0x4000", "SAFEARRAY"})
        QTest::newRow(kind) << kind;
}

void TestPageValues::hostKindsNeverReachVariantClear()
{
    QFETCH(QString, kind);
    Kinds kinds;
    KJSVariant v = kinds.make(kind);
    KJSVariant copy(v);
    QCOMPARE(copy.clear(), S_OK);
    QCOMPARE(copy.vt(), VARTYPE(VT_EMPTY));
    // Clears the original after its copy, so a payload released by the first clear would be
    // touched again here. The block and the LONG stay with the fixture.
    QCOMPARE(v.clear(), S_OK);
    // cleanup() sees a VariantClear of a host kind as a violation.
}

void TestPageValues::jsonMembers()
{
    // A new KJSONValue starts with one reference, so the single Release() at the end destroys it
    // together with its members.
    auto *object = new KJSONValue;
    object->setInt32("b", 1);
    object->setInt32("a", 2);
    object->setInt32("B", 3);
    // Replaces the integer under "a" by a string, type included, so the count stays at 3. "b" and
    // "B" are separate members, since names are case-sensitive.
    object->setString("a", "replaced");
    QCOMPARE(object->count(), 3);
    std::vector<QString> keys;
    QCOMPARE(object->keys(&keys), S_OK);
    // Names come back sorted by character code, not in order of insertion: "B" (0x42) precedes "a"
    // (0x61).
    QCOMPARE(keys, (std::vector<QString>{"B", "a", "b"}));
    QCOMPARE(object->getString("a", "none"), QString("replaced"));
    QVERIFY(object->contains("B"));
    QVERIFY(!object->contains("c"));

    KJSVariant out;
    // Filled beforehand to show that a failed getValue() empties the output instead of leaving the
    // old value.
    setText(out, "stale");
    QCOMPARE(object->getValue("missing", &out), E_FAIL);
    QCOMPARE(out.vt(), VARTYPE(VT_EMPTY));

    // A member read back shares the stored string.
    KJSVariant stored;
    setText(stored, "kept");
    object->setValue("s", stored);
    QCOMPARE(object->getValue("s", &out), S_OK);
    QCOMPARE(out.variant()->bstrVal, stored.variant()->bstrVal);

    VARIANT raw;
    VariantInit(&raw);
    QCOMPARE(object->getRawValue("s", &raw), S_OK);
    // Unlike getValue(), getRawValue() returns a duplicate: a bare VARIANT has no guard, so its
    // receiver needs a string of its own.
    QVERIFY(raw.bstrVal != stored.variant()->bstrVal);
    QCOMPARE(text(raw.bstrVal), QString("kept"));
    // The object must take its own copy, because raw is cleared below while the member lives on.
    QCOMPARE(object->setRawValue("raw", &raw), S_OK);
    QCOMPARE(object->getString("raw", ""), QString("kept"));
    VariantClear(&raw);
    QCOMPARE(object->getRawValue("missing", &raw), E_FAIL);
    QCOMPARE(raw.vt, VARTYPE(VT_EMPTY));
    object->Release();
}

void TestPageValues::rawValueIsTheCallers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    for (const auto &row :
         {std::make_pair("BSTR", int(VT_BSTR)), std::make_pair("0x800D", int(VT_HOST_STRING)),
          std::make_pair("UNKNOWN", int(VT_UNKNOWN)), std::make_pair("SAFEARRAY", int(VT_SAFEARRAY)),
          std::make_pair("0x8007", int(VT_HOST_BLOCK)), std::make_pair("I4", int(VT_I4))})
        QTest::newRow(row.first) << row.first << row.second;
}

// What getRawValue hands out outlives the object it came from: the caller frees it, and only the caller.
void TestPageValues::rawValueIsTheCallers()
{
    QFETCH(QString, kind);
    QFETCH(int, type);
    Kinds kinds;
    auto *object = new KJSONValue;
    {
        // The inner block ends the member's life, which leaves the object as sole holder of the
        // value.
        KJSVariant member = kinds.make(kind);
        object->setValue("m", member);
    }
    VARIANT out;
    VariantInit(&out);
    QCOMPARE(object->getRawValue("m", &out), S_OK);
    // Released before out is examined, so whatever still leaned on the object's storage would now
    // be read after its end.
    object->Release();
    QCOMPARE(int(out.vt), type);
    if (kind == "BSTR")
        QCOMPARE(text(out.bstrVal), QString("guarded"));
    if (kind == "0x800D") {
        QCOMPARE(text(out.bstrVal), QString("host text"));
        // One of the host's kinds: never VariantClear.
        SysFreeString(out.bstrVal);
    } else if (kind == "0x8007") {
        QCOMPARE(std::memcmp(out.byref, kinds.block, 15), 0);
        // The block is a malloc copy, so it is paired with free; the fixture's block is freed
        // separately.
        std::free(out.byref);
    } else if (kind == "SAFEARRAY") {
        QCOMPARE(SafeArrayDestroy(out.parray), S_OK);
    } else {
        // One reference is the fixture's and the other belongs to out; the object's went with its
        // release.
        if (kind == "UNKNOWN")
            QCOMPARE(kinds.unknown.refs.load(), 2);
        if (kind == "I4")
            QCOMPARE(out.lVal, LONG(42));
        QCOMPARE(VariantClear(&out), S_OK);
    }
    QCOMPARE(kinds.unknown.refs.load(), 1);
    // cleanup() compares the live strings and arrays and sees a read or free of a freed string.
}

void TestPageValues::typedGetters_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("int32");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<double>("number");

    QTest::newRow("string 12") << "12" << 12 << true << 12.0;
    // The default applies to a missing member only. A stored text that doesn't convert gives 0,
    // false and 0.0.
    QTest::newRow("string x reads as zero, not the default") << "x" << 0 << false << 0.0;
    QTest::newRow("string abc") << "abc" << 0 << false << 0.0;
    QTest::newRow("string true") << "true" << 0 << true << 0.0;
    // A null QString marks the row that stores nothing. An empty but non-null one would be stored
    // as a member.
    QTest::newRow("missing gives the default") << QString() << 5 << true << 2.5;
}

// The defaults 5, true and 2.5 differ from what a failed conversion gives, so the two outcomes can
// be told apart.
void TestPageValues::typedGetters()
{
    QFETCH(QString, stored);
    QFETCH(int, int32);
    QFETCH(bool, boolean);
    QFETCH(double, number);
    auto *object = new KJSONValue;
    if (!stored.isNull())
        object->setString("v", stored);
    QCOMPARE(object->getInt32("v", 5), int32);
    QCOMPARE(object->getInt64("v", 5), qint64(int32));
    QCOMPARE(object->getBool("v", true), boolean);
    QCOMPARE(object->getDouble("v", 2.5), number);
    object->Release();
}

// A 0x8004 member exists but has no text, so it reads as an empty string and not as the default;
// its payload here is a LONG, which the getter must not follow. Numbers are written out as text.
void TestPageValues::getStringOfHostKinds()
{
    Kinds kinds;
    auto *object = new KJSONValue;
    object->setValue("json", kinds.make("0x8004"));
    object->setValue("text", kinds.make("0x800D"));
    object->setInt32("number", 7);
    QCOMPARE(object->getString("json", "default"), QString(""));
    QCOMPARE(object->getString("text", "default"), QString("host text"));
    QCOMPARE(object->getString("number", "default"), QString("7"));
    QCOMPARE(object->getString("missing", "default"), QString("default"));
    // Five characters are passed in, "ab", a nul and "cd", but reading stops at the nul and
    // returns "ab".
    QVERIFY(object->setString("nul", QString("ab") + QChar(0) + "cd") == S_OK);
    QCOMPARE(object->getString("nul", ""), QString("ab"));
    object->Release();
}

void TestPageValues::getStringTakesTheTextAsWritten_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Runs every sample text under both string types, which must read back alike.
    for (const auto &row : pageTexts()) {
        QTest::addRow("BSTR, %s", row.first) << int(VT_BSTR) << row.second;
        QTest::addRow("0x800D, %s", row.first) << int(VT_HOST_STRING) << row.second;
    }
}

void TestPageValues::getStringTakesTheTextAsWritten()
{
    QFETCH(int, kind);
    // This local hides the helper text() for the rest of the function.
    QFETCH(QString, text);
    auto *object = new KJSONValue;
    KJSVariant member;
    setText(member, text);
    // Retags the finished string, as Kinds does for 0x800D; with VT_BSTR the type stays as it was.
    member.variant()->vt = VARTYPE(kind);
    object->setValue("s", member);
    QCOMPARE(object->getString("s", "default"), text);
    member.clear();
    object->Release();
}

void TestPageValues::getObject()
{
    auto *outer = new KJSONValue;
    auto *inner = new KJSONValue;
    inner->setInt32("n", 9);
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_UNKNOWN;
    raw.punkVal = inner; // the reference moves into the member
    KJSVariant member;
    member.attach(raw);
    outer->setValue("inner", member);
    // Leaves inner with the single reference held by outer, after the storing had raised it to 2.
    member.clear();
    outer->setString("s", "text");

    IJSONValue *found = nullptr;
    // A null output pointer is refused with E_FAIL even though the member exists.
    QCOMPARE(outer->getObject("inner", nullptr), E_FAIL);
    QCOMPARE(outer->getObject("s", &found), E_FAIL);
    QVERIFY(!found);
    QCOMPARE(outer->getObject("missing", &found), E_FAIL);
    // Hands out a new reference, raising inner to 2. found->Release() brings it back to 1 and the
    // release of outer destroys it.
    QCOMPARE(outer->getObject("inner", &found), S_OK);
    QCOMPARE(found, static_cast<IJSONValue *>(inner));
    QCOMPARE(found->getInt32("n", 0), 9);
    found->Release();
    outer->Release();
}

void TestPageValues::queryInterface_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("answers");
    QTest::newRow("IJSONValue") << "IJSONValue" << true;
    QTest::newRow("IUnknown") << "IUnknown" << true;
    QTest::newRow("IJSONValueBase") << "IJSONValueBase" << true;
    QTest::newRow("IDispatch") << "IDispatch" << false;
}

void TestPageValues::queryInterface()
{
    QFETCH(QString, id);
    QFETCH(bool, answers);
    const IID iid = id == "IJSONValue"       ? IID_IJSONValue
                    : id == "IUnknown"       ? IID_IUnknown
                    : id == "IJSONValueBase" ? IID_IJSONValueBase
                                             : IID_IDispatch;
    auto *object = new KJSONValue;
    // Starts from a non-null pointer, so that a refusal is seen to write null and not just to
    // leave the output alone.
    void *out = reinterpret_cast<void *>(1);
    QCOMPARE(object->QueryInterface(iid, &out), answers ? S_OK : E_NOINTERFACE);
    // Each interface it answers has the address of the object itself.
    QCOMPARE(out == object, answers);
    QCOMPARE(out == nullptr, !answers);
    // A successful query added a reference, so the first Release() returns 1 and the second 0.
    // After a refusal there is just the one from creation.
    if (answers)
        QCOMPARE(object->Release(), ULONG(1));
    QCOMPARE(object->Release(), ULONG(0));
}

void TestPageValues::enumerateFillsOnlyTheMembers()
{
    auto *object = new KJSONValue;
    object->setString("z", "last");
    object->setBool("a", true);
    // Three slots for two members: the names arrive sorted, "a" before "z", and the third pair
    // stays VT_EMPTY.
    KJSVariant names[3], values[3];
    QCOMPARE(object->enumerate(3, names, values), S_OK);
    QCOMPARE(text(names[0].variant()->bstrVal), QString("a"));
    QCOMPARE(values[0].vt(), VARTYPE(VT_BOOL));
    QCOMPARE(text(names[1].variant()->bstrVal), QString("z"));
    QCOMPARE(text(values[1].variant()->bstrVal), QString("last"));
    QCOMPARE(names[2].vt(), VARTYPE(VT_EMPTY));
    QCOMPARE(values[2].vt(), VARTYPE(VT_EMPTY));
    object->Release();
}

void TestPageValues::returnObject()
{
    KJSVariant out;
    // Null strings still produce members: both texts read back as "" below and not as the default
    // "x".
    makeReturnObject(out, -1, QString(), QString());
    QCOMPARE(out.vt(), VARTYPE(VT_UNKNOWN));
    QCOMPARE(oleauto::liveCounts().jsonValues, m_baseline.jsonValues + 1);
    void *found = nullptr;
    QCOMPARE(out.interfaceValue()->QueryInterface(IID_IJSONValue, &found), S_OK);
    // Valid because QueryInterface() stored an IJSONValue pointer in the void pointer; a cast to
    // another type would not be.
    auto *object = static_cast<IJSONValue *>(found);
    std::vector<QString> keys;
    object->keys(&keys);
    QCOMPARE(keys, (std::vector<QString>{"code", "errormsg", "result"}));
    QCOMPARE(object->getBool("code", false), true);
    QCOMPARE(object->getString("errormsg", "x"), QString(""));
    QCOMPARE(object->getString("result", "x"), QString(""));
    KJSVariant code;
    object->getValue("code", &code);
    // The code is kept as a boolean with its exact value, so -1 is the same as VARIANT_TRUE.
    QCOMPARE(code.variant()->boolVal, VARIANT_BOOL(-1));
    // Returns the reference from QueryInterface(); the 1 that remains is out's, and clearing out
    // destroys the object.
    QCOMPARE(object->Release(), ULONG(1));
    out.clear();
    QCOMPARE(oleauto::liveCounts().jsonValues, m_baseline.jsonValues);

    // Overwrites a value in use: the assignment below must release the first object and share the
    // second, or cleanup() finds one left over.
    makeReturnObject(out, 1, "e", "r");
    KJSVariant again;
    makeReturnObject(again, 0, "", "");
    out = again;
}

void TestPageValues::releaseFromAnotherThread()
{
    KJSVariant held;
    makeReturnObject(held, -1, "e", "r");
    IUnknown *object = held.interfaceValue();
    // interfaceValue() lends the pointer without a reference. This one keeps the object alive past
    // held.clear(), so the thread drops the last reference and the destruction happens there.
    object->AddRef();
    held.clear();
    QScopedPointer<QThread> thread(QThread::create([object] { object->Release(); }));
    thread->start();
    QVERIFY(thread->wait(5000));
    QCOMPARE(oleauto::liveCounts().jsonValues, m_baseline.jsonValues);
}

void TestPageValues::concurrentReferences_data()
{
    QTest::addColumn<bool>("guard");
    QTest::newRow("reference count of a JSON value") << false;
    QTest::newRow("share count of a string guard") << true;
}

// The host may take and drop references from its own threads at once: a count that loses one frees the
// value early (a use after free, a string freed twice) or never (a value left alive).
void TestPageValues::concurrentReferences()
{
    QFETCH(bool, guard);
    constexpr int kThreads = 4;
    constexpr int kRounds = 200000;
    KJSVariant held;
    makeReturnObject(held, -1, "e", "r");
    // Borrowed from held, which must stay filled until the threads have ended.
    IUnknown *object = held.interfaceValue();
    KJSVariant shared;
    setText(shared, "shared");
    // All start together, so that their references overlap.
    std::atomic<int> ready{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda captures the locals by reference, so the threads have to finish before this
        // function returns.
        threads.emplace_back(QThread::create([&] {
            // Each thread reports in and spins until all four have, since a thread that started
            // early might otherwise finish its rounds alone.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                QThread::yieldCurrentThread();
            for (int i = 0; i < kRounds; ++i) {
                if (guard) {
                    // Creating the copy adds a share to the guard and leaving the scope drops it,
                    // so a correct count ends where it began.
                    KJSVariant copy(shared);
                } else {
                    object->AddRef();
                    object->Release();
                }
            }
        }));
    }
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait());
    // Exactly the references held before: one more and one less leave the value alive, then free it.
    QCOMPARE(object->AddRef(), ULONG(2));
    QCOMPARE(object->Release(), ULONG(1));
    QCOMPARE(text(shared.variant()->bstrVal), QString("shared"));
    // With the last owners cleared, both live counts must fall back to the baseline; a lost
    // decrement would leave a value behind.
    held.clear();
    shared.clear();
    QCOMPARE(oleauto::liveCounts().jsonValues, m_baseline.jsonValues);
    QCOMPARE(oleauto::liveCounts().strings, m_baseline.strings);
}

// A core application without a GUI suffices, as the tests use no windows.
QTEST_GUILESS_MAIN(TestPageValues)
#include "tst_pagevalues.moc"
