// The cloud-kit structs on the compact wire: golden bytes, the reading rules, and decodes that must fail.
#include "ipc/wire/nimbekcodec.h"
#include "nimbekapi_account_types.h"
#include "nimbekapi_types.h"
#include "tarnipc_types.h"
#include <QtTest>
#include <atomic>
#include <cstdlib>
#include <new>

// The largest single allocation made while a decode runs, to show that a hostile length reserves nothing.
namespace
{
std::atomic<bool> g_tracking{false};
std::atomic<size_t> g_largest{0};
} // namespace

void *operator new(size_t size)
{
    if (g_tracking.load(std::memory_order_relaxed) && size > g_largest.load(std::memory_order_relaxed))
        g_largest.store(size, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, size_t) noexcept
{
    std::free(p);
}

namespace
{

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

template <typename T> QByteArray encode(const T &message)
{
    QByteArray bytes;
    if (!nimbek::encodeProtocol(message, bytes))
        return QByteArray("encode failed");
    return bytes;
}

// Decodes into a fresh struct of the kind the row names and, when asked, writes that struct out again.
bool decodeAs(const QString &kind, const QByteArray &bytes, QByteArray *written = nullptr)
{
    // Half of the kinds read from a std::string, so that both overloads are exercised.
    auto read = [&bytes, written](auto message, bool fromStdString) {
        const bool decoded = fromStdString ? nimbek::decodeProtocol(bytes.toStdString(), message)
                                           : nimbek::decodeProtocol(bytes, message);
        if (decoded && written)
            *written = encode(message);
        return decoded;
    };
    if (kind == "NimbekApiResult")
        return read(nimbekapi::NimbekApiResult(), false);
    if (kind == "RequestBaseInfo")
        return read(nimbekapi::RequestBaseInfo(), false);
    if (kind == "GetProtocolAgreementAcceptedResult")
        return read(nimbekapi::account::GetProtocolAgreementAcceptedResult(), true);
    if (kind == "DirectJsonResult")
        return read(nimbekapi::DirectJsonResult(), true);
    if (kind == "TarnIpcArg")
        return read(zel::tarn::TarnIpcArg(), false);
    if (kind == "ResultMsgResult")
        return read(nimbekapi::ResultMsgResult(), true);
    if (kind == "GetLatestProtocolAgreementResult")
        return read(nimbekapi::account::GetLatestProtocolAgreementResult(), false);
    if (kind == "SetAgreeProtocolArg")
        return read(nimbekapi::account::SetAgreeProtocolArg(), true);
    if (kind == "GetProtocolAgreementAcceptedArg")
        return read(nimbekapi::account::GetProtocolAgreementAcceptedArg(), false);
    if (kind == "GetLatestProtocolAgreementArg")
        return read(nimbekapi::account::GetLatestProtocolAgreementArg(), true);
    if (kind == "GetUserCertificationInfoArg")
        return read(nimbekapi::account::GetUserCertificationInfoArg(), false);
    return false;
}

} // namespace

class TestNimbekCodec : public QObject
{
    Q_OBJECT
private slots:
    void goldenBytes_data();
    void goldenBytes();
    void validMessagesDecode_data();
    void validMessagesDecode();
    void requiredFieldsRoundTrip();
    void emptyArgMapIsWritten();
    void duplicateMapKeysKeepTheLaterValue();
    void unknownFieldsAreSkipped_data();
    void unknownFieldsAreSkipped();
    void decodeFails_data();
    void decodeFails();
    void hostileLengthsAllocateNothing_data();
    void hostileLengthsAllocateNothing();
    void failedDecodeKeepsWhatWasRead();
    void failedEncodeLeavesOutputAlone();
};

void TestNimbekCodec::goldenBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");

    // Strings are type 8, i32 5 (zigzag varint), bool false 2, map 11, list 9, struct 12, i64 6.
    QTest::newRow("RequestBaseInfo defaults")
        << "RequestBaseInfo" << encode(nimbekapi::RequestBaseInfo()) << hex("1800 1800 15b0ea01 12 1b00 00");

    nimbekapi::RequestBaseInfo filled;
    filled.requestKey = "k";
    filled.timeout = 1;
    filled.canRetry = true;
    filled.extraParam["userId"] = "u1";
    QTest::newRow("RequestBaseInfo filled")
        << "RequestBaseInfo" << encode(filled) << hex("18016b 1800 1502 11 1b0188 06757365724964 027531 00");

    nimbekapi::NimbekApiResult envelope;
    envelope.resultState = -1;
    envelope.qNetworkError = 7;
    envelope.resultData = std::string("\0", 1);
    envelope.userId = "u";
    envelope.duration = 3;
    QTest::newRow("NimbekApiResult filled")
        << "NimbekApiResult" << encode(envelope)
        << hex("1501 1500 150e 1500 1800 1800 180100 1b00 1600 1606 1800 1800 180175 00");

    nimbekapi::account::GetProtocolAgreementAcceptedResult accepted;
    accepted.acceptedIdList = {12, -3};
    QTest::newRow("GetProtocolAgreementAcceptedResult")
        << "GetProtocolAgreementAcceptedResult" << encode(accepted) << hex("19251805 1800 1b00 00");

    nimbekapi::account::SetAgreeProtocolArg agree;
    agree.agreementIds = "1,2";
    QTest::newRow("SetAgreeProtocolArg") << "SetAgreeProtocolArg" << encode(agree)
                                         << hex("1c 1800 1800 15b0ea01 12 1b00 00 1803312c32 1b00 00");

    nimbekapi::account::GetUserCertificationInfoArg certification;
    QTest::newRow("GetUserCertificationInfoArg") << "GetUserCertificationInfoArg" << encode(certification)
                                                 << hex("1c 1800 1800 15b0ea01 12 1b00 00 1b00 00");

    zel::tarn::TarnIpcArg ipc;
    ipc.nameSpace = "ns";
    ipc.method = "m";
    ipc.argMap = {{"b", "2"}, {"a", "1"}};
    QTest::newRow("TarnIpcArg, keys in byte order")
        << "TarnIpcArg" << encode(ipc) << hex("18026e73 18016d 1b0288 016101 31 016201 32 00");

    // The next two were written by an independent implementation of the compact protocol.
    nimbekapi::ResultMsgResult resultMsg;
    resultMsg.resultMsg = "oK";
    resultMsg.extraParam["trace"] = "\xce\xa9"; // U+03A9 in UTF-8
    QTest::newRow("ResultMsgResult, independent writer")
        << "ResultMsgResult" << encode(resultMsg)
        << hex("18 02 6f 4b 18 00 1b 01 88 05 74 72 61 63 65 02 ce a9 00");

    nimbekapi::account::GetLatestProtocolAgreementResult latest;
    latest.jsonValue = R"({"agreements":[]})";
    latest.extraParam = {{"z", ""}, {"a", ""}};
    QTest::newRow("GetLatestProtocolAgreementResult, independent writer")
        << "GetLatestProtocolAgreementResult" << encode(latest)
        << hex("18 11 7b 22 61 67 72 65 65 6d 65 6e 74 73 22 3a 5b 5d 7d 1b 02 88 01 61 00 01 7a 00 00");

    // The next two are written out by hand. A field header is one byte, (id delta << 4) | type, the delta
    // counted from the previous field of the same struct; a string or binary is its varint length, then its
    // bytes; a map is its varint size, then (key type << 4) | value type unless it is empty, then its
    // entries.
    nimbekapi::account::GetProtocolAgreementAcceptedArg acceptedArg;
    acceptedArg.baseInfo.extraParam["userId"] = "u1";
    acceptedArg.agreementIds = "201,202";
    // 1c                 field 1 baseInfo: delta 1, struct (12)
    //   18 00            field 1 requestKey: delta 1, binary (8), length 0
    //   18 00            field 2 bizSource: delta 1, binary, length 0
    //   15 b0 ea 01      field 3 timeout: delta 1, i32 (5); 15000 zigzags to 30000 = varint b0 ea 01
    //   12               field 4 canRetry: delta 1, boolean false (2), the value carried in the type
    //   1b 01 88         field 5 extraParam: delta 1, map (11); 1 entry; binary keys, binary values
    //   06 75 73 65 72 49 64   "userId"
    //   02 75 31               "u1"
    //   00               end of baseInfo
    // 18 07 32 30 31 2c 32 30 32   field 2 agreementIds: delta 1 from field 1, binary, "201,202"
    // 1b 00              field 3 extraParam: delta 1, map, 0 entries (no type byte)
    // 00                 end of the argument
    QTest::newRow("GetProtocolAgreementAcceptedArg, by hand")
        << "GetProtocolAgreementAcceptedArg" << encode(acceptedArg)
        << hex("1c 1800 1800 15b0ea01 12 1b0188 06757365724964 027531 00 1807 3230312c323032 1b00 00");

    nimbekapi::account::GetLatestProtocolAgreementArg latestArg;
    latestArg.baseInfo.timeout = -1;
    latestArg.baseInfo.canRetry = true;
    latestArg.baseInfo.extraParam["userId"] = "";
    latestArg.names = "zel_ai_service";
    latestArg.extraParam["k"] = "v";
    // 1c                 field 1 baseInfo: delta 1, struct
    //   18 00 18 00      fields 1 and 2: empty binaries
    //   15 01            field 3 timeout: delta 1, i32; -1 zigzags to 1 = varint 01
    //   11               field 4 canRetry: delta 1, boolean true (1)
    //   1b 01 88 06 75 73 65 72 49 64 00   field 5 extraParam: 1 entry, "userId" to "" (length 0)
    //   00               end of baseInfo
    // 18 0e 7a 65 6c 5f 61 69 5f 73 65 72 76 69 63 65   field 2 names: binary, 14 bytes "zel_ai_service"
    // 1b 01 88 01 6b 01 76   field 3 extraParam: 1 entry, "k" to "v"
    // 00                 end of the argument
    QTest::newRow("GetLatestProtocolAgreementArg, by hand")
        << "GetLatestProtocolAgreementArg" << encode(latestArg)
        << hex("1c 1800 1800 1501 11 1b0188 06757365724964 00 00 180e 7a656c5f61695f73657276696365 1b0188 "
               "016b 0176 00");

    // Longer than the writer's first buffer, so that it grows several times; every byte tells its place.
    QByteArray data(100000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    nimbekapi::NimbekApiResult large;
    large.resultData = data.toStdString();
    QTest::newRow("NimbekApiResult with 100 000 bytes of result data")
        << "NimbekApiResult" << encode(large)
        << hex("1500 1500 1500 1500 1800 1800 18a08d06") + data + hex("1b00 1600 1600 1800 1800 1800 00");
}

void TestNimbekCodec::goldenBytes()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    // The same bytes read back into the struct they came from write out unchanged.
    QByteArray written;
    QVERIFY(decodeAs(kind, expected, &written));
    QCOMPARE(written.toHex(' '), expected.toHex(' '));
}

