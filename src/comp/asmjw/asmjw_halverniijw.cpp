// The transceiver model of family 6: the transceiver atoms of each kind by the index that the driver publishes, the
// CMU of the visited atom's quad and the input ports behind the input-mux arch groups.
#include "comp/asmjw/asmjw_jw_channel_ports.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

#include <array>

namespace {

using MODEL = ASMJW_HALVERNIIJW_MODEL;
using L = ASMJW_LITERAL;
using E = ASMJW_INPUT_ENTRY;
constexpr uint8_t G = ASMJW_GLOBAL;

constexpr int k_channels_per_quad = 4;
constexpr int k_cmu_plls_per_quad = 3;
// A CMU lies within six rows of the atoms of its quad.
constexpr int k_quad_reach = 6;
// Input 460 of a CMU comes from two rows above the channel that it serves.
constexpr DB_INPUT_PORT_TYPE k_lowered_input = static_cast<DB_INPUT_PORT_TYPE>(460);
constexpr int k_lowered_rows = 2;
// The die numbers a quad's channel elements consecutively: the two low bits of the number are the channel.
constexpr int k_channel_of_index = 3;

// The kinds of entry that only this family has.
enum FAMILY_ENTRY : int { CRU_CLOCK = 1, TERMINATION_VOLTAGE, CMU_PLL_CLOCK };

constexpr auto k_rx_mapping = static_cast<CGA_ENUM_VEC_DATA_ENUM>(0);
constexpr auto k_pll_mapping = static_cast<CGA_ENUM_VEC_DATA_ENUM>(2);
constexpr auto k_pll_number = static_cast<CGA_UINT_DATA_ENUM>(117);
constexpr auto k_use_termvoltage_signal = static_cast<CGA_BOOL_DATA_ENUM>(223);
constexpr DB_INPUT_PORT_TYPE k_term_voltage = DB_TERM_VOLTAGE;
// The clock mappings of a CMU: nine choices for each of four receivers, eight for each of three PLLs; the choice
// that names the PLD clock.
constexpr int k_rx_choices = 9;
// Four receivers times nine choices; receiver 2 owns positions 18 to 26.
constexpr int k_rx_mapping_size = 36;
constexpr int k_pll_choices = 8;
// Three PLLs times eight choices; PLL 1 owns positions 8 to 15.
constexpr int k_pll_mapping_size = 24;
constexpr int k_pld_clock_choice = 6;

// A channel's receiver and transmitter have the inputs of family 50's, and these.
constexpr E k_own_rx[] = {
    {{1289, 1659}, 491},
    {{1290, 1660}, 492},
    {{1299, 1669}, 488},
    {{1274, 1301, 1671}, 198, L::FAMILY_SPECIAL, G, ASMJW_CONDITION::NONE, CRU_CLOCK},
    {{1302, 1672}, 221},
    {{1304, 1674}, 220},
    {{1305, 1675}, 504, L::FAMILY_SPECIAL, 0, ASMJW_CONDITION::NONE, TERMINATION_VOLTAGE},
    {{1306, 1676}, 507, L::ARCH_INDEX},
};
// Termination voltage is port 504 here as for the receiver, and find_input_port_type resolves both
// in the same branch.
constexpr E k_own_tx[] = {
    {{1318, 1688}, 504, L::FAMILY_SPECIAL, 0, ASMJW_CONDITION::NONE, TERMINATION_VOLTAGE},
    {{1320, 1690}, 472},
};
constexpr std::array k_rx = asmjw_join_inputs(k_asmjw_jw_shared_rx_inputs, k_own_rx);
constexpr std::array k_tx = asmjw_join_inputs(k_asmjw_jw_shared_tx_inputs, k_own_tx);
// The CMU's clock inputs come from four channels.
constexpr int k_cmu_channels = 4;
// The CMU_CLOCK rows get their literal from the routing, through
// translate_phy_2_logical_port_index. Among them port 460 is the lowered input, whose source row
// is corrected there.
constexpr E k_cmu[] = {
    {{1345, 1713}, 250, L::CMU_CLOCK},
    {{1346, 1714}, 249, L::CMU_CLOCK},
    {{1347, 1715}, 251, L::CMU_CLOCK},
    {{1349, 1717}, 456, L::CMU_CLOCK},
    {{1273, 1350, 1718}, 460, L::CMU_CLOCK, G},
    {{1351, 1719}, 458},
    {{1352, 1720}, 451},
    {{1272, 1353, 1721}, 459, L::ZERO, G},
    {{1354, 1722}, 450},
    {{1355, 1723}, 529},
};
// The literal is not fixed by the row: it is the position of the PLD clock among the choices that
// the quad's CMU holds for this PLL.
constexpr E k_cmu_pll[] = {
    {{1271, 1359, 1727}, 7, L::FAMILY_SPECIAL, G, ASMJW_CONDITION::NONE, CMU_PLL_CLOCK},
};
constexpr E k_cmu_clock_divider[] = {
    {{1068, 1363, 1729}, 453, L::ZERO, G},
    {{1069, 1364, 1730}, 180, L::ZERO, G},
    {{1365, 1731}, 243},
    {{1366, 1732}, 244},
};
constexpr E k_calibration[] = {
    {{1270, 1367, 1733}, 7, L::ZERO, G},
    {{1368, 1734}, 503},
    {{1369, 1735}, 502},
};

// Sections are searched in order and the first one holding the block type wins, so a number may
// stand in only one of these lists.
constexpr int k_rx_blocks[] = {67};
constexpr int k_tx_blocks[] = {68};
constexpr int k_cmu_blocks[] = {69};
constexpr int k_cmu_pll_blocks[] = {70};
constexpr int k_cmu_clock_divider_blocks[] = {71};
constexpr int k_calibration_blocks[] = {72};

// Each section with the published index of its kind.
struct SECTION {
    ASMJW_BLOCK_TABLE table;
    // A pointer, not a value: the index changes with the visited atom and must be read when the
    // question is asked.
    int32_t* current_index;
};
const std::array<SECTION, 6> k_sections = {{
    {{k_rx_blocks, "unknown arch_type for JW_RX_INPUT_MUX archgroup", k_rx}, &ASM_MODEL::s_jw_rx_index},
    {{k_tx_blocks, "unknown arch_type for JW_TX_INPUT_MUX archgroup", k_tx}, &ASM_MODEL::s_jw_tx_index},
    {{k_cmu_blocks, "unknown arch_type for JW_CMU_INPUT_MUX archgroup", k_cmu}, &ASM_MODEL::s_jw_cmu_index},
    {{k_cmu_pll_blocks, "unknown arch_type for JW_CMU_PLL_INPUT_MUX archgroup", k_cmu_pll},
     &ASM_MODEL::s_jw_cmu_pll_index},
    {{k_cmu_clock_divider_blocks, "unknown arch_type for JW_CMU_CLK_DIV_INPUT_MUX archgroup", k_cmu_clock_divider},
     &ASM_MODEL::s_jw_cmu_clk_div_index},
    {{k_calibration_blocks, "unknown arch_type for JW_CAL_INPUT_MUX archgroup", k_calibration},
     &ASM_MODEL::s_jw_cal_index},
}};

// Each list with the element kind that sizes it and the index that the driver publishes for it.
struct LIST_ROW {
    MODEL::ATOM_LIST* (MODEL::*list)();
    DEV_ELEMENT_ENUM element;
    int32_t* current_index;
};
// The receiver list is sized by the HSSI_TX elements too, so a receiver index must stay below that
// count; process_atom asserts it.
const std::array<LIST_ROW, 6> k_lists = {{
    {&MODEL::get_jw_tx_atom_list, DEV_ELEMENT_HSSI_TX, &ASM_MODEL::s_jw_tx_index},
    {&MODEL::get_jw_rx_atom_list, DEV_ELEMENT_HSSI_TX, &ASM_MODEL::s_jw_rx_index},
    {&MODEL::get_jw_cmu_atom_list, DEV_ELEMENT_CMU, &ASM_MODEL::s_jw_cmu_index},
    {&MODEL::get_jw_cmu_pll_atom_list, DEV_ELEMENT_CMU_PLL, &ASM_MODEL::s_jw_cmu_pll_index},
    {&MODEL::get_jw_cmu_clk_div_atom_list, DEV_ELEMENT_CMU_CLOCK_DIVIDER, &ASM_MODEL::s_jw_cmu_clk_div_index},
    {&MODEL::get_jw_cal_atom_list, DEV_ELEMENT_CALIBRATION_BLOCK, &ASM_MODEL::s_jw_cal_index},
}};

const DEV_DIE_INFO& die_info()
{
    return *ASM_MODEL::s_ddb_proxy->get_die_info();
}

// Needs an atom with a routing element, because the location is that of the element and not of the
// atom itself.
int row_of(const CDB_ATOM_NODE* atom)
{
    const CDB_RE_NODE* re = atom->get_routing_element();
    INTERNAL_ASSERT(re != NULL);
    return die_info().get_location(re->get_global_id())[DEV_LOCATION_Y];
}

// The first position of the choices of `number` whose choice is the PLD clock, as a literal; -1 when none is.
long pld_clock_literal(const CDB_ATOM_NODE* cmu_atom, CGA_ENUM_VEC_DATA_ENUM mapping, int mapping_size, int choices,
                       uint32_t number)
{
    const CGA_INTERFACE* cga = ASM_MODEL::s_cga_interface;
    int size = 0;
    INTERNAL_ASSERT_TEXT(cga->size_of_enum_vec(cmu_atom, mapping, &size), "Illegal HSSI atom state");
    // The exact size is required because the positions below are computed from a fixed number of
    // choices per owner.
    INTERNAL_ASSERT_TEXT(size == mapping_size, "Found incorrect RX physical <--> logical mapping vector size");
    // The number must be below mapping_size / choices, that is 0 to 3 for receivers and 0 to 2 for
    // PLLs. Receiver 2 starts at 9 * 2 = 18.
    const int first = choices * static_cast<int>(number);
    for (int i = first; i < first + choices; ++i) {
        int choice = 0;
        INTERNAL_ASSERT_TEXT(cga->get_enum_vec_data(cmu_atom, mapping, i, &choice), "Illegal HSSI atom state");
        // The start is a multiple of the choices, so the remainder is the offset within the block:
        // a match at position 21 with nine choices gives literal 3.
        if (choice == k_pld_clock_choice)
            return i % choices;
    }
    return -1;
}

} // namespace

