/*
 * Writes the mux settings of the IM_SYSCLK blocks. Each writer acts on the current atom, held in
 * the static members of ASM_MODEL, which must be set before process_atom runs; it returns early
 * unless the atom's block type is its own, and converts the atom's index to an IM_SYSCLK index.
 * Two writers replay records that the model gathered earlier under the atom's gid. The others work
 * out the setting from the atom's presence, its netlist drivers or the routing around it. An index
 * of -1 writes nothing.
 */
#include "comp/asmpll/asmpll_groups.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

using namespace asmpll;

namespace {

constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_imsysclk_block = BLOCK_IMSYSCLK;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_lvds_vcoph_block = BLOCK_IMSYSCLK_DPACLK;

// The current atom's index among the IM_SYSCLK blocks; -1 without one.
int32_t converted_index()
{
    // An atom without an index is not handed to the conversion. The conversion can itself give -1,
    // so callers have to test the result in either case.
    if (ASM_MODEL::s_atom_asm_index == -1)
        return -1;
    return ASM_MODEL::s_chip_model->convert_index(ASM_MODEL::s_atom_asm_index, ASM_MODEL::s_atom_block_type,
                                                  k_imsysclk_block);
}

} // namespace

void ASMPLL_IMSYSCLK_LVDS_VCOPH::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_block_type != k_lvds_vcoph_block)
        return;
    const int32_t index = converted_index();
    if (index == -1)
        return;
    const ASMDB_ARCH_GROUP_TYPE type = m_asmdb_arch_group->get_type();
    // These are the two types recorded for a DPA clock: for an element named "DPACLK0_I", 2768
    // gets setting 0 and 2758 gets 1.
    INTERNAL_ASSERT_TEXT(type == 2758 || type == 2768, "unknown arch_type for ASMPLL_IMSYSCLK_LVDS_VCOPH archgroup");
    write_records(get_records(atom->get_location_index()), index, streams);
}

void ASMPLL_AT_IMSYSCLK_LVDSCLK::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_block_type != BLOCK_IMSYSCLK_LVDSCLK && s_atom_block_type != 134)
        return;
    const int32_t index = converted_index();
    if (index == -1)
        return;
    const ASMDB_ARCH_GROUP_TYPE type = m_asmdb_arch_group->get_type();
    // A clock pair k from 0 to 3 is recorded as types 2760 + k and 2764 + k, which spans this
    // range: k = 3 gives 2763 and 2767.
    INTERNAL_ASSERT_TEXT(type >= 2760 && type <= 2767, "unknown arch_type for ASMPLL_AT_IMSYSCLK_LVDSCLK archgroup");
    for (const ASMPLL_AG_INDEX_AND_SETTING* record : get_records(atom->get_location_index())) {
        // Converted records come from a PLL output with the same x as the atom it clocks, under
        // the Pendrow V rule; other records go to the index found above.
        if (record->index_kind != ASMPLL_AG_INDEX_AND_SETTING::CONVERTED_LVDS_RECORD) {
            mux_select(index, record->setting, streams);
            continue;
        }
        const int32_t twice = s_chip_model->convert_index(index, k_imsysclk_block, k_imsysclk_block);
        // A failed conversion is no block index: it writes nothing, as a failed first conversion does.
        if (twice == -1)
            continue;
        INTERNAL_ASSERT_TEXT(twice != 1, "index != 1");
        mux_select(twice, record->setting, streams);
    }
}

