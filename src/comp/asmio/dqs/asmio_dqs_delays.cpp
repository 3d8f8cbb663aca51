// Where the delay chains of a DQS group take their control codes from.
#include "comp/asmio/asmio_ddr_input_select.h"
#include "comp/asmio/dqs/asmio_dqs.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"

namespace {

// Delay control and offset control ports are both walked over this width, bits 0 to 5.
constexpr int k_control_code_width = 6;

// Each edge of the die lies between two DLLs, and each DLL has one offset control for each of its two edges.
struct DLL_POSITION {
    // Which of the two DLLs on the destination's edge drives it, as judged by their coordinates.
    bool is_second;
    std::optional<int> offset_control_z; // nothing for a destination that neither reaches
};

// Coordinates count from 0, so a die of size 80 along an axis has 79 as its last one.
int get_last(DEV_LOCATION_ENUM coordinate)
{
    const DEV_BASIC_INFO* info = ASM_MODEL::s_ddb_proxy->get_basic_info();
    return info->get_location_by_enum(coordinate)->get_int_data(DEV_LOCATION_DESC_INT_SIZE) - 1;
}

// A destination on a horizontal edge compares X and expects offset control 1; on a vertical edge
// it compares Y and expects 2. With the destination at X 30, a DLL at X 0 gives 30 < 0, so it is
// the first, and a DLL at X 79 gives 30 < 79, so it is the second. Equal X means first, but equal
// Y means second.
DLL_POSITION along_edge(bool is_horizontal, const DEV_LOCATION& dll, const DEV_LOCATION& destination)
{
    if (is_horizontal)
        return {destination[DEV_LOCATION_X] < dll[DEV_LOCATION_X], 1};
    return {destination[DEV_LOCATION_Y] >= dll[DEV_LOCATION_Y], 2};
}

// Works from coordinates alone. A corner touches both axes and counts as horizontal, because Y
// decides the result; a place inside the die fails the assertion.
bool lies_on_horizontal_edge(const DEV_LOCATION& location)
{
    const auto is_at_end = [&](auto axis) { return location[axis] == 0 || location[axis] == get_last(axis); };
    INTERNAL_ASSERT_TEXT(is_at_end(DEV_LOCATION_Y) || is_at_end(DEV_LOCATION_X), "could not compute DLL location");
    return is_at_end(DEV_LOCATION_Y);
}

// Works from the pad's side flags, each read only where the pad has it. Left and right are tested
// first, so they win over top and bottom, unlike at a corner in the overload above.
bool lies_on_horizontal_edge(const DEV_PAD& pad)
{
    const auto is = [&](auto side) { return pad.is_valid_bool_enum(side) && pad.get_bool_data(side); };
    if (is(DEV_PAD_BOOL_IS_LEFT) || is(DEV_PAD_BOOL_IS_RIGHT))
        return false;
    INTERNAL_ASSERT_TEXT(is(DEV_PAD_BOOL_IS_TOP) || is(DEV_PAD_BOOL_IS_BOTTOM), "Unknown Destination Location");
    return true;
}

// This family has only two DLLs: one at the top, and one at the bottom right.
DLL_POSITION locate_galtor_dll(const DEV_LOCATION& dll, const DEV_LOCATION& destination)
{
    constexpr int k_columns_right_of_dll = 2;
    const int top = get_last(DEV_LOCATION_Y), right = get_last(DEV_LOCATION_X);
    // Any DLL outside the top row is taken for the second one, and the assertion below then holds
    // it to its exact place: if the last column is 50, that is X 48, Y 0.
    const bool is_second = dll[DEV_LOCATION_Y] != top;
    INTERNAL_ASSERT_TEXT(!is_second ||
                             (dll[DEV_LOCATION_X] == right - k_columns_right_of_dll && dll[DEV_LOCATION_Y] == 0),
                         "Unable to find DLL");
    // This test comes before the one for the bottom, so the bottom right corner is treated as part
    // of the right edge and gets offset control 2 of the second DLL.
    if (destination[DEV_LOCATION_Y] == top || destination[DEV_LOCATION_X] == right)
        return {is_second, is_second ? 2 : 1};
    if (destination[DEV_LOCATION_Y] == 0)
        return {is_second, is_second ? 1 : 2};
    // Elsewhere, as on the left edge, the DLL is still known but no offset control reaches. That
    // is acceptable for plain delay codes; get_dll_source rejects it for offset codes.
    return {is_second, std::nullopt};
}

// For an input that a DLL or an offset control drives.
ASM_DDR_INPUT_SELECT get_dll_source(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_NODE* source_dll = iterm->get_source_node();
    INTERNAL_ASSERT((source_dll != NULL) && (source_dll->is_dll() || source_dll->is_dll_offset_ctrl()));
    const DEV_DIE_INFO* die = ASM_MODEL::s_ddb_proxy->get_die_info();
    const DEV_LOCATION dll = die->get_location(source_dll->get_location_index());
    const DEV_LOCATION destination = die->get_location(iterm->get_my_node()->get_location_index());

    DLL_POSITION position;
    // Families differ in how the destination's edge is found, by die coordinates or by the pad's
    // side, and GALTOR has a layout of its own. position is set on every path that goes on, since
    // an unknown family is an error.
    if (asmio_family_is({DEV_FAMILY_WJW, DEV_FAMILY_BORELL}))
        position = along_edge(lies_on_horizontal_edge(destination), dll, destination);
    else if (asmio_is_castline_family())
        position = along_edge(lies_on_horizontal_edge(asmio_get_dev_pad(iterm->get_my_node())), dll, destination);
    else if (asmio_family_is({DEV_FAMILY_GALTOR}))
        position = locate_galtor_dll(dll, destination);
    else
        INTERNAL_ERROR("unknown family for get_dll_source");

    // Only a wire from an offset output to an offset input selects an offset control. In any other
    // case the DLL itself is the answer, and the Z coordinate is not looked at.
    if (!iterm->is_used_as(DB_OFFSET_CTRL_IN) || !iterm->get_source()->is_used_as(DB_OFFSET_CTRL_OUT))
        return position.is_second ? ASM_DDR_INPUT_SELECT_SECOND_DLL : ASM_DDR_INPUT_SELECT_FIRST_DLL;
    INTERNAL_ASSERT_TEXT(position.offset_control_z, "could not compute DLL location");
    // Cross-checks the placement: the control that drives the wire must be the one that serves the
    // destination's edge. The choice of text only fits the message to the expected number.
    INTERNAL_ASSERT_TEXT(dll[DEV_LOCATION_Z] == *position.offset_control_z,
                         *position.offset_control_z == 1 ? "z_src == 1" : "z_src == 2");
    return position.is_second ? ASM_DDR_INPUT_SELECT_DLL2 : ASM_DDR_INPUT_SELECT_DLL1;
}

ASM_DDR_INPUT_SELECT get_control_source(const CDB_ATOM_ITERM* iterm)
{
    if (iterm->is_vcc_or_gnd()) {
        // A constant offset would contradict the enabled offset control, since this port is asked
        // about only when that is enabled.
        INTERNAL_ASSERT_TEXT(
            !iterm->is_used_as(DB_OFFSET_CTRL_IN),
            "dqs_delay_chain error:  dqs_offsetctrl_enable==true but offsetctrlin is connected to vcc/gnd");
        // Turns the constant into its effect at the port. VCC on an active-high port and GND on an
        // active-low one both give ASM_DDR_INPUT_SELECT_VCC; the two other pairs give GND.
        const bool is_active = iterm->is_vcc() == iterm->get_my_node()->is_active_high(iterm->get_port_type());
        return is_active ? ASM_DDR_INPUT_SELECT_VCC : ASM_DDR_INPUT_SELECT_GND;
    }
    const CDB_ATOM_NODE* source = iterm->get_source_node();
    if (!source->is_dll() && !source->is_dll_offset_ctrl())
        return ASM_DDR_INPUT_SELECT_CORE;
    // A code straight from a DLL must arrive uninverted, as the result can name only the DLL and
    // not a polarity.
    INTERNAL_ASSERT(!iterm->is_inverted());
    return get_dll_source(iterm);
}

// One multiplexer serves all bits of the port.
ASMIO_SETTING select_control_source(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int width)
{
    // Stays empty when no bit is connected, so that no source is reported for an unused port.
    ASMIO_SETTING result;
    for (int bit = 0; bit < width; ++bit) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, bit);
        if (!cdb_is_connected(iterm))
            continue;
        const ASM_DDR_INPUT_SELECT temp_result = get_control_source(iterm);
        // The first connected bit fixes the source and the later ones must agree. Constants may
        // mix: bits of VCC, GND and VCC pass and give VCC. GND followed by a core signal fails.
        if (!result)
            result = temp_result;
        else if (result == ASM_DDR_INPUT_SELECT_VCC || result == ASM_DDR_INPUT_SELECT_GND)
            INTERNAL_ASSERT((temp_result == ASM_DDR_INPUT_SELECT_VCC) || (temp_result == ASM_DDR_INPUT_SELECT_GND));
        else
            INTERNAL_ASSERT(temp_result == result);
    }
    return result;
}

