// The clock selects of the 28-nm transceiver blocks, read from the connectivity of the atom and routing netlists.
#include "comp/asmjw/asmjw_pm_pma3.h"
#include "comp/asmjw/asmjw_re_path.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

#include <optional>

namespace {

// The block filters below take these as lists, even where there is one entry, because
// is_pma3_sub_block accepts several numbers at once, as the parallel clock needs with 10 and 11.
constexpr int k_lc_pll_offset[] = {5};
constexpr int k_cdr_offset[] = {6};
constexpr int k_channel_offset[] = {8};
constexpr int k_pclk_offsets[] = {10, 11};

DB_INPUT_PORT_TYPE input_port(int port)
{
    return static_cast<DB_INPUT_PORT_TYPE>(port);
}

// The value of a text of the reference-clock selects, all ones for a text that it does not know.
uint32_t refclk_select_by_text(const std::string& text)
{
    // The -1 becomes 0xFFFFFFFF as an unsigned number. The clock-data recovery part of
    // ASMJW_PM_PMA3_LC_PLL_SEL_IQCLK starts from the same mark and asserts against it, so an
    // unknown text stops there instead of being written.
    return static_cast<uint32_t>(astr_find_value("CDB_CDR_REFCLK_SELECT_ENUM", text).value_or(-1));
}

// "REF_IQCLK_RE" with index 3 stands for the select "REF_IQCLK3".
uint32_t iq_clock_select(const CDB_RE_NODE* node)
{
    const ASMJW_BLC_NAME blc = asmjw_blc_name(node);
    constexpr size_t k_suffix = 3; // "_RE"
    // The last three characters are cut without a look at them, so callers pass only nodes whose
    // name ends in "_RE". "RX_IQCLK_RE" with index 0 becomes "RX_IQCLK0".
    return refclk_select_by_text(blc.name.substr(0, blc.name.size() - k_suffix) + std::to_string(blc.index));
}

// The fractional PLL's own reference on the line of a neighbouring triplet: 3 for line 0, else 4.
uint32_t fpll_reference_select(const CDB_RE_NODE* node)
{
    return asmjw_blc_name(node).index == 0 ? 3 : 4;
}

} // namespace

// The LC PLL's reference and feedback.

void ASMJW_PM_PMA3_LC_PLL_REFCLK_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom_matches() || !is_pma3_sub_block(ASM_MODEL::s_atom_block_type, k_lc_pll_offset))
        return;
    struct CHOICE {
        int port;
        uint32_t value;
    };
    // The last driven input in this order wins.
    static constexpr CHOICE k_choices[] = {{9219, 0}, {9223, 1}, {9220, 2}};
    // Empty means that none of the inputs is driven, and then nothing is written. A plain 0 could
    // not express this, since 0 is the select for port 9219.
    std::optional<uint32_t> value;
    // There is no break, and the order of the table is the priority. With 9219 and 9220 both
    // driven, value is first 0 and then 2, and 2 is written.
    for (const CHOICE& choice : k_choices)
        if (asmjw_is_driven(atom->get_input_term_by_type(input_port(choice.port), 0)))
            value = choice.value;
    if (value)
        write(*value, streams);
}

// Each group handles one of three inputs, picked by its group index, and tells whether that input
// comes from the core (1) or not (0). Unlike the reference select above, it writes for an undriven
// input too.
void ASMJW_PM_PMA3_LC_PLL_LC_IN_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom_matches() || !is_pma3_sub_block(ASM_MODEL::s_atom_block_type, k_lc_pll_offset))
        return;
    static constexpr int k_inputs[] = {9217, 9216, 9220};
    // The input is taken from the core when its routing passes an element of this type.
    constexpr CDB_RE_TYPE k_core_input = CDB_RE_GLOBAL_LOCAL_SEL;
    const int32_t index = group_index();
    // The index is checked before it is used as a subscript; valid ones are 0 to 2, and 2 stands
    // for port 9220.
    INTERNAL_ASSERT_TEXT(index >= 0 && index < static_cast<int32_t>(std::size(k_inputs)), "Illegal arch_index");
    const CDB_ATOM_ITERM* atom_iterm = atom->get_input_term_by_type(input_port(k_inputs[index]), 0);
    // An undriven input keeps this 1, the same value as one taken from the core.
    uint32_t value = 1;
    if (asmjw_is_driven(atom_iterm)) {
        value = 0;
        // Follows the routing backwards from the input until a node that is a source or
        // destination. That end node is not itself compared with k_core_input. One hit on the way
        // is enough to settle the value.
        for (const CDB_RE_NODE* node = asmjw_fanin_node(atom_iterm); !node->is_src_or_dest();
             node = asmjw_upstream_node(node))
            if (node->get_re_type() == k_core_input) {
                value = 1;
                break;
            }
    }
    write(value, streams);
}

