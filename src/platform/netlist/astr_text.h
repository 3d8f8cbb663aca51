// The texts of the enumerations of the netlist.
//
// The values of enumerated parameters belong to hundreds of enumerations, which code uses as plain integers. Their
// texts come from one registry, astr_values.def, in which an enumeration goes by its name.
#pragma once

#include "platform/ids/cdb_atom_type.h"
#include "platform/ids/cga_bitvec_data.h"
#include "platform/ids/cga_enum_data.h"
#include "platform/ids/cga_int_data.h"
#include "platform/ids/cga_uint_data.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/netlist/cdb_types.h"

#include <optional>
#include <string>
#include <string_view>

/// A value that the registry lacks is shown as its number.
std::string astr_get_user_string(std::string_view enumeration, int value);
/// The inverse, without regard to case; nothing for any other text.
std::optional<int> astr_find_value(std::string_view enumeration, std::string_view text);

/// The same through a parameter, whose enumeration may be one of the device's. False when the value has no text.
bool astr_get_enum_data_user_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string* text);
/// That text in capitals, with underscores for blanks.
bool astr_get_enum_data_debug_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string* text);
std::optional<int> astr_find_enum_data_value(CGA_ENUM_DATA_ENUM parameter, std::string_view text);
/// False for a parameter whose values are known only by number.
bool astr_enum_data_has_texts(CGA_ENUM_DATA_ENUM parameter);

std::string astr_get_user_string(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type);
/// A parameter's text is the name of its id in lower case, without the prefix: "io_standard".
std::string astr_get_user_string(CGA_UINT_DATA_ENUM parameter);
std::string astr_get_user_string(CGA_ENUM_DATA_ENUM parameter);
std::string astr_get_user_string(CGA_INT_DATA_ENUM parameter);
std::optional<CGA_ENUM_DATA_ENUM> astr_get_cga_enum_data_enum_by_string(std::string_view text);
std::optional<CGA_BITVEC_DATA_ENUM> astr_get_cga_bitvec_data_enum_by_string(std::string_view text);

/// The names of port and atom types: their enumerators without prefix and suffix, such as "DATA_A" and "LCELL_COMB".
/// Look-ups disregard case, and answer the bound of the enumeration for any other text.
class DBS_TRANSLATOR {
public:
    static std::string get_debug_string_name(DB_INPUT_PORT_TYPE port);
    static std::string get_debug_string_name(DB_OUTPUT_PORT_TYPE port);
    static std::string get_debug_string_name(CDB_ATOM_TYPE type);

    static DB_INPUT_PORT_TYPE get_input_port_type_by_string(std::string_view text);
    static DB_OUTPUT_PORT_TYPE get_output_port_type_by_string(std::string_view text);
    static CDB_ATOM_TYPE get_atom_type_by_string(std::string_view text);
    static bool exists_input_port_type_by_string(std::string_view text);
    static bool exists_output_port_type_by_string(std::string_view text);
    static bool exists_atom_type_by_string(std::string_view text);
};