void TestNimbekCodec::validMessagesDecode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("written"); // the decoded struct written out again

    // A writer that leaves out unset fields: one long string and the stop field, fewer bytes around the
    // string than its three-byte length prefix claims. 16 384 = varint 80 80 01.
    const QByteArray text(16384, 'x');
    nimbekapi::account::GetLatestProtocolAgreementResult latest;
    latest.jsonValue = text.toStdString();
    QTest::newRow("long string alone")
        << "GetLatestProtocolAgreementResult" << hex("18 808001") + text + hex("00") << encode(latest);

    // The envelope's state, then 2 MiB of result data (varint 80 80 80 01) at field 7, delta 6.
    const QByteArray data(2 * 1024 * 1024, '\x5a');
    nimbekapi::NimbekApiResult envelope;
    envelope.resultData = data.toStdString();
    QTest::newRow("envelope with 2 MiB of result data")
        << "NimbekApiResult" << hex("1500 68 80808001") + data + hex("00") << encode(envelope);
}

void TestNimbekCodec::validMessagesDecode()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, written);
    QByteArray back;
    QVERIFY(decodeAs(kind, bytes, &back));
    QVERIFY(back == written);
}

void TestNimbekCodec::requiredFieldsRoundTrip()
{
    nimbekapi::account::GetLatestProtocolAgreementArg arg;
    arg.baseInfo.extraParam["userId"] = "";
    arg.names = "zelaiagreement,zelaiprivacy";
    nimbekapi::account::GetLatestProtocolAgreementArg back;
    QVERIFY(nimbek::decodeProtocol(encode(arg), back));
    QCOMPARE(back.names, arg.names);
    QCOMPARE(back.baseInfo.timeout, 15000);
    QCOMPARE(back.baseInfo.extraParam.at("userId"), std::string());

    // Without its required header the argument does not decode, even with every other field present.
    QVERIFY(!decodeAs("RequestBaseInfo", hex("1800 15b0ea01 12 1b00 00")));
    nimbekapi::account::GetLatestProtocolAgreementArg headless;
    QVERIFY(!nimbek::decodeProtocol(hex("2800 1b00 00"), headless));
}

