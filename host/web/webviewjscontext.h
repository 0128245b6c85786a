#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One page call of a page object's method: its arguments, its other values, the context's properties, and
// the result members the page receives.
struct WebViewJsContext {
    QString method;
    QVariantMap arguments;
    QVariantMap values;
    QVariantMap properties;
    QVariantMap result;

    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const
    {
        return values.value(key, fallback);
    }
    QVariant property(const QString &key) const { return properties.value(key); }
    void setResultValue(const QString &key, const QVariant &value) { result.insert(key, value); }
};
