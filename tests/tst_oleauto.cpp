/*
 * Checks the VARIANT, BSTR and SAFEARRAY functions of the OLE automation layer for their results
 * and for their memory. init takes a baseline of live strings and arrays, and cleanup requires the
 * same numbers again with no recorded violation, so a test that leaks one of these fails even when
 * its own checks pass. The two table-driven tests build VARIANTs from plain row values and compare
 * what the functions make of them. The other two go by hand through double frees, failed
 * allocations and array bounds, and must leave the violation list empty when they end.
 */
#include "platform/oleauto.h"
#include "platform/oleautocounts.h"
#include "tests/support/countedunknown.h"
#include <QtTest>

namespace
{
// The caller owns the result and frees it with SysFreeString, or with VariantClear once it sits in
// a VARIANT. The length is passed explicitly, so an empty text still gives a real string of length
// 0 and not a null pointer.
BSTR bstr(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
}

// A JavaScript-like value as a VARIANT: a string "null" is VT_NULL, an invalid QVariant VT_EMPTY.
VARIANT makeVariant(const QVariant &value)
{
    VARIANT v;
    VariantInit(&v);
    switch (value.userType()) {
    // VariantInit has already set VT_EMPTY, which is the answer for an invalid QVariant.
    case QMetaType::UnknownType:
        break;
    case QMetaType::Bool:
        v.vt = VT_BOOL;
        // True is -1 in an OLE boolean, not 1; the rows that convert BOOL to text or to I4 depend
        // on it.
        v.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case QMetaType::Int:
        v.vt = VT_I4;
        v.lVal = value.toInt();
        break;
    case QMetaType::LongLong:
        v.vt = VT_I8;
        v.llVal = value.toLongLong();
        break;
    case QMetaType::Double:
        v.vt = VT_R8;
        v.dblVal = value.toDouble();
        break;
    // Text ends up here, and so does a type without a case of its own, by way of toString(). A row
    // therefore cannot use the word "null" as an ordinary string.
    default:
        if (value.toString() == "null") {
            v.vt = VT_NULL;
        } else {
            v.vt = VT_BSTR;
            v.bstrVal = bstr(value.toString());
        }
    }
    return v;
}

// Reads back what makeVariant writes. VT_EMPTY and VT_NULL both give an invalid QVariant, so a
// comparison made through this function cannot tell them apart. The VARIANT keeps its string and
// still has to be cleared.
QVariant readVariant(const VARIANT &v)
{
    switch (v.vt) {
    case VT_BOOL:
        return v.boolVal != 0;
    case VT_I4:
        return int(v.lVal);
    case VT_I8:
        return qlonglong(v.llVal);
    case VT_R8:
        return v.dblVal;
    case VT_BSTR:
        // The stored length bounds the text, not a terminator.
        return QString::fromUtf16(v.bstrVal, int(SysStringLen(v.bstrVal)));
    default:
        return QVariant();
    }
}
} // namespace

class TestOleAuto : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changeType_data();
    void changeType();
    void copyAndClear_data();
    void copyAndClear();
    void strictModeRecordsADoubleFree();
    void arraysCopyTheirElements();

private:
    // Counts at the start of the running test. Comparing with them, and not with zero, keeps out
    // whatever was alive before the test began.
    oleauto::LiveCounts m_baseline;
};

void TestOleAuto::init()
{
    // Strict mode makes the layer record misuse such as a double free. The list is emptied so that
    // cleanup sees the entries of this test alone.
    oleauto::setStrict(true);
    oleauto::clearViolations();
    m_baseline = oleauto::liveCounts();
}

void TestOleAuto::cleanup()
{
    const auto now = oleauto::liveCounts();
    QCOMPARE(now.strings, m_baseline.strings);
    QCOMPARE(now.arrays, m_baseline.arrays);
    QCOMPARE(int(oleauto::violations().size()), 0);
}

