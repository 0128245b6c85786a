/*
 * Sizes the slot table to a power of two, at least twice the expected additions.
 */
#include "kmembershiptable.h"

KMembershipTable::KMembershipTable(int expected)
{
    size_t capacity = 16;
    while (capacity < size_t(expected) * 2)
        capacity <<= 1;
    m_slots.resize(capacity);
    m_mask = capacity - 1;
}
