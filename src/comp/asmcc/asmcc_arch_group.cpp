/*
 * Decides which block index an architecture group should use for an atom and writes the group's
 * settings into the setting streams. The resolve methods read the shared s_ state that describes
 * the atom at hand and give -1 where the group does not serve it. The setting methods pass the
 * work to the database group and, depending on the mode, also hand the resulting bits to the
 * subspace czar or the caddy shack. Forms that support only the plain mode assert this before they
 * write.
 */
#include "comp/h/asmcc_arch_group_export.h"

#include "comp/h/asmcc_caddy_export.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_subspace_czar_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// Copies each record and marks the copy, so the source keeps its own flag. The two vectors must be
// different objects, since growing stream would otherwise invalidate the loop over records.
template <class RECORD>
void append_as_optional(const std::vector<RECORD>& records, std::vector<RECORD>& stream)
{
    for (const RECORD& record : records)
        stream.emplace_back(record).is_optional = true;
}

} // namespace

// Returns the address of the shared index, not its value, so the caller sees the current state.
// Variants of a block share the index of their base type: BLOCK_MIIO_VARIANT_3 gives s_miio_index,
// just as BLOCK_MIIO does. Null means that the type has no IO index, which callers must test for.
int32_t* asmcc_find_io_index(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    switch (block_type) {
    case BLOCK_NO_TYPE: return &ASM_MODEL::s_io_index;
    case BLOCK_DEDICATED_INPUT: return &ASM_MODEL::s_dedicated_input_index;
    case BLOCK_HIO: return &ASM_MODEL::s_hio_index;
    case BLOCK_VIO: return &ASM_MODEL::s_vio_index;
    case BLOCK_CLK: return &ASM_MODEL::s_clk_index;
    case BLOCK_CLKA: return &ASM_MODEL::s_clka_index;
    case BLOCK_GPIO: return &ASM_MODEL::s_gpio_index;
    case BLOCK_MIIO:
    case BLOCK_MIIO_VARIANT_1:
    case BLOCK_MIIO_VARIANT_2:
    case BLOCK_MIIO_VARIANT_3:
    case BLOCK_MIIO_VARIANT_4:
    case BLOCK_MIIO_VARIANT_5:
    case BLOCK_MIIO_VARIANT_6:
    case BLOCK_MIIO_VARIANT_7:
    case BLOCK_MIIO_VARIANT_8:
    case BLOCK_MIIO_VARIANT_9: return &ASM_MODEL::s_miio_index;
    case BLOCK_HSIO:
    case BLOCK_HSIO_VARIANT_1:
    case BLOCK_HSIO_VARIANT_2:
    case BLOCK_HSIO_VARIANT_3:
    case BLOCK_HSIO_VARIANT_4:
    case BLOCK_HSIO_VARIANT_5:
    case BLOCK_HSIO_VARIANT_6:
    case BLOCK_HSIO_VARIANT_7:
    case BLOCK_HSIO_VARIANT_8:
    case BLOCK_HSIO_VARIANT_9:
    case BLOCK_HSIO_VARIANT_10:
    case BLOCK_HSIO_VARIANT_11:
    case BLOCK_HSIO_VARIANT_12:
    case BLOCK_HSIO_VARIANT_13:
    case BLOCK_HSIO_VARIANT_14:
    case BLOCK_HSIO_VARIANT_15:
    case BLOCK_HSIO_VARIANT_16:
    case BLOCK_HSIO_VARIANT_17:
    case BLOCK_HSIO_VARIANT_18:
    case BLOCK_HSIO_VARIANT_19:
    case BLOCK_HSIO_VARIANT_20:
    case BLOCK_HSIO_VARIANT_21:
    case BLOCK_HSIO_VARIANT_22:
    case BLOCK_HSIO_VARIANT_23:
    case BLOCK_HSIO_VARIANT_24:
    case BLOCK_HSIO_VARIANT_25: return &ASM_MODEL::s_hsio_index;
    case BLOCK_CLKN:
    case BLOCK_CLKN_VARIANT_1:
    case BLOCK_CLKN_VARIANT_2:
    case BLOCK_CLKN_VARIANT_3:
    case BLOCK_CLKN_VARIANT_4:
    case BLOCK_CLKN_VARIANT_5:
    case BLOCK_CLKN_VARIANT_6:
    case BLOCK_CLKN_VARIANT_7:
    case BLOCK_CLKN_VARIANT_8: return &ASM_MODEL::s_clkn_index;
    default: return nullptr;
    }
}