void TestOleAuto::changeType_data()
{
    QTest::addColumn<QVariant>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("result");
    QTest::addColumn<QVariant>("expected");

    const int mismatch = DISP_E_TYPEMISMATCH, overflow = DISP_E_OVERFLOW;
    auto row = [](const char *name, QVariant source, int type, bool inPlace, int result, QVariant expected) {
        QTest::newRow(name) << source << type << inPlace << result << expected;
    };
    row("string 12 to I4", "12", VT_I4, false, S_OK, 12);
    row("string 12 to I4 in place", "12", VT_I4, true, S_OK, 12);
    row("string x to I4", "x", VT_I4, false, mismatch, QVariant());
    // A failure in place must give the variant back unchanged, while the same failure into a
    // separate destination leaves that one empty; hence "x" here and an invalid value in the row
    // above.
    row("string x to I4 in place keeps it", "x", VT_I4, true, mismatch, "x");
    row("string abc to BOOL", "abc", VT_BOOL, true, mismatch, "abc");
    row("string true to BOOL in place", "true", VT_BOOL, true, S_OK, true);
    row("string False to BOOL", "False", VT_BOOL, false, S_OK, false);
    row("string 0 to BOOL", "0", VT_BOOL, false, S_OK, false);
    row("string 2 to BOOL in place", "2", VT_BOOL, true, S_OK, true);
    row("empty string to BOOL", "", VT_BOOL, false, mismatch, QVariant());
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding half up would
    // give 3 and 4.
    row("string 2.5 to I4 rounds half even", "2.5", VT_I4, false, S_OK, 2);
    row("string 3.5 to I4 rounds half even", "3.5", VT_I4, false, S_OK, 4);
    row("string with spaces to I4", " 7 ", VT_I4, false, S_OK, 7);
    row("string too large for I4", "99999999999", VT_I4, false, overflow, QVariant());
    row("string too large for R8", "1e400", VT_R8, false, overflow, QVariant());
    // The magnitude is 2^53 + 1, which a double cannot hold. The expected value is its neighbour
    // -2^53, as a conversion by way of double gives it.
    row("string to I8", "-9007199254740993", VT_I8, false, S_OK, qlonglong(-9007199254740992LL));
    row("string to BSTR copies", "abc", VT_BSTR, false, S_OK, "abc");
    row("string to BSTR in place", "abc", VT_BSTR, true, S_OK, "abc");
    row("I4 to BSTR in place", 5, VT_BSTR, true, S_OK, "5");
    row("I4 to BOOL", -3, VT_BOOL, false, S_OK, true);
    row("I4 to UNKNOWN", 1, VT_UNKNOWN, false, mismatch, QVariant());
    // VARIANT_TRUE is converted as the number -1 when the flags are 0, hence the text "-1" here
    // and the integer -1 in the next row.
    row("BOOL to BSTR", true, VT_BSTR, false, S_OK, "-1");
    row("BOOL to I4", true, VT_I4, false, S_OK, -1);
    row("R8 to BSTR", 0.1, VT_BSTR, false, S_OK, "0.1");
    row("R8 to I4 rounds half even", 2.5, VT_I4, false, S_OK, 2);
    row("R8 too large for I4", 1e10, VT_I4, false, overflow, QVariant());
    // 2^40 needs more than the 32 bits of VT_I4.
    row("I8 too large for I4", qlonglong(1) << 40, VT_I4, false, overflow, QVariant());
    row("EMPTY to BSTR", QVariant(), VT_BSTR, false, S_OK, "");
    row("EMPTY to I4", QVariant(), VT_I4, false, S_OK, 0);
    row("NULL to BOOL", "null", VT_BOOL, false, mismatch, QVariant());
}