namespace {

constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pll_output_block = BLOCK_IMSYSCLK_EXTCLK;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_fbin_block = BLOCK_FRACTIONAL_PLL;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_phyclk_block = BLOCK_PLL_OUTPUT_COUNTER;

// The external-clock source: a counter's output through port 3253 at the index its text names, or two fixed ports.
constexpr CGA_ENUM_DATA_ENUM k_extclk_source = CGA_ENUM_PLL_EXTCLK_COUNTER_SOURCE;
constexpr int k_last_extclk_source = 19;
// With these two sources the port must be driven by the fractional PLL itself. The other values up
// to 19 go through the counter port, where counters may lie in between.
constexpr int k_extclk_source_a = 16, k_extclk_source_b = 18;
constexpr DB_INPUT_PORT_TYPE k_extclk_port_a = DB_EXTCLK_M_COUNTER0_IN, k_extclk_port_b = DB_EXTCLK_M_COUNTER1_IN;
constexpr DB_INPUT_PORT_TYPE k_extclk_counter_port = DB_EXTCLK_COUNTER_IN;

// Where a cascaded output counter takes its clock.
constexpr CGA_ENUM_DATA_ENUM k_counter_source = CGA_ENUM_PLL_COUNTER_SOURCE;
constexpr CGA_ENUM_DATA_ENUM k_counter_fpll_source = CGA_ENUM_PLL_COUNTER_FPLL_SOURCE;
constexpr DB_INPUT_PORT_TYPE k_counter_fpll0_port = DB_VCO0_PHASES_IN, k_counter_fpll1_port = DB_VCO1_PHASES_IN;
constexpr DB_INPUT_PORT_TYPE k_counter_cascade_port = DB_COUNTER_CASCADE_IN;
constexpr DB_INPUT_PORT_TYPE k_counter_port_2 = DB_COUNTER_TEST_CLOCK0, k_counter_port_3 = DB_COUNTER_TEST_CLOCK1;
constexpr DB_INPUT_PORT_TYPE k_fpll_external_feedback_port = input_port(5888);
constexpr ASMDB_ARCH_GROUP_TYPE k_efb_without_feedback = ASMDB_AT_PLL_EXTCLK_FEEDBACK_2755;
constexpr ASMDB_ARCH_GROUP_TYPE k_efb_with_feedback = ASMDB_AT_PLL_EXTCLK_FEEDBACK_2756;

constexpr DB_INPUT_PORT_TYPE k_fbin_port = DB_LVDS_FEEDBACK_IN;
constexpr DB_OUTPUT_PORT_TYPE k_phyclk_output = DB_COUNTER_CLOCK_OUT;
constexpr DEV_ELEMENT_ENUM k_phyclk_consumer = DEV_ELEMENT_PHYCLK_SINK;

// The PHY clocks, and the index of each among the mux's inputs; the first found decides.
constexpr std::pair<const char*, uint32_t> k_phy_clocks[] = {
    {"DQS_CLK", 3}, {"DQS_1X_2X_CLK", 2}, {"HR_PHY_CLK", 1}, {"RSC_2X_DQS_CLK", 0}};

// Null when the terminal is missing or has no source, so callers have to test the result before
// they follow it.
const CDB_ATOM_NODE* driver_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index)
{
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port, index);
    const CDB_ATOM_OTERM* source = input != nullptr ? input->get_source() : nullptr;
    return source != nullptr ? source->get_my_node() : nullptr;
}

// One step back through a cascaded output counter; `feeds_back` follows the counter's PLL source.
const CDB_ATOM_NODE* step_back_through_counter(const CDB_ATOM_NODE* counter, bool& feeds_back)
{
    INTERNAL_ASSERT_TEXT(counter->is_pll_output_counter(), "atom_node->is_pll_output_counter()");
    int source = -1;
    // The checked call also fills `source`, so the read and its check belong together.
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_enum_data(counter, k_counter_source, &source),
                         "Illegal output counter source state");
    DB_INPUT_PORT_TYPE port{};
    switch (source) {
    case 0: {
        int fpll = -1;
        INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_enum_data(counter, k_counter_fpll_source, &fpll),
                             "Illegal pll output counter state");
        // PLL source 0 counts as feeding back and any other value does not; the same choice
        // selects the port to follow.
        feeds_back = fpll == 0;
        port = feeds_back ? k_counter_fpll0_port : k_counter_fpll1_port;
        break;
    }
    // This case and case 3 leave `feeds_back` as an earlier counter set it. With source 1 on the
    // first counter and source 0 with PLL source 0 on the next, it goes from false to true on the
    // second step.
    case 1: port = k_counter_cascade_port; break;
    case 2:
        port = k_counter_port_2;
        feeds_back = true;
        break;
    case 3: port = k_counter_port_3; break;
    default: INTERNAL_ERROR("Unexpected pll output counter clk source");
    }
    return driver_of(counter, port, 0);
}

} // namespace

