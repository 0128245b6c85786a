/*
 * Shows, per application, which AI entry points the add-in reports visible. The constructor builds
 * one group for each prefix in kApps; after that setEntries() registers ids as hidden and
 * setEntryVisible() flips them, registering an unlisted id on the way. An id is routed by the text
 * before its first underscore, and an unknown prefix is ignored. Both paths end in updateCount(),
 * which rewrites the group's count line from the counters in m_apps.
 */
#include "entrypanel.h"
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
constexpr int kButtonsPerApp = 8;

struct AppName {
    const char *prefix;
    const char *name;
};
constexpr AppName kApps[] = {
    {"zel", "word processor"}, {"tix", "spreadsheet"}, {"qor", "presentation"}, {"rhe", "PDF reader"}};

// "zel_tabbarAIEntry_visible" → "tabbar"
QString buttonText(const QString &id)
{
    QString place = id.section(QLatin1Char('_'), 1, 1);
    if (place.endsWith(QLatin1String("AIEntry")))
        place.chop(7);
    // An id with no second part, or with nothing but "AIEntry" in it, falls back to the whole id.
    return QStringLiteral("AI: %1").arg(place.isEmpty() ? id : place);
}
} // namespace

EntryPanel::EntryPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("<b>AI entry points the host shows</b>"), this));
    m_login = new QLabel(this);
    layout->addWidget(m_login);
    for (const AppName &a : kApps) {
        auto *box = new QGroupBox(
            QStringLiteral("%1 - %2").arg(QLatin1String(a.prefix), QLatin1String(a.name)), this);
        auto *boxLayout = new QVBoxLayout(box);
        App app;
        app.count = new QLabel(box);
        boxLayout->addWidget(app.count);
        app.buttons = new QVBoxLayout;
        boxLayout->addLayout(app.buttons);
        layout->addWidget(box);
        // updateCount() finds the label through m_apps, so the group has to be stored first.
        m_apps.insert(QLatin1String(a.prefix), app);
        updateCount(QLatin1String(a.prefix));
    }
    layout->addStretch(1);
    setSignedIn(false);
}

void EntryPanel::setEntries(const QStringList &ids)
{
    for (const QString &id : ids) {
        const QString prefix = id.section(QLatin1Char('_'), 0, 0);
        auto app = m_apps.find(prefix);
        // A repeated id is skipped, so known counts distinct ids and an overlapping list adds only
        // its new ones.
        if (app == m_apps.end() || m_visible.contains(id))
            continue;
        m_visible.insert(id, false);
        ++app->known;
        // With 10 ids of one prefix, 8 get buttons and withoutButton becomes 2.
        if (app->buttons->count() < kButtonsPerApp) {
            auto *button = new QPushButton(buttonText(id), this);
            button->setToolTip(id);
            button->setVisible(false);
            app->buttons->addWidget(button);
            m_buttons.insert(id, button);
        } else {
            ++app->withoutButton;
        }
        updateCount(prefix);
    }
}

void EntryPanel::setEntryVisible(const QString &id, bool visible)
{
    const QString prefix = id.section(QLatin1Char('_'), 0, 0);
    if (!m_apps.contains(prefix))
        return;
    if (!m_visible.contains(id))
        setEntries({id});
    // Taken after setEntries(), because an insertion can move the hash's values. Only a real
    // change touches the shown count, so the same state reported twice counts once.
    bool &was = m_visible[id];
    if (was != visible)
        m_apps[prefix].shown += visible ? 1 : -1;
    was = visible;
    if (QPushButton *button = m_buttons.value(id))
        button->setVisible(visible);
    updateCount(prefix);
}

void EntryPanel::setSignedIn(bool signedIn)
{
    m_login->setText(signedIn ? QStringLiteral("user: signed in") : QStringLiteral("user: signed out"));
}

void EntryPanel::updateCount(const QString &prefix)
{
    const App &app = m_apps[prefix];
    QString text = QStringLiteral("%1 of %2 entries shown").arg(app.shown).arg(app.known);
    if (app.withoutButton > 0)
        text += QStringLiteral(" (%1 without a button here)").arg(app.withoutButton);
    app.count->setText(text);
}
