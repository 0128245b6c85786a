// The cache text of the entry map against the host's JSON writer: the same members, in the same order,
// written the same way, for the keys that the text's own sort and writer treat apart.
#include "entry/kentrycache.h"
#include "host/hostjsonhelper.h"
#include <QRandomGenerator>
#include <QtTest>

namespace
{
QString units(std::initializer_list<ushort> list)
{
    QString text;
    for (const ushort unit : list)
        text.append(QChar(unit));
    return text;
}
} // namespace

class TestEntryCache : public QObject
{
    Q_OBJECT

private slots:
    void encodeAsHostWriter_data();
    void encodeAsHostWriter();
};

void TestEntryCache::encodeAsHostWriter_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("empty map") << QStringList();
    QTest::newRow("one empty key") << QStringList{QString()};

    QStringList ids;
    for (int i = 0; i < 600; ++i) {
        const char *const apps[] = {"zel", "tix", "qor", "rhe"};
        ids.append(
            QStringLiteral("%1_%2AIEntry%3_visible")
                .arg(QLatin1String(apps[i % 4]), i % 10 ? QStringLiteral("ai") : QStringLiteral("tabbar"))
                .arg(i));
    }
    QTest::newRow("ids sharing prefixes past four units") << ids;

    // Each a prefix of the next, ending at every offset within a block of four, beside ones whose
    // missing units a zero unit stands in for.
    QStringList prefixes;
    const QString longest = QStringLiteral("zel_tabbarAIEntry");
    for (int n = 0; n <= longest.size(); ++n) {
        prefixes.append(longest.left(n));
        prefixes.append(longest.left(n) + QChar(0));
        prefixes.append(longest.left(n) + QChar(0) + QChar(0) + QLatin1Char('a'));
    }
    prefixes.removeDuplicates();
    QTest::newRow("keys that are prefixes of others") << prefixes;

    QStringList wide;
    for (const ushort unit : {0x41, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xfffe, 0xffff})
        for (const QString &tail : {QString(), QStringLiteral("_x"), QString::fromUtf8("\U0001F600")})
            wide.append(QStringLiteral("zel_") + QChar(unit) + tail);
    wide.append(units({0xd83d, 0xde00, 0x41}));
    QTest::newRow("units above ASCII and surrogate pairs") << wide;

    QStringList escaped{QStringLiteral("zel_\"quoted\"_visible"), QStringLiteral("zel_back\\slash_visible"),
                        QStringLiteral("zel_tab\t_visible"), QStringLiteral("zel_/_visible")};
    for (const ushort unit : {0x00, 0x01, 0x1f, 0x20, 0x22, 0x5c, 0x7f}) {
        escaped.append(QStringLiteral("zel_aiEntry_") + QChar(unit));
        escaped.append(QStringLiteral("zel_aiEntry_abc") + QChar(unit) + QStringLiteral("_visible"));
    }
    escaped.append(units({0x7a, 0x65, 0x6c, 0x5f, 0xd800, 0x61}));
    escaped.append(units({0x7a, 0x65, 0x6c, 0x5f, 0x61, 0xdfff}));
    QTest::newRow("keys that need escaping") << escaped;

    // Ids that share long prefixes and differ at every offset, from a few units that sort far apart.
    const ushort alphabet[] = {0x0, 0x41, 0x5f, 0x61, 0x7a, 0xff, 0x100, 0xfffe};
    QRandomGenerator random(20270104);
    QStringList randomKeys;
    for (int i = 0; i < 3000; ++i) {
        QString key = i > 0 ? randomKeys.at(random.bounded(i)) : QString();
        key.truncate(random.bounded(key.size() + 1));
        const int extra = random.bounded(1, 8);
        for (int j = 0; j < extra; ++j)
            key.append(QChar(alphabet[random.bounded(8)]));
        randomKeys.append(key);
    }
    randomKeys.removeDuplicates();
    QTest::newRow("random keys grown from each other") << randomKeys;
}

void TestEntryCache::encodeAsHostWriter()
{
    QFETCH(QStringList, keys);
    QHash<QString, bool> map;
    QJsonObject object;
    for (int i = 0; i < keys.size(); ++i) {
        map.insert(keys.at(i), i % 3 != 0);
        object.insert(keys.at(i), i % 3 != 0);
    }
    QCOMPARE(map.size(), keys.size());
    QCOMPARE(KEntryCache::encode(map), HostJsonHelper::convertQJsonToString(object));
}

QTEST_APPLESS_MAIN(TestEntryCache)
#include "tst_entrycache.moc"
