#pragma once
// Records, in the order they come, the events of one type that the watched objects receive, each under the
// name it was watched by: how often a window was raised or hidden, and which went first.
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QStringList>

class EventLog : public QObject
{
public:
    explicit EventLog(QEvent::Type type) : m_type(type) {}

    void watch(QObject *object, const QString &name)
    {
        m_names.insert(object, name);
        object->installEventFilter(this);
    }

    QStringList entries;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            entries.append(m_names.value(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    const QEvent::Type m_type;
    QHash<QObject *, QString> m_names;
};
