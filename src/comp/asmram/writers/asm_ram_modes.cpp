// The settings that say how a block works: width, kind, and behaviour when it is read and written at once.
#include "comp/asmram/writers/asm_ram.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

using WIDTH_SETTINGS = std::map<uint32_t, uint32_t>;
// The codes do not rise with the width: 16 has 4 while 9 has 5. They have to be looked up and
// cannot be calculated from the width.
const WIDTH_SETTINGS k_write_modes = {{1, 0},  {2, 1},  {4, 2},  {8, 3},  {16, 4},  {9, 5},
                                      {18, 6}, {32, 7}, {36, 8}, {72, 9}, {144, 10}};
// Two widths share a code here, such as 8 and 10, which both give 5. Widths 9, 18 and 36 have no
// entry.
const WIDTH_SETTINGS k_halvernv_write_modes = {{1, 0},  {2, 1},  {4, 2},  {5, 2},  {8, 5},
                                               {10, 5}, {16, 6}, {20, 6}, {32, 8}, {40, 8}};

// The kinds of RAM in which a port reads the word that it writes.
constexpr RAM_FLAG_LIST k_reading_writers = {CDB_RAM_SINGLE_PORT, CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_PACKED};

// A width that the family's table lacks leaves the group without a setting and raises no error. A
// width of 9 gives 5 with the general table but nothing on Halvern V.
RAM_SETTINGS data_write_mode(const RAM_BLOCK& block)
{
    const WIDTH_SETTINGS& modes = base_family_is({DEV_FAMILY_HALVERNV}) ? k_halvernv_write_modes : k_write_modes;
    const auto found = modes.find(asm_ram_write_width(block.mode));
    return found == modes.end() ? RAM_SETTINGS{} : RAM_SETTINGS{found->second};
}

// The order of the tests decides when several flags are set: a ROM that is also flagged as
// single-port gives 0. A mode with none of these kinds gives an empty result, which the row of
// port B accepts and usage_mode() does not.
RAM_SETTINGS usage_mode_if_any(const RAM_BLOCK& block)
{
    enum : uint32_t { ROM, SINGLE_PORT, SEVERAL_PORTS };
    if (block.has(CDB_RAM_ROM))
        return {ROM};
    if (block.has(CDB_RAM_SINGLE_PORT))
        return {SINGLE_PORT};
    return setting_if(has_any(block.mode, {CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_QUAD_PORT}),
                      SEVERAL_PORTS);
}

RAM_SETTINGS usage_mode(const RAM_BLOCK& block)
{
    RAM_SETTINGS settings = usage_mode_if_any(block);
    // The value 0 stands for a ROM, so a missing kind has to be recognised by the empty result and
    // not by the value.
    INTERNAL_ASSERT_TEXT(!settings.empty(), "Unsupported RAM usage");
    return settings;
}

// Looks at the base family alone, so the group that is passed in has no name.
void require_family_with_memory(const ASMDB_ARCH_GROUP_BASE&)
{
    INTERNAL_ASSERT_TEXT(base_family_is(k_read_write_address_families) || base_family_is(k_port_address_families),
                         "Unexpected Family");
}

// A RAM with one port uses the block as a true dual-port one, unless it is built as a simple one.
RAM_SETTINGS true_dual_port_mode(const RAM_BLOCK& block)
{
    // In these families the rule for RAMs with one port holds in every type of block. In the
    // others, Sorrel and Quillon among them, it holds in a BLOCK_MEAB only.
    const bool single_port_rule_for_all_blocks =
        base_family_is(k_port_address_families) && !base_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON});
    const bool has_one_port =
        has_any(block.mode, {CDB_RAM_SINGLE_PORT, CDB_RAM_ROM}) && !block.has(k_built_as_dual_port);
    // The result is 0 or 1 and is not left out when false. On Sorrel, a plain single-port RAM
    // gives 1 in a BLOCK_MEAB and 0 in a BLOCK_MRAM, while a bidirectional or packed one gives 1
    // in both.
    return {has_any(block.mode, {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_PACKED}) ||
            (has_one_port && (block.type == BLOCK_MEAB || single_port_rule_for_all_blocks))};
}

// The setting is a template argument so that each constant yields a plain function that fits the
// rule field of a row.
template <uint32_t SETTING>
RAM_SETTINGS always(const RAM_BLOCK&)
{
    return {SETTING};
}

RAM_SETTINGS flow_through_mode(const RAM_BLOCK& block)
{
    return setting_if(has_any(block.mode, k_reading_writers), 1);
}

