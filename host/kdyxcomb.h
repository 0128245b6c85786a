#pragma once
// The host's feature-configuration centre: remotely configured data as a tree of nodes addressed by a
// group and a child id, with watches on children and a notification when a group has finished loading.
#include "hostglobal.h"
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class QObject;

// One property value; kind tells which member holds.
struct HOST_API KDyxcombValue {
    enum Kind { Bool = 0, Number = 1, String = 2, Object = 3, Array = 4 };
    bool boolValue = false;
    double numberValue = 0;
    QString stringValue;
    QMap<QString, QSharedPointer<KDyxcombValue>> objectValue;
    QList<QSharedPointer<KDyxcombValue>> arrayValue;
    int kind = 0;
};
using KDyxcombValuePtr = QSharedPointer<KDyxcombValue>;
using KDyxcombValueMap = QMap<QString, KDyxcombValuePtr>;
using KDyxcombValueList = QList<KDyxcombValuePtr>;

class KDyxcombData;
using KDyxcombDataPtr = QSharedPointer<KDyxcombData>;

// A node of the configuration tree.
class HOST_API KDyxcombData
{
public:
    virtual ~KDyxcombData();
    virtual bool isValid() const = 0;
    virtual QList<KDyxcombDataPtr> children() const = 0;
    virtual bool isEmpty() const = 0;
    virtual KDyxcombValueMap properties() const = 0;
    // The node as JSON text.
    virtual QString toText() const = 0;
};

class HOST_API KDyxcomb
{
public:
    virtual ~KDyxcomb();
    // Null when the host has no configuration centre.
    static KDyxcomb *getInstance();

    // Null when the centre has nothing under that id.
    virtual KDyxcombDataPtr getData(qint64 group, qint64 child) = 0;
    virtual KDyxcombDataPtr getData(qint64 child) = 0;
    // slot in string-connection form (SLOT(...)), called with (qint64 group, qint64 child)
    virtual void addWatch(qint64 group, qint64 child, QObject *receiver, const char *slot) = 0;
    // slot in string-connection form, called once without arguments
    virtual void addInitFinishedWatch(qint64 group, QObject *receiver, const char *slot) = 0;
    virtual bool hasInitFinished(qint64 group) const = 0;
};
