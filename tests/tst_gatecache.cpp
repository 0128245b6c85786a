/*
 * Checks a per-user cache of agreement and certification data against a simulated host whose
 * config store, signed-in user and log the tests control. init() signs a user in, then a test
 * either plants raw text in the store or writes through the Cache setters, and reads the result
 * through the getters. The data-driven tests flatten what a getter answers into one text with
 * readBack(), so a single expected column serves three different return types. Others cover a
 * missing user, two users, a store file read again after a reset, and what may appear in the log.
 */
#include "gate/kgatecache.h"
#include "host/hostconfigstore.h"
#include "host/hostjsonhelper.h"
#include "hostsim/control/account.h"
#include "hostsim/control/configstore.h"
#include "hostsim/control/jsonhelper.h"
#include "hostsim/control/logger.h"
#include "hostsim/control/reset.h"
#include "tests/support/hostsimtest.h"
#include <QTemporaryDir>
#include <algorithm>

namespace
{

// init() signs this user in, so text planted directly in the store has to go under the same id for
// the getters to find it.
const QString kUser = QStringLiteral("u-1001");

// Deeper than JsonCpp's stack limit (1000) and Qt's nesting limit (1024).
QString nested(const QString &around)
{
    // The 2000 opening brackets are matched by 2000 closing ones, so the text is well formed and
    // its depth alone can make a parser give up. The caller's text must hold a %1 where they go.
    return around.arg(QString(2000, QLatin1Char('[')) + QString(2000, QLatin1Char(']')));
}

QString fullKey(const QString &relativeKey)
{
    // Cache takes relative keys, while the store is addressed with the prefix in front. Tests that
    // touch the store directly must go through here or they look at a different entry.
    return corvo::configstore::commonPerfix() + relativeKey;
}

Json::Value parse(const QString &text)
{
    Json::Value value;
    // The result is not checked: text that cannot be parsed leaves the value null, and the callers
    // rely on that.
    HostJsonHelper::parseJsonString(value, text);
    return value;
}

// What the getter of an entry answers, in one comparable text.
QString readBack(const QString &relativeKey)
{
    if (relativeKey == QLatin1String("certification/info")) {
        const Json::Value info = Cache::getCacheCertification();
        return info.isNull() ? QStringLiteral("null") : HostJsonHelper::convertJsonValueToString(info);
    }
    QStringList parts;
    if (relativeKey == QLatin1String("agreement/accepted")) {
        const QSet<QString> ids = Cache::getCachedAgreementAccepted(true);
        parts = QStringList(ids.begin(), ids.end());
        // A QSet has no fixed order, so the ids are sorted before they are compared. The order is
        // that of text, not of numbers: 7 and 12 give "12;7".
        std::sort(parts.begin(), parts.end());
    } else {
        // Any key other than the two above is read as the latest ids. QMap iterates in key order,
        // so no sort is needed here.
        const QMap<QString, QString> latest = Cache::getCachedAgreementLatest();
        for (auto it = latest.begin(); it != latest.end(); ++it)
            parts.append(it.key() + QLatin1Char('=') + it.value());
    }
    // An empty collection gives an empty text, but so does a set whose only id is empty; with a
    // second id the empty one shows up as a leading separator.
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestGateCache : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void storedTextReadsAs_data();
    void storedTextReadsAs();
    void writtenTextReadsBack_data();
    void writtenTextReadsBack();
    void nobodySignedIn();
    void usersAreKeptApart();
    void survivesTheProcessThroughTheStoreFile();
    void certificationRecordIsNotLogged();
    void textTheParserThrowsOn();
};

void TestGateCache::init()
{
    // Qt Test calls this before each test function and each data row, so no row sees what another
    // one stored. The reset comes first because the sign-in has to hold afterwards.
    hostsim::reset();
    hostsim::signIn(kUser, QStringLiteral("sid-secret-1"));
}

void TestGateCache::storedTextReadsAs_data()
{
    QTest::addColumn<QString>("key");
    // A QVariant column lets a row say "no entry at all" with an invalid value, which is different
    // from an entry holding an empty text.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("certification record")
        << "certification/info" << QVariant(R"({"certification":1,"name":"A"})")
        << R"({"certification":1,"name":"A"})";
    QTest::newRow("certification not JSON") << "certification/info" << QVariant("{certification") << "null";
    QTest::newRow("certification missing") << "certification/info" << QVariant() << "null";
    QTest::newRow("accepted ids") << "agreement/accepted" << QVariant(R"(["7","12"])") << "12;7";
    // An element of the wrong type is not dropped and does not spoil the rest: 8 becomes an empty
    // id, which sorts before "7" and gives ";7".
    QTest::newRow("accepted element not a string") << "agreement/accepted" << QVariant(R"(["7",8])") << ";7";
    QTest::newRow("accepted not an array") << "agreement/accepted" << QVariant(R"({"a":"7"})") << "";
    QTest::newRow("accepted not JSON") << "agreement/accepted" << QVariant("[7") << "";
    QTest::newRow("latest ids") << "agreement/latest" << QVariant(R"({"zel_ai_service":"7","b":""})")
                                << "b=;zel_ai_service=7";
    // The name stays in the map with an empty id, so a caller can find a known name that has no
    // usable id.
    QTest::newRow("latest id that is a number")
        << "agreement/latest" << QVariant(R"({"a":7,"b":"8"})") << "a=;b=8";
    QTest::newRow("latest not an object") << "agreement/latest" << QVariant(R"(["a"])") << "";
    QTest::newRow("latest missing") << "agreement/latest" << QVariant() << "";
    // Texts no reader can use read as no cache, and nothing escapes the getter.
    QTest::newRow("certification nested too deep")
        << "certification/info" << QVariant(nested(R"({"certification":1,"n":%1})")) << "null";
    QTest::newRow("certification truncated")
        << "certification/info" << QVariant(R"({"certification":1,"name":"A")") << "null";
    QTest::newRow("certification not JSON at all")
        << "certification/info" << QVariant("certification=1") << "null";
    QTest::newRow("accepted nested too deep")
        << "agreement/accepted" << QVariant(nested(R"(["7",%1])")) << "";
    // Only the closing bracket is missing, yet the two ids before it must not be returned: a text
    // is used whole or not at all.
    QTest::newRow("accepted truncated") << "agreement/accepted" << QVariant(R"(["7","12")") << "";
    QTest::newRow("accepted not JSON at all") << "agreement/accepted" << QVariant("7,12") << "";
    QTest::newRow("latest nested too deep")
        << "agreement/latest" << QVariant(nested(R"({"zel_ai_service":"7","n":%1})")) << "";
    QTest::newRow("latest truncated") << "agreement/latest" << QVariant(R"({"zel_ai_service":"7")") << "";
    QTest::newRow("latest not JSON") << "agreement/latest" << QVariant("zel_ai_service=7") << "";
}

void TestGateCache::storedTextReadsAs()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    if (stored.isValid())
        hostsim::setConfigStoreValue(kUser, fullKey(key), stored);
    QCOMPARE(readBack(key), expected);
}