ASMDB_ARCH_GROUP_BLOCK_TYPE ASM_ARCH_GROUP::get_block_type() const
{
    // A type set on this group takes precedence, and BLOCK_NO_TYPE means that none is set. The IO,
    // PLL and logic cell look-ups do not go through here but ask the database group directly.
    return m_block_type != BLOCK_NO_TYPE ? m_block_type : m_asmdb_arch_group->get_block_type();
}

// Gives the atom's index only to a group of the atom's own block type. If the atom resolves to
// index 7 in a BLOCK_GPIO, a GPIO group gets 7 and BLOCK_GPIO, while a group for BLOCK_HIO gets -1
// and BLOCK_NO_TYPE.
void ASM_ARCH_GROUP::resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                                   ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const
{
    INTERNAL_ASSERT(atom != NULL);
    INTERNAL_ASSERT(index != NULL);
    INTERNAL_ASSERT(block_type != NULL);
    // The chip model is asked once and the answer kept for the groups that follow; -1 marks it as
    // not yet known. The stored values do not record their atom, so both must be set back before a
    // different atom is resolved.
    if (s_atom_asm_index == -1) {
        INTERNAL_ASSERT(s_atom_block_type == BLOCK_NO_TYPE);
        INTERNAL_ASSERT(s_chip_model != NULL);
        s_chip_model->get_index_and_type(atom, &s_atom_asm_index, &s_atom_block_type);
    }
    const bool is_own_block = s_atom_block_type == get_block_type();
    *index = is_own_block ? s_atom_asm_index : -1;
    *block_type = is_own_block ? s_atom_block_type : BLOCK_NO_TYPE;
}

int32_t ASM_ARCH_GROUP::resolve_io_index_for_block() const
{
    const int32_t* index = asmcc_find_io_index(m_asmdb_arch_group->get_block_type());
    // Other block types have no IO index, so this may be called only for a group of an IO type or
    // of BLOCK_NO_TYPE.
    INTERNAL_ASSERT_TEXT(index != nullptr, "Illegal block type");
    return *index;
}

int32_t ASM_ARCH_GROUP::resolve_pll_index_for_block() const
{
    return m_asmdb_arch_group->get_block_type() == BLOCK_HSSI_PLL ? s_hssi_pll_index : s_pll_index;
}

// The group's index tells the two basic logic elements of a logic element apart.
bool ASM_ARCH_GROUP::is_register_of_this_group(const CDB_ATOM_NODE* atom) const
{
    // Only 0 and 1 can match below; a group with another index serves no register.
    const int32_t ble = m_asmdb_arch_group->get_index();
    // The index of the matching element must be set, -1 meaning unset. With s_ble0_ff_index at 4
    // and s_ble1_ff_index at -1, group 0 serves the register and group 1 does not.
    if (atom->is_lcell_ff() || atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_LAB_FF))
        return (ble == 0 && s_ble0_ff_index != -1) || (ble == 1 && s_ble1_ff_index != -1);
    // An unpacked register belongs to group 0 alone, whatever the two register indexes hold.
    return ble == 0 && atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_UNPACKED_FF);
}

// Where each basic logic element has two registers, a group serves the first of its own and the second of the other.
bool ASM_ARCH_GROUP::is_paired_register_of_this_group(const CDB_ATOM_NODE* atom) const
{
    if (!atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_LAB_FF))
        return false;
    const int32_t ble = m_asmdb_arch_group->get_index();
    // The pairing is crossed: if only s_ble1_ff1_index is set, group 0 serves the register
    // although it sits in element 1, and group 1 does not.
    return (ble == 0 && (s_ble0_ff0_index != -1 || s_ble1_ff1_index != -1)) ||
           (ble == 1 && (s_ble1_ff0_index != -1 || s_ble0_ff1_index != -1));
}

