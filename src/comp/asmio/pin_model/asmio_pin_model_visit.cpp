// What the pin model records of each atom, and the design rules that it enforces on the way.
#include "comp/asmio/asmio_pin_model.h"

#include "comp/asmio/asmio_util.h"
#include "comp/asmio/pin_model/asmio_block_types.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/astr_text.h"
#include "platform/toolbox/cut_signal.h"

namespace {

using BLOCK_TYPE = ASMDB_ARCH_GROUP_BLOCK_TYPE;

// An index of the blackboard, and the blocks that an atom with that index belongs to.
struct INDEX_ROW {
    // A pointer rather than a value: the table is built once, but each search must see the index
    // that is set for the current atom.
    const int32_t* index;
    // Selects the list in which record_atom marks the pin as used. The DQS row needs none, since
    // record_atom handles it before any list is looked up.
    BLOCK_TYPE pin_list;
    // The atom is entered under each of these block types with the same index.
    std::vector<BLOCK_TYPE> blocks;
    // Further block types, handled after those in blocks. The s_miio_index and s_clkn_index rows
    // have nothing but these.
    std::span<const BLOCK_TYPE> castline_blocks = {};
};

// The first row whose index is set counts.
const INDEX_ROW k_index_rows[] = {
    {&ASM_MODEL::s_hio_index, BLOCK_HIO, {BLOCK_HIO}},
    {&ASM_MODEL::s_vio_index, BLOCK_VIO, {BLOCK_VIO}},
    {&ASM_MODEL::s_clk_index, BLOCK_CLK, {BLOCK_CLK}},
    {&ASM_MODEL::s_clka_index, BLOCK_CLKA, {BLOCK_CLKA}},
    {&ASM_MODEL::s_jtag_pad_index, BLOCK_JTAG_PAD, {BLOCK_JTAG_PAD}},
    {&ASM_MODEL::s_dqs_index, BLOCK_NO_TYPE, {}}, // recorded with the group's strobe pin, which need not be used
    {&ASM_MODEL::s_hsio_index,
     BLOCK_GPIO,
     {BLOCK_GPIO, BLOCK_DQS_VARIANT_12, BLOCK_DQS_VARIANT_5, BLOCK_LEVELING},
     k_asmio_hsio_blocks},
    {&ASM_MODEL::s_miio_index, BLOCK_CLK, {}, k_asmio_miio_blocks},
    {&ASM_MODEL::s_clkn_index, BLOCK_CLKA, {}, k_asmio_clkn_blocks},
    {&ASM_MODEL::s_gpio_index, BLOCK_GPIO, {BLOCK_GPIO}},
};

// The high clock, low clock and mux select of a DDIO output must be all connected or all
// unconnected, and when connected they must carry the same signal.
void check_ddio_out_clocks(const CDB_ATOM_NODE* atom, bool clock_is_forbidden)
{
    // The caller decides whether DB_CLOCK is ruled out; when the flag is false, a connected
    // DB_CLOCK is accepted.
    INTERNAL_ASSERT_TEXT(!clock_is_forbidden || !asmio_is_connected(atom, DB_CLOCK),
                         "did not expect to see connected DB_CLOCK for DDIO_OUT atom");

    const CDB_ATOM_ITERM* clkhi_iterm = atom->get_input_term_by_type(DB_CLOCK_HIGH);
    const CDB_ATOM_ITERM* clklo_iterm = atom->get_input_term_by_type(DB_CLOCK_LOW);
    const CDB_ATOM_ITERM* muxsel_iterm = atom->get_input_term_by_type(DB_MUX_SELECT);
    if (!cdb_is_connected(clkhi_iterm) && !cdb_is_connected(clklo_iterm) && !cdb_is_connected(muxsel_iterm))
        return;
    // At least one of the three is connected by now, so one that is missing means a half-wired
    // register.
    INTERNAL_ASSERT(::cdb_is_connected(clkhi_iterm) && ::cdb_is_connected(clklo_iterm) &&
                    ::cdb_is_connected(muxsel_iterm));
    const CUT_SIGNAL clkhi_sig(clkhi_iterm), clklo_sig(clklo_iterm), muxsel_sig(muxsel_iterm);
    INTERNAL_ASSERT((clkhi_sig.is_equal_to(clklo_sig)) && (clkhi_sig.is_equal_to(muxsel_sig)));
}

// A half-rate register has neither a synchronous reset nor a clock enable.
void check_half_rate_controls(const CDB_ATOM_NODE* atom)
{
    // Other kinds of register may use both controls and leave here unchecked.
    if (!asmio_is_one_of(asmio_get_phys_impl(atom), {DEV_PHYS_IMPL_HALF_RATE_OUT_LO, DEV_PHYS_IMPL_HALF_RATE_OUT_HI,
                                                     DEV_PHYS_IMPL_HALF_RATE_OE, DEV_PHYS_IMPL_HALF_RATE_OCT,
                                                     DEV_PHYS_IMPL_HALF_RATE_DQS_ENABLE, DEV_PHYS_IMPL_HALF_RATE_OUT}))
        return;
    const CDB_ATOM_ITERM* spreset_iterm = atom->get_input_term_by_type(DB_SRESET);
    // A connected reset is accepted if it is tied to its inactive level. Active high and tied to
    // ground compares true with true and passes; active low and tied to VCC compares false with
    // false and passes too. A real signal fails.
    INTERNAL_ASSERT(!cdb_is_connected(spreset_iterm) ||
                    (spreset_iterm->is_vcc_or_gnd() && (spreset_iterm->is_gnd() == atom->is_active_high(DB_SRESET))));
    const CDB_ATOM_ITERM* ce_iterm = atom->get_input_term_by_type(DB_CLOCK_ENABLE);
    // The mirror image of the reset: the enable must be tied to its active level, so VCC for
    // active high and ground for active low.
    INTERNAL_ASSERT(!cdb_is_connected(ce_iterm) ||
                    (ce_iterm->is_vcc_or_gnd() && (ce_iterm->is_vcc() == atom->is_active_high(DB_CLOCK_ENABLE))));
}

// With the bypass in use, its control must come from a DQS configuration atom and its direct input
// from an input buffer. An atom with the bypass off is not examined further.
void check_dataout_bypass(const CDB_ATOM_NODE* atom)
{
    if (!asmio_read(atom, CGA_BOOL_USE_DATAOUT_BYPASS, "Illegal dataout bypass value"))
        return;
    const CDB_ATOM_ITERM* dataout_bypass_iterm = atom->get_input_term_by_type(DB_DATAOUT_BYPASS);
    INTERNAL_ASSERT(cdb_is_connected(dataout_bypass_iterm));
    // The port type and the kind of node are both checked, because a DQS configuration atom has
    // other outputs that would be wrong here.
    const CDB_ATOM_OTERM* dqs_config_oterm = dataout_bypass_iterm->get_source();
    INTERNAL_ASSERT(dqs_config_oterm != NULL);
    INTERNAL_ASSERT(dqs_config_oterm->get_any_usage_as() == DB_ENA_DATAOUT_BYPASS);
    INTERNAL_ASSERT((dqs_config_oterm->get_my_node())->is_dqs_config());

    const CDB_ATOM_ITERM* direct_in_iterm = atom->get_input_term_by_type(DB_DIRECT_IN);
    INTERNAL_ASSERT(cdb_is_connected(direct_in_iterm));
    const CDB_ATOM_OTERM* io_ibuf_oterm = direct_in_iterm->get_source();
    INTERNAL_ASSERT(io_ibuf_oterm != NULL);
    INTERNAL_ASSERT(io_ibuf_oterm->get_any_usage_as() == DB_BUFFER_OUT);
    INTERNAL_ASSERT((io_ibuf_oterm->get_my_node())->is_io_ibuf());
    // Checked last, once the source is known to be the input buffer: that path must not invert the
    // data.
    INTERNAL_ASSERT(!direct_in_iterm->is_inverted());
}

// Prints the message for the debug output and then raises the same text as an internal error, so
// control does not come back to the loop in check_scan_chain.
[[noreturn]] void report_scan_chain_inversion(const CDB_ATOM_OTERM* output, const CDB_ATOM_ITERM* fanout)
{
    const CDB_ATOM_NODE* dest_node = fanout->get_my_node();
    const std::string text =
        fmt::format("found illegal scan chain inversion on path: {} --> {} ({}, {}, {})",
                    DBS_TRANSLATOR::get_debug_string_name(output->get_port_type()),
                    DBS_TRANSLATOR::get_debug_string_name(fanout->get_port_type()),
                    DBS_TRANSLATOR::get_debug_string_name(dest_node->get_atom_type()),
                    dstr_get_debug_string(dest_node->get_location_element()),
                    dstr_get_debug_string(asmio_get_phys_impl(dest_node, "phys_impl_temp", "dest_gid")));
    // The text goes through "%s" so that a percent sign in one of the names is not read as a
    // format.
    asmio_debug_print("%s", text.c_str());
    INTERNAL_ERROR(text);
}

// Outputs of a DQS configuration atom that may drive one input at most. Outputs outside this set
// may fan out, provided each connection is direct.
bool serves_one_atom(DB_OUTPUT_PORT_TYPE dqs_config_port)
{
    return asmio_is_one_of(dqs_config_port, {DB_DIVIDER_PHASE_SETTING, DB_T7_DELAY_SETTING, DB_DQS_INPUT_PHASE_SETTING,
                                             DB_DQS_ENABLE_PHASE_SETTING, DB_ENA_DQS_ENABLE_PHASE_TRANSFER_REG,
                                             DB_DQS_ENABLE_CTRL_PHASE_INVERT});
}

// The settings that a scan chain holds reach their atoms over plain wires.
void check_scan_chain(const CDB_ATOM_NODE* atom)
{
    // Narrower than the test in process_atom, which merely excludes the fifth generation: an older
    // family outside this list stops here.
    asmio_require_family({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_WJW, DEV_FAMILY_BORELL});
    const bool enhanced_mode = asmio_read(atom, CGA_BOOL_ENHANCED_MODE, "Illegal DQS_CONFIG / IO_CONFIG atom found");
    if (ASM_MODEL::s_base_family == DEV_FAMILY_BORELL)
        INTERNAL_ASSERT(!enhanced_mode);

    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        // The data output is exempt from all the checks below, inversion included.
        if (output->is_used_as(DB_DATA_OUT))
            continue;
        for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
            // Tested before the direct connection, so an inverted path is reported with the ports
            // and the atom at its end instead of a bare assertion.
            if (fanout->is_inverted())
                report_scan_chain_inversion(output, fanout);
            INTERNAL_ASSERT(asm_is_direct_connection(atom, fanout));
        }
        // An output with no fanout passes; two or more fail.
        if (atom->is_dqs_config() && serves_one_atom(output->get_port_type()))
            INTERNAL_ASSERT_TEXT(!output->has_fanout_greater_than(1), "scan_chain_output->has_fanout_less_than(2)");
    }
}