// Either same-port flag is enough, and both lead to the same value 1. The kind must also be one
// that reads what it writes, so a mode whose only kind is CDB_RAM_DUAL_PORT gets nothing.
RAM_SETTINGS new_data_mode(const RAM_BLOCK& block)
{
    return setting_if(has_any(block.mode, {CDB_RAM_SAME_PORT_NEW_DATA, CDB_RAM_SAME_PORT_OLD_DATA}) &&
                          has_any(block.mode, k_reading_writers),
                      1);
}

// Applies to Halvern V only. One configuration switch admits every kind, and the two others admit
// one kind each. A RAM that is neither single-port nor bidirectional passes without a switch.
void check_read_before_write(const RAM_BLOCK& block)
{
    if (!base_family_is({DEV_FAMILY_HALVERNV}) || cfg_is_on("hv_enable_all_read_before_write_modes"))
        return;
    if (block.has(CDB_RAM_SINGLE_PORT) && !cfg_is_on("hv_enable_sp_read_before_write_modes"))
        INTERNAL_ERROR("HV read before write mode in single port configuration is detected");
    if (block.has(CDB_RAM_BIDIR_DUAL_PORT) && !cfg_is_on("hv_enable_tdp_read_before_write_modes"))
        INTERNAL_ERROR("HV read before write mode in true dual port configuration is detected");
}

// The three option flags exclude each other, and their codes run against their numbers: option 2
// gives 1 and option 0 gives 3.
RAM_SETTINGS write_option(const RAM_BLOCK& block)
{
    constexpr uint32_t ASM_RAM_ILLEGAL_WRITE = 0;
    constexpr CDB_RAM_FLAG_ENUM read_before_write = CDB_RAM_WRITE_OPTION2;
    constexpr std::pair<CDB_RAM_FLAG_ENUM, uint32_t> modes[] = {
        {read_before_write, 1}, {CDB_RAM_WRITE_OPTION1, 2}, {CDB_RAM_WRITE_OPTION0, 3}};
    if (block.has(read_before_write))
        check_read_before_write(block);
    uint32_t write_mode = ASM_RAM_ILLEGAL_WRITE;
    for (const auto& [option, mode] : modes) {
        if (block.has(option)) {
            // A value other than 0 means that an earlier option was found. With options 1 and 0
            // both set, the second match finds 2 here and stops with an internal error.
            INTERNAL_ASSERT(write_mode == ASM_RAM_ILLEGAL_WRITE);
            write_mode = mode;
        }
    }
    return setting_if(write_mode != ASM_RAM_ILLEGAL_WRITE, write_mode);
}

// Needs the BLOCK_MEAB model class, since the cast gives null for another model and the assertion
// then fails. Both ports must be intrinsic ROMs for the result to be 1.
RAM_SETTINGS is_rom_only(const RAM_BLOCK& block)
{
    const auto* meab_model = dynamic_cast<const ASM_RAM_MODEL_DKN_MEAB*>(&block.model);
    INTERNAL_ASSERT(meab_model != NULL);
    return {meab_model->is_intrinsic_rom(block.eab_index, PORT_A) &&
            meab_model->is_intrinsic_rom(block.eab_index, PORT_B)};
}

RAM_SETTINGS voltage(const RAM_BLOCK& block)
{
    constexpr int millivolts_per_step = 100;
    // The row asks for unused blocks too, but outside Sorrel Secure they get no setting here. The
    // division drops the remainder, so 1150 millivolts give 11.
    return setting_if(block.is_used() || ASM_MODEL::s_user_family == DEV_FAMILY_SORREL_SECURE,
                      ASM_MODEL::s_chip->get_nominal_core_voltage() / millivolts_per_step);
}