void TestOleAuto::changeType()
{
    QFETCH(QVariant, source);
    QFETCH(int, type);
    QFETCH(bool, inPlace);
    QFETCH(int, result);
    QFETCH(QVariant, expected);

    VARIANT src = makeVariant(source);
    VARIANT dest;
    VariantInit(&dest);
    // Taken after src is built, so a string held by src is part of this number.
    const long stringsBefore = oleauto::liveCounts().strings;
    const HRESULT hr = VariantChangeType(inPlace ? &src : &dest, &src, 0, VARTYPE(type));
    QCOMPARE(hr, HRESULT(result));
    if (inPlace) {
        QCOMPARE(readVariant(src), expected);
        // Converting in place frees the old string; a failure keeps it.
        const bool stringNow = src.vt == VT_BSTR;
        const bool stringBefore = source.userType() == QMetaType::QString && source.toString() != "null";
        // Three traces: "12" to I4 ends at 1 - 1 + 0 = 0 strings, 5 to BSTR at 0 - 0 + 1 = 1, and
        // the refused "x" stays at 1 - 1 + 1 = 1.
        QCOMPARE(oleauto::liveCounts().strings, stringsBefore - long(stringBefore) + long(stringNow));
    } else {
        QCOMPARE(readVariant(dest), SUCCEEDED(hr) ? expected : QVariant());
        // Converting into a separate destination must not touch the source.
        if (src.vt == VT_BSTR)
            QCOMPARE(readVariant(src), source);
    }
    VariantClear(&src);
    VariantClear(&dest);
}

void TestOleAuto::copyAndClear_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("copyResult");
    QTest::addColumn<int>("clearResult");
    // The last three columns are what the copy adds, not totals.
    QTest::addColumn<int>("strings");
    QTest::addColumn<int>("arrays");
    QTest::addColumn<int>("refs");

    QTest::newRow("empty") << int(VT_EMPTY) << int(S_OK) << int(S_OK) << 0 << 0 << 0;
    QTest::newRow("I4") << int(VT_I4) << int(S_OK) << int(S_OK) << 0 << 0 << 0;
    QTest::newRow("BSTR duplicated") << int(VT_BSTR) << int(S_OK) << int(S_OK) << 1 << 0 << 0;
    QTest::newRow("UNKNOWN referenced") << int(VT_UNKNOWN) << int(S_OK) << int(S_OK) << 0 << 0 << 1;
    // The source already holds one array with one string in it; a deep copy adds one more of each.
    QTest::newRow("array of VARIANT deep")
        << int(VT_ARRAY | VT_VARIANT) << int(S_OK) << int(S_OK) << 1 << 1 << 0;
    // VT_SAFEARRAY is not a type that a VARIANT may hold, so copying and clearing both refuse it.
    QTest::newRow("SAFEARRAY as a value type")
        << int(VT_SAFEARRAY) << int(DISP_E_BADVARTYPE) << int(DISP_E_BADVARTYPE) << 0 << 0 << 0;
    QTest::newRow("by reference") << int(VT_BYREF | VT_I4) << int(S_OK) << int(S_OK) << 0 << 0 << 0;
}

