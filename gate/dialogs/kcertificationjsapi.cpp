/*
 * Answers calls from the page's script. getCurSkin() and its errors travel back as result values
 * in the call's context, while getFunctionList() answers by running a callback in the page through
 * the container. The identity report becomes a Qt signal for the dialog's side.
 */
#include "kcertificationjsapi.h"
#include "host/hostjsonhelper.h"
#include "host/uikit/vanedrawhelper.h"
#include "host/web/webviewcontainer.h"
#include "host/web/webviewjsapihandler.h"
#include <QColor>
#include <QVariantList>
#include <json/value.h>

namespace
{
QString colorName(const QString &themeClass, VaneThemeProp prop)
{
    // A colour the theme does not define is written as six zero digits.
    const QColor color = VaneDrawHelper::getColorFromTheme(themeClass, prop, QColor(Qt::black));
    // HexRgb leaves out transparency: a colour of 255, 128, 0 gives "#ff8000" whatever its alpha.
    return color.name(QColor::HexRgb).toLower();
}
} // namespace

KCertificationJsApi::KCertificationJsApi(WebViewContainer *container)
    : WebViewAsyncJsObject(container, container)
{
}

QString KCertificationJsApi::backgroundColorName()
{
    return colorName(QStringLiteral("Sarto_KUserCertificationWidget"), Prop_Background);
}

QString KCertificationJsApi::titleTextColorName()
{
    return colorName(QStringLiteral("Sarto_KProtocolWidget_TitleLabel"), Prop_Text);
}

void KCertificationJsApi::getCurSkin(WebViewJsContext &context)
{
    const QVariantMap args = WebViewJsApiHandler::parseContextArgs(context, true);
    const QString component = args.value(QStringLiteral("component")).toString();
    // An empty component ends the call with an error status and no "data" entry.
    if (component.isEmpty()) {
        context.setResultValue(QStringLiteral("callstatus"), QStringLiteral("error"));
        context.setResultValue(QStringLiteral("errormsg"), QStringLiteral("className is empty"));
        return;
    }
    // Each colour is an object of its own in the "color" list, as in
    // [{"background-color":{"value":"#ffffff"}},{"text-color":{"value":"#000000"}}]. The component
    // name is only echoed back; it does not influence which colours are sent.
    const QVariantMap background{
        {QStringLiteral("background-color"), QVariantMap{{QStringLiteral("value"), backgroundColorName()}}}};
    const QVariantMap text{
        {QStringLiteral("text-color"), QVariantMap{{QStringLiteral("value"), titleTextColorName()}}}};
    const QVariantMap tags{{QStringLiteral("color"), QVariantList{background, text}}};
    context.setResultValue(QStringLiteral("data"),
                           HostJsonHelper::variantMapToJsonValue(
                               {{QStringLiteral("component"), component}, {QStringLiteral("tags"), tags}}));
}

void KCertificationJsApi::v1IdentityFinish(WebViewJsContext &context)
{
    Q_UNUSED(context)
    emit identityFinish();
}

void KCertificationJsApi::getFunctionList(WebViewJsContext &context)
{
    // Without a container there is no page to run the callback in, and without a callback name
    // there is nothing to call; both cases end silently.
    WebViewContainer *container = runner();
    if (!container)
        return;
    const QString callback = context.value(QStringLiteral("callback")).toString();
    if (callback.isEmpty())
        return;
    Json::Value entry(Json::objectValue);
    entry["function"] = "v1IdentityFinish";
    Json::Value list(Json::arrayValue);
    list.append(entry);
    const QString text = QString::fromStdString(list.toStyledString());
    const QString argument = context.property(QStringLiteral("isResultBase64")).toBool()
                                 ? QString::fromLatin1(text.toUtf8().toBase64())
                                 : QString(text).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // The two-argument arg() fills both places in one pass, so a "%2" inside the callback's name
    // is not replaced by the list.
    container->executeJavaScript(QStringLiteral("%1(%2)").arg(callback, argument));
}
