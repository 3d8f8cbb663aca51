// The cells of the input, output and bidirectional pin tables that take more than one question to fill.
#pragma once

#include "comp/rpt/pins/rpt_pins.h"

// Declares free functions that each turn one pin atom into the text of a single table cell. The
// atom is enough for many of them. The bank and load cells also take the pad info, and the input
// register, power-up and turbo bit cells take the base device family. Values come back as strings,
// so the caller handles no enum or number itself.
enum class RPT_PIN_SIDE { INPUT, OUTPUT };

std::string rpt_get_pin_bank_text(const DEV_PAD_INFO& pad_info, const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_combinational_fanout_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_registered_fanout_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_global_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_input_register_text(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM base_family);
std::string rpt_get_pin_output_register_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_powers_up_text(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM base_family);
std::string rpt_get_pin_turbo_bit_text(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM base_family);
std::string rpt_get_pin_slew_rate_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_tri_primitive_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_pre_emphasis_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_differential_voltage_text(const CDB_ATOM_NODE* pin);
// A bidirectional pin has an input side and an output side, so the caller states which one this
// cell is about.
std::string rpt_get_pin_oct_text(const CDB_ATOM_NODE* pin, RPT_PIN_SIDE side);
std::string rpt_get_pin_termination_control_block_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_io_bypass_out_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_current_strength_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_duty_cycle_control_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_duty_cycle_delay_text(const CDB_ATOM_NODE* pin);
std::string rpt_get_pin_load_text(const DEV_PAD_INFO& pad_info, const CDB_ATOM_NODE* pin);
