#include "simvanetheme.h"
#include "hostsim/control/uikit.h"
#include "hostsim/simresetlist.h"

namespace
{
const SimResetList::Entry joined([] { SimVaneTheme::instance().reset(); });
}

SimVaneTheme &SimVaneTheme::instance()
{
    static SimVaneTheme theme;
    return theme;
}

SimVaneTheme::SimVaneTheme()
{
    auto &l = m_lightTable;
    l[QStringLiteral("default")] = {{Prop_Background, QColor("#ffffff")},
                                    {Prop_Text, QColor("#262626")},
                                    {Prop_FontSize, 12},
                                    {Prop_Radius, 8},
                                    {Prop_Hover, QColor("#ececec")},
                                    {Prop_Pressed, QColor("#dedede")},
                                    {Prop_Border, QColor("#d9d9d9")}};
    l[QStringLiteral("KPlugnLoadWidget")] = {{Prop_ShadowX, 0},
                                             {Prop_ShadowY, 4},
                                             {Prop_ShadowRadius, 8},
                                             {Prop_ShadowBlurRadius, 16},
                                             {Prop_Shadow, QColor(0, 0, 0, 70)},
                                             {Prop_Background, QColor("#ffffff")},
                                             {Prop_Radius, 8}};
    l[QStringLiteral("KPlugnLoadWidget_titleLabel")] = {
        {Prop_Text, QColor("#1a1a1a")}, {Prop_FontSize, 15}, {Prop_FontBold, 1}};
    l[QStringLiteral("KPlugnLoadWidget_contentLabel")] = {{Prop_Text, QColor("#7a7a7a")},
                                                          {Prop_FontSize, 12}};
    l[QStringLiteral("KPlugnLoadWidget_progressBar")] = {{Prop_Background, QColor("#e8e8e8")},
                                                         {Prop_Chunk, QColor("#2f6bff")}};
    l[QStringLiteral("VaneButton_Text_Major")] = {{Prop_Background, QColor("#2f6bff")},
                                                  {Prop_Hover, QColor("#5585ff")},
                                                  {Prop_Pressed, QColor("#2456d6")},
                                                  {Prop_Text, QColor("#ffffff")},
                                                  {Prop_Radius, 4}};
    l[QStringLiteral("VaneContentDlg_title")] = {
        {Prop_Text, QColor("#1a1a1a")}, {Prop_FontSize, 14}, {Prop_FontBold, 1}};
    l[QStringLiteral("VaneContentDlg_content")] = {{Prop_Text, QColor("#595959")}, {Prop_FontSize, 12}};

    // The gate's dialogs and their overlays.
    l[QStringLiteral("Sarto_KUserCertificationWidget")] = {{Prop_ShadowX, 0},
                                                           {Prop_ShadowY, 4},
                                                           {Prop_ShadowRadius, 8},
                                                           {Prop_ShadowBlurRadius, 16},
                                                           {Prop_Shadow, QColor(13, 13, 13, 60)},
                                                           {Prop_Background, QColor("#ffffff")},
                                                           {Prop_BorderRadius, 12}};
    l[QStringLiteral("KProtocolWidget")] = l.value(QStringLiteral("Sarto_KUserCertificationWidget"));
    l[QStringLiteral("KProtocolWidget")][Prop_Radius] = 12;
    l[QStringLiteral("KProtocolWidget_TitleLabel")] = {
        {Prop_Text, QColor("#1a1a1a")}, {Prop_FontSize, 14}, {Prop_FontBold, 1}};
    l[QStringLiteral("KProtocolWidget_AbstractLabel")] = {
        {Prop_Text, QColor("#1a1a1a")}, {Prop_FontSize, 16}, {Prop_FontBold, 1}};
    l[QStringLiteral("KProtocolWidget_ContentLabel")] = {{Prop_Text, QColor("#595959")}, {Prop_FontSize, 12}};
    l[QStringLiteral("KProtocolWidget_BeforeLinkLabel")] = {{Prop_Text, QColor("#595959")},
                                                            {Prop_FontSize, 11}};
    l[QStringLiteral("KProtocolWidget_LaterLinkLabel")] = {{Prop_Text, QColor("#2f6bff")},
                                                           {Prop_FontSize, 11}};
    l[QStringLiteral("KProtocolWidget_CheckBox")] = {{Prop_Border, QColor("#bfbfbf")},
                                                     {Prop_Chunk, QColor("#2f6bff")}};
    l[QStringLiteral("KProtocolWidget_ToolTip")] = {{Prop_Text, QColor(13, 13, 13, 230)},
                                                    {Prop_FontSize, 12},
                                                    {Prop_Background, QColor("#ffffff")},
                                                    {Prop_BorderRadius, 4}};
    l[QStringLiteral("KProtocolWidget_ConfirmBtn")] = l.value(QStringLiteral("VaneButton_Text_Major"));
    l[QStringLiteral("KProtocolWidget_CancelBtn")] = {{Prop_Background, QColor("#f2f2f2")},
                                                      {Prop_Hover, QColor("#e6e6e6")},
                                                      {Prop_Pressed, QColor("#d9d9d9")},
                                                      {Prop_Text, QColor("#262626")},
                                                      {Prop_Radius, 4}};
    l[QStringLiteral("KProtocolWidget_ToastWidget")] = {
        {Prop_Background, QColor("#ffffff")}, {Prop_Text, QColor("#262626")}, {Prop_BorderRadius, 6}};
    l[QStringLiteral("KCertificationWidget_LoadingWidget")] = {{Prop_Text, QColor("#7a7a7a")},
                                                               {Prop_FontSize, 12}};
    l[QStringLiteral("KCertificationWidget_ErrorLabel")] = {{Prop_Text, QColor("#595959")},
                                                            {Prop_FontSize, 14}};
    l[QStringLiteral("TarnMajorButton")] = l.value(QStringLiteral("VaneButton_Text_Major"));
    l[QStringLiteral("TarnCloseButton")] = {{Prop_Hover, QColor("#ececec")},
                                            {Prop_Pressed, QColor("#dedede")}};

    // The dark skin: the light values with dark surfaces and light texts.
    m_darkTable = m_lightTable;
    auto &d = m_darkTable;
    d[QStringLiteral("default")][Prop_Background] = QColor("#2b2b2b");
    d[QStringLiteral("default")][Prop_Text] = QColor("#e6e6e6");
    d[QStringLiteral("default")][Prop_Hover] = QColor("#3a3a3a");
    d[QStringLiteral("default")][Prop_Pressed] = QColor("#474747");
    d[QStringLiteral("default")][Prop_Border] = QColor("#4a4a4a");
    d[QStringLiteral("KPlugnLoadWidget")][Prop_Background] = QColor("#2b2b2b");
    d[QStringLiteral("KPlugnLoadWidget")][Prop_Shadow] = QColor(0, 0, 0, 140);
    d[QStringLiteral("KPlugnLoadWidget_titleLabel")][Prop_Text] = QColor("#f0f0f0");
    d[QStringLiteral("KPlugnLoadWidget_contentLabel")][Prop_Text] = QColor("#a6a6a6");
    d[QStringLiteral("KPlugnLoadWidget_progressBar")][Prop_Background] = QColor("#444444");
    d[QStringLiteral("VaneContentDlg_title")][Prop_Text] = QColor("#f0f0f0");
    d[QStringLiteral("VaneContentDlg_content")][Prop_Text] = QColor("#bfbfbf");
    for (const char *cls : {"Sarto_KUserCertificationWidget", "KProtocolWidget", "KProtocolWidget_ToolTip",
                            "KProtocolWidget_ToastWidget"})
        d[QLatin1String(cls)][Prop_Background] = QColor("#2b2b2b");
    for (const char *cls :
         {"KProtocolWidget_TitleLabel", "KProtocolWidget_AbstractLabel", "KProtocolWidget_ToastWidget"})
        d[QLatin1String(cls)][Prop_Text] = QColor("#f0f0f0");
    for (const char *cls : {"KProtocolWidget_ContentLabel", "KProtocolWidget_BeforeLinkLabel",
                            "KCertificationWidget_LoadingWidget", "KCertificationWidget_ErrorLabel"})
        d[QLatin1String(cls)][Prop_Text] = QColor("#bfbfbf");
    d[QStringLiteral("KProtocolWidget_ToolTip")][Prop_Text] = QColor(255, 255, 255, 230);
    d[QStringLiteral("KProtocolWidget_CancelBtn")][Prop_Background] = QColor("#3a3a3a");
    d[QStringLiteral("KProtocolWidget_CancelBtn")][Prop_Text] = QColor("#e6e6e6");
}

