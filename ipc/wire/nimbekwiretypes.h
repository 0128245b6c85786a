#pragma once
// Meta-type declarations of the cloud-kit structs that travel in variants and queued invocations. Every
// library that puts them there includes this one header, so the names stay the same everywhere.
#include "nimbekapi_types.h"
#include "tarnipc_types.h"
#include <QMetaType>

namespace nimbek
{
// Registers T under name with this library's copy and destroy functions, without the mark that
// Q_DECLARE_METATYPE leaves (which QMetaType::unregisterType refuses), and takes the registration back
// when this library goes: a library unloaded and loaded again elsewhere must not leave functions behind
// that point into its old image. A name registered before is somebody else's and is left alone.
int registerUnloadableMetaType(const char *name, QMetaType::Destructor destructor,
                               QMetaType::Constructor constructor, int size, QMetaType::TypeFlags flags);
} // namespace nimbek

// Q_DECLARE_METATYPE for the types a library that may be unloaded registers.
#define NIMBEK_DECLARE_UNLOADABLE_METATYPE(TYPE)                                                             \
    QT_BEGIN_NAMESPACE                                                                                       \
    template <> struct QMetaTypeId<TYPE> {                                                                   \
        enum { Defined = 1 };                                                                                \
        static int qt_metatype_id()                                                                          \
        {                                                                                                    \
            static QBasicAtomicInt id = Q_BASIC_ATOMIC_INITIALIZER(0);                                       \
            if (const int known = id.loadAcquire())                                                          \
                return known;                                                                                \
            const int registered = nimbek::registerUnloadableMetaType(                                       \
                #TYPE, QtMetaTypePrivate::QMetaTypeFunctionHelper<TYPE>::Destruct,                           \
                QtMetaTypePrivate::QMetaTypeFunctionHelper<TYPE>::Construct, int(sizeof(TYPE)),              \
                QMetaType::TypeFlags(QtPrivate::QMetaTypeTypeFlags<TYPE>::Flags));                           \
            id.storeRelease(registered);                                                                     \
            return registered;                                                                               \
        }                                                                                                    \
    };                                                                                                       \
    QT_END_NAMESPACE

NIMBEK_DECLARE_UNLOADABLE_METATYPE(nimbekapi::NimbekApiResult)
// Registered by the host, which outlives every library.
Q_DECLARE_METATYPE(zel::tarn::TarnIpcArg)