void ASMJW_PM_PMA3_LC_PLL_FBCLK_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The atom is recognised by its own kind here, not by the sub-block offset that the other LC
    // PLL selects test.
    if (!atom_matches() || !atom->is_lc_pll())
        return;
    constexpr CGA_ENUM_DATA_ENUM k_fbclk_sel = static_cast<CGA_ENUM_DATA_ENUM>(12361);
    ZTL_ENUM_BASE value;
    value.set_int_value(0);
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_enum_data(atom, k_fbclk_sel, &value),
                         "Illegal state - lcpll_fbclk_sel");
    // The parameter is written unchanged as the select, so a number other than 0 and 1 must stop
    // here.
    INTERNAL_ASSERT_TEXT(value.get_int_value() == 0 || value.get_int_value() == 1, "Illegal fbclk_sel");
    write(static_cast<uint32_t>(value.get_int_value()), streams);
}

// Serves two kinds of atom in turn: an LC PLL, whose select comes from a mux atom or from the
// routing, and an ATT clock-data recovery, whose select comes from the routing alone. The first
// part does not return, so every atom with an index also reaches the test for the second.
void ASMJW_PM_PMA3_LC_PLL_SEL_IQCLK::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (ASM_MODEL::s_atom_asm_index == -1)
        return;
    constexpr DB_INPUT_PORT_TYPE k_lc_pll_reference = DB_LC_PLL_INPUT_9219;
    constexpr CDB_ATOM_TYPE k_cdr_refclk_select_mux = CDB_ATOM_HALVERNV_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM;
    constexpr CGA_ENUM_DATA_ENUM k_mux_select = static_cast<CGA_ENUM_DATA_ENUM>(12165);
    constexpr CDB_RE_TYPE k_lc_pll_input = CDB_RE_LC_PLL_INPUT_ENUM;
    constexpr CDB_RE_TYPE k_triplet_re = CDB_RE_HSSI_PMA_TRIPLET_RE_ENUM;

    // The LC PLL's own reference input.
    const CDB_ATOM_ITERM* reference = atom->get_input_term_by_type(k_lc_pll_reference, 0);
    if (atom_matches() && is_pma3_sub_block(ASM_MODEL::s_atom_block_type, k_lc_pll_offset) &&
        asmjw_is_driven(reference)) {
        // When a reference-clock mux atom feeds the input, that atom already holds the select as a
        // parameter, and no routing has to be traced.
        const CDB_ATOM_NODE* source = reference->get_source_node();
        if (source && source->get_atom_type() == k_cdr_refclk_select_mux) {
            ZTL_ENUM_BASE value;
            INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_enum_data(source, k_mux_select, &value),
                                 "Cant find legal connection to lc pll refclk select mux");
            write(static_cast<uint32_t>(value.get_int_value()), streams);
        } else {
            const CDB_RE_NODE* re_node = asmjw_fanin_node(reference);
            INTERNAL_ASSERT_TEXT(re_node->get_re_type() == k_lc_pll_input,
                                 "re_node->get_re_type() == CDB_RE_LC_PLL_INPUT_ENUM");
            // Without the mux, the path to the clock line has a fixed shape, checked step by step
            // from the PLL outwards. The names are compared as spelled here, so "COMPATABILITY"
            // must stay as it is.
            for (const std::string_view expected : {"LC_PLL_IQCLK_COMPATABILITY_RE", "LC_PLL_IQCLK_RE"}) {
                re_node = asmjw_upstream_node(re_node);
                INTERNAL_ASSERT_TEXT(asmjw_blc_name(re_node).name == expected,
                                     fmt::format("gen_strcmp(blc_name.c_str(), \"{}\") == 0", expected));
            }
            re_node = asmjw_upstream_node(re_node);
            INTERNAL_ASSERT_TEXT(re_node->get_re_type() == k_triplet_re,
                                 "re_node->get_re_type() == CDB_RE_HSSI_PMA_TRIPLET_RE_ENUM");
            // The line's name decides how its index is read: an FFPLL_REF_IQCLK_RE line gives 3 or
            // 4, while REF_IQCLK_RE with index 2 is looked up as the text "REF_IQCLK2".
            const std::string name = asmjw_blc_name(re_node).name;
            uint32_t value = 0;
            if (name == "FFPLL_REF_IQCLK_RE")
                value = fpll_reference_select(re_node);
            else if (name == "REF_IQCLK_RE" || name == "RX_IQCLK_RE")
                value = iq_clock_select(re_node);
            else
                INTERNAL_ERROR("Unexpected LC IQCLK clock source");
            write(value, streams);
        }
    }

    // The reference of an ATT channel's clock-data recovery.
    if (!atom->is_hssi_pma_cdr_att())
        return;
    constexpr DB_INPUT_PORT_TYPE k_cdr_reference = DB_CDR_REF_CLOCK;
    const uint32_t container_gid = asmjw_container_gid(atom->get_location_index(), DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    const ASMDB_ARCH_GROUP_BLOCK_TYPE triplet_type = index_and_type(DEV_ELEMENT_HSSI_PMA_TRIPLET, container_gid).second;
    // The group writes only if the triplet around the atom has the block type paired with its own:
    // 341 for a group of 346, 329 for a group of 334. This stands in for atom_matches(), which
    // this part does not ask.
    const bool is_own_triplet =
        (group_block_type() == 346 && triplet_type == 341) || (group_block_type() == 334 && triplet_type == 329);
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_cdr_reference, 0);
    if (!is_own_triplet || !asmjw_is_driven(input))
        return;
    // Each search starts again from this node, and the first name found decides. The search for
    // LC_PLL_REFCLK_RE comes last and returns, so that such a clock does not run into the
    // assertion below.
    const CDB_RE_NODE* start = asmjw_fanin_node(input);
    uint32_t value = static_cast<uint32_t>(-1);
    if (const CDB_RE_NODE* found = asmjw_find_upstream(start, "REF_IQCLK_RE"))
        value = iq_clock_select(found);
    else if (const CDB_RE_NODE* rx = asmjw_find_upstream(start, "RX_IQCLK_RE"))
        value = iq_clock_select(rx);
    else if (const CDB_RE_NODE* fpll = asmjw_find_upstream(start, "FFPLL_REF_IQCLK_RE"))
        value = fpll_reference_select(fpll);
    else if (asmjw_find_upstream(start, "LC_PLL_REFCLK_RE"))
        return; // the LC PLL's own reference clock: nothing to select
    INTERNAL_ASSERT_TEXT(value != static_cast<uint32_t>(-1), "Missing REF_IQCLK or FFPLL_REF_IQCLK");
    write(value, streams);
}

