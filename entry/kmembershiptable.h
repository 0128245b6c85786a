#pragma once
// The list memberships of the ids of one load, in one open-addressed table over the lists' own strings:
// one lookup per id for all lists, and no allocation per id.
#include <QHash>
#include <QString>
#include <vector>

class KMembershipTable
{
public:
    // Room for the expected number of additions; the lists added must outlive the table and stay unchanged.
    explicit KMembershipTable(int expected);

    void add(const QString &id, quint8 flag)
    {
        const uint hash = qHash(id);
        Slot &slot = slotFor(id, hash);
        if (!slot.id) {
            slot.id = &id;
            slot.hash = hash;
        }
        slot.flags |= flag;
    }
    // The flags added for the id, 0 for an id never added.
    quint8 flags(const QString &id) const { return slotFor(id, qHash(id)).flags; }

private:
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
