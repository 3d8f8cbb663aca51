// The routing, inversion, power-down and bias writers of the interface between the core and the transceivers.
#include "comp/asmjw/asmjw_interface.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "comp/h/asmjw_28nm_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>

namespace {

// The end marker of the port enumeration stands for no port; process_atom starts from it to tell
// whether the family model named one.
constexpr auto k_no_port = DB_MAX_INPUT_PORT_TYPE;

// Lets routing element types that are known here by number be used as constants beside the named
// ones.
constexpr CDB_RE_TYPE re_type(int type)
{
    return static_cast<CDB_RE_TYPE>(type);
}

constexpr CDB_RE_TYPE k_direct_line = re_type(1459);
constexpr CDB_RE_TYPE k_pclk_leim = CDB_RE_LEIM_ENUM;
constexpr CDB_RE_TYPE k_pclk_source = re_type(555);
// Lines that the input multiplexer accepts without writing a setting; it checks their polarity
// instead. The direct line is among them, although a fast multiplexer does select it by index.
constexpr CDB_RE_TYPE k_checked_lines[] = {CDB_RE_PCS_SIDE_LINE_ENUM, re_type(1458), k_direct_line, re_type(1461),
                                           re_type(1463)};

bool is_global_line(CDB_RE_TYPE type)
{
    return type == CDB_RE_LAB_CLOCK_ENUM || type == CDB_RE_GLOBAL_CLOCK_ENUM;
}

const ASM_RE_PROXY& re_proxy()
{
    INTERNAL_ASSERT(ASM_MODEL::s_re_proxy != nullptr);
    return *ASM_MODEL::s_re_proxy;
}

// The exclusive upper bound for the LAB line indexes that the input and PCLK multiplexers write.
uint32_t pia_lines_per_io()
{
    return ASM_MODEL::s_ddb_proxy->get_num_pia_lines_per_io();
}

const DEV_DIE_INFO& die()
{
    INTERNAL_ASSERT(ASM_MODEL::s_ddb_proxy != nullptr);
    return *ASM_MODEL::s_ddb_proxy->get_die_info();
}

} // namespace

uint32_t asmjw_inversion_bit(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port)
{
    // A tie is a constant and is compared with the port's floating level: VCC on a port that
    // floats low gives 1, VCC on one that floats high gives 0, and ground gives the reverse. The
    // connection's own inversion flag is not consulted here.
    if (iterm->is_vcc_or_gnd())
        return iterm->is_vcc() != atom->floats_high(port) ? 1 : 0;
    return iterm->is_inverted() ? 1 : 0;
}

// The routing frame.

void ASMJW_INTERFACE_ROUTING::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // An index of -1 means that this group has nothing to write for the atom, so the family model
    // is not asked.
    const auto [index, block_type] = resolved(atom);
    if (index == -1)
        return;
    INTERNAL_ASSERT(s_jw_model != nullptr);
    DB_INPUT_PORT_TYPE port = k_no_port;
    long port_index = -1;
    // These defaults hold unless the family model changes them: global lines are refused, and an
    // unconnected input is left unwritten. The value true matters only once writing unconnected
    // inputs is allowed.
    bool allow_global_connection = false, write_when_unconnected = false, unconnected_value = true;
    // The arch group's own index comes before the block index, as every family model reads them.
    s_jw_model->find_input_port_type(atom, block_type, m_asmdb_arch_group->get_type(), m_asmdb_arch_group->get_index(),
                                     index, port, port_index, allow_global_connection, write_when_unconnected,
                                     unconnected_value);
    // Both the port and its index must have been named; one without the other does not identify an
    // input.
    if (port == k_no_port || port_index == -1)
        return;
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, static_cast<uint16_t>(port_index));
    const ASMJW_INTERFACE_INPUT input{atom, iterm, port, index, allow_global_connection};
    // The connection is tested before anything reads the input term, since the steps below call
    // its methods directly. For routing writers other than the inverter, an unconnected input ends
    // here with nothing written.
    if (!cdb_is_connected(iterm)) {
        if (is_inverter() && write_when_unconnected)
            write_unconnected(input, unconnected_value, streams);
        return;
    }
    if (!is_inverter()) {
        // The polarity check comes before the exit for tied inputs, so a tied input is checked as
        // well, although no line is selected for it.
        asm_validate_port_polarity(atom, iterm, port);
        if (iterm->is_vcc_or_gnd())
            return;
    }
    write_from(input, streams);
}