// The fractional PLL's selects.

ASMJW_PM_PMA3_FPLL_SEL_IQCLK::ASMJW_PM_PMA3_FPLL_SEL_IQCLK(const ASMDB_ARCH_GROUP_BASE* arch_group, LINE line)
    : ASMJW_PM_PMA3_GROUP(arch_group), m_line(line)
{
    // The family is read once, at construction, so ASM_MODEL::s_base_family must be set before
    // these groups are created. The flag later decides the number of clock lines and whether the
    // fractional PLL's own lines are accepted.
    if (ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV)
        m_family_flag = 1;
    else if (ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV)
        m_family_flag = 0;
    else
        INTERNAL_ERROR("Unsupported Family");
}

// One class handles two selects, told apart by m_line: the reference clock and the receiver clock.
// The input is traced back to its clock line, the line's index gives the value, and the triplet
// that holds the line decides which group writes it.
void ASMJW_PM_PMA3_FPLL_SEL_IQCLK::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // atom_matches() is not asked, because the atom's own place does not decide who writes; that
    // is settled at the end from the clock line.
    if (ASM_MODEL::s_atom_asm_index == -1 || !is_pma3_triplet_block(group_block_type()) ||
        !atom->is_pll_refclk_select())
        return;
    const DB_INPUT_PORT_TYPE port = m_line == LINE::REFERENCE ? DB_PLL_IQ_CLOCK_IN : DB_RX_IQ_CLOCK_IN;
    const CDB_ATOM_ITERM* atom_iterm = atom->get_input_term_by_type(port, 0);
    if (!atom_iterm || !atom_iterm->is_connected())
        return;
    // Halvern V has eleven lines of each kind, the others six.
    const uint32_t last_line = m_family_flag == 0 ? 10 : 5;
    const CDB_RE_NODE* start = asmjw_fanin_node(atom_iterm);
    const CDB_RE_NODE* found = nullptr;
    uint32_t value = 0;
    // The index is unsigned, so the upper bound is the only one that needs testing, although the
    // message quotes both.
    const auto check_line = [&](uint32_t index, uint32_t last) {
        INTERNAL_ASSERT_TEXT(index <= last, fmt::format("(blc_index >=0) && (blc_index <= {})", last));
    };
    if (m_line == LINE::REFERENCE) {
        if ((found = asmjw_find_upstream(start, "REF_IQCLK_RE"))) {
            const uint32_t index = asmjw_blc_name(found).index;
            check_line(index, last_line);
            value = index + 1;
        } else if ((found = asmjw_find_upstream(start, "FFPLL_REF_IQCLK_RE"))) {
            INTERNAL_ASSERT_TEXT(m_family_flag == 0, "ASM support for FFPLL_REF_IQCLK_RE NYI");
            const uint32_t index = asmjw_blc_name(found).index;
            check_line(index, 1);
            value = index == 0 ? 0 : 12;
        }
    } else if ((found = asmjw_find_upstream(start, "RX_IQCLK_RE"))) {
        // Receiver lines share their range with no other source, so the index is the value without
        // a shift.
        value = asmjw_blc_name(found).index;
        check_line(value, last_line);
    }
    // The test is on the node and not on value, because 0 is a real select for both kinds of line.
    if (!found)
        return;

    // The setting belongs to the triplet of the clock line, which need not be the atom's own.
    const uint32_t re_gid = found->get_global_id();
    INTERNAL_ASSERT(re_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const DEV_LOCATION location = die.get_location(re_gid);
    // The triplet is looked up by the line's X and Y alone; any further part of the line's
    // location is left out.
    const uint32_t container_gid = die.get_global_id(DEV_ELEMENT_HSSI_PMA_TRIPLET,
                                                     DEV_LOCATION(location[DEV_LOCATION_X], location[DEV_LOCATION_Y]));
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    const auto [index, type] = group_block_of(DEV_ELEMENT_HSSI_PMA_TRIPLET, container_gid);
    // Each group of this kind may trace the same atom, but only one whose block type equals the
    // triplet's writes. The index is the triplet's, not the atom's current assembler index.
    if (type == group_block_type())
        mux_select(static_cast<uint32_t>(index), value, streams);
}

