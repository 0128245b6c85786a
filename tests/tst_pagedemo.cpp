// The page road end to end: the built demo host loads the add-in as the suite does, its page calls the page
// methods of the real manager, and the transcript shows what the page got.
#include <QProcess>
#include <QtTest>

class TestPageDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageGets_data();
    void pageGets();

private:
    QStringList m_pageLines;
};

void TestPageDemo::initTestCase()
{
    QProcess demo;
    demo.start(SARTO_DEMO_PATH, {"--offscreen"});
    QVERIFY(demo.waitForFinished(120000));
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(demo.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(demo.readAllStandardOutput()).split('\n');
    const int start = lines.indexOf("== a page and the extension object");
    QVERIFY(start >= 0);
    for (int i = start + 1; i < lines.size() && !lines.at(i).startsWith("== "); ++i)
        m_pageLines.append(lines.at(i));
}

void TestPageDemo::pageGets_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("entry state from the manager")
        << R"(page getEntryVisible({"entryId":"zel_tabbarAIEntry_visible"}) -> status 0, result )"
           R"({"code":true,"errormsg":"","result":"{\"action\":\"notifySartoEntryState\",\"param\":)"
           R"({\"enable\":true,\"visible\":true}}"})";
    // The demo edits a configuration child; the manager's signal reaches the page's listener.
    QTest::newRow("configuration change as event.sartoentry.change")
        << R"(listener onEntryVisible got ["{\"code\":true,\"errormsg\":\"\",\"result\":{\"bVisible\":false,)"
           R"(\"entryId\":\"rhe_pdfSummaryAIEntry_visible\"}}"])";
    // The page's own context hears the access check answered from the simulated AI platform.
    QTest::newRow("checkaiaccess event with the platform's answer")
        << R"(listener onAccess got [{"code":true,"errormsg":"","result":{"ai_available":true,)"
           R"("can_continue":true,"is_post_auth":false,"is_sign_privacy":true,"msg":"success","reason_code":0}}])";
    QTest::newRow("validation failure without intention_code")
        << R"(listener onAccess got [{"code":true,"errormsg":"","result":{"ai_available":false,)"
           R"("can_continue":false,"is_sign_privacy":false,"msg":"Parameter validation failed, missing )"
           R"(product_name or intention_code.","reason_code":0}}])";
    // The second check sends nothing.
    QTest::newRow("one request at the platform") << "the AI platform saw 1 can-use request(s)";
    QTest::newRow("checkAIAccess taken")
        << R"(page checkAIAccess({"comp":"zel","intention_code":"doc_summary","product_name":"zel"}) -> status 0, )"
           R"(result {"code":true,"errormsg":"","result":""})";
}

void TestPageDemo::pageGets()
{
    QFETCH(QString, line);
    QVERIFY2(m_pageLines.contains(line), qPrintable(m_pageLines.join('\n')));
}

QTEST_GUILESS_MAIN(TestPageDemo)
#include "tst_pagedemo.moc"