void SimVaneTheme::reset()
{
    m_isDark = false;
    m_dpiScale = 1.0;
    drawCount = 0;
}

QFont SimVaneTheme::font(const QString &themeClass, const QFont &defaultValue) const
{
    QFont f = defaultValue;
    const QVariant size = value(themeClass, Prop_FontSize);
    if (size.isValid())
        f.setPixelSize(size.toInt());
    f.setBold(hint(themeClass, Prop_FontBold, 0) != 0);
    return f;
}

bool SimVaneTheme::hasClass(const QString &themeClass) const
{
    return (m_isDark ? m_darkTable : m_lightTable).contains(themeClass);
}

bool SimVaneTheme::hasOwnValue(const QString &themeClass, VaneThemeProp prop) const
{
    return (m_isDark ? m_darkTable : m_lightTable).value(themeClass).contains(prop);
}

void SimVaneTheme::setDark(bool dark)
{
    m_isDark = dark;
    emit changed();
}

QVariant SimVaneTheme::value(const QString &themeClass, VaneThemeProp prop) const
{
    const Table &table = m_isDark ? m_darkTable : m_lightTable;
    QVariant v = table.value(themeClass).value(prop);
    if (!v.isValid())
        v = table.value(QStringLiteral("default")).value(prop);
    return v;
}

int SimVaneTheme::hint(const QString &themeClass, VaneThemeProp prop, int defaultValue) const
{
    const QVariant v = value(themeClass, prop);
    return v.isValid() ? v.toInt() : defaultValue;
}

QColor SimVaneTheme::color(const QString &themeClass, VaneThemeProp prop, const QColor &defaultValue) const
{
    const QVariant v = value(themeClass, prop);
    return v.canConvert<QColor>() ? v.value<QColor>() : defaultValue;
}

int hostsim::themeDrawCount()
{
    return SimVaneTheme::instance().drawCount;
}

void hostsim::setDpiScale(double scale)
{
    SimVaneTheme::instance().setDpiScale(scale);
}