// The channel's reference and the parallel clock.

void ASMJW_PM_PMA3_CHNL_SEL_IQCLK::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (ASM_MODEL::s_atom_asm_index == -1 || !is_pma3_sub_block(ASM_MODEL::s_atom_block_type, k_channel_offset))
        return;
    const uint32_t gid = asmjw_container_gid(atom->get_location_index(), DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const auto [index, type] = group_block_of(DEV_ELEMENT_HSSI_PMA_TRIPLET, gid);
    // A group stands for one channel position, so an atom in channel 0 is skipped by the group
    // with index 2. The block type must agree as well.
    if (static_cast<unsigned long>(group_index()) != model().get_hssi_channel_index(atom->get_location_index()) ||
        type != group_block_type())
        return;
    constexpr CGA_ENUM_DATA_ENUM k_cdr_refclk_select = CGA_ENUM_CDR_REFCLK_SELECT;
    // Selects that the channel does not take from an IQ clock.
    constexpr int k_unwritten[] = {27, 28};
    ZTL_ENUM_BASE value;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_enum_data(atom, k_cdr_refclk_select, &value),
                         "Illegal output counter source state");
    // For 27 and 28 the setting is left untouched; other values are written as they were read.
    if (std::ranges::find(k_unwritten, value.get_int_value()) == std::end(k_unwritten))
        mux_select(static_cast<uint32_t>(index), static_cast<uint32_t>(value.get_int_value()), streams);
}

