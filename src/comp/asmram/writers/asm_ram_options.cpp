// The options that are read from the atom itself, and the one that all blocks share.
#include "comp/asmram/asmram_msgs.h"
#include "comp/asmram/writers/asm_ram.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cga_interface.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

RAM_SETTINGS extended_read_pulse(const CDB_ATOM_NODE* atom, int32_t)
{
    return {CUT_RAM_UTIL::ram_requires_slow_read_settings(atom)};
}

// Needed when the two ports run from clocks that really differ.
RAM_SETTINGS extended_write_pulse(const CDB_ATOM_NODE* atom, int32_t)
{
    const CDB_RAM_MODE a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
    const CDB_RAM_MODE b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
    const CDB_ATOM_ITERM* clock_0 = atom->get_input_term_by_type(DB_CLOCK0);
    const CDB_ATOM_ITERM* clock_1 = atom->get_input_term_by_type(DB_CLOCK1);
    if (!has_any(a, {CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT}) ||
        a.test(CDB_RAM_ADDRESS_CLOCK) == b.test(CDB_RAM_ADDRESS_CLOCK) || !cdb_is_connected(clock_0) ||
        !cdb_is_connected(clock_1))
        return {0};
    return {clock_0->get_source() != clock_1->get_source() || clock_0->is_inverted() != clock_1->is_inverted()};
}

RAM_SETTINGS bist_enable(const CDB_ATOM_NODE*, int32_t)
{
    return {cfg_is_on("medium_ram_allow_use_of_bist_feature")};
}

RAM_SETTINGS ecc_enable(const CDB_ATOM_NODE* atom, int32_t group_index)
{
    enum : uint32_t { ENABLED = 1, ENABLED_WITHOUT_PIPELINE = 2 };
    if (!CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ENABLE_ECC) || !is_one_of(group_index, {0, 1}))
        return {};
    ZTL_ENUM_BASE pipeline_stage;
    ASM_MODEL::s_cga_interface->get_enum_data(atom, CGA_ENUM_ECC_PIPELINE_STAGE, &pipeline_stage);
    return {group_index == 0 && pipeline_stage.get_int_value() == 0 ? ENABLED_WITHOUT_PIPELINE : ENABLED};
}

struct MEAB_ATOM_ROW {
    ASMDB_ARCH_GROUP_TYPE type;
    const char* name;
    RAM_SETTINGS (*rule)(const CDB_ATOM_NODE* atom, int32_t group_index);
    RAM_ENCODING encoding = RAM_ENCODING::SETTING;
};

constexpr MEAB_ATOM_ROW k_meab_atom_rows[] = {
    {ASMDB_AT_RAM_USE_EXTENDED_READ_PULSE_LOWBECK, "ASM_RAM_USE_EXTENDED_READ_PULSE_LOWBECK", extended_read_pulse},
    {ASMDB_AT_RAM_USE_EXTENDED_WRITE_PULSE_RENWICK, "ASM_RAM_USE_EXTENDED_WRITE_PULSE_RENWICK", extended_write_pulse},
    {ASMDB_AT_RAM_BIST_ENABLE, "ASMRAM_RAM_BIST_ENABLE", bist_enable, RAM_ENCODING::CGA_ENUM},
    {ASMDB_AT_RAM_ECC_ENABLE, "ASMRAM_RAM_ECC_ENABLE", ecc_enable, RAM_ENCODING::CGA_ENUM},
};

// Applies a rule to each atom in a medium block.
class ASM_RAM_MEAB_ATOM_WRITER : public ASM_RAM_ARCH_GROUP {
public:
    ASM_RAM_MEAB_ATOM_WRITER(const MEAB_ATOM_ROW& row, const ASMDB_ARCH_GROUP_BASE* group,
                             const ASM_RAM_MODEL_BASE* model)
        : ASM_RAM_ARCH_GROUP(group, model), m_row(row)
    {}

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (s_eab_index_meab == -1)
            return;
        for (const uint32_t value : m_row.rule(atom, m_asmdb_arch_group->get_index()))
            write(m_row.encoding, s_eab_index_meab, value, streams);
    }

private:
    const MEAB_ATOM_ROW& m_row;
};

// Whether a block's timing depends on the duty cycle of its clock.
class ASM_RAM_ENABLE_DCD : public ASM_RAM_ARCH_GROUP {
public:
    ASM_RAM_ENABLE_DCD(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    bool m_dcd_always_on = false;
    bool m_dcd_from_atom = true;
};

ASM_RAM_ENABLE_DCD::ASM_RAM_ENABLE_DCD(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model)
    : ASM_RAM_ARCH_GROUP(group, model)
{
    const bool is_medium = group->get_block_type() == BLOCK_MEAB;
    const bool is_large = group->get_block_type() == BLOCK_MRAM;
    if (base_family_is({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV})) {
        INTERNAL_ASSERT_TEXT(is_medium || is_large, "Unexpected Block");
        m_dcd_always_on = is_medium;
        m_dcd_from_atom = false;
    } else if (!base_family_is({DEV_FAMILY_GALTOR, DEV_FAMILY_WJW})) {
        INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_BORELL, "Unexpected_family");
    } else if (cfg_is_on("h4_ram_lock_patch") || cfg_is_on("obrelii_ram_lock_patch")) {
        m_dcd_always_on = true;
        WASMRAM_ASMRAM_DCD_ON.post();
    } else {
        INTERNAL_ASSERT_TEXT(is_medium || is_large, "Unexpected block");
        m_dcd_always_on = is_medium;
    }
}

void ASM_RAM_ENABLE_DCD::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = m_asmdb_arch_group->get_block_type();
    INTERNAL_ASSERT_TEXT(block_type == BLOCK_MEAB || block_type == BLOCK_MRAM, "Unexpected Ram Type");
    const int32_t block = asm_ram_get_current_block(block_type);
    if (block == -1)
        return;
    if (m_dcd_always_on)
        return mux_select(block, 1, streams);

    // Groups 0 and 1 are those of ports A and B.
    const int32_t other_port =
        CUT_RAM_UTIL::get_physical_port(atom) == CDB_RAM_PORT_A ? CDB_RAM_PORT_B : CDB_RAM_PORT_A;
    if (!m_dcd_from_atom || (asm_ram_is_packed(atom) && m_asmdb_arch_group->get_index() == other_port))
        return;
    uint32_t dcd_setting = 0;
    INTERNAL_ASSERT(s_cga_interface->get_enum_data(atom, CGA_ENUM_CLOCK_DUTY_CYCLE_DEPENDENCE, &dcd_setting));
    mux_select(block, dcd_setting, streams);
}

// One setting for all blocks of the type.
class ASM_RAM_USE_MIF : public ASM_RAM_END_OF_PHASE_WRITER {
public:
    using ASM_RAM_END_OF_PHASE_WRITER::ASM_RAM_END_OF_PHASE_WRITER;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        if (!get_used_blocks().empty())
            mux_select(0, 1, streams);
    }
};

} // namespace

RAM_WRITER asm_ram_make_option_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model)
{
    for (const MEAB_ATOM_ROW& row : k_meab_atom_rows)
        if (row.type == group->get_type())
            return std::make_unique<ASM_RAM_MEAB_ATOM_WRITER>(row, group, model);
    switch (group->get_type()) {
    case ASMDB_AT_RAM_ENABLE_DCD: return std::make_unique<ASM_RAM_ENABLE_DCD>(group, model);
    case ASMDB_AT_RAM_USE_MIF: return std::make_unique<ASM_RAM_USE_MIF>(group, model);
    default: return nullptr;
    }
}
