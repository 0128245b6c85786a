#pragma once
// One waiting access check: the caller's parameters and where its answer goes.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

struct CheckAccessItem {
    QVariantMap params;
    QPointer<QObject> receiver;
    QString slotName; // takes (bool, QVariantMap)
};
