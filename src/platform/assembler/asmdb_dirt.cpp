/*
 * Implements a tree whose nodes hold child nodes, integers or strings. A parent owns its children
 * through pointers, so copying a node copies the whole subtree. Children are found by type, by
 * position or by index, and a failed search gives null, whereas reading a missing integer or
 * string is an internal error.
 */
#include "platform/assembler/asmdb_dirt.h"

#include "platform/base/internal_error.h"

ASMDB_DIRT::ASMDB_DIRT(ASMDB_DIRT_TYPE type) : m_type(type), m_kind(KIND::LIST) {}

ASMDB_DIRT::ASMDB_DIRT(ASMDB_DIRT_TYPE type, std::vector<int32_t> integers)
    : m_type(type), m_kind(KIND::INTEGERS), m_integers(std::move(integers))
{}

ASMDB_DIRT::ASMDB_DIRT(ASMDB_DIRT_TYPE type, std::vector<std::string> strings)
    : m_type(type), m_kind(KIND::STRINGS), m_strings(std::move(strings))
{}

ASMDB_DIRT::ASMDB_DIRT(const ASMDB_DIRT& other)
    : m_type(other.m_type), m_kind(other.m_kind), m_index(other.m_index), m_integers(other.m_integers),
      m_strings(other.m_strings)
{
    for (const auto& child : other.m_children)
        m_children.push_back(std::make_unique<ASMDB_DIRT>(*child));
}

uint64_t ASMDB_DIRT::next_serial_number()
{
    static uint64_t s_last = 0;
    return ++s_last;
}

uint32_t ASMDB_DIRT::get_length() const
{
    // The constructors fill at most one of the three, so the sum is the length of whichever the
    // node uses.
    return static_cast<uint32_t>(m_children.size() + m_integers.size() + m_strings.size());
}

int32_t ASMDB_DIRT::get_integer(uint32_t position) const
{
    if (position >= m_integers.size())
        INTERNAL_ERROR_FMT("{} has no integer at position {}", asmdb_get_debug_string(m_type), position);
    return m_integers[position];
}

const std::string& ASMDB_DIRT::get_string(uint32_t position) const
{
    if (position >= m_strings.size())
        INTERNAL_ERROR_FMT("{} has no string at position {}", asmdb_get_debug_string(m_type), position);
    return m_strings[position];
}

const ASMDB_DIRT* ASMDB_DIRT::get_element(ASMDB_DIRT_TYPE type) const
{
    const auto found = std::ranges::find(m_children, type, &ASMDB_DIRT::m_type);
    return found == m_children.end() ? nullptr : found->get();
}

const ASMDB_DIRT* ASMDB_DIRT::get_child(uint32_t position) const
{
    return position < m_children.size() ? m_children[position].get() : nullptr;
}

const ASMDB_DIRT* ASMDB_DIRT::get_child_by_index(int32_t index) const
{
    // The index is the number given to add_child, which may differ from the position: the index
    // cache uses block types. Among equal indexes the first child wins.
    const auto found = std::ranges::find(m_children, index, &ASMDB_DIRT::m_index);
    return found == m_children.end() ? nullptr : found->get();
}

std::vector<const ASMDB_DIRT*> ASMDB_DIRT::get_children() const
{
    std::vector<const ASMDB_DIRT*> children;
    for (const auto& child : m_children)
        children.push_back(child.get());
    return children;
}

ASMDB_DIRT& ASMDB_DIRT::add_child(ASMDB_DIRT child)
{
    return add_child(std::move(child), static_cast<int32_t>(m_children.size()));
}

ASMDB_DIRT& ASMDB_DIRT::add_child(ASMDB_DIRT child, int32_t index)
{
    INTERNAL_ASSERT(is_list_node());
    child.m_index = index;
    // The child has an allocation of its own, so the returned reference stays valid when later
    // children make the vector grow.
    return *m_children.emplace_back(std::make_unique<ASMDB_DIRT>(std::move(child)));
}

ASMDB_DIRT& ASMDB_DIRT::get_or_add_element(ASMDB_DIRT_TYPE type)
{
    const auto found = std::ranges::find(m_children, type, &ASMDB_DIRT::m_type);
    // A new element is an empty list, ready for add_child. One that is found is returned as it is,
    // whatever it holds, and the first of its type is taken.
    return found == m_children.end() ? add_child(ASMDB_DIRT(type)) : **found;
}