// The index of the group, not the port of the row, selects the port: 0 is port A and anything else
// is port B. The other port matters too, because it can rule out the one-port case.
RAM_SETTINGS h3_delay(const RAM_BLOCK& block)
{
    enum : uint32_t { ONE_PORT = 1, NARROW_WRITE = 2, ERROR_CORRECTION = 4 };
    const CDB_RAM_MODE own = block.mode_of(block.group_index != 0 ? PORT_B : PORT_A);
    const CDB_RAM_MODE other = block.mode_of(block.group_index != 0 ? PORT_A : PORT_B);
    // Error correction on either port settles the result, so 4 is not combined with the other two
    // bits.
    if (own.test(CDB_RAM_ENABLE_ECC) || other.test(CDB_RAM_ENABLE_ECC))
        return {ERROR_CORRECTION};

    // The other port must have none of the listed kinds; one that is a ROM already makes this
    // false.
    const bool is_only_port =
        has_any(own, {CDB_RAM_SINGLE_PORT, CDB_RAM_ROM}) && !has_any(own, {k_built_as_dual_port, CDB_RAM_PACKED}) &&
        !has_any(other, {CDB_RAM_SINGLE_PORT, CDB_RAM_ROM, CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT});
    // What counts as narrow depends on the block: up to 18 bits in a BLOCK_MRAM, one bit in a
    // BLOCK_MEAB, and nothing in other types.
    const bool is_narrow = block.type == BLOCK_MRAM
                               ? has_any(own, {CDB_RAM_BY8, CDB_RAM_BY9, CDB_RAM_BY16, CDB_RAM_BY18})
                               : block.type == BLOCK_MEAB && own.test(CDB_RAM_BY1);
    const bool writes_narrowly = is_narrow && own.test(CDB_RAM_WRITE_OPTION0) && !own.test(CDB_RAM_ROM);
    // The two bits add up. A lone single-port RAM, one bit wide with write option 0 in a
    // BLOCK_MEAB, gives 1 + 2 = 3; a ROM of that shape gives 1.
    return {is_only_port * ONE_PORT + writes_narrowly * NARROW_WRITE};
}

// One rule may serve several groups: the sense-amplifier row reuses usage_mode and so also fails
// on a RAM without a kind. Rows that name PORT_B apply the same rule to that port.
constexpr RAM_BLOCK_ROW k_rows[] = {
    {ASMDB_AT_RAM_DATA_WRITE_MODE, "ASM_RAM_DATA_WRITE_MODE", data_write_mode},
    {ASMDB_AT_RAM_DATA_WRITE_MODE_B, "ASM_RAM_DATA_WRITE_MODE_B", data_write_mode, PORT_B},
    {ASMDB_AT_RAM_USAGE_MODE, "ASM_RAM_USAGE_MODE", usage_mode},
    {ASMDB_AT_RAM_USAGE_MODE_B, "ASM_RAM_USAGE_MODE_B", usage_mode_if_any, PORT_B},
    {ASMDB_AT_RAM_SENSE_AMP_MARGIN, "ASM_RAM_SENSE_AMP_MARGIN", usage_mode},
    {.type = ASMDB_AT_RAM_USE_TRUE_DUAL_PORT_MODE,
     .name = "ASM_RAM_USE_TRUE_DUAL_PORT_MODE",
     .rule = true_dual_port_mode,
     .check_at_construction = require_family_with_memory},
    {ASMDB_AT_RAM_USE_PACKED_MODE, "ASM_RAM_USE_PACKED_MODE", flag<CDB_RAM_PACKED>},
    {ASMDB_AT_RAM_ENABLE_ECC, "ASM_RAM_ENABLE_ECC", flag<CDB_RAM_ENABLE_ECC>},
    {ASMDB_AT_RAM_FLOW_THROUGH_MODE, "ASM_RAM_FLOW_THROUGH_MODE", flow_through_mode},
    {ASMDB_AT_RAM_FLOW_THROUGH_MODE_B, "ASM_RAM_FLOW_THROUGH_MODE_B", flow_through_mode, PORT_A}, // it has the kind
    {ASMDB_AT_RAM_NEW_DATA_MODE, "ASM_RAM_NEW_DATA_MODE", new_data_mode},
    {ASMDB_AT_RAM_NEW_DATA_MODE_B, "ASM_RAM_NEW_DATA_MODE_B", new_data_mode, PORT_B},
    {ASMDB_AT_RAM_WRITE_OPTION, "ASM_RAM_WRITE_OPTION", write_option},
    {ASMDB_AT_RAM_WRITE_OPTION_B, "ASM_RAM_WRITE_OPTION_B", write_option, PORT_B},
    {ASMDB_AT_RAM_ENABLE, "ASM_RAM_ENABLE", always<1>},
    {ASMDB_AT_RAM_ERAM_POWERDOWN, "ASMRAM_RAM_ERAM_POWERDOWN", always<0>, PORT_A, RAM_ENCODING::CGA_ENUM},
    {ASMDB_AT_RAM_IS_ROM_ONLY, "ASM_RAM_IS_ROM_ONLY", is_rom_only},
    {.type = ASMDB_AT_RAM_VOLTAGE, .name = "ASM_RAM_VOLTAGE", .rule = voltage, .includes_unused_blocks = true},
    {ASMDB_AT_RAM_H3_RAM_DELAY, "ASM_RAM_H3_RAM_DELAY", h3_delay},
};

} // namespace

// The span refers to a constant array with static storage, so callers may keep it.
std::span<const RAM_BLOCK_ROW> asm_ram_get_mode_rows()
{
    return k_rows;
}