ASMIO_SETTING select_delay_chain_input(const ASMIO_DQS_SITE& site)
{
    const bool has_offset = asmio_read_as(site.atom, CGA_BOOL_DQS_OFFSET_CTRL_ENABLE, "dqs_offsetctrl_enable");
    if (site.type() == ASMDB_AT_MIO_DQS_UPDATE_ENABLE_SELECT)
        return select_control_source(site.atom, DB_DQS_UPDATE_ENABLE, 1);
    // With the offset control disabled, the offset select falls back to the delay control port, so
    // both selects then name the same source.
    const bool is_offset = has_offset && site.type() == ASMDB_AT_MIO_DQS_OFFSET_CTRL_SELECT;
    return select_control_source(site.atom, is_offset ? DB_OFFSET_CTRL_IN : DB_DELAY_CTRL_IN, k_control_code_width);
}

// Only atoms on a leveled clock and dividers have a say. Undriven bits are skipped, and with none
// driven the result is empty.
ASMIO_SETTING select_leveling_dll(const ASMIO_DQS_SITE& site)
{
    if (!asmio_uses_leveled_clock(site.atom) && !site.atom->is_io_clock_divider())
        return std::nullopt;
    ASMIO_SETTING dll_loc;
    for (int bit = 0; bit < k_control_code_width; ++bit) {
        const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_DELAY_CTRL_IN, bit);
        if (!cdb_is_driven(iterm))
            continue;
        asmio_check_driver(
            iterm, {{DB_DELAY_CTRL_OUT}, "out_type == DB_DELAY_CTRL_OUT", CDB_KIND_DLL, "source->is_dll()", nullptr});
        const ASM_DDR_INPUT_SELECT dll = get_dll_source(iterm);
        // For the first driven bit value_or compares dll with itself and passes; from then on each
        // bit must come from the same DLL as the ones before.
        INTERNAL_ASSERT_TEXT(dll_loc.value_or(dll) == dll,
                             "dll_loc == this->get_dll_source(source, atom, DB_DELAY_CTRL_IN, DB_DELAY_CTRL_OUT)");
        dll_loc = dll;
    }
    return dll_loc;
}