// Every writer needs the element that drives its line; a routing that has none is as broken for one as for another.
CDB_RE_NODE* ASMJW_INTERFACE_ROUTING::first_source(const CDB_ATOM_ITERM* iterm)
{
    // The walk starts at the routing input that corresponds to the netlist input, which is how a
    // writer crosses from the netlist to the routing.
    CDB_RE_NODE* data_source = re_proxy().get_first_useful_re_source(iterm->get_equivalent_re_iterm());
    INTERNAL_ASSERT(data_source != NULL);
    return data_source;
}

// Continues the walk one useful element further up, for writers that must look behind the element
// that first_source found for the input. The node must have a single input.
CDB_RE_NODE* ASMJW_INTERFACE_ROUTING::first_source(const CDB_RE_NODE* node)
{
    CDB_RE_NODE* data_source = re_proxy().get_first_useful_re_source(node->get_single_iterm());
    INTERNAL_ASSERT(data_source != NULL);
    return data_source;
}

uint32_t ASMJW_INTERFACE_ROUTING::fast_mux_value(const CDB_RE_NODE* source, bool allow_global_connection)
{
    const uint32_t index = re_proxy().get_index(source);
    const CDB_RE_TYPE type = source->get_re_type();
    if (type == CDB_RE_DKN_LAB_LINE_ENUM)
        return 0;
    if (is_global_line(type)) {
        INTERNAL_ASSERT(allow_global_connection);
        return index + 1;
    }
    INTERNAL_ASSERT_TEXT(type == k_direct_line, "Illegal RE type");
    return index;
}

void ASMJW_FAST_MUX::write_from(const ASMJW_INTERFACE_INPUT& input, ASMDB_SETTING_STREAMS& streams)
{
    mux_select(static_cast<uint32_t>(input.index),
               fast_mux_value(first_source(input.iterm), input.allow_global_connection), streams);
}

void ASMJW_HSSI_PCLK_FAST_MUX::write_from(const ASMJW_INTERFACE_INPUT& input, ASMDB_SETTING_STREAMS& streams)
{
    // The line to select lies two useful elements up: the input is driven by a LEIM, and the LEIM
    // by the line. If the first element is something else, this multiplexer is not on the path and
    // nothing is written.
    const CDB_RE_NODE* leim = first_source(input.iterm);
    if (leim->get_re_type() != k_pclk_leim)
        return;
    mux_select(static_cast<uint32_t>(input.index), fast_mux_value(first_source(leim), input.allow_global_connection),
               streams);
}

void ASMJW_INPUT_MUX::write_from(const ASMJW_INTERFACE_INPUT& input, ASMDB_SETTING_STREAMS& streams)
{
    const CDB_RE_NODE* source = first_source(input.iterm);
    const CDB_RE_TYPE type = source->get_re_type();
    const uint32_t line_index = re_proxy().get_index(source);
    if (type == CDB_RE_DKN_LAB_LINE_ENUM) {
        // The index is written as the select value unchanged, so it must lie below the number of
        // lines per IO: with 40 lines, 39 is the highest that passes.
        INTERNAL_ASSERT_TEXT(line_index < pia_lines_per_io(), "line_index < s_ddb_proxy->get_num_pia_lines_per_io()");
        mux_select(static_cast<uint32_t>(input.index), line_index, streams);
    } else if (is_global_line(type)) {
        // A global line is accepted only where the family model allowed it, and even then no
        // select value is written for it.
        const bool allow_global_connection = input.allow_global_connection;
        INTERNAL_ASSERT(allow_global_connection);
    } else {
        INTERNAL_ASSERT_TEXT(std::ranges::find(k_checked_lines, type) != std::end(k_checked_lines), "Illegal RE type");
        // These lines cannot invert: an active-low port must be reached inverted, an active-high one must not.
        const bool is_inverted = input.iterm->is_inverted() != !input.atom->is_active_high(input.port);
        INTERNAL_ASSERT(!is_inverted);
    }
}

