#pragma once
// One waiting access check: the caller's parameters, where its answer goes and the user it was asked for.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

struct CheckAccessItem {
    QVariantMap params;
    QPointer<QObject> receiver;
    QString slotName; // takes (bool, QVariantMap)
    QString userId;   // empty: nobody was signed in
};
