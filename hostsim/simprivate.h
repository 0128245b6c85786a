#pragma once
// Base of the simulation's private part of a concrete host class. The host header keeps the part behind a
// pointer only the class itself reads, so the part records itself by its owner, and the simulation's other
// code and the control functions find it through of().
#include <QHash>
#include <QtGlobal>
#include <type_traits>

template <typename Owner, typename Self> class SimPrivate
{
public:
    // Null for an object without a recorded part (none given, or already destroyed).
    static Self *of(const Owner *owner) { return owner ? table().value(owner) : nullptr; }
    // One member of the owner's part, or the fallback for an object without one.
    template <typename T>
    static T valueOf(const Owner *owner, T Self::*member, const typename std::remove_cv<T>::type &fallback)
    {
        const Self *part = of(owner);
        return part ? part->*member : fallback;
    }

protected:
    explicit SimPrivate(Owner *owner) : q(owner) { table().insert(owner, static_cast<Self *>(this)); }
    ~SimPrivate() { table().remove(q); }

    Owner *const q;

private:
    Q_DISABLE_COPY(SimPrivate)
    static QHash<const Owner *, Self *> &table()
    {
        // Never destroyed: host objects may outlive the library's static destruction.
        static auto *parts = new QHash<const Owner *, Self *>;
        return *parts;
    }
};
