// Small questions about atoms and the device that the pin model and all writers ask.
#pragma once

#include "comp/h/asmcc_model_export.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/ids/dev_pad_data.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

class DEV_IO_STANDARD_DESC;
class DEV_PAD;

#define asmio_debug_print DEBUG_PRINTF

// Both -1 and -2 mean "no such block".
constexpr bool asmio_is_index(int32_t index)
{
    return index >= 0;
}

template <class VALUE>
bool asmio_is_one_of(VALUE value, std::initializer_list<VALUE> values)
{
    return std::ranges::find(values, value) != values.end();
}

// Families

using ASMIO_FAMILIES = std::initializer_list<DEV_FAMILY_ENUM>;

inline bool asmio_family_is(ASMIO_FAMILIES base_families)
{
    return asmio_is_one_of(ASM_MODEL::s_base_family, base_families);
}
inline bool asmio_is_castline_family()
{
    return asmio_family_is({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV});
}
inline bool asmio_is_fifth_generation()
{
    return asmio_family_is({DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV});
}
// Whether the pin model serves the base family.
bool asmio_is_modular_io_family(DEV_FAMILY_ENUM base_family);
// All three end the run with "Unsupported Family". The second accepts the families that the pin model serves but the
// given ones.
void asmio_require_family(ASMIO_FAMILIES base_families);
void asmio_require_family_except(ASMIO_FAMILIES base_families);
inline void asmio_require_modular_io_family()
{
    asmio_require_family_except({});
}

// Parameters

// A parameter that the atom lacks is an internal error with that text.
template <class ID>
CGA_VALUE_OF<ID> asmio_read(const CDB_ATOM_NODE* atom, ID id, std::string_view failure)
{
    const CGA_VALUE_OF<ID>* value = atom->parameters().find(id);
    INTERNAL_ASSERT_TEXT(value != nullptr, failure);
    return *value;
}

[[noreturn]] void asmio_report_failed_read(CGA_KIND kind, const std::string& id, const char* variable,
                                           const char* atom_name);

// The same, where the error quotes the read: "s_cga_interface->get_bool_data(atom, CGA_BOOL_..., &variable)".
template <class ID>
CGA_VALUE_OF<ID> asmio_read_as(const CDB_ATOM_NODE* atom, ID id, const char* variable, const char* atom_name = "atom")
{
    const CGA_VALUE_OF<ID>* value = atom->parameters().find(id);
    if (!value)
        asmio_report_failed_read(CGA_TRAITS<ID>::kind, id_text(id), variable, atom_name);
    return *value;
}

// Connections

inline bool asmio_is_connected(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index = 0)
{
    return cdb_is_connected(atom->get_input_term_by_type(port, index));
}
inline bool asmio_is_connected(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint16_t index = 0)
{
    return cdb_is_connected(atom->get_output_term_by_type(port, index));
}
// Connected, and not to a constant.
inline bool asmio_is_driven(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index = 0)
{
    return cdb_is_driven(atom->get_input_term_by_type(port, index));
}
// Null when the output drives nothing.
CDB_ATOM_NODE* asmio_get_first_fanout(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint16_t index = 0);
// What the pad drives, which must be an input buffer; null when it drives nothing.
CDB_ATOM_NODE* asmio_get_input_buffer(const CDB_ATOM_NODE* pad);

// The inversion rule. A signal is inverted when its terminal says so, and a constant when it is not the level at which
// the port floats. Nothing for an unconnected port.
std::optional<bool> asmio_get_inversion(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index = 0);

// Who must drive a control input. Each text is the internal error of its test.
struct ASMIO_DRIVER_RULE {
    std::vector<DB_OUTPUT_PORT_TYPE> ports; // any of these
    std::string wrong_port;
    CDB_ATOM_BASIC_TYPE kind = CDB_KIND_DQS_CONFIG;
    const char* wrong_kind = "source->is_dqs_config()";
    const char* not_direct = "asm_is_direct_connection(source, iterm)"; // null allows any routing
};

// The driver check, for an input that carries a signal. Answers the driving output.
const CDB_ATOM_OTERM* asmio_check_driver(const CDB_ATOM_ITERM* iterm, const ASMIO_DRIVER_RULE& rule);
// The same for bits 0 to width - 1 of a port; one without a signal is the internal error `missing`.
void asmio_check_drivers(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int width, const ASMIO_DRIVER_RULE& rule,
                         std::string_view missing);

// The device

// Of the place where the atom lies. A place that the die does not describe is an internal error that quotes the read
// of `gid` into `variable`.
DEV_PHYS_IMPL_ENUM asmio_get_phys_impl(const CDB_ATOM_NODE* atom, const char* variable = "phys_impl_temp",
                                       const char* gid = "gid");
// The name of a place within its block, such as "rsc_select" or "io_config2"; the place must have one.
const std::string& asmio_get_place_name(DEV_GLOBAL_ID gid);
// The device's pad of the I/O that the element or the atom lies in; there must be one.
const DEV_PAD& asmio_get_dev_pad(DEV_GLOBAL_ID gid);
const DEV_PAD& asmio_get_dev_pad(const CDB_ATOM_NODE* atom);

// The I/O standard of a pad atom, as the device describes it for that pad.
struct ASMIO_STANDARD {
    explicit ASMIO_STANDARD(const CDB_ATOM_NODE* pad_atom);

    DEV_IO_STANDARD_ENUM id;
    bool is_differential = false;
    bool is_pseudo_differential = false;
    bool uses_true_input = false;
    bool uses_true_output = false;
};

DEV_IO_STANDARD_ENUM asmio_read_io_standard(const CDB_ATOM_NODE* pad_atom);

// A developer's file. One that cannot be written is worth a debug line, not the run.
void asmio_write_debug_file(const std::string& path, std::string_view text);
