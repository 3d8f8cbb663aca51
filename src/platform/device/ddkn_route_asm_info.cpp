/*
 * Keeps each routing node's bit groups, and two tables of group numbers that point into them: one
 * by (node, source) pair, one by node. A group has to be added before either table can name it, as
 * both setters check the number against the node's groups. Readers take a number from a table and
 * fetch its bits through the node. Loading and destroying are passed on to the die.
 */
#include "platform/device/ddkn_route_asm_info.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"

int DDKN_ROUTE_ASM_NODE::get_num_bits_in_group(int group) const
{
    // The -1 that the group lookups answer for "none" counts 0 bits here, so a loop over them does
    // nothing.
    return group >= 0 && group < get_num_groups() ? static_cast<int>(m_groups[group].size()) : 0;
}

const DDKN_ROUTE_ASM_BIT& DDKN_ROUTE_ASM_NODE::get_single_bit(int group, int index) const
{
    INTERNAL_ASSERT(index >= 0 && index < get_num_bits_in_group(group));
    return m_groups[group][index];
}

bool DDKN_ROUTE_ASM_INFO::is_data_loaded() const
{
    return m_die.is_data_loaded(DEV_DIE_INFO_TYPE_ROUTE_ASM);
}

bool DDKN_ROUTE_ASM_INFO::load_data()
{
    return m_die.load_data(DEV_DIE_INFO_TYPE_ROUTE_ASM);
}

void DDKN_ROUTE_ASM_INFO::destroy_data()
{
    m_die.destroy_data(DEV_DIE_INFO_TYPE_ROUTE_ASM);
}

const DDKN_ROUTE_ASM_NODE& DDKN_ROUTE_ASM_INFO::get_asm_node(std::uint32_t node) const
{
    static const DDKN_ROUTE_ASM_NODE s_no_bits;
    const auto found = m_nodes.find(node);
    return found == m_nodes.end() ? s_no_bits : found->second;
}

int DDKN_ROUTE_ASM_INFO::get_destination_bit_group(std::uint32_t node, std::uint32_t source) const
{
    const auto found = m_destination_groups.find({node, source});
    return found == m_destination_groups.end() ? -1 : found->second;
}

int DDKN_ROUTE_ASM_INFO::get_num_exclusion_groups(std::uint32_t node) const
{
    const auto found = m_exclusion_groups.find(node);
    return found == m_exclusion_groups.end() ? 0 : static_cast<int>(found->second.size());
}

int DDKN_ROUTE_ASM_INFO::get_exclusion_bit_group(std::uint32_t node, int index) const
{
    if (index < 0 || index >= get_num_exclusion_groups(node))
        return -1;
    return m_exclusion_groups.at(node)[index];
}

int DDKN_ROUTE_ASM_INFO::add_bit_group(std::uint32_t node, std::vector<DDKN_ROUTE_ASM_BIT> bits)
{
    // The node's entry is made with its first group; a third group makes the size 3 and is
    // numbered 2.
    std::vector<std::vector<DDKN_ROUTE_ASM_BIT>>& groups = m_nodes[node].m_groups;
    groups.push_back(std::move(bits));
    return static_cast<int>(groups.size()) - 1;
}

void DDKN_ROUTE_ASM_INFO::set_destination_bit_group(std::uint32_t node, std::uint32_t source, int group)
{
    INTERNAL_ASSERT(group >= 0 && group < get_asm_node(node).get_num_groups());
    // A second call for the same pair replaces its group, whereas exclusion groups accumulate,
    // repeats included.
    m_destination_groups[{node, source}] = group;
}

void DDKN_ROUTE_ASM_INFO::add_exclusion_bit_group(std::uint32_t node, int group)
{
    INTERNAL_ASSERT(group >= 0 && group < get_asm_node(node).get_num_groups());
    m_exclusion_groups[node].push_back(group);
}
