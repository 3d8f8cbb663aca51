// Which registers a block uses, and which clock, clear and clock enable each of them takes.
#include "comp/asmram/writers/asm_ram.h"
#include "platform/base/internal_error.h"

namespace {

template <CDB_RAM_FLAG_ENUM FLAG>
RAM_SETTINGS not_flag(const RAM_BLOCK& block)
{
    return {!block.has(FLAG)};
}

// Clocks

template <const RAM_REGISTER& REGISTER>
RAM_SETTINGS clock_of(const RAM_BLOCK& block)
{
    return setting_if(block.has(REGISTER.present), block.has(REGISTER.clock_select));
}

void require_same_clock(const RAM_BLOCK& block, const RAM_REGISTER& first, const RAM_REGISTER& second)
{
    if (block.has(first.clock_select) != block.has(second.clock_select))
        INTERNAL_ERROR_FMT("clock_index == static_cast<DWORD>(ram_mode.test({}) ? 1 : 0)",
                           id_text(second.clock_select));
}

template <const RAM_REGISTER& FIRST, const RAM_REGISTER& SECOND>
RAM_SETTINGS clock_of_both(const RAM_BLOCK& block)
{
    if (!block.has(FIRST.present))
        return clock_of<SECOND>(block);
    if (block.has(SECOND.present))
        require_same_clock(block, FIRST, SECOND);
    return clock_of<FIRST>(block);
}

RAM_SETTINGS clock_of_all_inputs(const RAM_BLOCK& block)
{
    RAM_SETTINGS clocks;
    for (const RAM_REGISTER& reg : k_input_registers)
        if (block.has(reg.present))
            clocks.push_back(block.has(reg.clock_select));
    return clocks;
}

// An output latch with a clear runs from the clock of the address that it reads.
bool has_cleared_latch(const RAM_BLOCK& block)
{
    return block.has(CDB_RAM_REG_DATA_OUT_CLEAR) && !block.has(CDB_RAM_REG_DATA_OUT);
}

RAM_SETTINGS output_clock_a(const RAM_BLOCK& block)
{
    if (!has_cleared_latch(block))
        return clock_of<k_data_out_register>(block);
    const bool reads_at_b = block.has(CDB_RAM_DUAL_PORT) && !block.has(CDB_RAM_BIDIR_DUAL_PORT);
    return {reads_at_b && block.mode_of(PORT_B).test(CDB_RAM_ADDRESS_CLOCK)};
}

RAM_SETTINGS output_clock_b(const RAM_BLOCK& block)
{
    if (!has_cleared_latch(block))
        return clock_of<k_data_out_register>(block);
    require_same_clock(block, k_address_register, k_read_enable_register);
    return {block.has(CDB_RAM_ADDRESS_CLOCK)};
}

// Clears

RAM_SETTINGS byte_enable_clear(const RAM_BLOCK& block)
{
    return setting_if(block.has(CDB_RAM_REG_BYTE_ENABLE), block.has(CDB_RAM_BYTE_ENABLE_CLEAR));
}

RAM_SETTINGS data_in_clear(const RAM_BLOCK& block)
{
    return setting_if(block.has(CDB_RAM_REG_DATA_IN) && block.has(CDB_RAM_REG_DATA_IN_CLEAR),
                      block.has(CDB_RAM_DATA_IN_CLEAR));
}

template <const RAM_REGISTER& REGISTER>
RAM_SETTINGS clear_of(const RAM_BLOCK& block)
{
    return setting_if(block.has(REGISTER.has_clear), block.has(REGISTER.clear_select));
}

template <const RAM_REGISTER& REGISTER>
RAM_SETTINGS clear_of_present(const RAM_BLOCK& block)
{
    if (block.has(REGISTER.has_clear) && !block.has(REGISTER.present))
        INTERNAL_ERROR_FMT("!(ram_mode.test({}))", id_text(REGISTER.has_clear));
    return clear_of<REGISTER>(block);
}

template <const RAM_REGISTER& REGISTER>
RAM_SETTINGS has_clear(const RAM_BLOCK& block)
{
    return setting_if(block.has(REGISTER.present), block.has(REGISTER.has_clear));
}

template <const RAM_REGISTER& REGISTER>
RAM_SETTINGS has_clear_unless_large(const RAM_BLOCK& block)
{
    if (block.has(REGISTER.present))
        INTERNAL_ASSERT_TEXT(block.type == BLOCK_SEAB || block.type == BLOCK_MEAB, "Unknown Block type");
    return has_clear<REGISTER>(block);
}

void require_output_clear_family(const ASMDB_ARCH_GROUP_BASE&)
{
    INTERNAL_ASSERT_TEXT(base_family_is(k_deep_meab_families) || base_family_is(k_read_write_address_families),
                         "unexpected family");
}

RAM_SETTINGS output_has_clear(const RAM_BLOCK& block)
{
    const bool clears_unregistered = base_family_is(k_deep_meab_families);
    return setting_if(clears_unregistered || block.has(CDB_RAM_REG_DATA_OUT), block.has(CDB_RAM_REG_DATA_OUT_CLEAR));
}

RAM_SETTINGS latch_has_clear(const RAM_BLOCK& block)
{
    return {has_cleared_latch(block)};
}

RAM_SETTINGS output_clear_target(const RAM_BLOCK& block)
{
    enum : uint32_t { NOTHING, REGISTER, LATCH };
    if (!is_one_of(block.group_index, {PORT_A, PORT_B}))
        return {};
    const CDB_RAM_MODE mode = block.mode_of(static_cast<PORT_NAME>(block.group_index));
    return {!mode.test(CDB_RAM_REG_DATA_OUT_CLEAR) ? NOTHING : mode.test(CDB_RAM_REG_DATA_OUT) ? REGISTER : LATCH};
}

template <RAM_INPUT_PORT_TYPE INPUT>
RAM_SETTINGS line_is_used(const RAM_BLOCK& block)
{
    return {block.uses(INPUT, block.group_index)};
}

// Clock enables. Port A has enables 0 and 2, and port B 1 and 3.

void require_enable_select_family(const ASMDB_ARCH_GROUP_BASE&)
{
    INTERNAL_ASSERT_TEXT(base_family_is(k_deep_meab_families), "Unexpected Family");
}

// `own` are the enable flags of the registers at hand, and `other` those of the port's other registers.
RAM_SETTINGS select_enable(const RAM_BLOCK& block, PORT_NAME port, RAM_FLAG_LIST own, RAM_FLAG_LIST other,
                           bool may_fall_back = true)
{
    const uint32_t first = port;
    const uint32_t second = first + 2;
    const auto has = [&](RAM_FLAG_LIST enables, uint32_t number) { return block.has(std::data(enables)[number]); };
    // The later families have a group for each enable, and need one for registers that asked for none.
    const bool index_selects_enable = !base_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON});
    const auto choose = [&](uint32_t enable) {
        return setting_if(!index_selects_enable || block.group_index == static_cast<int32_t>(enable), enable);
    };

    if (has(own, first) || has(own, second))
        return choose(has(own, first) ? first : second);
    INTERNAL_ASSERT_TEXT(!has_any(block.mode, own), "ENA1 and ENA3 can't be set on the A side");
    return index_selects_enable && may_fall_back && has(other, first) ? choose(second) : RAM_SETTINGS{};
}