void TestNimbekCodec::emptyArgMapIsWritten()
{
    zel::tarn::TarnIpcArg arg;
    arg.nameSpace = "ns";
    arg.method = "m";
    const QByteArray bytes = encode(arg);
    QVERIFY(bytes.endsWith(hex("1b00 00")));
    zel::tarn::TarnIpcArg back;
    back.argMap["stale"] = "x";
    QVERIFY(nimbek::decodeProtocol(bytes, back));
    QVERIFY(back.argMap.empty());
    QCOMPARE(back.method, std::string("m"));

    zel::tarn::TarnIpcArg moved(std::move(back));
    QCOMPARE(moved.nameSpace, std::string("ns"));
}

void TestNimbekCodec::duplicateMapKeysKeepTheLaterValue()
{
    // argMap {"a": "1", "a": "2"}
    zel::tarn::TarnIpcArg arg;
    QVERIFY(nimbek::decodeProtocol(hex("1800 1800 1b0288 016101 31 016101 32 00"), arg));
    QCOMPARE(arg.argMap.size(), size_t(1));
    QCOMPARE(arg.argMap.at("a"), std::string("2"));
}

void TestNimbekCodec::unknownFieldsAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("resultState");
    QTest::addColumn<QByteArray>("userId");

    // Field 20 is no field of the envelope. Ids travel as deltas; the long header (type, then the zigzag id:
    // 20 -> 0x28, 13 -> 0x1a) is needed where the id does not grow by 1 to 15.
    QTest::newRow("unknown string field") << hex("1503 08 28 03616263 081a 0175 00") << -2 << QByteArray("u");
    QTest::newRow("unknown nested struct")
        << hex("1503 0c 28 15 02 1803 78797a 00 081a 0175 00") << -2 << QByteArray("u");
    QTest::newRow("unknown list") << hex("1503 09 28 3505 0607 081a 0175 00") << -2 << QByteArray("u");
    QTest::newRow("known id, other wire type") << hex("1503 c5 02 00") << -2 << QByteArray();
}

