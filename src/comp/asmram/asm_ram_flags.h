// What the mode flags of a port say about its registers.
#pragma once

#include "platform/netlist/cdb_ram_info.h"

#include <initializer_list>

using RAM_FLAG_LIST = std::initializer_list<CDB_RAM_FLAG_ENUM>;

bool has_any(const CDB_RAM_MODE& mode, RAM_FLAG_LIST flags);
void clear_flags(CDB_RAM_MODE& mode, RAM_FLAG_LIST flags);
void copy_flags(CDB_RAM_MODE& to, const CDB_RAM_MODE& from, RAM_FLAG_LIST flags);

// A register of a port. Its two select flags choose clock 1 and clear 1 when they are set.
struct RAM_REGISTER {
    CDB_RAM_FLAG_ENUM present;
    CDB_RAM_FLAG_ENUM clock_select;
    CDB_RAM_FLAG_ENUM has_clear;
    CDB_RAM_FLAG_ENUM clear_select;

    bool uses_clock(const CDB_RAM_MODE& mode, bool clock) const
    {
        return mode.test(present) && mode.test(clock_select) == clock;
    }
    // An output latch can have a clear although there is no register.
    bool names_clear(const CDB_RAM_MODE& mode, bool clear) const
    {
        return mode.test(has_clear) && mode.test(clear_select) == clear;
    }
    bool uses_clear(const CDB_RAM_MODE& mode, bool clear) const
    {
        return mode.test(present) && names_clear(mode, clear);
    }

    // Whether the atom's number for the register's clock, or clear, is not that of the block's line that carries it.
    bool clock_is_crossed(const CDB_RAM_MODE& mode) const;
    bool clear_is_crossed(const CDB_RAM_MODE& mode) const;

    // These do nothing where there is no register, or no clear.
    void toggle_clock(CDB_RAM_MODE& mode) const;
    void toggle_clear(CDB_RAM_MODE& mode) const;

    void copy(CDB_RAM_MODE& to, const CDB_RAM_MODE& from) const { copy(to, from, *this); }
    // Takes the settings of another register.
    void copy(CDB_RAM_MODE& to, const CDB_RAM_MODE& from, const RAM_REGISTER& source) const;
    void remove(CDB_RAM_MODE& mode) const { clear_flags(mode, {present, clock_select, has_clear, clear_select}); }
};

inline constexpr RAM_REGISTER k_data_in_register{CDB_RAM_REG_DATA_IN, CDB_RAM_DATA_IN_CLOCK, CDB_RAM_REG_DATA_IN_CLEAR,
                                                 CDB_RAM_DATA_IN_CLEAR};
inline constexpr RAM_REGISTER k_byte_enable_register{CDB_RAM_REG_BYTE_ENABLE, CDB_RAM_BYTE_ENABLE_CLOCK,
                                                     CDB_RAM_REG_BYTE_ENABLE_CLEAR, CDB_RAM_BYTE_ENABLE_CLEAR};
inline constexpr RAM_REGISTER k_address_register{CDB_RAM_REG_READ_ADDRESS, CDB_RAM_ADDRESS_CLOCK,
                                                 CDB_RAM_REG_READ_ADDRESS_CLEAR, CDB_RAM_ADDRESS_CLEAR};
inline constexpr RAM_REGISTER k_read_enable_register{CDB_RAM_REG_READ_ENABLE, CDB_RAM_READ_ENABLE_CLOCK,
                                                     CDB_RAM_REG_READ_ENABLE_CLEAR, CDB_RAM_READ_ENABLE_CLEAR_SELECT};
inline constexpr RAM_REGISTER k_write_enable_register{CDB_RAM_REG_WRITE_ENABLE, CDB_RAM_WRITE_ENABLE_CLOCK,
                                                      CDB_RAM_WRITE_ENABLE_REG_CLEAR, CDB_RAM_WRITE_ENABLE_CLEAR};
inline constexpr RAM_REGISTER k_data_out_register{CDB_RAM_REG_DATA_OUT, CDB_RAM_DATA_OUT_CLOCK,
                                                  CDB_RAM_REG_DATA_OUT_CLEAR, CDB_RAM_DATA_OUT_CLEAR};

using RAM_REGISTER_LIST = std::initializer_list<RAM_REGISTER>;

