// What all assembler plug-ins share: options, tests of atoms, walks over the routing, and the DIRT data of arch groups.
#pragma once

#include "platform/assembler/asmdb_types.h"
#include "platform/device/dev_types.h"
#include "platform/ids/cdb_atom_bits.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"

#include <string>
#include <string_view>
#include <vector>

class ASMDB_ARCH_GROUP_BASE;
class ASMDB_DIRT;
class CDB_ATOM_GENERIC;
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_RE_NODE;
class CDB_RE_OBJECT;
class DEV_BASIC_INFO;
class DEV_DIE_INFO;
class FIO_PATH;
class HDB_BOOL_OPTION;
class HDB_CHIP;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_ENUM_OPTION;
class HDB_INT_OPTION;
class HDB_STRING_OPTION;
enum ACF_ENUM_VALUE_ENUM : int;
enum ACF_SECTION_TYPE_ENUM : int;
enum ACF_VARIABLE_TYPE_ENUM : int;

// Options

// The chip's option, or else that of the default device options; null when neither is set.
const HDB_BOOL_OPTION* asmcc_get_bool_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                             ACF_VARIABLE_TYPE_ENUM variable);
const HDB_ENUM_OPTION* asmcc_get_enum_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                             ACF_VARIABLE_TYPE_ENUM variable);
const HDB_STRING_OPTION* asmcc_get_string_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                                 ACF_VARIABLE_TYPE_ENUM variable);
const HDB_INT_OPTION* asmcc_get_int_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                           ACF_VARIABLE_TYPE_ENUM variable);
// Looks in that section alone.
const HDB_BOOL_OPTION* asmcc_get_bool_option_from_section(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                                          ACF_VARIABLE_TYPE_ENUM variable,
                                                          ACF_SECTION_TYPE_ENUM section);
// The value in the last of the variable's sections that the action point has.
bool asmcc_get_bool_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, ACF_VARIABLE_TYPE_ENUM variable, bool default_value);
ACF_ENUM_VALUE_ENUM asmcc_get_enum_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, ACF_VARIABLE_TYPE_ENUM variable,
                                          ACF_ENUM_VALUE_ENUM default_value);

// A failure is a debug line, or an internal error when the switch `asmcc_corvani_assert` is on.
void asmcc_corvani_assert(bool condition, const char* text, const char* module, const char* file, int line);

// Devices

// The die that the device is cut down from, or the device itself.
DEV_DEVICE_ENUM asmcc_get_base_device(DEV_DEVICE_ENUM device);
// Writes a line with index, gid and location for each element of the kind.
void asm_dump_element(DEV_ELEMENT_ENUM element, const DEV_BASIC_INFO* basic_info, const DEV_DIE_INFO* die_info,
                      const FIO_PATH& path);

// Numbers in names

// All digits in order: "a1b2" gives 12, and a text without digits 0.
int32_t asm_get_index_from_string(std::string_view text);
// The digits that end the text: "a1b2" gives 2, and "a1b" 0.
int32_t asm_get_index_from_string_at_end(std::string_view text);
// All digits in order, or -1 when there is none. The other characters are appended to `rest`, which may be null.
int32_t asmcc_get_index_from_string2(std::string_view text, std::string* rest);

// Atoms

// False for a bit that is not legal for the atom.
bool asm_test_atom_bit(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit);
bool asmcc_float_has_programmable_invert(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index);
// Whether the atom is part of the hard processor system. `block_type` may be null.
bool asmcc_atom_is_hps_atom(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type);
// A tie or an inversion that the port cannot make is an internal error.
void asm_validate_port_polarity(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port);
bool asmcc_lcell_register_is_used(const CDB_ATOM_NODE* atom, bool is_pe_test_mode, DEV_FAMILY_ENUM base_family);

// Ties an input to VCC (true) or GND, creating its terminal when it has none. An input that is connected already must
// carry that level. With `with_routing` the atom's routing element gets the same.
void asmcc_clu_tie_iterm_to_vcc_or_gnd(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index, bool vcc_or_gnd,
                                       bool with_routing);
void asmcc_clu_tie_iterm_to_vcc_or_gnd(CDB_ATOM_GENERIC* atom, const std::string& port_name, uint16_t index,
                                       bool vcc_or_gnd, bool with_routing);
// The same for a terminal that exists, whatever it was connected to.
void asmcc_drive_iterm_to_vcc_or_gnd(CDB_ATOM_ITERM* iterm, bool vcc_or_gnd, bool with_routing);

// Routing. A BLC (block-level connection) element stands for one bit of a port of a block.

// Whether the output exists and has a fan-out.
bool asm_is_connected(const CDB_ATOM_OTERM* oterm);
bool asm_is_connected(const CDB_RE_OBJECT* re_oterm);
// Whether no routing element, or exactly two BLC elements, lie between the input and its source, which must be that
// atom.
bool asm_is_direct_connection(const CDB_ATOM_NODE* source_atom, const CDB_ATOM_ITERM* iterm);
bool asm_two_atoms_connected_via_blc(const CDB_ATOM_NODE* source_atom, const CDB_ATOM_ITERM* iterm);
// The atom output behind a routing output, seen through the cells that a structured-ASIC router added. May be null.
const CDB_ATOM_OTERM* asmcc_get_source_atom_oterm(const CDB_RE_OBJECT* re_oterm);
// False, with an empty name and an index of all ones, for an element that is no BLC.
bool asmcc_get_blc_re_string_name(const CDB_RE_NODE* source_re, DEV_ELEMENT_ENUM& block, std::string& direction,
                                  std::string& name, uint32_t& index);

// Whether an element of that type, BLC name and BLC index (-1 for any) lies upstream of the element that drives the
// input. `stop_at_boundary` ends the search where the core's routing begins; `found_index` may be null.
bool asmcc_check_for_specific_re_on_input_path(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index,
                                               CDB_RE_TYPE re_type, const std::string& blc_name, int32_t blc_index,
                                               bool stop_at_boundary, uint32_t* found_index);
// The same question for the fan-out of an output, depth first.
bool asmcc_check_for_specific_re_on_output_path(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                uint16_t port_index, CDB_RE_TYPE re_type, const std::string& blc_name,
                                                int32_t blc_index, uint32_t& found_index, CDB_RE_NODE** found_node,
                                                DEV_ELEMENT_ENUM& found_block);
bool asmcc_trace_fanout(const CDB_RE_OBJECT* re_oterm, CDB_RE_TYPE re_type, const std::string& blc_name,
                        int32_t blc_index, uint32_t& found_index, CDB_RE_NODE** found_node,
                        DEV_ELEMENT_ENUM& found_block);
// Appends, to an empty vector, the element through which the input's signal leaves the core's routing.
bool asmcc_find_core_res_to_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index,
                                  std::vector<CDB_RE_NODE*>& re_s);

// DIRT

// The DATA element of an arch group; null when the tree has no entry for it.
const ASMDB_DIRT* asm_get_dirt_for_arch_group(const ASMDB_DIRT* root_dirt, ASMDB_ARCH_GROUP_TYPE type, int32_t index,
                                              ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
const ASMDB_DIRT* asm_get_dirt_for_arch_group(const ASMDB_DIRT* root_dirt, const ASMDB_ARCH_GROUP_BASE* archgroup);
