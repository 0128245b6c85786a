#pragma once
// Base of a named row builder for the wide tables of QtTest `_data` functions: a row names only what differs
// from the table's usual case, through setters that chain, and the builder writes its row with
// QTest::newRow in its destructor, at the end of the row's statement.
#include <utility>

template <typename Row> class RowBuilder
{
public:
    explicit RowBuilder(const char *name) : m_name(name) {}
    RowBuilder(const RowBuilder &) = delete;
    RowBuilder &operator=(const RowBuilder &) = delete;

protected:
    const char *name() const { return m_name; }
    template <typename T, typename V> Row &set(T &field, V &&value)
    {
        field = std::forward<V>(value);
        return static_cast<Row &>(*this);
    }

private:
    const char *m_name;
};
