/*
 * Answers questions about the registers of a RAM mode and rewrites its flags when a register
 * changes to the other clock or clear. A mode is a set of flags, and a RAM_REGISTER holds no state
 * of the mode, only the names of the flags that describe one register. The move functions at the
 * end join the two: they shift the clock enables and toggle the clock selects, which have to
 * change together.
 */
#include "comp/asmram/asm_ram_flags.h"

#include <algorithm>

namespace {

// Not a swap: of two flags that are both set, the second remains.
void move_flag(CDB_RAM_MODE& mode, CDB_RAM_FLAG_ENUM first, CDB_RAM_FLAG_ENUM second)
{
    // Kept because first is overwritten before second is set. With only first set, the result is
    // only second, and the reverse; two clear flags stay clear.
    const bool had_first = mode.test(first);
    mode.set(first, !had_first && mode.test(second));
    mode.set(second, had_first);
}

} // namespace

bool has_any(const CDB_RAM_MODE& mode, RAM_FLAG_LIST flags)
{
    return std::ranges::any_of(flags, [&](CDB_RAM_FLAG_ENUM flag) { return mode.test(flag); });
}

void clear_flags(CDB_RAM_MODE& mode, RAM_FLAG_LIST flags)
{
    for (const CDB_RAM_FLAG_ENUM flag : flags)
        mode.clear(flag);
}

void copy_flags(CDB_RAM_MODE& to, const CDB_RAM_MODE& from, RAM_FLAG_LIST flags)
{
    // Flags that are clear in the source are cleared in the target too, so this is not a merge.
    for (const CDB_RAM_FLAG_ENUM flag : flags)
        to.set(flag, from.test(flag));
}

bool RAM_REGISTER::clock_is_crossed(const CDB_RAM_MODE& mode) const
{
    const bool clock = mode.test(clock_select);
    // Crossed means that the physical port differs in number from the selected clock. With clock 1
    // selected, a clear CDB_RAM_CLOCK1_PHYSICAL_PORT means port 0, hence crossed. An absent
    // register is never crossed.
    return mode.test(present) && get_physical_clock(mode, clock) != clock;
}

bool RAM_REGISTER::clear_is_crossed(const CDB_RAM_MODE& mode) const
{
    const bool clear = mode.test(clear_select);
    return mode.test(has_clear) && get_physical_clear(mode, clear) != clear;
}

void RAM_REGISTER::toggle_clock(CDB_RAM_MODE& mode) const
{
    // An absent register keeps its select flag. The physical port flags are left alone, so whether
    // the register is crossed must be asked again afterwards.
    if (mode.test(present))
        mode.set(clock_select, !mode.test(clock_select));
}

void RAM_REGISTER::toggle_clear(CDB_RAM_MODE& mode) const
{
    if (mode.test(has_clear))
        mode.set(clear_select, !mode.test(clear_select));
}

// Source may describe a different register than this one, which lets settings pass between
// registers; an absent source also clears the flags here.
void RAM_REGISTER::copy(CDB_RAM_MODE& to, const CDB_RAM_MODE& from, const RAM_REGISTER& source) const
{
    to.set(present, from.test(source.present));
    to.set(clock_select, from.test(source.clock_select));
    to.set(has_clear, from.test(source.has_clear));
    to.set(clear_select, from.test(source.clear_select));
}

bool get_physical_clock(const CDB_RAM_MODE& mode, bool clock)
{
    // The flag's value is the port number itself, so false is port 0 and not a missing port.
    return mode.test(clock ? CDB_RAM_CLOCK1_PHYSICAL_PORT : CDB_RAM_CLOCK0_PHYSICAL_PORT);
}

bool get_physical_clear(const CDB_RAM_MODE& mode, bool clear)
{
    return mode.test(clear ? CDB_RAM_CLEAR1_PHYSICAL_PORT : CDB_RAM_CLEAR0_PHYSICAL_PORT);
}

bool any_uses_clock(RAM_REGISTER_LIST registers, const CDB_RAM_MODE& mode, bool clock)
{
    return std::ranges::any_of(registers, [&](const RAM_REGISTER& reg) { return reg.uses_clock(mode, clock); });
}

bool any_names_clear(RAM_REGISTER_LIST registers, const CDB_RAM_MODE& mode, bool clear)
{
    return std::ranges::any_of(registers, [&](const RAM_REGISTER& reg) { return reg.names_clear(mode, clear); });
}

bool any_is_present(RAM_REGISTER_LIST registers, const CDB_RAM_MODE& mode)
{
    return std::ranges::any_of(registers, [&](const RAM_REGISTER& reg) { return mode.test(reg.present); });
}

bool input_registers_use_clock(const CDB_RAM_MODE& mode, bool clock)
{
    return any_uses_clock(k_input_registers, mode, clock);
}

bool output_register_uses_clock(const CDB_RAM_MODE& mode, bool clock)
{
    return k_data_out_register.uses_clock(mode, clock);
}

bool is_clock_used(const CDB_RAM_MODE& mode, bool clock)
{
    return input_registers_use_clock(mode, clock) || output_register_uses_clock(mode, clock);
}

bool input_registers_use_clear(const CDB_RAM_MODE& mode, bool clear)
{
    return std::ranges::any_of(k_input_registers, [&](const RAM_REGISTER& reg) { return reg.uses_clear(mode, clear); });
}

bool output_register_uses_clear(const CDB_RAM_MODE& mode, bool clear)
{
    return k_data_out_register.names_clear(mode, clear);
}

bool is_clear_used(const CDB_RAM_MODE& mode, bool clear)
{
    return input_registers_use_clear(mode, clear) || output_register_uses_clear(mode, clear);
}

void move_input_enables(CDB_RAM_MODE& mode)
{
    // Where both enables of a pair are set, the higher one remains, so a second call does not
    // restore that state.
    move_flag(mode, CDB_RAM_INPUT_CE_ENA0, CDB_RAM_INPUT_CE_ENA1);
    move_flag(mode, CDB_RAM_INPUT_CE_ENA2, CDB_RAM_INPUT_CE_ENA3);
    move_flag(mode, CDB_RAM_CORE_CE_ENA0, CDB_RAM_CORE_CE_ENA1);
    move_flag(mode, CDB_RAM_CORE_CE_ENA2, CDB_RAM_CORE_CE_ENA3);
}

void move_output_enable(CDB_RAM_MODE& mode)
{
    // The arguments run the other way from the input pairs: if both enables are set, ENA0 remains.
    move_flag(mode, CDB_RAM_OUTPUT_CE_ENA1, CDB_RAM_OUTPUT_CE_ENA0);
}

void move_input_registers(RAM_REGISTER_LIST registers, CDB_RAM_MODE& mode)
{
    // The enables are moved once for the whole mode, whichever registers are listed, so splitting
    // the list over two calls would move them back. A register listed twice would likewise be
    // toggled back to its first clock.
    move_input_enables(mode);
    for (const RAM_REGISTER& reg : registers)
        reg.toggle_clock(mode);
}

void move_output_register(CDB_RAM_MODE& mode)
{
    move_output_enable(mode);
    k_data_out_register.toggle_clock(mode);
}