// Gives each list its full length with null entries, so that process_atom can store by index and a
// null entry later means that no atom was seen there. The database proxy must be set before the
// model is built.
MODEL::ASMJW_HALVERNIIJW_MODEL()
{
    register_jw_model(this);
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    for (const LIST_ROW& row : k_lists) {
        const DEV_ELEMENT_DESC* elem_desc = basic_info->get_element_by_enum(row.element);
        INTERNAL_ASSERT(elem_desc != NULL);
        (this->*row.list)()->assign(static_cast<size_t>(die_info().get_num_elements(elem_desc)), nullptr);
    }
}

// An index beyond its list would be written past the list's end.
void MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    // One atom is stored in each list whose index is currently published; -1 marks a kind that
    // does not apply. A second atom with the same index replaces the first.
    for (const LIST_ROW& row : k_lists) {
        const int32_t index = *row.current_index;
        if (index == -1)
            continue;
        ATOM_LIST& list = *(this->*row.list)();
        // The sign is tested before the cast, which would turn a negative index into a huge one.
        INTERNAL_ASSERT(index >= 0 && static_cast<size_t>(index) < list.size());
        list[static_cast<size_t>(index)] = atom;
    }
}

// Runs the check once the lists are filled; nothing is written to the setting streams.
void MODEL::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    check_quad_connections();
}

