/*
 * Lets the module and the host read and write named KJSVariant members through COM-style virtual
 * calls. Reads that return HRESULT hand the value back through an out pointer, while getters that
 * take a default return the value itself and cannot report an error. IJSONValueBase adds no
 * methods but has its own id, and KJSONValue answers both ids.
 */
#pragma once
// The host's JSON value interface: an object of named page values. Its slot order is the host's.
// It lives with the page values, which both the module and the host build, rather than in host/.
#include "kjsvariant.h"
#include <QString>
#include <vector>

// {75C124DE-6967-11EE-B1AE-AF8368917F33}
constexpr IID IID_IJSONValueBase = {
    0x75C124DE, 0x6967, 0x11EE, {0xB1, 0xAE, 0xAF, 0x83, 0x68, 0x91, 0x7F, 0x33}};
// {4770436A-5E29-4909-8F38-D8DB0BBB950E}
constexpr IID IID_IJSONValue = {0x4770436A, 0x5E29, 0x4909, {0x8F, 0x38, 0xD8, 0xDB, 0x0B, 0xBB, 0x95, 0x0E}};

struct IJSONValueBase : IUnknown {
protected:
    // Code that holds only a base pointer cannot delete through it and gives up its reference with
    // Release.
    ~IJSONValueBase() = default;
};

struct IJSONValue : IJSONValueBase {
    static const IID &iid() { return IID_IJSONValue; }

    virtual int count() = 0;
    virtual HRESULT enumerate(int count, KJSVariant *names, KJSVariant *values) = 0;
    virtual HRESULT clear() = 0;
    virtual HRESULT keys(std::vector<QString> *out) = 0;
    virtual bool contains(const QString &name) = 0;
    virtual HRESULT getRawValue(const QString &name, VARIANT *out) = 0;
    virtual HRESULT setRawValue(const QString &name, const VARIANT *value) = 0;
    virtual HRESULT getValue(const QString &name, KJSVariant *out) = 0;
    virtual HRESULT setValue(const QString &name, const KJSVariant &value) = 0;
    virtual HRESULT setBool(const QString &name, bool value) = 0;
    virtual HRESULT setInt32(const QString &name, int value) = 0;
    virtual HRESULT setInt64(const QString &name, qint64 value) = 0;
    virtual HRESULT setDouble(const QString &name, double value) = 0;
    virtual HRESULT setString(const QString &name, const QString &value) = 0;
    virtual HRESULT putValue(const QString &name, const KJSVariant &value) = 0;
    virtual bool getBool(const QString &name, bool defaultValue) = 0;
    virtual int getInt32(const QString &name, int defaultValue) = 0;
    virtual qint64 getInt64(const QString &name, qint64 defaultValue) = 0;
    virtual double getDouble(const QString &name, double defaultValue) = 0;
    virtual QString getString(const QString &name, const QString &defaultValue) = 0;
    virtual HRESULT getObject(const QString &name, IJSONValue **out) = 0;
    // Being last, it shifts none of the methods above. It is virtual because KJCRefCountWarp
    // deletes itself on the last Release, and that delete must reach the implementing class's
    // destructor.
    virtual ~IJSONValue() = default;
};