void ASMPLL_IMSYSCLK_EXTCLKOUT_MUX_ENABLE::process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_block_type != k_pll_output_block)
        return;
    // The presence of an atom in such a block is enough to enable the mux; nothing of the atom
    // itself is read.
    if (const int32_t index = converted_index(); index != -1)
        mux_select(index, 1, streams);
}

void ASMPLL_IMSYSCLK_EFB::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // A run without netlist questions has no blocks to transform, so nothing to write.
    if (s_netlist_faq == nullptr || !s_netlist_faq->block_should_be_transformed_to_bcm(k_pll_output_block) ||
        s_atom_block_type != k_pll_output_block)
        return;
    const int32_t index = converted_index();
    if (index == -1)
        return;

    int source = -1;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, k_extclk_source, &source), "Illegal atom state");
    // The range is tested before the value is used to look up the enum's text, from which the
    // terminal number is taken.
    INTERNAL_ASSERT_TEXT(source >= 0 && source <= k_last_extclk_source, "Unexpected pll external clk source");
    DB_INPUT_PORT_TYPE port = k_extclk_counter_port;
    uint16_t terminal = 0;
    if (source == k_extclk_source_a)
        port = k_extclk_port_a;
    else if (source == k_extclk_source_b)
        port = k_extclk_port_b;
    else
        terminal = static_cast<uint16_t>(
            asm_get_index_from_string(astr_get_user_string("CDB_PLL_EXTCLK_CNT_SRC_ENUM", source)));

    const CDB_ATOM_NODE* node = driver_of(atom, port, terminal);
    INTERNAL_ASSERT_TEXT(node != nullptr, "atom_node != NULL");
    // Stays false for the two fixed ports, since no counter is passed on the way; only a routed
    // feedback input can then set it.
    bool feeds_back = false;
    if (port == k_extclk_counter_port)
        while (!node->is_fractional_pll()) {
            // Each step moves to the driver of the counter's selected input, until a fractional
            // PLL is reached. A counter without a driver there is an internal error, so the loop
            // does not run on with a null node.
            node = step_back_through_counter(node, feeds_back);
            INTERNAL_ASSERT_TEXT(node != nullptr, "atom_node != NULL");
        }
    // For the counter port the loop has already ensured this; the check matters for the two fixed
    // ports, which skip it.
    INTERNAL_ASSERT_TEXT(node->is_fractional_pll(), "atom_node->is_fractional_pll()");
    const CDB_ATOM_ITERM* feedback = node->get_input_term_by_type(k_fpll_external_feedback_port, 0);
    // A routed external feedback input overrides what the counters said: type 2756 then writes 1
    // and type 2755 writes nothing. Without one, the result of the walk stands for either type.
    if (is_routed(feedback)) {
        const ASMDB_ARCH_GROUP_TYPE type = m_asmdb_arch_group->get_type();
        INTERNAL_ASSERT_TEXT(type == k_efb_without_feedback || type == k_efb_with_feedback,
                             "Unexpected archgroup type for ASMPLL_IMSYSCLK_EFB");
        feeds_back = type == k_efb_with_feedback;
    }
    // No 0 is written in the other case; the mux is left without a write.
    if (feeds_back)
        mux_select(index, 1, streams);
}