// process_atom stores by index without looking at the atom's kind, so the receivers are verified
// here. Null entries are skipped.
void MODEL::check_quad_connections() const
{
    for (const CDB_ATOM_NODE* atom : m_jw_rx_atom_list)
        if (atom != nullptr)
            INTERNAL_ASSERT(atom->is_hssi_rx());
}

// Only the presence of both ends is asserted; ports and bit indexes play no part.
void MODEL::assert_quad_connection(const CDB_ATOM_NODE* dest_atom, DB_INPUT_PORT_TYPE, long,
                                   const CDB_ATOM_NODE* source_atom, DB_OUTPUT_PORT_TYPE, long) const
{
    INTERNAL_ASSERT((dest_atom != NULL) & (source_atom != NULL));
}

// Leaves the mode untouched until the width has been found in the table.
void MODEL::get_channel_mode(CDB_ATOM_NODE* atom, ASMJW_CHANNEL_MODE& mode) const
{
    struct WIDTH_ROW {
        uint32_t width;
        ASMJW_CHANNEL_MODE single, double_width;
    };
    // The double-width flag changes the mode only for widths 16 and 20; the other rows hold the
    // same mode twice. Width 20 with the flag set gives ASMJW_CHANNEL_MODE_20_DOUBLE.
    constexpr std::array<WIDTH_ROW, 6> k_widths = {{
        {8, ASMJW_CHANNEL_MODE_8, ASMJW_CHANNEL_MODE_8},
        {10, ASMJW_CHANNEL_MODE_10, ASMJW_CHANNEL_MODE_10},
        {16, ASMJW_CHANNEL_MODE_16, ASMJW_CHANNEL_MODE_16_DOUBLE},
        {20, ASMJW_CHANNEL_MODE_20, ASMJW_CHANNEL_MODE_20_DOUBLE},
        {32, ASMJW_CHANNEL_MODE_32, ASMJW_CHANNEL_MODE_32},
        {40, ASMJW_CHANNEL_MODE_40, ASMJW_CHANNEL_MODE_40},
    }};
    uint32_t width = 0;
    bool double_width = false;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_uint_data(atom, CGA_UINT_DATA_WIDTH, &width), "Illegal HSSI atom state");
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_bool_data(atom, CGA_BOOL_USE_DOUBLE_DATA_MODE, &double_width),
                         "Illegal HSSI atom state");
    const auto row = std::ranges::find(k_widths, width, &WIDTH_ROW::width);
    if (row == k_widths.end())
        INTERNAL_ERROR("unsupported channel mode");
    mode = double_width ? row->double_width : row->single;
}

