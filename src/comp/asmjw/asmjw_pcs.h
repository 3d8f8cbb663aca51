// The setting writers of the transceivers' physical coding sublayer (PCS) in the families before the 28-nm ones: the
// parameter copies, and the writers of connections, channel use, bonding and self-test.
#pragma once

#include "comp/asmjw/asmjw_cga_writer.h"

#include <vector>

class ASMDB_DIRT;

// Boolean parameters of the receiver and transmitter PCS.
class ASMJW_PCS_CGA_BOOL : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PCS_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;

    uint32_t m_family_6;
};

// Signed parameters of the receiver PCS of the families that have a block of their own for it.
class ASMJW_PCS_CGA_INT : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PCS_CGA_INT(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

// Unsigned parameters, some decremented and some computed from several parameters.
class ASMJW_PCS_CGA_UINT : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PCS_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
    uint32_t decremented(const CDB_ATOM_NODE* atom, int32_t parameter) const;
    std::optional<uint32_t> run_length(const CDB_ATOM_NODE* atom) const;
    uint32_t align_pattern_length(const CDB_ATOM_NODE* atom) const;
    uint32_t byte_order_pattern_width(const CDB_ATOM_NODE* atom, int32_t byte_order_parameter) const;
    std::optional<uint32_t> self_test_data(const CDB_ATOM_NODE* atom) const;
    bool double_width_symbols(const CDB_ATOM_NODE* atom) const;

    uint32_t m_family_6;
    uint32_t m_read_bool_181;
};

// Enumerated parameters, and the quad bonding of a channel.
class ASMJW_PCS_CGA_ENUM : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PCS_CGA_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group);

    // A receiver or transmitter PCS of a PCI Express x8 link whose quad is paired with another: such a link needs the
    // workaround of the silicon errata.
    bool is_pcie_x8_channel(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
    uint32_t quad_bonding(const ATOM_AT& at) const;
    const CDB_ATOM_NODE* hard_ip_of(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;

    uint32_t m_unbonded_writes_zero;
    uint32_t m_check_pcie_x8;
    // The workaround's warning is posted once per load of the plug-in, however many links take it.
    static inline uint32_t s_pcie_x8_warnings = 0;
};

// Patterns of '0' and '1': alignment, rate-match and byte-order patterns.
class ASMJW_PCS_CGA_STRING : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PCS_CGA_STRING(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
    uint32_t align_pattern_half(const CDB_ATOM_NODE* atom) const;
    uint32_t relaid_byte_order(const CDB_ATOM_NODE* atom, uint32_t value) const;
    void check_rate_match(const ATOM_AT& at, const std::string& pattern) const;

    uint32_t m_rate_match_by_bool;
    uint32_t m_relayout_byte_order;
};

// Whether a PCS input is fed, directly or through the quad's clock-management unit (CMU).
class ASMJW_PCS_FIND_CONNECTION : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// Marks a used channel with 1; an unused one is left as the device has it.
class ASMJW_PCS_USE_CHANNEL : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// Whether the master of a bonded pair of quads lies above (1) or below (0) the CMU's quad.
class ASMJW_PCS_BONDED_MASTER_UP : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_PCS_BONDED_MASTER_UP(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    struct BONDING;
    void find_bonding(const CDB_ATOM_NODE* cmu, int arch_index, BONDING& found) const;
    std::optional<uint32_t> direction_of(const BONDING& found) const;

    bool m_debug_msgs;
};

// The pattern generator's setting for a channel's self-test mode, from the table that the device keeps for it.
class ASMJW_PCS_SELF_TEST_MODE : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_PCS_SELF_TEST_MODE(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    uint32_t setting_of(int mode, bool selector, bool ten_bit_symbols) const;
    const ASMDB_DIRT* table() const;

    bool m_read_select_bool;
    mutable const ASMDB_DIRT* m_dirt = nullptr; // the group's part of the device's table, found at the first use
};