void TestOleAuto::copyAndClear()
{
    QFETCH(int, kind);
    QFETCH(int, copyResult);
    QFETCH(int, clearResult);
    QFETCH(int, strings);
    QFETCH(int, arrays);
    QFETCH(int, refs);

    CountedUnknown unknown;
    LONG target = 7;
    VARIANT src;
    VariantInit(&src);
    src.vt = VARTYPE(kind);
    if (kind == VT_I4)
        src.lVal = 42;
    else if (kind == VT_BSTR)
        src.bstrVal = bstr("text");
    else if (kind == VT_UNKNOWN)
        src.punkVal = &unknown;
    else if (kind == (VT_ARRAY | VT_VARIANT)) {
        src.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
        VARIANT element = makeVariant("inside");
        LONG index = 0;
        QCOMPARE(SafeArrayPutElement(src.parray, &index, &element), S_OK);
        // The array has stored its own copy, so this one is released here.
        VariantClear(&element);
    } else if (kind == (VT_BYREF | VT_I4))
        src.byref = &target;
    // Measured once src is filled, so the differences below show what VariantCopy alone has added.
    const auto before = oleauto::liveCounts();
    const int refsBefore = unknown.refs;

    VARIANT copy;
    VariantInit(&copy);
    QCOMPARE(VariantCopy(&copy, &src), HRESULT(copyResult));
    QCOMPARE(oleauto::liveCounts().strings - before.strings, long(strings));
    QCOMPARE(oleauto::liveCounts().arrays - before.arrays, long(arrays));
    QCOMPARE(unknown.refs - refsBefore, refs);
    if (SUCCEEDED(copyResult)) {
        QCOMPARE(copy.vt, src.vt);
        if (kind == VT_BSTR) {
            // Different pointers with equal text prove a duplicate. A shared pointer would be
            // freed twice, once for each VARIANT.
            QVERIFY(copy.bstrVal != src.bstrVal);
            QCOMPARE(readVariant(copy), readVariant(src));
        }
        // A by-reference VARIANT borrows its target: the copy takes over the address and owns
        // nothing.
        if (kind == (VT_BYREF | VT_I4))
            QCOMPARE(copy.byref, src.byref);
        QCOMPARE(VariantClear(&copy), S_OK);
        QCOMPARE(copy.vt, VARTYPE(VT_EMPTY));
    }
    // Clearing the copy has given back the reference that the copy took.
    QCOMPARE(unknown.refs, refsBefore);
    if (kind == VT_UNKNOWN) {
        // The source holds the test's own reference; clearing it would drop that one.
        src.vt = VT_EMPTY;
    }
    QCOMPARE(VariantClear(&src), HRESULT(clearResult));
    if (FAILED(clearResult))
        src.vt = VT_EMPTY;
    QCOMPARE(unknown.overReleases.load(), 0);
}

void TestOleAuto::strictModeRecordsADoubleFree()
{
    BSTR s = bstr("once");
    SysFreeString(s);
    SysFreeString(s);
    QCOMPARE(oleauto::violations(), std::vector<std::string>{"SysFreeString of a string that is not live"});

    // A host kind handed to VariantClear is a fault of its caller: the clear refuses it and says so.
    VARIANT host;
    VariantInit(&host);
    host.vt = 0x8004;
    QCOMPARE(VariantClear(&host), DISP_E_BADVARTYPE);
    // One entry is from the double free above, the second from VariantClear.
    QCOMPARE(int(oleauto::violations().size()), 2);

    // One allocation is made to fail, so the first string is null and the next one succeeds.
    oleauto::failNextAllocations(1);
    QVERIFY(!bstr("fails"));
    BSTR next = bstr("works");
    QVERIFY(next);
    SysFreeString(next);
    // These faults were provoked on purpose, and cleanup would fail on them.
    oleauto::clearViolations();
}

void TestOleAuto::arraysCopyTheirElements()
{
    // Lower bound 1 and two elements make 1 and 2 the valid indices; index 3 below is refused.
    SAFEARRAY *a = SafeArrayCreateVector(VT_BSTR, 1, 2);
    QVERIFY(a);
    BSTR first = bstr("a");
    LONG index = 1;
    QCOMPARE(SafeArrayPutElement(a, &index, &first), S_OK);
    SysFreeString(first);
    index = 3;
    QCOMPARE(SafeArrayPutElement(a, &index, &first), DISP_E_BADINDEX);
    SAFEARRAY *copy = nullptr;
    QCOMPARE(SafeArrayCopy(a, &copy), S_OK);
    // The upper bound is 1 + 2 - 1 = 2. A copy rebased to 0 would report 1.
    LONG upper = 0;
    QCOMPARE(SafeArrayGetUBound(copy, 1, &upper), S_OK);
    QCOMPARE(upper, LONG(2));
    // The element is handed out as a string of its own, which the caller frees.
    BSTR read = nullptr;
    index = 1;
    QCOMPARE(SafeArrayGetElement(copy, &index, &read), S_OK);
    QCOMPARE(QString::fromUtf16(read), QString("a"));
    SysFreeString(read);
    QCOMPARE(SafeArrayDestroy(a), S_OK);
    QCOMPARE(SafeArrayDestroy(copy), S_OK);
}

// No widget is used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestOleAuto)
#include "tst_oleauto.moc"
