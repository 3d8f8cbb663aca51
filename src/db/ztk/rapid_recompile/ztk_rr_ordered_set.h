// A set that hands its members out in the order in which they came, so that what a run does with them repeats from
// run to run whatever the addresses of the members.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

template <class T>
class ZTK_RR_ORDERED_SET {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    /// False when the member was there already.
    bool insert(const T& member)
    {
        if (!m_members.insert(member).second)
            return false;
        m_order.push_back(member);
        return true;
    }
    bool erase(const T& member)
    {
        if (m_members.erase(member) == 0)
            return false;
        m_order.erase(std::find(m_order.begin(), m_order.end(), member));
        return true;
    }
    bool contains(const T& member) const { return m_members.count(member) != 0; }
    std::size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }
    void clear()
    {
        m_members.clear();
        m_order.clear();
    }
    const_iterator begin() const { return m_order.begin(); }
    const_iterator end() const { return m_order.end(); }

private:
    std::unordered_set<T> m_members;
    std::vector<T> m_order;
};
