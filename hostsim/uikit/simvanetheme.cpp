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
}

void SimVaneTheme::reset()
{
    m_isDark = false;
    m_dpiScale = 1.0;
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

void hostsim::setDpiScale(double scale)
{
    SimVaneTheme::instance().setDpiScale(scale);
}