// The clock input of a FIFO-control register; nothing for any other atom.
std::optional<DB_INPUT_PORT_TYPE> get_fifo_clock_port(ASMIO_IO_USAGE_ENUM usage)
{
    // An empty result doubles as the answer "not a FIFO-control register", which process_atom
    // relies on when it picks the atoms to look at.
    if (usage == ASMIO_DDIO_OUT_FIFO_CTRL)
        return DB_CLOCK_HIGH;
    return usage == ASMIO_FF_FIFO_CTRL ? std::optional(DB_CLOCK) : std::nullopt;
}

bool comes_through(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, CDB_RE_TYPE type, const char* name)
{
    return asmcc_check_for_specific_re_on_input_path(atom, port, 0, type, name, 0, true, nullptr);
}

// A clock without a signal counts as not coming from the half-rate resynchronisation clock.
void record_fifo_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, ASMIO_H5_LEVELING_MUX_USAGE& usage)
{
    // The flags gather over all the FIFO-control registers of a DQS group. This function sets
    // fifo_clk_not_hr_rsc but does not clear it, so one such register marks the whole group,
    // whatever order the atoms arrive in.
    if (!asmio_is_driven(atom, port)) {
        usage.fifo_clk_not_hr_rsc = true;
        return;
    }
    const bool hr_rsc_clk = comes_through(atom, port, CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "HR_RSC_CLK");
    const bool dqsbus = comes_through(atom, port, CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "DQS_BUS");
    // The clock must come through exactly one of the two: neither and both are errors.
    INTERNAL_ASSERT(hr_rsc_clk ^ dqsbus);

    // Needed as an argument for the call below; what it holds afterwards is not used.
    std::vector<CDB_RE_NODE*> core_elements;
    if (dqsbus)
        usage.fifo_clk_not_hr_rsc = true;
    else if (!asmcc_find_core_res_to_input(atom, port, 0, core_elements))
        usage.hr_rsc_clk_from_core = false;
}

