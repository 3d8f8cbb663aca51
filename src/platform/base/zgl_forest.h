// Forests of values with stable node indexes, and a hash from value to index over chosen kinds of nodes.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ZGL {

using UID32 = std::uint32_t;
// The index of no node.
inline constexpr std::uint32_t NO_INDEX = 0xFFFFFFFF;

// Nodes keep their index for the forest's life; removing a leaf leaves a free slot.
template <class T>
class FOREST {
public:
    struct NODE {
        T value{};
        std::uint32_t parent = NO_INDEX;
        std::uint32_t first_child = NO_INDEX;
        std::uint32_t next_sibling = NO_INDEX;
        bool used = false;
    };

    std::uint32_t add_root(T value) { return add(std::move(value), NO_INDEX); }
    // The new node becomes the parent's first child.
    std::uint32_t add_child(std::uint32_t parent, T value) { return add(std::move(value), parent); }
    // A node with children stays.
    bool remove_leaf(std::uint32_t index)
    {
        NODE& node = m_nodes.at(index);
        if (!node.used || node.first_child != NO_INDEX)
            return false;
        std::uint32_t* link = node.parent == NO_INDEX ? nullptr : &m_nodes[node.parent].first_child;
        while (link && *link != index)
            link = &m_nodes[*link].next_sibling;
        if (link)
            *link = node.next_sibling;
        node = NODE();
        return true;
    }
    void clear() { m_nodes.clear(); }

    // Used and free slots alike.
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_nodes.size()); }
    bool is_used(std::uint32_t index) const { return index < m_nodes.size() && m_nodes[index].used; }
    const NODE& get_node(std::uint32_t index) const { return m_nodes.at(index); }
    const T& get(std::uint32_t index) const { return get_node(index).value; }
    std::uint32_t get_parent(std::uint32_t index) const { return get_node(index).parent; }
    std::uint32_t get_first_child(std::uint32_t index) const { return get_node(index).first_child; }
    std::uint32_t get_next_sibling(std::uint32_t index) const { return get_node(index).next_sibling; }

private:
    std::uint32_t add(T value, std::uint32_t parent)
    {
        const auto index = static_cast<std::uint32_t>(m_nodes.size());
        NODE node{std::move(value), parent, NO_INDEX, NO_INDEX, true};
        if (parent != NO_INDEX) {
            NODE& above = m_nodes.at(parent);
            node.next_sibling = above.first_child;
            above.first_child = index;
        }
        m_nodes.push_back(std::move(node));
        return index;
    }

    std::vector<NODE> m_nodes;
};

// From value to node index, over the used nodes of the kinds chosen. Where a value occurs twice, the lower index wins.
template <class T>
class FOREST_LOOKUP {
public:
    enum OPTION : unsigned { ROOTS = 1, LEAVES = 2, INNER = 4 };

    FOREST_LOOKUP(const FOREST<T>& forest, unsigned options)
    {
        for (std::uint32_t index = 0; index < forest.size(); ++index)
            if (forest.is_used(index) && (options & kind_of(forest.get_node(index))) != 0)
                m_index.try_emplace(forest.get(index), index);
    }

    // NO_INDEX when the lookup does not hold the value.
    std::uint32_t find(const T& value) const
    {
        const auto found = m_index.find(value);
        return found == m_index.end() ? NO_INDEX : found->second;
    }
    std::size_t size() const { return m_index.size(); }

private:
    static OPTION kind_of(const typename FOREST<T>::NODE& node)
    {
        if (node.parent == NO_INDEX)
            return ROOTS;
        return node.first_child == NO_INDEX ? LEAVES : INNER;
    }

    std::unordered_map<T, std::uint32_t> m_index;
};

} // namespace ZGL