// Two kinds of atom can answer, and a group may hold both. The enable atom speaks only when the
// group has no enable control; otherwise its BYPASSED would contradict the control's answer.
ASMIO_SETTING select_enable_delay(const ASMIO_DQS_SITE& site)
{
    enum : uint32_t { BYPASSED = 0, REGISTERED = 1, HALF_CYCLE_LATER = 2 };
    if (site.atom->is_dqs_enable_ctrl())
        return asmio_read_as(site.atom, CGA_BOOL_DELAY_DQS_ENABLE_BY_HALF_CYCLE, "delay_dqs_enable_by_half_cycle")
                   ? HALF_CYCLE_LATER
                   : REGISTERED;
    if (site.atom->is_dqs_enable() && !site.has(ASMIO_DQS_ENABLE_CTRL))
        return BYPASSED;
    return std::nullopt;
}

ASMIO_SETTING select_zero_phase_delay(const ASMIO_DQS_SITE& site)
{
    const CDB_ATOM_NODE* atom = site.atom;
    const bool is_delayed = asmio_read_as(atom, CGA_BOOL_USE_DELAYED_CLOCK, "use_delayed_clock");
    const bool is_shifted = asmio_read_as(atom, CGA_BOOL_USE_PHASECTRL_CLOCK, "use_phasectrl_clock");
    const bool is_bypassed = asmio_read_as(atom, CGA_BOOL_BYPASS_INPUT_REGISTER, "bypass_input_register");
    const uint32_t delay = asmio_read_as(atom, CGA_UINT_PHASE_SETTING_FOR_DELAYED_CLOCK, "delayed_clock_setting");
    // Kept as the enum value, not as a flag, because a transfer register switched at run time
    // counts as present: only the plain FALSE value lets the next test leave the setting open.
    const int transfer = asmio_read_as(atom, CGA_ENUM_ADD_PHASE_TRANSFER_REG, "add_phase_transfer_reg");
    // No register of such an atom runs on the zero-phase clock.
    if (is_bypassed && is_shifted && transfer == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE)
        return std::nullopt;
    // The delay setting counts only with use_delayed_clock on. A setting of 2 gives 2 with it and
    // 0 without it.
    return is_delayed ? delay : 0;
}

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_DQS_DELAY_CHAIN_INPUT_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_UPDATE_ENABLE_SELECT, ASMDB_AT_MIO_DQS_DELAY_CTRL_SELECT, ASMDB_AT_MIO_DQS_OFFSET_CTRL_SELECT},
     asmio_ask_dqs(CDB_KIND_DQS_DELAY_CHAIN, select_delay_chain_input, {.resolve = asmio_get_own_dqs_index})},
    {"ASMIO_MIO_LEVELING_DLL_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_LEVELING_DLL_SELECT},
     asmio_ask_dqs(select_leveling_dll)},
    {"ASMIO_MIO_DQS_DELAY_DQS_ENABLE_BY_HALF_CYCLE",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_DELAY_DQS_ENABLE_BY_HALF_CYCLE},
     asmio_ask_dqs(select_enable_delay)},
    {"ASMIO_MIO_DQS_DELAY_DQS_ZERO_PHASE_CLK_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_ZERO_PHASE_CLK_SELECT},
     asmio_ask_dqs(CDB_KIND_OUTPUT_PHASE_ALIGNMENT, select_zero_phase_delay, {.needs_index = true})},
};

} // namespace