// The first row whose index is set counts; none for an atom in none of the blocks that the model records.
const INDEX_ROW* find_index_row()
{
    // An index of -1 means not set. With several set, table order decides: an atom with both
    // s_dqs_index and s_gpio_index set is handled as part of the DQS group.
    const INDEX_ROW* row = std::ranges::find_if(k_index_rows, [](const INDEX_ROW& r) { return *r.index != -1; });
    return row == std::end(k_index_rows) ? nullptr : row;
}

// The kinds of atom whose rules the model checks wherever they stand.
bool has_checked_kind(const CDB_ATOM_NODE* atom)
{
    // Must stay in step with the conditions in process_atom; a kind checked there but missing here
    // could be passed over by a caller that asks acts_on first.
    return atom->is_output_phase_alignment() || atom->is_ddio_out() || atom->is_half_rate_input() ||
           ((atom->is_io_config() || atom->is_dqs_config()) && !asmio_is_fifth_generation());
}

// Leaves the flag as it was when the inversion of the port is not known; otherwise the latest atom
// overrides earlier ones.
void record_inversion(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE local_port, bool& inverted)
{
    INTERNAL_ASSERT(atom->implements(local_port));
    inverted = asmio_get_inversion(atom, local_port).value_or(inverted);
}

} // namespace