void TestNimbekCodec::unknownFieldsAreSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, resultState);
    QFETCH(QByteArray, userId);
    nimbekapi::NimbekApiResult envelope;
    QVERIFY(nimbek::decodeProtocol(bytes, envelope));
    QCOMPARE(envelope.resultState, resultState);
    QCOMPARE(QByteArray::fromStdString(envelope.userId), userId);
}

void TestNimbekCodec::decodeFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");

    nimbekapi::NimbekApiResult envelope;
    envelope.resultData = "data";
    envelope.userId = "user";
    const QByteArray good = encode(envelope);

    QTest::newRow("empty") << "NimbekApiResult" << QByteArray();
    QTest::newRow("empty result struct") << "DirectJsonResult" << QByteArray();
    QTest::newRow("stop only, required state missing") << "NimbekApiResult" << hex("00");
    // Field 2 written with a delta of 2, since field 1 is left out.
    QTest::newRow("every field but the required state") << "NimbekApiResult" << hex("25") + good.mid(3);
    QTest::newRow("required state with another wire type") << "NimbekApiResult" << hex("1800 00");
    QTest::newRow("truncated") << "NimbekApiResult" << good.left(good.size() - 3);
    QTest::newRow("no stop field") << "NimbekApiResult" << good.left(good.size() - 1);
    QTest::newRow("string longer than the input") << "DirectJsonResult" << hex("18 ffffffff07 616263");
    QTest::newRow("negative list size") << "GetProtocolAgreementAcceptedResult" << hex("19 f5 ffffffff0f");
    QTest::newRow("required map of TarnIpcArg missing") << "TarnIpcArg" << hex("1800 1800 00");

    // Unknown nested structs, each one level deeper, beyond the protocol's recursion limit of 64.
    QByteArray deep = hex("1500");
    for (int i = 0; i < 100; ++i)
        deep += hex("0c28");
    deep += QByteArray(101, '\0');
    QTest::newRow("nesting beyond the depth limit") << "NimbekApiResult" << deep;
}