void ASMJW_HSSI_PCLK_INTERFACE::write_from(const ASMJW_INTERFACE_INPUT& input, ASMDB_SETTING_STREAMS& streams)
{
    // Two arch-group types share this writer. One chooses between the LEIM and the other clock
    // source, the second chooses the LAB line that feeds the LEIM, so a LEIM-driven input needs
    // both groups to be written.
    constexpr uint32_t k_lab_line_select = ASMDB_AT_JW_LABLINE_TO_PCLK_HSSI, k_pclk_select = 1343;
    const uint32_t arch_type = static_cast<uint32_t>(m_asmdb_arch_group->get_type());
    const CDB_RE_NODE* source = first_source(input.iterm);
    const CDB_RE_TYPE type = source->get_re_type();
    INTERNAL_ASSERT_TEXT(type == k_pclk_leim || type == k_pclk_source, "Illegal RE type");
    INTERNAL_ASSERT_TEXT(arch_type == k_pclk_select || arch_type == k_lab_line_select,
                         "arch_type == ASMDB_AT_JW_LABLINE_TO_PCLK_HSSI");
    if (arch_type == k_pclk_select) {
        // The LEIM selects 1 and the other permitted source 0; the assertion above has already
        // ruled out further types.
        mux_select(static_cast<uint32_t>(input.index), type == k_pclk_leim ? 1 : 0, streams);
        return;
    }
    // Without a LEIM on the path there is no LAB line to choose, so the second group stays
    // unwritten.
    if (type == k_pclk_source)
        return;
    // Here the walk goes past the LEIM to its driver, which must be a LAB line. Despite its name,
    // leim_index is the index of that line.
    const CDB_RE_NODE* line = first_source(source);
    const CDB_RE_TYPE re_type = line->get_re_type();
    INTERNAL_ASSERT(re_type == CDB_RE_DKN_LAB_LINE_ENUM);
    const uint32_t leim_index = re_proxy().get_index(line);
    INTERNAL_ASSERT_TEXT(leim_index < pia_lines_per_io(), "leim_index < s_ddb_proxy->get_num_pia_lines_per_io()");
    mux_select(static_cast<uint32_t>(input.index), leim_index, streams);
}

void ASMJW_PROGRAMMABLE_INVERT::write_from(const ASMJW_INTERFACE_INPUT& input, ASMDB_SETTING_STREAMS& streams)
{
    // Tied inputs reach this point as well, because the frame filters them out only for writers
    // that are not inverters.
    mux_select(static_cast<uint32_t>(input.index), asmjw_inversion_bit(input.atom, input.iterm, input.port), streams);
}

void ASMJW_PROGRAMMABLE_INVERT::write_unconnected(const ASMJW_INTERFACE_INPUT& input, bool value,
                                                  ASMDB_SETTING_STREAMS& streams)
{
    // The family model supplies the value for an unconnected input; there is no connection from
    // which the bit could be computed.
    mux_select(static_cast<uint32_t>(input.index), value ? 1 : 0, streams);
}

// The IQ taps.