// Any other atom leaves the model as it was: these are what the branches of process_atom ask, the last of which needs
// an atom in a general-purpose I/O or a DQS group, both of which the model records.
bool ASMIO_MODULAR_IO_PIN_MODEL::acts_on(const CDB_ATOM_NODE* atom)
{
    // Reads the static indexes as well as the atom, so the answer holds only while those indexes
    // describe this atom.
    return find_index_row() != nullptr || has_checked_kind(atom);
}

void ASMIO_MODULAR_IO_PIN_MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    // Comes first, so an atom whose usage or pin is not acceptable stops before any design rule is
    // checked.
    record_atom(atom);
    // Such an atom must belong to a DQS group: the search for the group asserts that there is one.
    if (atom->is_output_phase_alignment())
        process_output_phase_alignment(atom, find_dqs_group_of_current_atom());
    if (atom->is_ddio_out()) {
        check_ddio_out_clocks(atom, m_ddio_out_clock_forbidden);
        check_half_rate_controls(atom);
    }
    if (atom->is_half_rate_input())
        check_dataout_bypass(atom);
    if ((atom->is_io_config() || atom->is_dqs_config()) && !asmio_is_fifth_generation())
        check_scan_chain(atom);

    // Narrowed to this family and to atoms in a general-purpose I/O or a DQS group, since
    // get_io_type is asked here even for atoms that will not be cached.
    if (s_base_family == DEV_FAMILY_HALVERNV && (s_gpio_index != -1 || s_dqs_index != -1)) {
        const ASMIO_IO_USAGE_ENUM usage = get_io_type(atom);
        INTERNAL_ASSERT_TEXT(usage != ASMIO_HALF_RATE_INPUT, "Detected unsupported input half rate atom.");
        // The optional port counts as true when it holds a value, so this picks DQS-enable
        // outputs, clock dividers and both kinds of FIFO-control register.
        if (usage == ASMIO_DQS_DDIO_OUT_DQSENA || usage == ASMIO_IO_CLOCK_DIVIDER || get_fifo_clock_port(usage))
            compute_h5_leveling_mux_usage_cache(atom);
    }
}

// Marks the pin of the current atom as used and enters the atom's usage under each block type of
// its row. An atom with no index set is ignored.
void ASMIO_MODULAR_IO_PIN_MODEL::record_atom(CDB_ATOM_NODE* atom)
{
    const INDEX_ROW* row = find_index_row();
    if (!row)
        return;
    const int32_t index = *row->index;
    // Compares addresses, not values, to recognise the DQS row. The group index is turned into the
    // block type and index of its I/O, and the pin itself is not marked as used.
    if (row->index == &s_dqs_index) {
        const auto [block_type, io_index] = get_io_of_dqs_group(index);
        return put_atom_in_mask(block_type, io_index, atom);
    }

    const auto block_iter = m_pin_type_list.find(row->pin_list);
    INTERNAL_ASSERT(block_iter != this->m_pin_type_list.end());
    // An unset index never gets here, so this catches other negative values and an index past the
    // end of the list.
    INTERNAL_ASSERT_TEXT(index >= 0 && index < std::ssize(block_iter->second), "elem_iter != pin_list->end()");
    IO_PIN_TYPE& pin_type = block_iter->second[index];
    using enum IO_PIN_TYPE;
    // UNUSED becomes USED, and USED stays so because several atoms share a pin. A pin in any other
    // state may not hold an atom.
    INTERNAL_ASSERT_TEXT(pin_type == UNUSED || pin_type == USED, row->castline_blocks.empty()
                                                                     ? "(pin_type == UNUSED) || (pin_type == USED)"
                                                                     : "(pin_type == USED) || (pin_type == UNUSED)");
    pin_type = USED;
    // An atom with s_hsio_index set goes under the four types in blocks and then under those of
    // k_asmio_hsio_blocks, with the same index throughout.
    for (const std::span<const BLOCK_TYPE> blocks : {std::span(row->blocks), row->castline_blocks})
        for (const BLOCK_TYPE block_type : blocks)
            put_atom_in_mask(block_type, index, atom);
}