void TestNimbekCodec::decodeFails()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeAs(kind, bytes));
}

void TestNimbekCodec::hostileLengthsAllocateNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    // Each claims 50 000 000 elements or bytes (varint 80e1eb17), within the library's default message size
    // limit, while only a byte or two follow.
    QTest::newRow("list of i32") << "GetProtocolAgreementAcceptedResult" << hex("19 f5 80e1eb17 02");
    QTest::newRow("list of i32 after other fields")
        << "GetProtocolAgreementAcceptedResult" << hex("28 0161 0902 f5 80e1eb17 02");
    QTest::newRow("map of strings") << "DirectJsonResult" << hex("2b 80e1eb17 88 0161 0162");
    // 2^28 doubles: the claimed byte count overflows an int, and the i32 list takes any element type.
    QTest::newRow("list of doubles") << "GetProtocolAgreementAcceptedResult" << hex("19 f7 8080808001 02");
    QTest::newRow("skipped map of 1 462 652 702 entries")
        << "NimbekApiResult" << hex("1500 0b 28 9e9eb9b905 88 00");
    QTest::newRow("string") << "DirectJsonResult" << hex("18 80e1eb17 61");
    QTest::newRow("skipped unknown string") << "NimbekApiResult" << hex("1500 08 28 80e1eb17 61");
}

void TestNimbekCodec::hostileLengthsAllocateNothing()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    g_largest = 0;
    g_tracking = true;
    const bool decoded = decodeAs(kind, bytes);
    g_tracking = false;
    QVERIFY(!decoded);
    QVERIFY2(g_largest < 64 * 1024, qPrintable(QString("largest allocation %1 bytes").arg(g_largest)));
}

void TestNimbekCodec::failedDecodeKeepsWhatWasRead()
{
    nimbekapi::NimbekApiResult envelope;
    envelope.resultState = 4;
    envelope.kNetworkError = 9;
    envelope.userId = "who";
    const QByteArray bytes = encode(envelope);
    nimbekapi::NimbekApiResult partial;
    QVERIFY(!nimbek::decodeProtocol(bytes.left(bytes.size() - 1), partial));
    QCOMPARE(partial.resultState, 4);
    QCOMPARE(partial.kNetworkError, 9);
    QCOMPARE(partial.userId, std::string("who"));
}

void TestNimbekCodec::failedEncodeLeavesOutputAlone()
{
    // A struct whose write throws stands for any failing write.
    struct Failing : nimbekapi::DirectJsonResult {
        uint32_t write(apache::thrift::protocol::TProtocol *) const override
        {
            throw apache::thrift::protocol::TProtocolException(
                apache::thrift::protocol::TProtocolException::INVALID_DATA);
        }
    };
    QByteArray output("kept");
    QVERIFY(!nimbek::encodeProtocol(Failing(), output));
    QCOMPARE(output, QByteArray("kept"));
    QVERIFY(nimbek::encodeProtocol(nimbekapi::DirectJsonResult(), output));
    QCOMPARE(output, hex("1800 1b00 00"));
}

QTEST_GUILESS_MAIN(TestNimbekCodec)
#include "tst_nimbekcodec.moc"