// Finds what drives the atom's clock and translates the driver's type into the select. A driver
// that is not in the table, or that drives from a different output, leaves the setting unwritten.
void ASMJW_PM_PMA3_PCLK_CLK_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom_matches() || !is_pma3_sub_block(group_block_type(), k_pclk_offsets))
        return;
    struct SOURCE {
        int atom_type;
        int output_port;
        uint32_t value;
    };
    // Several atom types share a value, for instance 522 and 698 both give 1. The rows are not
    // sorted and are searched from the front, so each atom type may appear only once.
    static constexpr SOURCE k_sources[] = {{522, 7727, 1}, {693, 7727, 0}, {698, 7727, 1}, {699, 9874, 0},
                                           {525, 7749, 2}, {703, 7749, 2}, {527, 7757, 3}, {705, 7757, 3},
                                           {529, 7799, 4}, {707, 7799, 4}};
    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(DB_IN_CLOCK, 0);
    // An unconnected clock yields null here and again for the source atom, so one test below
    // covers every missing link.
    const CDB_ATOM_OTERM* source = clock && clock->is_connected() ? clock->get_source() : nullptr;
    const CDB_ATOM_NODE* source_atom = source ? source->get_my_node() : nullptr;
    if (!source_atom)
        return;
    const auto* row = std::ranges::find(k_sources, static_cast<int>(source_atom->get_atom_type()), &SOURCE::atom_type);
    // The type alone is not enough: a source of type 703 gives 2 only if output 7749 is the one in
    // use.
    if (row != std::end(k_sources) && source->is_used_as(static_cast<DB_OUTPUT_PORT_TYPE>(row->output_port)))
        write(row->value, streams);
}

// The transmitter clock generators, which take the receiver's IQ clock when it serves a receiver pin.

void ASMJW_PM_PMA3_TX_CGB_RX_IQCLK_SEL::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // Goes through the clock generators of the die instead of the atoms, so a generator without an
    // atom gets a defined select too.
    const DEV_ELEMENT_DESC* cdb_elem_desc =
        ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    INTERNAL_ASSERT(cdb_elem_desc != NULL);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const int count = die.get_num_elements(cdb_elem_desc);
    for (int i = 0; i < count; ++i) {
        const uint32_t gid = die.get_global_id(cdb_elem_desc, i);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const auto [index, type] = group_block_of(DEV_ELEMENT_HSSI_PMA_TX_CGB, gid);
        // The model's answer for the generator picks the value: above zero gives 1, otherwise 2. A
        // setting is written in both cases, but only for generators whose block type is this
        // group's.
        if (type == group_block_type())
            mux_select(static_cast<uint32_t>(index), model().enable_pma_tx_cgb(gid) > 0 ? 1 : 2, streams);
    }
}

// The clock-data recovery's enables.

void ASMJW_PM_PMA3_CDR_CLOCK_ENABLE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    constexpr DB_OUTPUT_PORT_TYPE k_recovered_clock = static_cast<DB_OUTPUT_PORT_TYPE>(6853);
    // Only the enabled state is written. If the recovered clock is not connected, the streams get
    // nothing from this atom.
    if (atom_matches() && is_pma3_sub_block(ASM_MODEL::s_atom_block_type, k_cdr_offset) &&
        cdb_is_connected(atom->get_output_term_by_type(k_recovered_clock, 0)))
        write(1, streams);
}

void ASMJW_PMA_CDR_PLL_LTR_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The polarity is the reverse of the enable above: a driven input writes 0, and an undriven
    // one writes nothing.
    if (atom_matches() && is_pma3_sub_block(ASM_MODEL::s_atom_block_type, k_cdr_offset) &&
        asmjw_is_driven(atom->get_input_term_by_type(input_port(2895), 0)))
        write(0, streams);
}
