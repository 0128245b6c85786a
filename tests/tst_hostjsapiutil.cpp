#include "host/hostjsapiutil.h"
#include "pageapi/values/kjsonvalue.h"
#include "platform/oleautocounts.h"
#include "tests/support/pagetexts.h"
#include <QtTest>

class TestHostJsApiUtil : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void invalidIsNull();
    void returnValues();

private:
    // The counts are for the whole process, so they are compared with this start value and not
    // with zero.
    oleauto::LiveCounts m_baseline;
};

void TestHostJsApiUtil::init()
{
    oleauto::setStrict(true);
    // Drops what an earlier test left behind, so that cleanup() sees the violations of the current
    // one alone.
    oleauto::clearViolations();
    m_baseline = oleauto::liveCounts();
}

// Runs once the test function has returned and its local variants are destroyed. Whatever is still
// counted then was never released.
void TestHostJsApiUtil::cleanup()
{
    const auto now = oleauto::liveCounts();
    QCOMPARE(now.strings, m_baseline.strings);
    QCOMPARE(now.arrays, m_baseline.arrays);
    QCOMPARE(now.jsonValues, m_baseline.jsonValues);
    QCOMPARE(oleauto::violations(), std::vector<std::string>());
}

void TestHostJsApiUtil::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::newRow("bool") << QVariant(true) << int(VT_BOOL);
    QTest::newRow("int") << QVariant(-7) << int(VT_I4);
    QTest::newRow("64-bit") << QVariant(qlonglong(1) << 40) << int(VT_I8);
    QTest::newRow("double") << QVariant(2.5) << int(VT_R8);
    QTest::newRow("string") << QVariant("text") << int(VT_BSTR);
    QTest::newRow("empty string") << QVariant("") << int(VT_BSTR);
    for (const auto &row : pageTexts())
        QTest::addRow("string, %s", row.first) << QVariant(row.second) << int(VT_BSTR);
    QTest::newRow("list") << QVariant(QVariantList{1, "two", true}) << int(VT_SAFEARRAY);
    QTest::newRow("nested") << QVariant(
                                   QVariantMap{{"a", QVariantList{QVariantMap{{"x", 1}}, QVariantList{2, 3}}},
                                               {"b", QVariantMap{{"c", "d"}, {"e", false}}}})
                            << int(VT_UNKNOWN);
}

void TestHostJsApiUtil::roundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    {
        KJSVariant page = HostJsApiUtil::ConvertQVariantToJSVariant(value);
        QCOMPARE(int(page.vt()), type);
        QCOMPARE(HostJsApiUtil::ConvertJSVariantToQVariant(page.variant()), value);
        // A copy holds its own share: clearing the original leaves it readable.
        KJSVariant copy(page);
        page.clear();
        QCOMPARE(HostJsApiUtil::ConvertJSVariantToQVariant(copy.variant()), value);
    }
}

void TestHostJsApiUtil::invalidIsNull()
{
    KJSVariant page = HostJsApiUtil::ConvertQVariantToJSVariant(QVariantMap{{"can_continue", QVariant()}});
    void *found = nullptr;
    // QueryInterface() adds a reference, which the Release() at the end gives back. Without it the
    // object would stay alive and fail cleanup().
    QCOMPARE(page.interfaceValue()->QueryInterface(IID_IJSONValue, &found), S_OK);
    auto *object = static_cast<IJSONValue *>(found);
    KJSVariant member;
    QCOMPARE(object->getValue("can_continue", &member), S_OK);
    QCOMPARE(member.vt(), VARTYPE(VT_NULL));
    // A member that is null still counts as present. Only a key the object doesn't have, such as
    // "other", fails the check.
    QVERIFY(HostJsApiUtil::reqJsonArgsCheck(*object, {"can_continue"}));
    QVERIFY(!HostJsApiUtil::reqJsonArgsCheck(*object, {"can_continue", "other"}));
    QCOMPARE(HostJsApiUtil::v8JsonValueToQVariantMap(object), (QVariantMap{{"can_continue", QVariant()}}));
    QCOMPARE(HostJsApiUtil::v8JsonValueToQVariantMap(nullptr), QVariantMap());
    object->Release();
}

void TestHostJsApiUtil::returnValues()
{
    KJSVariant result;
    // The code reaches the page as a bool: -1 becomes true here, and the 0 below becomes false.
    HostJsApiUtil::setRetVal(&result, -1, "", QVariantMap{{"k", 1}});
    QCOMPARE(HostJsApiUtil::ConvertJSVariantToQVariant(result.variant()),
             QVariant(QVariantMap{{"code", true}, {"errormsg", ""}, {"result", QVariantMap{{"k", 1}}}}));
    const KJSVariantList list = HostJsApiUtil::getAsynRetValList(0, "failed", QString("ok"));
    // The asynchronous form wraps the same kind of object in a list of one argument.
    QCOMPARE(int(list.size()), 1);
    QCOMPARE(HostJsApiUtil::ConvertJSVariantToQVariant(list.front().variant()),
             QVariant(QVariantMap{{"code", false}, {"errormsg", "failed"}, {"result", "ok"}}));
}

QTEST_GUILESS_MAIN(TestHostJsApiUtil)
#include "tst_hostjsapiutil.moc"