void TestGateCache::writtenTextReadsBack_data()
{
    // The expected text is also the input, so each row must be in the form readBack() produces:
    // ids sorted as text, pairs in key order, JSON without spaces.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("certification record") << "certification/info"
                                          << R"({"certification":0,"x":[1,2]})";
    QTest::newRow("two accepted ids") << "agreement/accepted"
                                      << "101;202";
    QTest::newRow("no accepted id") << "agreement/accepted"
                                    << "";
    QTest::newRow("latest ids, one empty") << "agreement/latest"
                                           << "zel_ai_service=101;zel_ai_service_privacy=";
}

void TestGateCache::writtenTextReadsBack()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    if (key == QLatin1String("certification/info")) {
        Cache::setCacheCertification(parse(expected));
    } else if (key == QLatin1String("agreement/accepted")) {
        // Without SkipEmptyParts the empty row would split into one empty part, and the test would
        // store a set with an empty id instead of an empty set.
        const QStringList ids = expected.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        Cache::setCachedAgreementAccepted(QSet<QString>(ids.begin(), ids.end()));
    } else {
        QMap<QString, QString> latest;
        for (const QString &pair : expected.split(QLatin1Char(';')))
            latest.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        Cache::setCachedAgreementLatest(latest);
    }
    // Stored as JSON text under the store's prefix, for the signed-in user only.
    const QVariant stored = hostsim::configStoreValue(kUser, fullKey(key));
    QCOMPARE(stored.userType(), int(QMetaType::QString));
    // parse() gives null for bad text, so this shows that the stored text is JSON. It also means
    // that an empty set has to be stored as a real value and not as null.
    QVERIFY(!parse(stored.toString()).isNull());
    QVERIFY(!hostsim::configStoreValue(QString(), fullKey(key)).isValid());
    QCOMPARE(readBack(key), expected);
}

