#include "nimbekwiretypes.h"
#include <QMutex>

namespace nimbek
{

namespace
{

// One per library (hidden visibility): the registrations it made, undone when it is unloaded or the
// process ends. Constant-initialised, so it is in place before any code runs, and it goes after the objects
// that may still hold values of these types.
class MetaTypeRegistry
{
public:
    ~MetaTypeRegistry()
    {
        for (int i = 0; i < m_count; ++i)
            QMetaType::unregisterType(m_ids[i]);
    }

    int add(const char *name, QMetaType::Destructor destructor, QMetaType::Constructor constructor, int size,
            QMetaType::TypeFlags flags)
    {
        const QByteArray normalized = QMetaObject::normalizedType(name);
        QMutexLocker locker(&m_mutex);
        if (const int known = QMetaType::type(normalized.constData()))
            return known;
        const int id =
            QMetaType::registerNormalizedType(normalized, destructor, constructor, size, flags, nullptr);
        if (id > 0 && m_count < kCapacity)
            m_ids[m_count++] = id;
        return id;
    }

private:
    static constexpr int kCapacity = 8;
    QBasicMutex m_mutex;
    int m_ids[kCapacity] = {};
    int m_count = 0;
};

MetaTypeRegistry s_registry;

} // namespace

int registerUnloadableMetaType(const char *name, QMetaType::Destructor destructor,
                               QMetaType::Constructor constructor, int size, QMetaType::TypeFlags flags)
{
    return s_registry.add(name, destructor, constructor, size, flags);
}

} // namespace nimbek
