#pragma once
// The answer channel: a receiver held as a guarded pointer plus a slot name. Answers are invoked queued
// with typed arguments, so they always arrive after the call that asked; a receiver that has gone is skipped.
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <initializer_list>

class KAnswerChannel
{
public:
    KAnswerChannel() = default;
    KAnswerChannel(QObject *receiver, const QString &slotName);

    QObject *receiver() const { return m_receiver.data(); }
    QString slotName() const { return m_slotName; }
    bool isAlive() const { return !m_receiver.isNull(); }
    bool isValid() const { return isAlive() && !m_slotName.isEmpty(); }

    // False when the receiver has gone or has no such slot.
    template <typename... Args> bool answer(const Args &...args) const
    {
        static_assert(sizeof...(Args) <= 4, "at most four answer arguments");
        return invoke({argument(args)...});
    }

private:
    template <typename T> static QGenericArgument argument(const T &value)
    {
        return QGenericArgument(QMetaType::typeName(qMetaTypeId<T>()), static_cast<const void *>(&value));
    }
    bool invoke(std::initializer_list<QGenericArgument> args) const;

    QPointer<QObject> m_receiver;
    QString m_slotName;
};
