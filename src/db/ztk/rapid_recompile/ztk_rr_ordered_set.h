// A set of pointers that hands its members out in the order in which they came, so that what a run does with them
// repeats from run to run whatever the addresses of the members. Insertion and removal take constant time. The
// members' slots are found in a flat table, where a node for each member cost a block of the heap to make and another
// to free: a run puts tens of thousands of atoms into its sets.
#pragma once

#include "platform/base/flat_map.h"

#include <cstddef>
#include <vector>

template <class T>
class ZTK_RR_ORDERED_SET {
public:
    class const_iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;
        const_iterator(const std::vector<T>* slots, std::size_t at) : m_slots(slots), m_at(at) { skip_removed(); }
        T operator*() const { return (*m_slots)[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            skip_removed();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        void skip_removed()
        {
            while (m_at < m_slots->size() && (*m_slots)[m_at] == nullptr)
                ++m_at;
        }

        const std::vector<T>* m_slots = nullptr;
        std::size_t m_at = 0;
    };

    /// False when the member was there already.
    bool insert(T member)
    {
        if (!m_slot_of.try_emplace(member, m_slots.size()))
            return false;
        m_slots.push_back(member);
        return true;
    }
    bool erase(T member)
    {
        const std::size_t* slot = m_slot_of.find(member);
        if (!slot)
            return false;
        m_slots[*slot] = nullptr;
        m_slot_of.erase(member);
        return true;
    }
    bool contains(T member) const { return m_slot_of.find(member) != nullptr; }
    /// Room for as many members in all, which a set that is filled in one walk takes at once.
    void reserve(std::size_t count)
    {
        m_slot_of.reserve(count);
        m_slots.reserve(count);
    }
    std::size_t size() const { return m_slot_of.size(); }
    bool empty() const { return m_slot_of.empty(); }
    void clear()
    {
        m_slot_of.clear();
        m_slots.clear();
    }
    const_iterator begin() const { return const_iterator(&m_slots, 0); }
    const_iterator end() const { return const_iterator(&m_slots, m_slots.size()); }

private:
    GEN_FLAT_MAP<T, std::size_t, GEN_POINTER_HASH<T>> m_slot_of;
    std::vector<T> m_slots; // null where a member was removed
};