// Answers from the kind of atom and the s_ register state. Where s_use_register counts, it makes
// the answer true for whatever atom is given. Paired registers count for LCELL_USE_USED_REGISTER
// only.
bool ASM_ARCH_GROUP::serves_lcell_use(const CDB_ATOM_NODE* atom, LCELL_USE_TYPE use) const
{
    switch (use) {
    case LCELL_USE_WHOLE_CELL: return atom->is_lcell();
    case LCELL_USE_USED_REGISTER:
        // The register test is reached only for a whole logic cell; separate register atoms are
        // left to the group tests that follow.
        return (atom->is_lcell() && asmcc_lcell_register_is_used(atom, s_is_pe_test_mode, s_base_family)) ||
               is_register_of_this_group(atom) || is_paired_register_of_this_group(atom) || s_use_register;
    case LCELL_USE_CELL_OR_REGISTER: return atom->is_lcell() || serves_lcell_use(atom, LCELL_USE_REGISTER);
    case LCELL_USE_REGISTER: return is_register_of_this_group(atom) || s_use_register;
    case LCELL_USE_CELL_OR_COMBINATIONAL: return atom->is_lcell() || atom->is_lcell_comb();
    case LCELL_USE_COMBINATIONAL: return atom->is_lcell_comb();
    }
    return false;
}

int32_t ASM_ARCH_GROUP::resolve_lcell_index_for_use(const CDB_ATOM_NODE* atom, LCELL_USE_TYPE use) const
{
    if (!serves_lcell_use(atom, use))
        return -1;
    // With s_lab_type unset, no mismatch is assumed. When the types differ and s_le_index is 5,
    // LCELL_USE_WHOLE_CELL still gives 5 but LCELL_USE_REGISTER gives -1.
    const bool is_other_kind_of_lab = s_lab_type != BLOCK_NO_TYPE && s_lab_type != m_asmdb_arch_group->get_block_type();
    return is_other_kind_of_lab && use != LCELL_USE_WHOLE_CELL ? -1 : s_le_index;
}

// Sets an inclusive range. A whole logic cell gives DB_COMB_OUT to DB_REG_OUT, a combinational
// cell DB_COMB_OUT for both ends, and a register DB_REG_OUT for both. On false, first and last are
// left untouched, so the caller must test the result before using them.
bool ASM_ARCH_GROUP::resolve_atom_output_port_range(uint32_t& first, uint32_t& last, const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(atom);
    const bool has_lut = atom->is_lcell() || atom->is_lcell_comb();
    const bool has_register = atom->is_lcell() || atom->is_lcell_ff() ||
                              atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_LAB_FF) ||
                              atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_UNPACKED_FF);
    if (!has_lut && !has_register)
        return false;
    first = has_lut ? DB_COMB_OUT : DB_REG_OUT;
    last = has_register ? DB_REG_OUT : DB_COMB_OUT;
    return true;
}

void ASM_ARCH_GROUP::hand_bits_to_caddy(uint32_t index, ASMDB_SETTING_STREAMS& streams) const
{
    // With no bits to pass on, a caddy shack need not be set.
    if (streams.bit_settings.empty())
        return;
    INTERNAL_ASSERT(s_caddy_shack != NULL);
    s_caddy_shack->set_bits(m_asmdb_arch_group->get_block_type(), index, streams.bit_settings, false, false);
}

// Guards the setting methods that have no subspace or castline form, where the bits would
// otherwise miss the czar or the caddy.
void ASM_ARCH_GROUP::require_plain_mode() const
{
    INTERNAL_ASSERT(!m_is_subspace_group);
    INTERNAL_ASSERT(!s_is_castline_mode);
}

void ASM_ARCH_GROUP::mux_select(uint32_t index, uint32_t setting, ASMDB_SETTING_STREAMS& streams) const
{
    // Subspace is tested first and so wins over castline mode.
    if (m_is_subspace_group) {
        INTERNAL_ASSERT(s_subspace_czar != NULL);
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = m_asmdb_arch_group->get_block_type();
        // The database group works with the index inside the subspace, while the czar gets the
        // original index. This call must come first, because it fills the bit settings that the
        // czar is then given.
        m_asmdb_arch_group->mux_select(s_subspace_czar->get_subspace_index(index, block_type), setting, streams);
        s_subspace_czar->set_bits(index, block_type, streams.bit_settings);
    } else if (s_is_castline_mode) {
        m_asmdb_arch_group->castline_mux_select(index, setting, streams);
        hand_bits_to_caddy(index, streams);
    } else {
        m_asmdb_arch_group->mux_select(index, setting, streams);
    }
}

