#pragma once
// One waiting server check: where its answer goes and the caller's parameters.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

struct CheckRequestItem {
    QPointer<QObject> receiver;
    QString slotName; // takes (bool, QVariantMap)
    QVariantMap params;
};