RAM_SETTINGS input_enable_a(const RAM_BLOCK& block)
{
    return select_enable(block, PORT_A, k_input_enable_flags, k_core_enable_flags);
}

RAM_SETTINGS core_enable_a(const RAM_BLOCK& block)
{
    return select_enable(block, PORT_A, k_core_enable_flags, k_input_enable_flags);
}

RAM_SETTINGS input_enable_b(const RAM_BLOCK& block)
{
    INTERNAL_ASSERT_TEXT(!has_any(block.mode, {CDB_RAM_INPUT_CE_ENA0, CDB_RAM_INPUT_CE_ENA2}),
                         "ENA0,ENA2 can't be set on the b side");
    return select_enable(block, PORT_B, k_input_enable_flags, k_core_enable_flags);
}

RAM_SETTINGS core_enable_b(const RAM_BLOCK& block)
{
    INTERNAL_ASSERT_TEXT(!has_any(block.mode, {CDB_RAM_CORE_CE_ENA0, CDB_RAM_CORE_CE_ENA2}),
                         "ENA0 and ENA2 can't be set on the B side");
    return select_enable(block, PORT_B, k_core_enable_flags, k_input_enable_flags,
                         !k_read_enable_register.uses_clock(block.mode, false));
}

RAM_SETTINGS output_enable(const RAM_BLOCK& block)
{
    return setting_if(has_any(block.mode, k_output_enable_flags), !block.has(CDB_RAM_OUTPUT_CE_ENA0));
}

constexpr RAM_BLOCK_ROW checked(RAM_BLOCK_ROW row, RAM_BLOCK_ROW::GROUP_CHECK check)
{
    row.check_at_construction = check;
    return row;
}