void TestGateCache::nobodySignedIn()
{
    // Planted under the empty user id, so a getter that went to the store with no user signed in
    // would find "1" and fail the checks below.
    hostsim::setConfigStoreValue(QString(), fullKey(QStringLiteral("agreement/accepted")), R"(["1"])");
    hostsim::signOut();
    // Taken after the planting above, so the comparison covers only the four refused writes that
    // follow.
    const int writes = hostsim::configStoreWriteCount();
    Cache::setCachedAgreementAccepted({QStringLiteral("1")});
    Cache::setCachedAgreementLatest({{QStringLiteral("a"), QStringLiteral("1")}});
    Cache::setCacheCertification(parse(R"({"certification":1})"));
    QVERIFY(!Cache::saveValue(QStringLiteral("agreement/latest"), QStringLiteral("{}")));
    QCOMPARE(hostsim::configStoreWriteCount(), writes);
    // Four writes are refused but three lines are expected: the setters log their attempt even
    // when nothing is stored, and the direct saveValue() call adds no such line.
    QCOMPARE(hostsim::countLogs(QStringLiteral("save cache: [")), 3);
    QVERIFY(Cache::getCachedAgreementAccepted(true).isEmpty());
    QVERIFY(Cache::getCachedAgreementLatest().isEmpty());
    QVERIFY(Cache::getCacheCertification().isNull());
}

void TestGateCache::usersAreKeptApart()
{
    Cache::setCachedAgreementAccepted({QStringLiteral("1"), QStringLiteral("2")});
    Cache::setCacheCertification(parse(R"({"certification":1})"));
    hostsim::signOut();
    QVERIFY(Cache::getCachedAgreementAccepted(false).isEmpty());
    hostsim::signIn(QStringLiteral("u-2002"), QStringLiteral("sid-secret-2"));
    QVERIFY(Cache::getCachedAgreementAccepted(false).isEmpty());
    QVERIFY(Cache::getCacheCertification().isNull());
    // Written under the same key as the first user's ids, so the check after the next sign-in
    // would show it if one user's write replaced the other's.
    Cache::setCachedAgreementAccepted({QStringLiteral("3")});
    hostsim::signIn(kUser, QStringLiteral("sid-secret-1"));
    QCOMPARE(Cache::getCachedAgreementAccepted(false),
             (QSet<QString>{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(Cache::getCacheCertification()["certification"].asInt(), 1);
}

void TestGateCache::survivesTheProcessThroughTheStoreFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("configstore.dat"));
    // The file has to be set before the write, so that the value ends up in it.
    hostsim::setConfigStoreFile(file);
    Cache::setCachedAgreementLatest({{QStringLiteral("zel_ai_service"), QStringLiteral("101")}});
    // A new process starts with an empty store and reads the file.
    hostsim::reset();
    hostsim::signIn(kUser, QStringLiteral("sid-secret-1"));
    // Shows that the reset really emptied the store, so the value found after the file is set
    // again can only come from that file.
    QVERIFY(Cache::getCachedAgreementLatest().isEmpty());
    hostsim::setConfigStoreFile(file);
    QCOMPARE(readBack(QStringLiteral("agreement/latest")), QStringLiteral("zel_ai_service=101"));
}

void TestGateCache::certificationRecordIsNotLogged()
{
    Cache::setCacheCertification(
        parse(R"({"certification":1,"realName":"Li Lei","idNumber":"110105199001011234"})"));
    // Proves that the full record was stored and can be read, so its absence from the log is not
    // just a lost write. This is also the single read that the last check counts.
    QCOMPARE(Cache::getCacheCertification()["realName"].asString(), std::string("Li Lei"));
    QCOMPARE(hostsim::countLogs(QStringLiteral("Li Lei")), 0);
    QCOMPARE(hostsim::countLogs(QStringLiteral("110105199001011234")), 0);
    QCOMPARE(hostsim::countLogs(
                 QStringLiteral("func: Cache::setCacheCertification, info: save cache: [certification: 1]")),
             1);
    QCOMPARE(hostsim::countLogs(
                 QStringLiteral("func: Cache::getCacheCertification, info: read cache: [certification: 1]")),
             1);
}

void TestGateCache::textTheParserThrowsOn()
{
    const QString text = nested(R"({"certification":1,"n":%1})");
    // The host's helper answers false for it, as for any bad text.
    Json::Value value(1);
    // The value starts as 1, so finding it null afterwards shows that a failed parse clears it and
    // does not leave the old content.
    QVERIFY(!HostJsonHelper::parseJsonString(value, text));
    QVERIFY(value.isNull());
    // A helper that lets the exception through still gives no cache.
    hostsim::setJsonHelperPassesExceptions(true);
    hostsim::setConfigStoreValue(kUser, fullKey(QStringLiteral("certification/info")), text);
    QVERIFY(Cache::getCacheCertification().isNull());
    QCOMPARE(hostsim::countLogs(QStringLiteral("info: read cache: []")), 1);
}

HOSTSIM_TEST_MAIN(TestGateCache)
#include "tst_gatecache.moc"
