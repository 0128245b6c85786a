// The manager's meta-object is the host and page contract: names, parameter types and order.
#include "entry/ksartoentrymgr.h"
#include "gate/kusercertificationmanager.h"
#include "tests/support/hostsimtest.h"

namespace
{
// One expected meta-object entry. The signature is the normalized text moc stores: no spaces or
// parameter names, and a const reference reduced to its plain type, while a non-const reference
// keeps its "&", as in "sigQueryFunctionInfo(QString,QVariantMap&)".
struct Expected {
    QMetaMethod::MethodType type;
    QMetaMethod::Access access;
    const char *signature;
};

// The position of a row matters as much as its text. moc lists signals first, then slots, then
// invokable methods, each group in declaration order. With 17 signals, onDyxCfgInited() has
// relative index 17, and after 11 slots triggerSarto() has 28; one more signal would move both up
// by one. A parameter with a default value gives a second, shorter entry directly after the full
// one, which is the shape of pairs such as retriveAiTipsData(QString) and retriveAiTipsData().
// Dropping such a default therefore removes a row.
const Expected kContract[] = {
    {QMetaMethod::Signal, QMetaMethod::Public, "sigEntryVisibleChanged(QString,bool)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigEntryEnabledChanged(bool)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigExistTaskPanelAIFuncChanged(bool,QString)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigTriggerAiFunc(QString,QString)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigShowZELSartoAI(QVariantMap)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigPluginLoaded()"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigCertificationFinish(bool)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigNotifySartoMap(QVariantMap)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigGetFirstValidTaskPanelFuncEntryInfo(QVariantMap&)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigQueryFunctionInfo(QString,QVariantMap&)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigShowAISettingsOnIntranet()"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigAiShowListChanged(QStringList)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigNotifyPrivilegeAuthDlgShow()"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigCotStatusChanged(QString,QString,bool)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigAiBrandCfgMapChanged(QVariantMap)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigCotVisible(bool,QString,std::pair<bool,bool>&)"},
    {QMetaMethod::Signal, QMetaMethod::Public, "sigHasCotFunction(bool,bool)"},
    {QMetaMethod::Slot, QMetaMethod::Public, "onDyxCfgInited()"},
    {QMetaMethod::Slot, QMetaMethod::Public, "onDyxCfgChange(qlonglong,qlonglong)"},
    {QMetaMethod::Slot, QMetaMethod::Public, "onLoginStatusChanged()"},
    {QMetaMethod::Slot, QMetaMethod::Public, "onPluginDownloadSuccess()"},
    {QMetaMethod::Slot, QMetaMethod::Public, "emitCertificationFinish(bool)"},
    {QMetaMethod::Slot, QMetaMethod::Public, "onQuitAISetting()"},
    {QMetaMethod::Slot, QMetaMethod::Public, "onDownloadTaskFinished()"},
    {QMetaMethod::Slot, QMetaMethod::Public, "onOnlineCfgChanged()"},
    {QMetaMethod::Slot, QMetaMethod::Private, "onPluginManagerLoadFinished()"},
    {QMetaMethod::Slot, QMetaMethod::Private, "retriveAiTipsData(QString)"},
    {QMetaMethod::Slot, QMetaMethod::Private, "retriveAiTipsData()"},
    {QMetaMethod::Method, QMetaMethod::Public, "triggerSarto(QWidget*,QString,QVariantMap)"},
    {QMetaMethod::Method, QMetaMethod::Public, "triggerAiFunc(QString,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "downloadSartoPlugin(QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "isSartoPluginExist()"},
    {QMetaMethod::Method, QMetaMethod::Public, "queryIsAcceptedProtocol(QString,QObject*,QString,bool)"},
    {QMetaMethod::Method, QMetaMethod::Public, "queryIsAcceptedProtocol(QString,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "showProtocolWidget(QWidget*,QString,QObject*,QString,bool)"},
    {QMetaMethod::Method, QMetaMethod::Public, "showProtocolWidget(QWidget*,QString,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "queryUserCertification(QObject*,QString,bool)"},
    {QMetaMethod::Method, QMetaMethod::Public, "queryUserCertification(QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "getEntryVisible(QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "getAiSartoMap(QVariantMap&)"},
    {QMetaMethod::Method, QMetaMethod::Public, "getSartoBetaMap()"},
    {QMetaMethod::Method, QMetaMethod::Public, "setIntranetDeepseekConfig(int)"},
    {QMetaMethod::Method, QMetaMethod::Public, "getIntranetDeepseekConfig(int&)"},
    {QMetaMethod::Method, QMetaMethod::Public, "handleUserAitrigger(QVariantMap,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "checkAIAccess(QVariantMap,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "checkAIServerAccess(QVariantMap,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "notifyCheckAIAccessResult(bool,QVariantMap)"},
    {QMetaMethod::Method, QMetaMethod::Public, "notifyCheckAIServerAccessResult(bool,QVariantMap)"},
    {QMetaMethod::Method, QMetaMethod::Public, "showCertificationWidget(QString,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public,
     "showAuthPrivilegeWebWidget(QString,QVariantMap,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "retriveAiTips(QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "notifyAiTipsResult(bool)"},
    {QMetaMethod::Method, QMetaMethod::Public, "showAISettingWidget(QVariantMap)"},
    {QMetaMethod::Method, QMetaMethod::Public, "getFirstValidTaskPanelFuncEntryInfo()"},
    {QMetaMethod::Method, QMetaMethod::Public, "showZELSartoAI(QVariantMap)"},
    {QMetaMethod::Method, QMetaMethod::Public, "queryFunctionInfo(QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "updateIntranetAIEntryInfo(QStringList)"},
    {QMetaMethod::Method, QMetaMethod::Public, "signPrivacyAgreement(QStringList,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "getPrivacyAgreement(QStringList,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "revokeUserAgreements(QVariantMap,QObject*,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "hasEverRevokedAgreement()"},
    {QMetaMethod::Method, QMetaMethod::Public, "setHasEverRevokedAgreement(bool)"},
    {QMetaMethod::Method, QMetaMethod::Public, "notifyPrivilegeAuthDlgShow()"},
    {QMetaMethod::Method, QMetaMethod::Public, "getCotStatus(QString,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "setCotStatus(QString,QString,bool)"},
    {QMetaMethod::Method, QMetaMethod::Public, "insertCotStatusMgrKeys(QString,QString,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "getCotVisible(QString,QString,QString)"},
    {QMetaMethod::Method, QMetaMethod::Public, "getAIBrandCfgMap()"},
    {QMetaMethod::Method, QMetaMethod::Public, "getGlobalCotSwitchVisibleAsync()"},
};

// The gate manager's slots are reached by name from queued calls and its dialogs.
const Expected kGateManagerContract[] = {
    {QMetaMethod::Slot, QMetaMethod::Private, "showProtocolWidgetImpl(QWidget*,QString)"},
    {QMetaMethod::Slot, QMetaMethod::Private, "showUserCertificationWidgetImpl(QWidget*,QString)"},
    {QMetaMethod::Slot, QMetaMethod::Private, "broadcastCertificationInfo(bool)"},
    {QMetaMethod::Slot, QMetaMethod::Private, "onIdentityFinished(bool)"},
    {QMetaMethod::Slot, QMetaMethod::Private, "updateProtocolCache(KAIProtocolTask)"},
    {QMetaMethod::Slot, QMetaMethod::Private, "updateCertificationCache(Json::Value)"},
};

// Gives the word used in the compared text. The default branch serves the invokable methods;
// constructors are kept in a separate list of the meta-object and do not come up in the loop over
// method().
const char *typeName(QMetaMethod::MethodType t)
{
    switch (t) {
    case QMetaMethod::Signal:
        return "signal";
    case QMetaMethod::Slot:
        return "slot";
    default:
        return "method";
    }
}
// Both the real entry and the expected one are turned into text here, so a single string
// comparison covers kind, access and signature together. A signal row becomes "signal public
// sigEntryEnabledChanged(bool)". Only Private is told apart; any other access is written as
// "public".
QString describe(QMetaMethod::MethodType type, QMetaMethod::Access access, const QString &signature)
{
    // The three values go into one arg() call, which fills all the placeholders in a single pass,
    // so text inserted for one is not searched for the next.
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(typeName(type)),
             QLatin1String(access == QMetaMethod::Private ? "private" : "public"), signature);
}

// The class's own methods, in meta-object order.
QStringList describe(const QMetaObject &mo)
{
    QStringList methods;
    // methodCount() includes the inherited methods, and methodOffset() is the index of the first
    // one the class adds. Starting from 0 would put QObject's own entries, such as destroyed() and
    // deleteLater(), ahead of the contract and no table would match.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        methods << describe(m.methodType(), m.access(), QString::fromLatin1(m.methodSignature()));
    }
    return methods;
}

// Taking the array by reference lets the compiler deduce N, so a table can grow without a count to
// maintain. The result has the same format and order as the list made from a QMetaObject, which is
// what makes the two directly comparable.
template <size_t N> QStringList describe(const Expected (&contract)[N])
{
    QStringList methods;
    for (const Expected &e : contract)
        methods << describe(e.type, e.access, QLatin1String(e.signature));
    return methods;
}
} // namespace

// The first two tests compare complete method lists. Signatures carry no return type, so
// returnTypes() checks that separately for the methods named in its data function, which QTest
// pairs with it through the "_data" suffix.
class TestMetaObject : public QObject
{
    Q_OBJECT
private slots:
    void contractInOrder();
    void gateManagerSlotsInOrder();
    void returnTypes_data();
    void returnTypes();
};

// Works on the static meta-object, so no manager is created and no host state is needed. Adding,
// removing, renaming or moving a signal, slot or invokable, or changing a parameter type, fails
// here until kContract is changed to match. For lists of equal length QCOMPARE reports the first
// index that differs, with both texts.
void TestMetaObject::contractInOrder()
{
    QCOMPARE(describe(KSartoEntryMgr::staticMetaObject), describe(kContract));
}

// These slots are private to C++ callers, but a call by name through the meta-object does not
// check access. The compiler therefore does not notice a caller left behind by a rename; this
// comparison does notice the rename.
void TestMetaObject::gateManagerSlotsInOrder()
{
    QCOMPARE(describe(KUserCertificationManager::staticMetaObject), describe(kGateManagerContract));
}

void TestMetaObject::returnTypes_data()
{
    // The rows stream plain string literals; QTest turns a const char* into a QString, which is
    // why the columns have to be declared as QString.
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("returnType");
    QTest::newRow("downloadSartoPlugin") << "downloadSartoPlugin(QObject*,QString)"
                                         << "bool";
    QTest::newRow("isSartoPluginExist") << "isSartoPluginExist()"
                                        << "bool";
    QTest::newRow("queryIsAcceptedProtocol") << "queryIsAcceptedProtocol(QString,QObject*,QString,bool)"
                                             << "QString";
    QTest::newRow("showProtocolWidget") << "showProtocolWidget(QWidget*,QString,QObject*,QString,bool)"
                                        << "QString";
    // Uses the shorter form, which is an entry of its own beside
    // queryUserCertification(QObject*,QString,bool) and is looked up separately.
    QTest::newRow("queryUserCertification") << "queryUserCertification(QObject*,QString)"
                                            << "QString";
    QTest::newRow("getEntryVisible") << "getEntryVisible(QString)"
                                     << "bool";
    QTest::newRow("getSartoBetaMap") << "getSartoBetaMap()"
                                     << "QVariantMap";
    QTest::newRow("handleUserAitrigger") << "handleUserAitrigger(QVariantMap,QObject*,QString)"
                                         << "bool";
    QTest::newRow("checkAIAccess") << "checkAIAccess(QVariantMap,QObject*,QString)"
                                   << "bool";
    // The one row without a return value. typeName() gives "void" for such a method, not an empty
    // string, so the expected text has to say so.
    QTest::newRow("checkAIServerAccess") << "checkAIServerAccess(QVariantMap,QObject*,QString)"
                                         << "void";
    QTest::newRow("showCertificationWidget") << "showCertificationWidget(QString,QObject*,QString)"
                                             << "QString";
    QTest::newRow("showAuthPrivilegeWebWidget")
        << "showAuthPrivilegeWebWidget(QString,QVariantMap,QObject*,QString)"
        << "QString";
    QTest::newRow("showAISettingWidget") << "showAISettingWidget(QVariantMap)"
                                         << "bool";
    QTest::newRow("getFirstValidTaskPanelFuncEntryInfo") << "getFirstValidTaskPanelFuncEntryInfo()"
                                                         << "QVariantMap";
    QTest::newRow("queryFunctionInfo") << "queryFunctionInfo(QString)"
                                       << "QVariantMap";
    QTest::newRow("revokeUserAgreements") << "revokeUserAgreements(QVariantMap,QObject*,QString)"
                                          << "bool";
    QTest::newRow("hasEverRevokedAgreement") << "hasEverRevokedAgreement()"
                                             << "bool";
    QTest::newRow("setHasEverRevokedAgreement") << "setHasEverRevokedAgreement(bool)"
                                                << "bool";
    QTest::newRow("getCotStatus") << "getCotStatus(QString,QString)"
                                  << "bool";
    QTest::newRow("getAIBrandCfgMap") << "getAIBrandCfgMap()"
                                      << "QVariantMap";
}

void TestMetaObject::returnTypes()
{
    QFETCH(QString, signature);
    QFETCH(QString, returnType);
    const QMetaObject &mo = KSartoEntryMgr::staticMetaObject;
    // indexOfMethod() compares normalized signatures, so each row must be spelled exactly as in
    // kContract. The index it returns already counts inherited methods and goes to method()
    // without adding an offset. The temporary byte array lives until the end of the statement,
    // long enough for the lookup.
    const int index = mo.indexOfMethod(signature.toLatin1().constData());
    // A signature that is not found gives -1. QVERIFY2 leaves the function at that point and
    // prints the signature, so method() is not asked for an invalid index.
    QVERIFY2(index >= 0, qPrintable(signature));
    // The type is compared as the name written in the declaration, so QVariantMap and
    // QMap<QString,QVariant> would count as different although they are the same C++ type.
    QCOMPARE(QString::fromLatin1(mo.method(index).typeName()), returnType);
}

// The moc output included below has to follow the class definition. It holds the meta-object of
// TestMetaObject, through which QTest finds the test slots, and it is included here because the
// class is declared in a source file and not in a header.
HOSTSIM_TEST_MAIN(TestMetaObject)
#include "tst_metaobject.moc"