void ASMIO_MODULAR_IO_PIN_MODEL::put_atom_in_mask(BLOCK_TYPE block_type, int32_t index, CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(block_type != BLOCK_NO_TYPE, "Illegal function call");
    const ASMIO_IO_USAGE_ENUM usage = get_io_type(atom);
    // ASMIO_USAGE_END stands for an atom that matches no known usage. It has to stop here, before
    // it is used as a position in the mask below.
    if (usage == ASMIO_USAGE_END)
        INTERNAL_ERROR_FMT("IO atom type {}, dev type {}, phys impl {} not yet supported",
                           DBS_TRANSLATOR::get_debug_string_name(atom->get_atom_type()),
                           dstr_get_debug_string(atom->get_location_element()),
                           dstr_get_debug_string(asmio_get_phys_impl(atom)));
    // Several atoms of one I/O add up in the same mask; a usage that is already set stays set.
    m_index_to_atom[block_type][index].set(usage);
    // An index may have one pad per block type, so a second one fails the insertion and the
    // assertion. The insertion is itself the asserted expression, so the macro must evaluate its
    // argument in each build.
    if (usage == ASMIO_PAD)
        INTERNAL_ASSERT_TEXT(m_index_to_pad[block_type].emplace(index, atom).second, "pad_iter == pad_vec->end()");
}

int32_t ASMIO_MODULAR_IO_PIN_MODEL::find_dqs_group_of_current_atom() const
{
    int32_t dqs_index = s_dqs_index;
    // Falls back on the pin when the atom is not in a group directly, trying s_hio_index, then
    // s_vio_index, then s_hsio_index. The conversion maps must be built by then.
    if (dqs_index == -1)
        dqs_index = s_hio_index != -1   ? convert_index(s_hio_index, BLOCK_HIO, BLOCK_DQS)
                    : s_vio_index != -1 ? convert_index(s_vio_index, BLOCK_VIO, BLOCK_DQS)
                                        : convert_index(s_hsio_index, BLOCK_GPIO, BLOCK_DQS);
    INTERNAL_ASSERT(dqs_index != -1);
    return dqs_index;
}

// Adds what one atom says about the clocks of its DQS group. An atom in a general-purpose I/O gets
// this far but has no group index, so it adds nothing.
void ASMIO_MODULAR_IO_PIN_MODEL::compute_h5_leveling_mux_usage_cache(const CDB_ATOM_NODE* atom)
{
    if (s_dqs_index == -1)
        return;
    // Creates the record with its default flags on the group's first atom of interest, which is
    // how get_h5_leveling_mux_usage tells a group without such atoms.
    ASMIO_H5_LEVELING_MUX_USAGE& record = m_h5_leveling_mux_usage_cache[s_dqs_index];
    const ASMIO_IO_USAGE_ENUM usage = get_io_type(atom);
    if (const std::optional<DB_INPUT_PORT_TYPE> port = get_fifo_clock_port(usage))
        record_fifo_clock(atom, *port, record);
    else if (usage == ASMIO_IO_CLOCK_DIVIDER)
        record_inversion(atom, DB_CLOCK, record.clock_divider_clk_inverted);
    else if (comes_through(atom, DB_CLOCK_HIGH, CDB_RE_DQS_LOGIC_RE_ENUM, "IOEHR_RSC_CLKK"))
        record_inversion(atom, DB_CLOCK_HIGH, record.dqsena_hr_clk_inverted);
}

// Null means that no atom of interest has been seen in the group so far, so the answer is final
// only after all atoms have been processed. The pointer leads into the cache that the model owns.
const ASMIO_H5_LEVELING_MUX_USAGE* ASMIO_MODULAR_IO_PIN_MODEL::get_h5_leveling_mux_usage(int32_t dqs_index) const
{
    INTERNAL_ASSERT(dqs_index != -1);
    const auto record = m_h5_leveling_mux_usage_cache.find(dqs_index);
    return record == m_h5_leveling_mux_usage_cache.end() ? nullptr : &record->second;
}