inline constexpr RAM_REGISTER_LIST k_input_registers = {k_data_in_register, k_address_register, k_read_enable_register,
                                                        k_write_enable_register, k_byte_enable_register};
// Physical port A has the register of the block's write enable, and port B that of its read enable.
inline constexpr RAM_REGISTER_LIST k_port_a_input_registers = {k_write_enable_register, k_address_register,
                                                               k_data_in_register, k_byte_enable_register};
inline constexpr RAM_REGISTER_LIST k_port_b_input_registers = {k_read_enable_register, k_address_register,
                                                               k_data_in_register, k_byte_enable_register};

// A single-port RAM or a ROM that is built as a simple dual-port RAM, and so is read through port B.
inline constexpr CDB_RAM_FLAG_ENUM k_built_as_dual_port = CDB_RAM_SINGLE_PORT_IMPLEMENTED_IN_SIMPLE_DUAL_PORT;

inline constexpr RAM_FLAG_LIST k_width_flags = {CDB_RAM_BY1,  CDB_RAM_BY2,  CDB_RAM_BY4,  CDB_RAM_BY5,  CDB_RAM_BY8,
                                                CDB_RAM_BY9,  CDB_RAM_BY10, CDB_RAM_BY16, CDB_RAM_BY18, CDB_RAM_BY20,
                                                CDB_RAM_BY32, CDB_RAM_BY36, CDB_RAM_BY40, CDB_RAM_BY72, CDB_RAM_BY144};
inline constexpr RAM_FLAG_LIST k_input_enable_flags = {CDB_RAM_INPUT_CE_ENA0, CDB_RAM_INPUT_CE_ENA1,
                                                       CDB_RAM_INPUT_CE_ENA2, CDB_RAM_INPUT_CE_ENA3};
inline constexpr RAM_FLAG_LIST k_core_enable_flags = {CDB_RAM_CORE_CE_ENA0, CDB_RAM_CORE_CE_ENA1, CDB_RAM_CORE_CE_ENA2,
                                                      CDB_RAM_CORE_CE_ENA3};
inline constexpr RAM_FLAG_LIST k_output_enable_flags = {CDB_RAM_OUTPUT_CE_ENA0, CDB_RAM_OUTPUT_CE_ENA1};
inline constexpr RAM_FLAG_LIST k_bypass_flags = {CDB_RAM_INPUT_REG_BYPASS_CE, CDB_RAM_OUTPUT_REG_BYPASS_CE};
// Each is set when that clock or clear of the atom arrives on line 1 of the block.
inline constexpr RAM_FLAG_LIST k_physical_port_flags = {CDB_RAM_CLOCK0_PHYSICAL_PORT, CDB_RAM_CLOCK1_PHYSICAL_PORT,
                                                        CDB_RAM_CLEAR0_PHYSICAL_PORT, CDB_RAM_CLEAR1_PHYSICAL_PORT};

// The line of the block on which a clock, or a clear, of the atom arrives.
bool get_physical_clock(const CDB_RAM_MODE& mode, bool clock);
bool get_physical_clear(const CDB_RAM_MODE& mode, bool clear);

bool any_uses_clock(RAM_REGISTER_LIST registers, const CDB_RAM_MODE& mode, bool clock);
bool any_names_clear(RAM_REGISTER_LIST registers, const CDB_RAM_MODE& mode, bool clear);
bool any_is_present(RAM_REGISTER_LIST registers, const CDB_RAM_MODE& mode);

bool input_registers_use_clock(const CDB_RAM_MODE& mode, bool clock);
bool output_register_uses_clock(const CDB_RAM_MODE& mode, bool clock);
bool is_clock_used(const CDB_RAM_MODE& mode, bool clock);
bool input_registers_use_clear(const CDB_RAM_MODE& mode, bool clear);
bool output_register_uses_clear(const CDB_RAM_MODE& mode, bool clear);
bool is_clear_used(const CDB_RAM_MODE& mode, bool clear);

// Enables 0 and 2 go with clock 0, and 1 and 3 with clock 1. These give the registers those of the other clock.
void move_input_enables(CDB_RAM_MODE& mode);
void move_output_enable(CDB_RAM_MODE& mode);
// Put the registers, with their enables, on the other clock.
void move_input_registers(RAM_REGISTER_LIST registers, CDB_RAM_MODE& mode);
void move_output_register(CDB_RAM_MODE& mode);
