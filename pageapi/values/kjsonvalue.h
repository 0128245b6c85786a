#pragma once
// The module's JSON value: named page values, listed in name order, kept in insertion order.
#include "ijsonvalue.h"
#include "kjcunknownwarp.h"
#include <QString>
#include <map>

class KJSONValue : public KJCUnknownWarp<IJSONValue>
{
public:
    KJSONValue();
    ~KJSONValue() override;

    int count() override;
    HRESULT enumerate(int count, KJSVariant *names, KJSVariant *values) override;
    HRESULT clear() override;
    HRESULT keys(std::vector<QString> *out) override;
    bool contains(const QString &name) override;
    HRESULT getRawValue(const QString &name, VARIANT *out) override;
    HRESULT setRawValue(const QString &name, const VARIANT *value) override;
    HRESULT getValue(const QString &name, KJSVariant *out) override;
    HRESULT setValue(const QString &name, const KJSVariant &value) override;
    HRESULT setBool(const QString &name, bool value) override;
    HRESULT setInt32(const QString &name, int value) override;
    HRESULT setInt64(const QString &name, qint64 value) override;
    HRESULT setDouble(const QString &name, double value) override;
    HRESULT setString(const QString &name, const QString &value) override;
    HRESULT putValue(const QString &name, const KJSVariant &value) override;
    bool getBool(const QString &name, bool defaultValue) override;
    int getInt32(const QString &name, int defaultValue) override;
    qint64 getInt64(const QString &name, qint64 defaultValue) override;
    double getDouble(const QString &name, double defaultValue) override;
    QString getString(const QString &name, const QString &defaultValue) override;
    HRESULT getObject(const QString &name, IJSONValue **out) override;

    // Room for count members, for an object whose members are known before it is filled.
    void reserve(int count);

protected:
    bool answersInterface(REFIID riid) const override;

private:
    // The member converted to type for a typed getter, or VT_EMPTY when missing, empty or null.
    KJSVariant converted(const QString &name, VARTYPE type);

    std::map<QString, int> m_index;
    std::vector<KJSVariant> m_values;
};

// A text as a page string: up to its first NUL, a null QString as "".
void setPageString(KJSVariant &out, const QString &text);
// A page string as text, code unit for code unit, never through a byte-order-mark guess (a leading U+FEFF
// or U+FFFE is the page's own character): up to the first NUL, or length code units when given.
QString pageText(const OLECHAR *text, int length = -1);
// A BSTR's text over its whole length.
QString bstrText(BSTR text);
// The page return object {code, errormsg, result}; out ends up holding its only reference.
void makeReturnObject(KJSVariant &out, short code, const QString &errormsg, const QString &result);