void ASMPLL_AT_IMSYSCLK_LVDS_FBIN_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_block_type != k_fbin_block)
        return;
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_fbin_port, 0);
    if (!is_driven(input))
        return;
    const int32_t index = converted_index();
    if (index == -1)
        return;
    // Climbs to the first IM_SYSCLK element above the input. The loop after it looks only at the
    // unbroken run of such elements and stops at the first of another type.
    RE_WALKER walker(input);
    while (walker.node() != nullptr && !walker.at(k_im_sysclk_re))
        walker.step_up();

    std::optional<uint32_t> value;
    for (; walker.at(k_im_sysclk_re); walker.step_up()) {
        const BLC_NAME blc = read_blc_name(walker.node());
        // Only the feedback line whose number is this group's index counts, so a group of another
        // index writes nothing for the same atom.
        if (!contains(blc.name, "FBCLKIN") || blc.index != static_cast<uint32_t>(m_asmdb_arch_group->get_index()))
            continue;
        const uint32_t pll =
            s_chip_model->get_container_device_gid(atom->get_location_index(), k_pll_block_element, -1);
        // The value depends on the PLL block that holds the atom, not on the matched element, so a
        // second match in the run gives the same result. A block named with "pll_l" gives 0, any
        // other 1.
        value = contains(s_ddb_proxy->get_die_info()->get_element_name(pll), "pll_l") ? 0 : 1;
    }
    if (value)
        mux_select(index, *value, streams);
}

void ASMPLL_AT_IMSYSCLK_PHYCLK_MUX_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_block_type != k_phyclk_block)
        return;
    const int32_t index = converted_index();
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(k_phyclk_output, 0);
    if (index == -1 || !cdb_is_connected(output))
        return;
    // One counter output may feed several PHY clock inputs. Each is judged separately, and each
    // match writes at the same block index.
    for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
        const CDB_ATOM_NODE* consumer = fanout->get_my_node();
        if (consumer->get_location_element() != k_phyclk_consumer)
            continue;
        // Tells which clock input of the consumer this fanout is, so that both the path checks and
        // the walk below follow this connection and not a neighbouring one.
        const uint16_t literal = fanout->get_literal_index();
        const auto* phy_clock = std::ranges::find_if(k_phy_clocks, [&](const auto& clock) {
            return asmcc_check_for_specific_re_on_input_path(consumer, k_clock_port, literal, k_im_sysclk_re,
                                                             clock.first, 0, true, nullptr);
        });
        // Tested before the group's index is compared, so an unknown clock is an internal error in
        // whichever group meets it first.
        INTERNAL_ASSERT_TEXT(phy_clock != std::end(k_phy_clocks), "Unexpected phyclk source");
        // A path through "HR_PHY_CLK" gives 1, so only a group with index 1 goes on to write for
        // it.
        if (phy_clock->second != static_cast<uint32_t>(m_asmdb_arch_group->get_index()))
            continue;

        // The FFPLL_CLK element above the consumer's input names the counter's line.
        const CDB_ATOM_ITERM* input = consumer->get_input_term_by_type(k_clock_port, literal);
        INTERNAL_ASSERT_TEXT(input != nullptr, "NULL != iterm");
        RE_WALKER walker(input);
        std::optional<uint32_t> line;
        while (!line) {
            // The step up happens inside the check. Running out of path or reaching an end node
            // before the line is found is an internal error, so the loop can only end with a line
            // number.
            INTERNAL_ASSERT_TEXT(walker.step_up() && !walker.node()->is_src_or_dest(), "found");
            if (!walker.at(k_im_sysclk_re))
                continue;
            const BLC_NAME blc = read_blc_name(walker.node());
            if (blc.name == "FFPLL_CLK")
                line = blc.index;
        }
        // The setting is the number of the line itself: index 5 on the "FFPLL_CLK" element writes
        // 5.
        mux_select(index, *line, streams);
    }
}