// The quad comes from the indexes that the driver published for the atom it visits: a CMU index is the quad, four
// channels and three CMU PLLs share one, and a CMU clock divider's index is its quad's.
CDB_ATOM_NODE* MODEL::get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const
{
    // Stays -1 when none of the five indexes is published; the result is then null and not an
    // error.
    long quad = -1;
    // A CMU index takes precedence over a channel index. Receiver 6 lies in quad 6 / 4 = 1.
    if (s_jw_cmu_index != -1)
        quad = s_jw_cmu_index;
    else if (s_jw_rx_index != -1)
        quad = s_jw_rx_index / k_channels_per_quad;
    else if (s_jw_tx_index != -1)
        quad = s_jw_tx_index / k_channels_per_quad;
    // Not part of the chain above: a published PLL index overrides the quad found so far. PLL 7
    // lies in quad 7 / 3 = 2.
    if (s_jw_cmu_pll_index != -1)
        quad = s_jw_cmu_pll_index / k_cmu_plls_per_quad;
    // Tested last, so a clock divider index overrides the others.
    if (s_jw_cmu_clk_div_index != -1)
        quad = s_jw_cmu_clk_div_index;
    if (quad < 0)
        return nullptr;
    // A quad beyond the list has no CMU either.
    CDB_ATOM_NODE* cmu_atom =
        static_cast<size_t>(quad) < m_jw_cmu_atom_list.size() ? m_jw_cmu_atom_list[static_cast<size_t>(quad)] : nullptr;
    // Once a quad is known, a CMU must have been recorded for it. process_atom must therefore have
    // visited the CMU before this is called for the other atoms of the quad.
    INTERNAL_ASSERT(cmu_atom != NULL);
    const int atom_row = row_of(atom);
    // The range includes both ends: for an atom in row 20 the CMU may lie in rows 14 to 26. This
    // catches an index that leads to the CMU of a distant quad.
    const int lower_bound = atom_row - k_quad_reach, upper_bound = atom_row + k_quad_reach;
    const int cmu_row = row_of(cmu_atom);
    INTERNAL_ASSERT_TEXT(cmu_row >= lower_bound && cmu_row <= upper_bound,
                         "(quad_loc[DEV_LOCATION_Y]>=lower_bound) && (quad_loc[DEV_LOCATION_Y]<=upper_bound)");
    return cmu_atom;
}