namespace {

constexpr CDB_RE_TYPE k_first_tap = re_type(552), k_second_tap = re_type(553);
constexpr CDB_RE_TYPE k_far_iq_input = CDB_RE_IQTXRX_LINE_ENUM, k_near_iq_input = re_type(387);
// Moves the far lines behind the near ones in the select value, so that equal location indexes do
// not clash while the near ones stay below 8.
constexpr int k_far_iq_input_offset = 8;

// The element that drives a routing input.
const CDB_RE_NODE* driver_of(const CDB_RE_OBJECT* re_iterm)
{
    INTERNAL_ASSERT(re_iterm != NULL);
    return re_iterm->get_source_node();
}

// Turns a missing node into the illegal id, so that one assertion on the id covers both a missing
// driver and a driver without an id.
uint32_t gid_of(const CDB_RE_NODE* node)
{
    return node ? node->get_global_id() : DEV_ILLEGAL_GLOBAL_ID;
}

} // namespace

// The tap that the first fed input of the clock buffer or PLL comes through. Each step takes the element that drives
// the input before it: the element that owns an input is the input's own, and would never be the tap.
const CDB_RE_NODE* ASMJW_IQTAP_SELECT::find_tap(const CDB_ATOM_NODE* atom) const
{
    // Where the search starts for each kind of atom: the port, how many of its inputs to try, and
    // the routing element expected to drive them. A clock buffer has one input to try, a PLL two.
    struct ENTRY {
        DB_INPUT_PORT_TYPE port;
        int port_indexes;
        CDB_RE_TYPE first_element;
    };
    static constexpr ENTRY k_clock_buffer{DB_IN_CLOCK, 1, CDB_RE_CLKBUF_IN_ENUM};
    static constexpr ENTRY k_pll{DB_CLOCK, 2, CDB_RE_PLL_INPUT_ENUM};
    const ENTRY& entry = atom->is_clkbuf() ? k_clock_buffer : k_pll;
    // Inputs are tried in index order and the first that leads to a tap wins. An input that is
    // unconnected, tied or driven by something else is passed over, so a PLL with nothing on input
    // 0 can still be resolved through input 1.
    for (int port_index = 0; port_index < entry.port_indexes; ++port_index) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(entry.port, static_cast<uint16_t>(port_index));
        if (!cdb_is_connected(iterm) || iterm->is_vcc_or_gnd())
            continue;
        const CDB_RE_NODE* first = driver_of(iterm->get_equivalent_re_iterm());
        if (first == nullptr || first->get_re_type() != entry.first_element)
            continue;
        const CDB_RE_NODE* second = driver_of(first->get_single_iterm());
        if (second == nullptr)
            continue;
        const CDB_RE_TYPE re_type = second->get_re_type();
        // A cascade multiplexer is not expected at this position; it is asserted against rather
        // than skipped like the other types that are not taps.
        INTERNAL_ASSERT(re_type != CDB_RE_PLL_CASCADEIN_MUX);
        if (re_type == k_first_tap || re_type == k_second_tap)
            return second;
    }
    return nullptr;
}

