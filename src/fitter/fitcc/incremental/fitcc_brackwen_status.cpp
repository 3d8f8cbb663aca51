// The report texts of the states of a Brackwen assignment.
#include "fitter/fitcc/incremental/fitcc_brackwen_impl.h"

#include <array>
#include <utility>

namespace {

// Turns the status of a Brackwen assignment into fixed English text by searching a constant table,
// with this text as the answer for a value the table lacks. The pin source check prints the result
// when it refuses an output. The lookup changes no state, so it can be called at any time and in
// any order.
constexpr const char* k_undefined_status = "Status undefined";

// The array's size is written out and must follow the entries. One entry too many does not
// compile, but a size that is too large does: the spare places are filled with status value zero
// and a null text, which a search could return if no earlier entry has that value. A new status
// therefore needs both its line here and a size raised by one, from 48 to 49 for the first. The
// order of the entries matters only if a status is listed twice, as the first one wins.
constexpr std::array<std::pair<BW_ASSIGN_STATUS, const char*>, 48> k_status_texts = {{
    {BW_ASSIGN_NOT_INITIALIZED, "assignment not initialized"},
    {BW_ASSIGN_INITIALIZED, "assignment initialized successfully"},
    {BW_ASSIGN_READY_TO_CONNECT, "the atoms in the assignments are ready to be connected in the netlist"},
    {BW_ASSIGN_NO_PIN_RESERVATION_REQUIRED, "no pin reservation required"},
    {BW_ASSIGN_PIN_RESERVED_WITHOUT_SOURCE, "pin reserved successfully but no valid source signal"},
    {BW_ASSIGN_CONNECTED, "connection made successfully"},
    {BW_ASSIGN_OTERM_NOT_FOUND, "oterm of given name name not found: so is invalid"},
    {BW_ASSIGN_UNSUPPORTED_PORT_TYPE, "oterm has an unsupported port type: so is invalid"},
    {BW_ASSIGN_NOT_TAPPABLE, "oterm of not marked on wysiwyg atom as tappable"},
    {BW_ASSIGN_INPUT_PIN_PAD, "oterm is the physical pad of an input pin"},
    {BW_ASSIGN_NEGATIVE_DIFFERENTIAL_OUTPUT,
     "oterm is the physical pad of a negative differential output pin: so can't be converted to a bidir for tapping"},
    {BW_ASSIGN_DQS_PIN,
     "can't connect a DQS pin - DQS outputs don't have access to core routing, only dedicated access "
     "to DQ I/O registers"},
    {BW_ASSIGN_DDIO_OUTPUT_PAD,
     "oterm is the physical pad of a DDIO output pin: so can't be converted to a bidir for tapping"},
    {BW_ASSIGN_HSSI_OR_VREF_PIN,
     "oterm is the physical pad of a HSSI LVDS pin, or would require a new VREF pin: so is invalid"},
    {BW_ASSIGN_OUTPUT_WITHOUT_DATA_IN,
     "oterm is the physical pad of an output pin which has no DATA IN: so is invalid"},
    {BW_ASSIGN_FEEDS_PLL, "oterm feed a PLL enable, so can't fan-out to any other atom"},
    {BW_ASSIGN_OUTPUT_FED_BY_PLL, "oterm is the physical pad of an output pin which is fed by a PLL, so can't be "
                                  "probed by conversion to a bi-dir"},
    {BW_ASSIGN_DDIO_COMB_OUT, "oterm is COMB_OUT of a DDIO pin: so is invalid"},
    {BW_ASSIGN_DEDICATED_CLOCK, "atom is a dedicated clock: so is invalid"},
    {BW_ASSIGN_NO_FANOUT, "oterm has no fanout: so is invalid"},
    {BW_ASSIGN_CREATED_FOR_BRACKWEN,
     "atom was created for Brackwen: so may or may not be in next compilation. Not tappable."},
    {BW_ASSIGN_GROUP_OR_BUS, "oterm is a group or bus: so is invalid"},
    {BW_ASSIGN_CLOAKED, "oterm is cloaked - i.e. reserved for internal use: so is invalid"},
    {BW_ASSIGN_PIN_NAME_NOT_UNIQUE, "pin name not unique"},
    {BW_ASSIGN_NO_LOCATION_ASSIGNMENT, "didn't find a pin location assignment"},
    {BW_ASSIGN_LOCATION_NOT_USABLE,
     "pin location does not appear in the usable pins list: so it is either used or invalid"},
    {BW_ASSIGN_LOCATION_TAKEN, "pin location is already assigned to"},
    {BW_ASSIGN_LOCATION_REFUSED_BY_IO_MANAGER, "the IO manager tells us that pin location cannnot be used"},
    {BW_ASSIGN_SINK_NOT_FOR_INTERNAL_NODES,
     "the chosen sink cannot be used for Brackwen internal node to internal node connections"},
    {BW_ASSIGN_ROUTING_FAILED, "failed to route"},
    {BW_ASSIGN_LOCATION_NOT_PARSED, "location assignment not successfully parsed"},
    {BW_ASSIGN_LOCATION_NOT_IOC, "assigned location not a valid IOC location"},
    {BW_ASSIGN_SWITCHED_TO_COMB_OUT, "switched from a physical pad to a comb out"},
    {BW_ASSIGN_TAPWELL_TARGET_NOT_FOUND, "Tapwell - couldn't find a oterm matching the target name in the oterm map"},
    {BW_ASSIGN_TAPWELL_TARGET_PIN_NOT_VALID, "Tapwell - target is a device pin which isn't in the valid pins list"},
    {BW_ASSIGN_TAPWELL_TARGET_PIN_NOT_RESERVED,
     "Tapwell - target is a device pin which doesn't have a corresponding reserve pin assignment"},
    {BW_ASSIGN_TAPWELL_TARGET_PIN_WITHOUT_LOCATION,
     "Tapwell - target is a device pin which didn't have a location assignment. Attempt to assign one."},
    {BW_ASSIGN_TAPWELL_TARGET_NOT_A_PIN, "Tapwell - target is not a virtual or device pin"},
    {BW_ASSIGN_TAPWELL_NO_TARGET_ITERM, "Tapwell - no iterm found corresponding to the target oterm name"},
    {BW_ASSIGN_TAPWELL_LUT_MASK_SET, "Tapwell - assignment has set the LUT mask. No connection necessary."},
    {BW_ASSIGN_TAPWELL_SOURCE_NOT_FOUND, "Tapwell - couldn't find a oterm matching the source name in the oterm map"},
    {BW_ASSIGN_TAPWELL_SOURCE_WITHOUT_FANIN, "Tapwell - the source virtual pin has no fan-in nodes"},
    {BW_ASSIGN_TAPWELL_SOURCE_WITH_MANY_FANINS,
     "Tapwell - the source virtual pin has multiple fan-in nodes. Which to use?"},
    {BW_ASSIGN_ILLEGAL_CLOCK, "Clock is illegal"},
    {BW_ASSIGN_REGISTERS_WITHOUT_CLOCK, "A num_register has been set but no clock has been specified"},
    {BW_ASSIGN_CLOCK_WITHOUT_REGISTERS, "A clock has been specified but no num_register has been set"},
    {BW_ASSIGN_PIN_RESERVED_WITHOUT_CLOCK, "pin reserved successfully but no valid clock signal"},
    {BW_ASSIGN_UNKNOWN_ERROR, "unknown error"},
}};

} // namespace

// The result is a string literal, so it stays valid for the whole run and the caller must not free
// it. It can go straight to a "%s", as report_pin_source_check does. BW_ASSIGN_DDIO_COMB_OUT, for
// example, gives "oterm is COMB_OUT of a DDIO pin: so is invalid".
const char* FITCC_BRACKWEN_IMPL::convert_status_to_report_string(BW_ASSIGN_STATUS status)
{
    // Compares entry by entry instead of using the status as an index, so the table need not
    // follow the order or the numbering of the enumeration. The cost grows with the table, which
    // matters little for a text that is wanted only for a message.
    for (const auto& [value, text] : k_status_texts)
        if (value == status)
            return text;
    // Reached when no entry matches, such as for a status added to the enumeration but not to the
    // table. The caller still gets printable text, distinct from "unknown error", which belongs to
    // a status of its own.
    return k_undefined_status;
}
