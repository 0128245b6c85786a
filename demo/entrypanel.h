#pragma once
// What a host shows of the AI entries: per application a group of buttons, one per entry point, shown
// while the add-in says the entry is visible.
#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class EntryPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EntryPanel(QWidget *parent = nullptr);
    // The entries the host knows, in list order; a few buttons per application, the rest only counted.
    void setEntries(const QStringList &ids);
    void setEntryVisible(const QString &id, bool visible);
    void setSignedIn(bool signedIn);

private:
    struct App {
        QLabel *count = nullptr;
        QVBoxLayout *buttons = nullptr;
        int known = 0;
        int shown = 0;
        int withoutButton = 0;
    };
    void updateCount(const QString &app);

    QHash<QString, App> m_apps;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, bool> m_visible;
    QLabel *m_login = nullptr;
};