// The CMU is found through the published indexes, so the answer holds only while the given atom is
// the one being visited.
int ASMJW_HALVERNIIJW_MODEL::get_cru_clock_input(const CDB_ATOM_NODE* atom) const
{
    constexpr auto k_selected_cru_clock = CGA_UINT_SELECTED_CRU_CLOCK;
    constexpr auto k_physical_to_logical = static_cast<CGA_ENUM_VEC_DATA_ENUM>(0);
    constexpr int k_choices_per_channel = 9;
    // The cast only fits the parameter type; the callee does no more with the atom than read its
    // row.
    const CDB_ATOM_NODE* cmu_atom = get_corresponding_cmu_atom(const_cast<CDB_ATOM_NODE*>(atom));
    INTERNAL_ASSERT(cmu_atom != NULL);
    const CGA_INTERFACE* cga = s_cga_interface;
    INTERNAL_ASSERT(cga != nullptr);
    uint32_t choice = 0, channel = 0;
    INTERNAL_ASSERT_TEXT(cga->get_uint_data(atom, k_selected_cru_clock, &choice), "Illegal HSSI atom state");
    INTERNAL_ASSERT_TEXT(cga->get_uint_data(atom, CGA_UINT_CHANNEL_NUM, &channel), "Illegal HSSI atom state");
    int size = 0;
    INTERNAL_ASSERT_TEXT(cga->size_of_enum_vec(cmu_atom, k_physical_to_logical, &size), "Illegal HSSI atom state");
    // Any multiple of nine passes here, whereas pld_clock_literal insists on the full 36 entries.
    INTERNAL_ASSERT_TEXT(size % k_choices_per_channel == 0,
                         "Found inconsistent RX physical <--> logical mapping vector size");
    int selection = 0;
    // The entries of a channel lie together: channel 2 with choice 4 reads position 9 * 2 + 4 =
    // 22.
    const int position = k_choices_per_channel * static_cast<int>(channel) + static_cast<int>(choice);
    INTERNAL_ASSERT_TEXT(cga->get_enum_vec_data(cmu_atom, k_physical_to_logical, position, &selection),
                         "Illegal HSSI atom state");
    return selection;
}

void MODEL::translate_TXD_control_2_logical_port_index(ASMJW_CHANNEL_MODE mode, long physical, long& logical) const
{
    logical = asmjw_txd_control_logical(mode, physical);
}

void MODEL::translate_TXD_datain_2_logical_port_index(ASMJW_CHANNEL_MODE mode, long physical, long& logical) const
{
    logical = asmjw_txd_datain_logical(mode, physical);
}

// The channel that drives each literal of the input is the channel element where the input's routing node lies.
void MODEL::translate_phy_2_logical_port_index(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, long physical,
                                               long literals, long& logical) const
{
    // The physical index is the answer when no literal is driven from that channel.
    logical = physical;
    for (long j = 0; j < literals; ++j) {
        const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port, static_cast<uint16_t>(j));
        if (input == nullptr || !input->is_connected())
            continue;
        // Comes before the test for constants, so inputs tied to VCC or GND have their polarity
        // validated as well.
        asm_validate_port_polarity(atom, input, port);
        // A constant has no source channel to compare.
        if (input->is_vcc_or_gnd())
            continue;
        const CDB_RE_OBJECT* re_iterm = input->get_equivalent_re_iterm();
        INTERNAL_ASSERT(re_iterm != NULL);
        const CDB_RE_NODE* source = re_iterm->get_source_node();
        INTERNAL_ASSERT(source != NULL);
        DEV_LOCATION location = die_info().get_location(source->get_global_id());
        // Moves to the row of the channel element, without which the lookup below would use the
        // wrong place: a source in row 12 is looked up in row 10.
        if (port == k_lowered_input)
            location[DEV_LOCATION_Y] -= k_lowered_rows;
        const uint32_t gid = die_info().get_global_id(DEV_ELEMENT_HSSI_TX, location);
        // A source at a place without a channel element is an error, not a literal to pass over.
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        // Internal index 13 has the low bits 01 and is channel 1, so it matches physical 1.
        // Physical must be 0 to 3 for a match to be possible.
        if ((die_info().get_internal_index(gid) & k_channel_of_index) == physical) {
            logical = j;
            return;
        }
    }
}

