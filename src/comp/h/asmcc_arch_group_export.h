#pragma once

#include "comp/h/asmcc_model_export.h"
#include "platform/assembler/asmdb_arch_group.h"

// Which part of a logic element a setting belongs to.
enum LCELL_USE_TYPE : int32_t {
    LCELL_USE_WHOLE_CELL = 0,       // a logic cell, in any kind of LAB
    LCELL_USE_USED_REGISTER = 1,    // a register, or a logic cell that uses its own
    LCELL_USE_CELL_OR_REGISTER = 2, // a register or any logic cell
    LCELL_USE_REGISTER = 3,
    LCELL_USE_CELL_OR_COMBINATIONAL = 4,
    LCELL_USE_COMBINATIONAL = 5,
};

// The base of every setting writer. An object stands for one arch group of the assembler database; it works out the
// setting of a block instance and writes it with mux_select.
class ASM_ARCH_GROUP : public ASM_MODEL {
public:
    // A block type other than BLOCK_NO_TYPE replaces the database's in get_block_type and resolve_index.
    explicit ASM_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group,
                            ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE)
        : m_asmdb_arch_group(arch_group), m_block_type(block_type)
    {}

    // Sends the group's bits to the subspace czar.
    void set_in_subspace() { m_is_subspace_group = true; }

    virtual ASMDB_ARCH_GROUP_BLOCK_TYPE get_block_type() const;

protected:
    // The current atom's block; -1 and BLOCK_NO_TYPE when it is not one of this group's.
    virtual void resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                               ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const;
    // These three answer -1 for an atom outside this group's blocks.
    int32_t resolve_io_index_for_block() const;
    int32_t resolve_pll_index_for_block() const;
    int32_t resolve_lcell_index_for_use(const CDB_ATOM_NODE* atom, LCELL_USE_TYPE use) const;
    // The output port types of a logic atom; false, with the outputs untouched, for any other atom.
    static bool resolve_atom_output_port_range(uint32_t& first, uint32_t& last, const CDB_ATOM_NODE* atom);

    void mux_select(uint32_t index, uint32_t setting, ASMDB_SETTING_STREAMS& streams) const;
    // Writes bit number `setting` of the group.
    void mux_select(uint32_t index, uint32_t setting, bool value, ASMDB_SETTING_STREAMS& streams) const;
    // Writes these bits of the group, in their order, as that mux_select would write each.
    void mux_select_bits(uint32_t index, std::span<const ASMDB_GROUP_BIT> bits, ASMDB_SETTING_STREAMS& streams) const;
    void mux_select(uint32_t index, const std::vector<uint32_t>& values, ASMDB_SETTING_STREAMS& streams) const;
    void mux_select_cga_enum(uint32_t index, uint32_t enum_value, ASMDB_SETTING_STREAMS& streams) const;
    void mux_select_cga_enum(uint32_t index, const std::string& user_text, ASMDB_SETTING_STREAMS& streams) const;
    void force_all_bits_to_zero(uint32_t index, ASMDB_SETTING_STREAMS& streams) const;
    // As mux_select, but the block records are marked as optional.
    void mux_select_for_sof_data_with_optional_bcm_netlist_data(uint32_t index, uint32_t setting,
                                                                ASMDB_SETTING_STREAMS& streams) const;

    // Whether mux_select writes to the image itself, rather than to a subspace or to the block's caddy.
    bool writes_to_image() const { return !m_is_subspace_group && !s_is_castline_mode; }

    const ASMDB_ARCH_GROUP_BASE* m_asmdb_arch_group;

private:
    void hand_bits_to_caddy(uint32_t index, ASMDB_SETTING_STREAMS& streams) const;
    void require_plain_mode() const;
    bool is_register_of_this_group(const CDB_ATOM_NODE* atom) const;
    bool is_paired_register_of_this_group(const CDB_ATOM_NODE* atom) const;
    bool serves_lcell_use(const CDB_ATOM_NODE* atom, LCELL_USE_TYPE use) const;

    ASMDB_ARCH_GROUP_BLOCK_TYPE m_block_type;
    bool m_is_subspace_group = false;
};

// The member of the blackboard that holds the index of an I/O of that block type; null for any other type.
int32_t* asmcc_find_io_index(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