// Takes a value along with the setting, and has a plain and a castline form but none for subspace
// groups.
void ASM_ARCH_GROUP::mux_select(uint32_t index, uint32_t setting, bool value, ASMDB_SETTING_STREAMS& streams) const
{
    INTERNAL_ASSERT_TEXT(!m_is_subspace_group, "Not implemented");
    if (s_is_castline_mode) {
        m_asmdb_arch_group->castline_mux_select(index, setting, value, streams);
        hand_bits_to_caddy(index, streams);
    } else {
        m_asmdb_arch_group->mux_select(index, setting, value, streams);
    }
}

// A block's caddy takes the bits one at a time.
void ASM_ARCH_GROUP::mux_select_bits(uint32_t index, std::span<const ASMDB_GROUP_BIT> bits,
                                     ASMDB_SETTING_STREAMS& streams) const
{
    // An empty list returns before the assertion, so it is accepted for a subspace group too.
    if (bits.empty())
        return;
    INTERNAL_ASSERT_TEXT(!m_is_subspace_group, "Not implemented");
    if (!s_is_castline_mode) {
        // In plain mode the database group takes the whole list in one call.
        m_asmdb_arch_group->mux_select_bits(index, bits, streams);
        return;
    }
    for (const ASMDB_GROUP_BIT& bit : bits)
        mux_select(index, bit.index, bit.value, streams);
}

void ASM_ARCH_GROUP::mux_select(uint32_t index, const std::vector<uint32_t>& values,
                                ASMDB_SETTING_STREAMS& streams) const
{
    // Neither special mode has a form that takes a list of values, so both are refused before
    // anything is written.
    INTERNAL_ASSERT_TEXT(!m_is_subspace_group && !s_is_castline_mode, "Not implemented");
    m_asmdb_arch_group->mux_select(index, values, streams);
}

void ASM_ARCH_GROUP::force_all_bits_to_zero(uint32_t index, ASMDB_SETTING_STREAMS& streams) const
{
    INTERNAL_ASSERT_TEXT(!m_is_subspace_group && !s_is_castline_mode, "Not implemented");
    m_asmdb_arch_group->force_all_bits_to_zero(index, streams);
}

void ASM_ARCH_GROUP::mux_select_cga_enum(uint32_t index, uint32_t enum_value, ASMDB_SETTING_STREAMS& streams) const
{
    require_plain_mode();
    m_asmdb_arch_group->mux_select_cga_enum(index, enum_value, streams);
}

void ASM_ARCH_GROUP::mux_select_cga_enum(uint32_t index, const std::string& user_text,
                                         ASMDB_SETTING_STREAMS& streams) const
{
    require_plain_mode();
    m_asmdb_arch_group->mux_select_cga_enum(index, user_text, streams);
}

void ASM_ARCH_GROUP::mux_select_for_sof_data_with_optional_bcm_netlist_data(uint32_t index, uint32_t setting,
                                                                            ASMDB_SETTING_STREAMS& streams) const
{
    require_plain_mode();
    // A separate set of streams keeps this call's records apart, so that only they become optional
    // and those already in streams keep their flags.
    ASMDB_SETTING_STREAMS written;
    m_asmdb_arch_group->mux_select(index, setting, written);
    // Bit settings are appended unchanged; only the three kinds of block records below are marked.
    // Each kind is carried over by its own line, so a further kind would need one as well.
    streams.bit_settings.insert(streams.bit_settings.end(), written.bit_settings.begin(), written.bit_settings.end());
    append_as_optional(written.block_settings, streams.block_settings);
    append_as_optional(written.block_signal_settings, streams.block_signal_settings);
    append_as_optional(written.block_parameter_settings, streams.block_parameter_settings);
}
