/*
 * Declares a node built once from JSON and the centre that holds such nodes by group and child.
 * Nodes have no setters, so a change puts a new node in the old one's place. Watches are stored as
 * receiver and signature and looked up only when they fire.
 */
#pragma once
// The simulated feature-configuration centre, built from JSON (see hostsim/control/configcentre.h).
#include "host/kdyxcomb.h"
#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>

class SimDyxcombNode : public KDyxcombData
{
public:
    explicit SimDyxcombNode(const QJsonObject &node);
    bool isValid() const override { return m_valid; }
    QList<KDyxcombDataPtr> children() const override { return m_children; }
    bool isEmpty() const override { return m_empty; }
    KDyxcombValueMap properties() const override { return m_properties; }
    QString toText() const override { return m_text; }

private:
    bool m_valid = true;
    bool m_empty = true;
    QList<KDyxcombDataPtr> m_children;
    KDyxcombValueMap m_properties;
    QString m_text;
};

class SimDyxcomb : public KDyxcomb
{
public:
    static SimDyxcomb &instance();

    KDyxcombDataPtr getData(qint64 group, qint64 child) override;
    KDyxcombDataPtr getData(qint64 child) override;
    void addWatch(qint64 group, qint64 child, QObject *receiver, const char *slot) override;
    void addInitFinishedWatch(qint64 group, QObject *receiver, const char *slot) override;
    // Groups count as finished unless marked pending, even those the configuration does not
    // contain.
    bool hasInitFinished(qint64 group) const override { return !m_initPending.contains(group); }

    void reset();
    bool load(const QJsonObject &config);
    void setChild(qint64 group, qint64 child, const QJsonValue &node);
    void notifyChanged(qint64 group, qint64 child);
    void setInitFinished(qint64 group, bool finished, bool notify);
    int watchCount(qint64 group, qint64 child) const;
    int initWatchCount(qint64 group) const;

    bool available = true;
    QSet<QString> configedPlugins; // "<app>/<plugin>"
    QSet<QString> hiddenEntries;

private:
    struct Watch {
        qint64 group;
        qint64 child;
        // Does not keep the receiver alive; it turns null when the receiver is destroyed, and the
        // watch is then skipped.
        QPointer<QObject> receiver;
        QByteArray method; // normalised signature
    };
    static QByteArray methodSignature(const char *slot);

    // Group number, then child number. Looking up a child without its group relies on the
    // ascending order of the outer map.
    QMap<qint64, QMap<qint64, KDyxcombDataPtr>> m_groups;
    QSet<qint64> m_initPending;
    // These stay until a reset, while those in the list below are removed as they fire.
    QList<Watch> m_watches;
    QList<Watch> m_initWatches;
};
