// The route-assembly data of a die: which configuration bits select each connection of the routing graph. Nodes are
// those of the routing graph's node ids; a node's bits come in numbered groups. A connection (node, source) names the
// group that it sets, and a node names the groups that exclude one another at its input: routing one connection
// clears those bits of the others.
#pragma once

#include "platform/device/dev_types.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class DDKN_DIE_INFO;

// One bit of a group: its flat address in the CRAM, and whether the encoding sets it high.
class DDKN_ROUTE_ASM_BIT {
public:
    DDKN_ROUTE_ASM_BIT(int flat_address, bool encoded_high) : m_flat_address(flat_address), m_encoded_high(encoded_high)
    {}

    int get_flat_address() const { return m_flat_address; }
    bool is_encoded_bit_high() const { return m_encoded_high; }

private:
    int m_flat_address;
    bool m_encoded_high;
};

class DDKN_ROUTE_ASM_NODE {
public:
    // 0 for a group that the node lacks.
    int get_num_bits_in_group(int group) const;
    // A bit that the group lacks is an internal error.
    const DDKN_ROUTE_ASM_BIT& get_single_bit(int group, int index) const;
    int get_num_groups() const { return static_cast<int>(m_groups.size()); }

private:
    friend class DDKN_ROUTE_ASM_INFO;
    std::vector<std::vector<DDKN_ROUTE_ASM_BIT>> m_groups;
};

class DDKN_ROUTE_ASM_INFO {
public:
    explicit DDKN_ROUTE_ASM_INFO(DDKN_DIE_INFO& die) : m_die(die) {}
    DDKN_ROUTE_ASM_INFO(const DDKN_ROUTE_ASM_INFO&) = delete;
    DDKN_ROUTE_ASM_INFO& operator=(const DDKN_ROUTE_ASM_INFO&) = delete;

    bool is_data_loaded() const;
    bool load_data();
    void destroy_data();

    // A node without bits has no groups.
    const DDKN_ROUTE_ASM_NODE& get_asm_node(std::uint32_t node) const;
    // The group that the connection from `source` into `node` sets; -1 when the pair has none.
    int get_destination_bit_group(std::uint32_t node, std::uint32_t source) const;
    int get_num_exclusion_groups(std::uint32_t node) const;
    // -1 for an index beyond the node's exclusion groups.
    int get_exclusion_bit_group(std::uint32_t node, int index) const;

    // Building the data. Answers the new group's number, counted from 0 for each node.
    int add_bit_group(std::uint32_t node, std::vector<DDKN_ROUTE_ASM_BIT> bits);
    void set_destination_bit_group(std::uint32_t node, std::uint32_t source, int group);
    void add_exclusion_bit_group(std::uint32_t node, int group);

private:
    DDKN_DIE_INFO& m_die;
    std::map<std::uint32_t, DDKN_ROUTE_ASM_NODE> m_nodes;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> m_destination_groups;
    std::map<std::uint32_t, std::vector<int>> m_exclusion_groups;
};
