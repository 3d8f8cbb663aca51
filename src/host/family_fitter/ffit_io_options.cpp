/*
 * Carries the project's pin assignments over to the netlist. The function at the end walks the
 * atoms and hands each pin to four helpers in turn. The first two translate an assigned text into
 * a device enum and write it to the pin's buffers; a text that doesn't translate leaves the
 * buffers as they were and makes the overall result false, yet the walk goes on to the remaining
 * pins.
 */
#include "host/family_fitter/ffit_io_options.h"

#include "host/place_route/pnr_connections.h"
#include "platform/base/message.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/toolbox/cut_atom_io.h"

#include <fmt/format.h>

namespace {

std::optional<std::string> read_text(const CDB_ATOM_NODE* pin, ACF_VARIABLE_TYPE_ENUM variable)
{
    const HDB_OPTION* option = HDB_OPTION::get_option(pin->get_instance_name(), variable);
    return option ? std::optional(option->get_value_str()) : std::nullopt;
}

// Returns false whether or not it posts, so a caller can return it directly as its own verdict.
bool refuse(const CDB_ATOM_NODE* pin, std::string_view setting, const std::string& value, bool post_error)
{
    if (post_error)
        msg_post_error(fmt::format("Can't give pin \"{}\" the {} \"{}\": the device has no such setting",
                                   pnr_name_of(pin), setting, value));
    return false;
}

// Only a pin that drives has a strength.
bool apply_drive_strength(const CDB_ATOM_NODE* pin, bool post_error)
{
    CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_output_buffer(pin);
    const std::optional<std::string> text = read_text(pin, ACF_PIN_DRIVE_STRENGTH);
    // A pin without an output buffer passes whatever its text says, since the text is translated
    // only after this return.
    if (!buffer || !text)
        return true;
    const DEV_CURRENT_STRENGTH_ENUM strength = dstr_get_dev_current_strength_enum_by_string(*text);
    if (strength == DEV_CURRENT_STRENGTH_INVALID)
        return refuse(pin, "drive strength", *text, post_error);
    buffer->set(CGA_ENUM_CURRENT_STRENGTH_ENUM, strength);
    return true;
}

// Both buffers of a pin see the termination.
bool apply_termination(const CDB_ATOM_NODE* pin, bool post_error)
{
    const std::optional<std::string> text = read_text(pin, ACF_PIN_TERMINATION);
    if (!text)
        return true;
    const DEV_OCT_IMPEDANCE_MATCHING_ENUM termination = dstr_get_dev_oct_impedance_matching_enum_by_string(*text);
    if (termination == DEV_OCT_IMPEDANCE_MATCHING_INVALID)
        return refuse(pin, "on-chip termination", *text, post_error);
    // Either buffer may be absent; a pin that has both gets the same value on each.
    for (CDB_ATOM_NODE* buffer : {CUT_ATOM_IO::get_input_buffer(pin), CUT_ATOM_IO::get_output_buffer(pin)})
        if (buffer)
            buffer->set(CGA_ENUM_OCT_TYPE, termination);
    return true;
}

// Has no verdict to give. Without an assignment the pin keeps the value it already has.
void apply_pci_clamp_diode(CDB_ATOM_NODE* pin)
{
    if (const auto* option = HDB_BOOL_OPTION::get_bool_option(pin->get_instance_name(), ACF_PCI_CLAMP_DIODE))
        pin->set(CGA_BOOL_PCI_IO, option->get_value());
}

// The negative pad is the one on the complement of the buffer.
void mark_differential_pads(CDB_ATOM_NODE* pin, const DEV_PAD_INFO& pads)
{
    const DEV_IO_STANDARD_DESC* standard = pads.get_default_desc_for_io_standard(pin->get_io_standard());
    const bool is_negative = pnr_is_negative_pad(pin);
    const bool is_differential = standard && standard->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL);
    // Both marks are written even when false, so a repeated run clears old ones. Only the positive
    // mark depends on the standard: a single-ended pin that isn't on a negative pad gets false
    // twice.
    pin->set(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, is_negative);
    pin->set(CGA_BOOL_DIFFERENTIAL_POSITIVE_PIN, is_differential && !is_negative);
}

} // namespace

bool ffit_apply_io_options(CDB_ATOM_NETLIST& netlist, const DEV_PAD_INFO& pads, bool post_errors)
{
    bool are_valid = true;
    for (CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (!atom->is_pin())
            continue;
        // The &= doesn't short-circuit, so a pin with a refused drive strength still gets its
        // termination applied and reported.
        are_valid &= apply_drive_strength(atom, post_errors);
        are_valid &= apply_termination(atom, post_errors);
        apply_pci_clamp_diode(atom);
        mark_differential_pads(atom, pads);
    }
    return are_valid;
}