void ASMJW_IQTAP_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    constexpr uint32_t k_first_tap_select = 2538, k_second_tap_selects[] = {2539, 2540}, k_upper_tap_select = 2541;
    constexpr int k_upper_tap_offset = 4;
    if (!atom->is_clkbuf() && !atom->is_pll())
        return;
    const CDB_RE_NODE* tap = find_tap(atom);
    if (tap == nullptr)
        return;
    const uint32_t iq_tap_gid = tap->get_global_id();
    // The tap's own location and the line that drives it are both needed: the location decides
    // which arch group writes, the line decides what is written.
    INTERNAL_ASSERT(iq_tap_gid != DEV_ILLEGAL_GLOBAL_ID);
    const int location = die().get_location(iq_tap_gid)[DEV_LOCATION_INDEX];
    const CDB_RE_NODE* iq_input = driver_of(tap->get_single_iterm());
    const uint32_t iq_input_gid = gid_of(iq_input);
    // This must stay ahead of the reading of the input's type, since it is what catches a null
    // driver.
    INTERNAL_ASSERT(iq_input_gid != DEV_ILLEGAL_GLOBAL_ID);
    const CDB_RE_TYPE input_type = iq_input->get_re_type();
    INTERNAL_ASSERT_TEXT(input_type == k_far_iq_input || input_type == k_near_iq_input,
                         "unexpected routing input into IQCORE routing element");
    // A near input at location 3 gives 3, and a far input at location 3 gives 3 + 8 = 11.
    const int value = die().get_location(iq_input_gid)[DEV_LOCATION_INDEX] +
                      (input_type == k_far_iq_input ? k_far_iq_input_offset : 0);

    INTERNAL_ASSERT(s_jw_model != nullptr);
    uint32_t physical_gid = DEV_ILLEGAL_GLOBAL_ID;
    long index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    // The routing tap is translated to its physical counterpart, whose index is the one written to
    // and whose block type must match this group's. A tap of another block type is left to other
    // groups.
    s_jw_model->get_clxiv_model()->convert_iqtap_re_to_phys_iqtap(iq_tap_gid, &physical_gid, &index, &block_type);
    if (block_type != m_asmdb_arch_group->get_block_type())
        return;
    const uint32_t type = static_cast<uint32_t>(m_asmdb_arch_group->get_type());
    const int arch_index = m_asmdb_arch_group->get_index();
    const CDB_RE_TYPE tap_type = tap->get_re_type();
    // Stays false for an arch-group type that none of the branches names, so such a group writes
    // nothing.
    bool is_selected = false;
    if (type == k_first_tap_select)
        is_selected = location == arch_index && tap_type == k_first_tap;
    else if (std::ranges::find(k_second_tap_selects, type) != std::end(k_second_tap_selects))
        is_selected = location == arch_index && tap_type == k_second_tap;
    else if (type == k_upper_tap_select)
        is_selected = location - k_upper_tap_offset == arch_index && tap_type == k_second_tap;
    if (is_selected)
        mux_select(static_cast<uint32_t>(index), static_cast<uint32_t>(value), streams);
}

// Enables and power-down.

void ASMJW_AUX_LC_10G_INTERFACE_ENABLE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    constexpr uint32_t k_enabled = 2;
    constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_cmu_blocks[] = {static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(233),
                                                            static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(238)};
    const auto [index, block_type] = resolved(atom);
    if (index == -1)
        return;
    // A calibration block is expected in one block type and goes on to the write. A CMU is written
    // only when it resolved to one of the two listed block types; any other atom is left alone.
    if (atom->is_hssi_calibration_block())
        INTERNAL_ASSERT(block_type == BLOCK_JW_CALIBRATION);
    else if (!atom->is_hssi_cmu() || std::ranges::find(k_cmu_blocks, block_type) == std::end(k_cmu_blocks))
        return;
    mux_select(static_cast<uint32_t>(index), k_enabled, streams);
}

void ASMJW_PCS_POWERDOWN_N::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    constexpr auto k_powers_quads = DEV_ELEMENT_DESC_INT_ENABLED_COUNT;
    INTERNAL_ASSERT(s_ddb_proxy != nullptr);
    const DEV_ELEMENT_DESC* quad_elem_desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_HSSI_QUAD);
    INTERNAL_ASSERT(quad_elem_desc != NULL);
    const int quads = die().get_num_elements(quad_elem_desc);
    // The count serves as a yes-or-no flag here: zero leaves the device untouched, and any other
    // value powers all the quads, not just that many.
    if (quad_elem_desc->get_int_data(k_powers_quads) == 0)
        return;
    // The quad number itself is the index written, and no atom is consulted, so unused quads are
    // powered as well.
    for (int quad = 0; quad < quads; ++quad)
        mux_select(static_cast<uint32_t>(quad), 1, streams);
}

void ASMJW_HIP_POWERDOWN_N::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const auto [index, block_type] = resolved(atom);
    // Writes from the atoms themselves, so a hard IP that no atom uses gets no setting from this
    // class.
    if (index != -1 && atom->is_hssi_pcie_hip())
        mux_select(static_cast<uint32_t>(index), 1, streams);
}
