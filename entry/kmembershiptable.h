#pragma once
// The list memberships of the ids of one load, in one open-addressed table over the lists' own strings:
// one lookup per id for all lists, and no allocation per id.
#include <QString>
#include <cstring>
#include <vector>

class KMembershipTable
{
public:
    // Room for the expected number of additions; the lists added must outlive the table and stay unchanged.
    explicit KMembershipTable(int expected);

    void add(const QString &id, quint8 flag)
    {
        const uint hash = hashOf(id);
        Slot &slot = slotFor(id, hash);
        if (!slot.id) {
            slot.id = &id;
            slot.hash = hash;
        }
        slot.flags |= flag;
    }
    // The flags added for the id, 0 for an id never added.
    quint8 flags(const QString &id) const { return slotFor(id, hashOf(id)).flags; }

private:
    // Four code units a step, with a final mix for the low bits the table indexes by: qHash takes one unit a
    // step, and the load hashes every id of every list.
    static uint hashOf(const QString &id)
    {
        const ushort *units = reinterpret_cast<const ushort *>(id.constData());
        const int n = id.size();
        constexpr quint64 kMul = 0x9e3779b97f4a7c15ull;
        quint64 h = quint64(n) * kMul;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            quint64 chunk;
            std::memcpy(&chunk, units + i, sizeof chunk);
            h = (h ^ chunk) * kMul;
            h ^= h >> 29;
        }
        for (; i < n; ++i)
            h = (h ^ units[i]) * kMul;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return uint(h);
    }
    struct Slot {
        const QString *id = nullptr;
        uint hash = 0;
        quint8 flags = 0;
    };
    // At most half the slots are used, so the probe always ends at a free slot.
    Slot &slotFor(const QString &id, uint hash) const
    {
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot &slot = m_slots[i];
            if (!slot.id || (slot.hash == hash && *slot.id == id))
                return slot;
        }
    }
    mutable std::vector<Slot> m_slots;
    size_t m_mask = 0;
};