// Finds the section of the block type, then the entry of the arch-group type, writes what the
// entry fixes, and lastly works out literals that depend on the atom or its CMU. The atom index
// argument is not used, as the published index takes its place.
void MODEL::find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                 ASMDB_ARCH_GROUP_TYPE type, long arch_index, long, DB_INPUT_PORT_TYPE& port,
                                 long& literal_index, bool& allow_global_connection, bool& set_when_unconnected,
                                 bool& unconnected_value) const
{
    const auto section = std::ranges::find_if(k_sections, [&](const SECTION& candidate) {
        return std::ranges::find(candidate.table.block_types, static_cast<int>(block_type)) !=
               candidate.table.block_types.end();
    });
    // A block type outside the six sections leaves the caller's values as they are, and so does a
    // type without an entry below.
    if (section == k_sections.end())
        return;
    E unused{};
    const E* entry = asmjw_find_input_entry({&section->table, 1}, block_type, type, *section->current_index, unused);
    if (entry == nullptr)
        return;
    const ASMJW_INPUT_ANSWER answer{port, literal_index, allow_global_connection, set_when_unconnected,
                                    unconnected_value};
    // Termination voltage is held back because its port may be named only if the atom uses the
    // signal; otherwise the caller's values must survive.
    if (entry->literal != L::FAMILY_SPECIAL || entry->parameter != TERMINATION_VOLTAGE)
        asmjw_write_input_entry(*entry, arch_index, answer);
    // Kept as a function so that the width is read only for the two literals that need it; an atom
    // of another kind could fail the assertions in get_channel_mode.
    const auto channel_mode = [&] {
        ASMJW_CHANNEL_MODE mode = ASMJW_CHANNEL_MODE_UNSET;
        get_channel_mode(atom, mode);
        return mode;
    };
    switch (entry->literal) {
    case L::TXD_DATA: literal_index = asmjw_txd_datain_logical(channel_mode(), arch_index); return;
    case L::TXD_CONTROL: literal_index = asmjw_txd_control_logical(channel_mode(), arch_index); return;
    case L::CMU_CLOCK:
        // Relies on the entry having been written above, because the port passed on is the one
        // stored in the caller's variable.
        translate_phy_2_logical_port_index(atom, port, arch_index, k_cmu_channels, literal_index);
        return;
    case L::FAMILY_SPECIAL: break;
    default: return;
    }
    if (entry->parameter == TERMINATION_VOLTAGE) {
        bool use_signal = false;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_bool_data(atom, k_use_termvoltage_signal, &use_signal),
                             "Illegal HSSI atom state");
        // Each arch index has its own bit of the voltage input.
        const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_term_voltage, static_cast<uint16_t>(arch_index));
        if (use_signal) {
            port = k_term_voltage;
            literal_index = arch_index;
            INTERNAL_ASSERT_TEXT(input != nullptr && input->is_connected(),
                                 "DB_TERM_VOLTAGE iterm must be connected if USE_TERMVOLTAGE_SIGNAL flag is true");
        } else {
            // An unused signal may be absent, unconnected or tied to a constant, but a real driver
            // contradicts the flag.
            INTERNAL_ASSERT_TEXT(input == nullptr || !input->is_connected() || input->is_vcc_or_gnd(),
                                 "DB_TERM_VOLTAGE iterm cannot be connected if USE_TERMVOLTAGE_SIGNAL flag is false");
        }
        // Returns before the CMU lookup, so this input can be answered for a quad without a CMU.
        return;
    }
    // Both remaining kinds read their clock choice from the CMU of the quad, so here a null result
    // is an error.
    const CDB_ATOM_NODE* cmu_atom = get_corresponding_cmu_atom(atom);
    INTERNAL_ASSERT(cmu_atom != NULL);
    uint32_t number = 0;
    if (entry->parameter == CRU_CLOCK) {
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_uint_data(atom, CGA_UINT_CHANNEL_NUM, &number),
                             "Illegal HSSI atom state");
        // The literal becomes -1 when none of the receiver's nine choices is the PLD clock.
        literal_index = pld_clock_literal(cmu_atom, k_rx_mapping, k_rx_mapping_size, k_rx_choices, number);
    } else {
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_uint_data(atom, k_pll_number, &number), "Illegal HSSI atom state");
        // For PLL 1 positions 8 to 15 are searched; a match at 13 gives literal 13 % 8 = 5.
        literal_index = pld_clock_literal(cmu_atom, k_pll_mapping, k_pll_mapping_size, k_pll_choices, number);
    }
}