constexpr RAM_BLOCK_ROW k_rows[] = {
    {ASMDB_AT_RAM_REG_DATA_OUT, "ASM_RAM_REG_DATA_OUT", flag<CDB_RAM_REG_DATA_OUT>},
    {ASMDB_AT_RAM_REG_DATA_OUT_B, "ASM_RAM_REG_DATA_OUT_B", flag<CDB_RAM_REG_DATA_OUT>, PORT_B},

    {ASMDB_AT_RAM_SELECT_CLK_BYTE_ENABLE_B, "ASM_RAM_SELECT_CLK_BYTE_ENABLE_B", clock_of<k_byte_enable_register>,
     PORT_B},
    {ASMDB_AT_RAM_SELECT_CLK_INPUT_HALVERN_MRAM, "ASM_RAM_SELECT_CLK_INPUT_HALVERN_MRAM", clock_of_all_inputs},
    {ASMDB_AT_RAM_SELECT_CLK_INPUT_HALVERN_MRAM_B, "ASM_RAM_SELECT_CLK_INPUT_HALVERN_MRAM_B", clock_of_all_inputs,
     PORT_B},
    {ASMDB_AT_RAM_SELECT_CLK_DATA_B, "ASM_RAM_SELECT_CLK_DATA_B", clock_of<k_data_in_register>, PORT_B},
    {ASMDB_AT_RAM_SELECT_CLK_DATA_OUT, "ASM_RAM_SELECT_CLK_DATA_OUT", output_clock_a},
    {ASMDB_AT_RAM_SELECT_CLK_DATA_OUT_B, "ASM_RAM_SELECT_CLK_DATA_OUT_B", output_clock_b, PORT_B},
    {ASMDB_AT_RAM_SELECT_CLK_READ_ADDRESS_B, "ASM_RAM_SELECT_CLK_READ_ADDRESS_B", clock_of<k_address_register>, PORT_B},
    {ASMDB_AT_RAM_SELECT_CLK_READ_ENABLE_B, "ASM_RAM_SELECT_CLK_READ_ENABLE_B", clock_of<k_read_enable_register>,
     PORT_B},
    {ASMDB_AT_RAM_SELECT_CLK_READ_ENABLE_READ_ADDRESS_B, "ASM_RAM_SELECT_CLK_READ_ENABLE_READ_ADDRESS_B",
     clock_of_both<k_address_register, k_read_enable_register>, PORT_B},
    {ASMDB_AT_RAM_SELECT_CLK_BYTE_ENABLE_DATA_B, "ASM_RAM_SELECT_CLK_BYTE_ENABLE_DATA_B",
     clock_of_both<k_byte_enable_register, k_data_in_register>, PORT_B},

    {ASMDB_AT_RAM_USE_CE, "ASM_RAM_USE_CE", line_is_used<CLOCK_ENABLE>},
    {ASMDB_AT_RAM_ENABLE_CE_INPUT, "ASM_RAM_ENABLE_CE_INPUT", not_flag<CDB_RAM_INPUT_REG_BYPASS_CE>},
    {ASMDB_AT_RAM_ENABLE_CE_INPUT_B, "ASM_RAM_ENABLE_CE_INPUT_B", not_flag<CDB_RAM_INPUT_REG_BYPASS_CE>, PORT_B},
    {ASMDB_AT_RAM_ENABLE_CE_OUTPUT, "ASM_RAM_ENABLE_CE_OUTPUT", not_flag<CDB_RAM_OUTPUT_REG_BYPASS_CE>},
    {ASMDB_AT_RAM_ENABLE_CE_OUTPUT_B, "ASM_RAM_ENABLE_CE_OUTPUT_B", not_flag<CDB_RAM_OUTPUT_REG_BYPASS_CE>, PORT_B},
    checked({ASMDB_AT_RAM_CE_SELECT_INPUT, "ASM_RAM_CE_SELECT_INPUT", input_enable_a}, require_enable_select_family),
    checked({ASMDB_AT_RAM_CE_SELECT_INPUT_B, "ASM_RAM_CE_SELECT_INPUT_B", input_enable_b, PORT_B},
            require_enable_select_family),
    checked({ASMDB_AT_RAM_CE_SELECT_CORE, "ASM_RAM_CE_SELECT_CORE", core_enable_a}, require_enable_select_family),
    checked({ASMDB_AT_RAM_CE_SELECT_CORE_B, "ASM_RAM_CE_SELECT_CORE_B", core_enable_b, PORT_B},
            require_enable_select_family),
    {ASMDB_AT_RAM_CE_SELECT_OUTPUT, "ASM_RAM_CE_SELECT_OUTPUT", output_enable},
    {ASMDB_AT_RAM_CE_SELECT_OUTPUT_B, "ASM_RAM_CE_SELECT_OUTPUT_B", output_enable, PORT_B},

    {ASMDB_AT_RAM_SELECT_CLR_BYTE_ENABLE_B, "ASM_RAM_SELECT_CLR_BYTE_ENABLE_B", byte_enable_clear, PORT_B},
    {ASMDB_AT_RAM_SELECT_CLR_DATA_B, "ASM_RAM_SELECT_CLR_DATA_B", data_in_clear, PORT_B},
    {ASMDB_AT_RAM_SELECT_CLR_DATA_OUT, "ASM_RAM_SELECT_CLR_DATA_OUT", clear_of<k_data_out_register>},
    {ASMDB_AT_RAM_SELECT_CLR_DATA_OUT_B, "ASM_RAM_SELECT_CLR_DATA_OUT_B", clear_of<k_data_out_register>, PORT_B},
    {ASMDB_AT_RAM_SELECT_CLR_READ_ADDRESS_B, "ASM_RAM_SELECT_CLR_READ_ADDRESS_B", clear_of_present<k_address_register>,
     PORT_B},
    {ASMDB_AT_RAM_SELECT_CLR_READ_ENABLE_B, "ASM_RAM_SELECT_CLR_READ_ENABLE_B",
     clear_of_present<k_read_enable_register>, PORT_B},
    {ASMDB_AT_RAM_USE_CLR, "ASM_RAM_USE_CLR", line_is_used<CLEAR>},
    {ASMDB_AT_RAM_USE_CLR_BYTE_ENABLE, "ASM_RAM_USE_CLR_BYTE_ENABLE", has_clear<k_byte_enable_register>},
    {ASMDB_AT_RAM_USE_CLR_BYTE_ENABLE_B, "ASM_RAM_USE_CLR_BYTE_ENABLE_B", has_clear<k_byte_enable_register>, PORT_B},
    {ASMDB_AT_RAM_USE_CLR_READ_ADDRESS, "ASM_RAM_USE_CLR_READ_ADDRESS", has_clear<k_address_register>},
    {ASMDB_AT_RAM_USE_CLR_READ_ADDRESS_B, "ASM_RAM_USE_CLR_READ_ADDRESS_B", has_clear<k_address_register>, PORT_B},
    {ASMDB_AT_RAM_USE_CLR_DATA_IN, "ASM_RAM_USE_CLR_DATA_IN", has_clear_unless_large<k_data_in_register>},
    {ASMDB_AT_RAM_USE_CLR_DATA_IN_B, "ASM_RAM_USE_CLR_DATA_IN_B", has_clear_unless_large<k_data_in_register>, PORT_B},
    checked({ASMDB_AT_RAM_USE_CLR_DATA_OUT, "ASM_RAM_USE_CLR_DATA_OUT", output_has_clear}, require_output_clear_family),
    checked({ASMDB_AT_RAM_USE_CLR_DATA_OUT_B, "ASM_RAM_USE_CLR_DATA_OUT_B", output_has_clear, PORT_B},
            require_output_clear_family),
    {ASMDB_AT_RAM_USE_CLR_DATA_OUT_LATCH, "ASM_RAM_USE_CLR_DATA_OUT_LATCH", latch_has_clear},
    {ASMDB_AT_RAM_USE_CLR_DATA_OUT_LATCH_B, "ASM_RAM_USE_CLR_DATA_OUT_LATCH_B", latch_has_clear, PORT_B},
    {ASMDB_AT_RAM_USE_CLR_READ_ENABLE_B, "ASM_RAM_USE_CLR_READ_ENABLE_B", has_clear<k_read_enable_register>, PORT_B},
    {ASMDB_AT_RAM_USE_CLR_WRITE_ENABLE, "ASM_RAM_USE_CLR_WRITE_ENABLE",
     has_clear_unless_large<k_write_enable_register>},
    {ASMDB_AT_RAM_OUTCLR_ENABLE, "ASMRAM_OUTCLR_ENABLE", output_clear_target, PORT_A, RAM_ENCODING::CGA_ENUM},
};

} // namespace

std::span<const RAM_BLOCK_ROW> asm_ram_get_register_rows()
{
    return k_rows;
}
