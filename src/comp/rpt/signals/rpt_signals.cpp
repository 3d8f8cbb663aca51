/*
 * Follows a signal from the output that drives it to the inputs it reaches, and turns what it
 * finds into report texts, counts and table cells. A fan-out walk passes through the wires that
 * the router created and collects the loads behind them; a count then reduces those inputs to one
 * for each atom. Control usages are looked up by port in a table built once at load time. Nothing
 * is remembered between calls: what a walk has met lives in containers made for that walk, and the
 * control signals gather in a map that the caller owns.
 */
#include "comp/rpt/signals/rpt_signals.h"

#include "comp/rpt/rpt_collector.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_core_registers.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_mcell_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

struct CONTROL_USAGE {
    const char* text;
    std::vector<DB_INPUT_PORT_TYPE> ports;
};

// The vectors make this table one that is filled at run time, so it must stay above
// k_usage_of_port, which reads it: within one source file such objects are made in the order of
// their definitions.
const CONTROL_USAGE k_control_usages[] = {
    {RDB_ALOAD, {DB_ALOAD}},
    {RDB_CLR,
     {DB_CLEAR, DB_CLEAR0, DB_CLEAR1, DB_CLEAR2, DB_CLEAR3, DB_ARESET, DB_PORT_A_IN_CLEAR, DB_PORT_A_OUT_CLEAR,
      DB_PORT_B_IN_CLEAR, DB_PORT_B_OUT_CLEAR, DB_SCAN_CLEAR}},
    {RDB_CLK,
     {DB_CLOCK, DB_CLOCK0, DB_CLOCK1, DB_CLOCK2, DB_CLOCK3, DB_OUT_CLOCK, DB_IN_CLOCK, DB_PORT_A_IN_CLOCK,
      DB_PORT_A_OUT_CLOCK, DB_PORT_B_IN_CLOCK, DB_PORT_B_OUT_CLOCK, DB_SCAN_CLOCK, DB_CLOCK_HIGH, DB_CLOCK_LOW}},
    {RDB_CE,
     {DB_CLOCK_ENABLE, DB_ENABLE0, DB_ENABLE1, DB_LARGE_RAM_ENABLE2, DB_LARGE_RAM_ENABLE3, DB_OUT_CLOCK_ENABLE,
      DB_OE_CLOCK_ENABLE, DB_IN_CLOCK_ENABLE, DB_PORT_A_IN_ENABLE, DB_PORT_A_OUT_ENABLE, DB_PORT_B_IN_ENABLE,
      DB_PORT_B_OUT_ENABLE}},
    {RDB_OE, {DB_OUTPUT_ENABLE}},
    {RDB_PRESET, {DB_PRESET, DB_MCELL_PRESET}},
    {RDB_SCLEAR, {DB_SCLEAR}},
    {RDB_SLOAD, {DB_SLOAD}},
    {RDB_WE, {DB_WRITE_ENABLE, DB_PORT_A_WRITE_ENABLE, DB_PORT_B_WRITE_ENABLE}},
    {RDB_RE, {DB_READ_ENABLE, DB_PORT_A_READ_ENABLE, DB_PORT_B_READ_ENABLE}},
    {RDB_SPRESET, {DB_SPRESET}},
    {RDB_INVERTA, {DB_INVERT_A}},
    {RDB_ADDNSUB, {DB_ADDNSUB0, DB_ADDNSUB1}},
};

struct PTERM_USAGE {
    CUT_MCELL_UTIL::PTERM_CONTROL control;
    // An index into the list of terms that get_pterm_literal_set() gives, counted from zero.
    std::size_t product_term;
    const char* text;
};

// One product term is either the clock or its enable.
constexpr PTERM_USAGE k_pterm_usages[] = {
    {CUT_MCELL_UTIL::PTERM_CLOCK, 3, RDB_CLK},
    {CUT_MCELL_UTIL::PTERM_CLEAR, 2, RDB_CLR},
    {CUT_MCELL_UTIL::PTERM_PRESET, 4, RDB_PRESET},
    {CUT_MCELL_UTIL::PTERM_CLOCK_ENABLE, 3, RDB_CE},
};

constexpr std::pair<CDB_RE_TYPE, DEV_ELEMENT_ENUM> k_dqs_buses[] = {
    {CDB_RE_DQS_BUS_X8_ENUM, DEV_ELEMENT_DQS_BUS_X8},
    {CDB_RE_DQS_BUS_X16_ENUM, DEV_ELEMENT_DQS_BUS_X16},
    {CDB_RE_DQS_BUS_X32_ENUM, DEV_ELEMENT_DQS_BUS_X32},
};

// The widest range of ids, for each load, over which a signal's loads are marked by id rather than sorted.
constexpr std::size_t k_ids_per_marked_load = 64;

// Null unless the output is that of a pin's input buffer.
const CDB_ATOM_NODE* find_pad_of_signal(const CDB_ATOM_OTERM* output)
{
    const CDB_ATOM_NODE* atom = output->get_my_node();
    // Both tests are needed: another output of the same input buffer is not the pin's signal, and
    // keeps the buffer's own name and place.
    return atom->is_io_ibuf() && output->is_used_as(DB_BUFFER_OUT) ? CUT_ATOM_IO::get_pad_from_buffer(atom) : nullptr;
}

// With `kinds`, a load's atom is told to be a wire by its address, without reading it.
void append_fanouts(const CDB_ATOM_OTERM* output, const RPT_LOAD_KINDS* kinds, const RPT_LOAD_LISTS& lists,
                    std::vector<const CDB_ATOM_ITERM*>& inputs, std::set<const CDB_ATOM_NODE*>& visited_wires,
                    bool& through_wires)
{
    lists.for_each_load(output, [&](const CDB_ATOM_ITERM* input) {
        const CDB_ATOM_NODE* atom = input->get_my_node();
        if (kinds ? !kinds->is_router_wire(atom) : !CUT_LCELL_UTIL::atom_is_router_created_wire(atom)) {
            inputs.push_back(input);
            return;
        }
        // Set before the test for a repeated wire, so it tells that a wire was met even if that
        // wire adds no loads.
        through_wires = true;
        // A wire reached twice is followed once, which ends the walk on a loop and keeps its loads
        // from being listed again. Loads themselves are not checked: an atom that takes the signal
        // at two inputs is listed with both.
        if (visited_wires.insert(atom).second)
            for (const CDB_ATOM_OTERM* wire_output : atom->oterms())
                append_fanouts(wire_output, kinds, lists, inputs, visited_wires, through_wires);
    });
}

std::vector<const CDB_ATOM_ITERM*> gather_fanout_iterms(const CDB_ATOM_OTERM* output, const RPT_LOAD_KINDS* kinds,
                                                        const RPT_LOAD_LISTS& lists, bool* through_wires)
{
    std::vector<const CDB_ATOM_ITERM*> inputs;
    std::set<const CDB_ATOM_NODE*> visited_wires;
    // The recursion needs a flag to refer to even when the caller passed no pointer for the
    // answer.
    bool met_wire = false;
    append_fanouts(output, kinds, lists, inputs, visited_wires, met_wire);
    if (through_wires)
        *through_wires = met_wire;
    return inputs;
}

// A template because the inputs come either as the output's own fan-outs or as a span of inputs
// gathered earlier.
template <class FANOUTS>
std::string describe_global_resources(const FANOUTS& fanouts)
{
    // The set keeps one entry for each type and orders them by enum value, so the text does not
    // depend on the order of the loads.
    std::set<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM> types;
    for (const CDB_ATOM_ITERM* input : fanouts)
        if (input->is_global())
            types.insert(input->get_global());

    std::vector<std::string> texts;
    for (const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type : types) {
        INTERNAL_ASSERT(global_type >= CDB_ATOM_ITERM_GLOBAL_TYPE_BEGIN &&
                        global_type < CDB_ATOM_ITERM_GLOBAL_TYPE_END);
        texts.push_back(rpt_get_global_type_text(global_type));
    }
    // Different types can still have the same text, as a dual regional clock and a regional clock
    // do, so the texts have to be made distinct again after the types were.
    return texts.empty() ? RDB_NONE : rpt_join_distinct_strings(std::move(texts));
}

// The loads of one signal are atoms of one netlist, whose ids tell them apart. A clock reaches most of a design, so
// where the ids lie close together each atom is marked by its id as it is met, in the inputs' order; else the inputs
// are sorted by their atoms. Each atom is read once, for its id, as the loads of a clock lie all over a large design.
void keep_first_input_of_each_atom(std::vector<const CDB_ATOM_ITERM*>& inputs)
{
    // Besides saving work, this keeps an empty list from minmax(), which needs at least one
    // element.
    if (inputs.size() < 2)
        return;
    // Runs parallel to the inputs: ids[place] belongs to inputs[place] until the inputs are moved
    // below.
    std::vector<int> ids;
    ids.reserve(inputs.size());
    for (const CDB_ATOM_ITERM* input : inputs)
        ids.push_back(input->get_my_node()->get_id());
    const auto [first_id, last_id] = std::ranges::minmax(ids);
    const auto span = static_cast<std::size_t>(last_id - first_id) + 1;
    // The division rounds down. With 1000 inputs, a span of 64063 gives 1000 and is still marked,
    // while 64064 gives 1001 and is sorted. This bounds the flags by the number of inputs, however
    // far apart the ids lie.
    if (span / k_ids_per_marked_load > inputs.size()) {
        // The sort must be stable: unique() keeps the front of each group, which is then the input
        // that came first in the list. The result is ordered by the atoms' addresses, unlike that
        // of the marking below.
        std::ranges::stable_sort(inputs, std::less(), &CDB_ATOM_ITERM::get_my_node);
        const auto repeated = std::ranges::unique(inputs, std::equal_to(), &CDB_ATOM_ITERM::get_my_node);
        inputs.erase(repeated.begin(), repeated.end());
        return;
    }
    std::vector<bool> met(span);
    std::size_t kept = 0;
    for (std::size_t place = 0; place < inputs.size(); ++place) {
        const auto id_place = static_cast<std::size_t>(ids[place] - first_id);
        if (!met[id_place]) {
            met[id_place] = true;
            // Writing in place is sound because `kept` never passes `place`, so only entries
            // already read are overwritten. For ids 7, 9, 7 the span is 3 and the flags asked are
            // 0, 2, 0: the third input is dropped and `kept` ends at 2.
            inputs[kept++] = inputs[place];
        }
    }
    inputs.resize(kept);
}

bool is_on_delayed_clock(const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    const bool can_be_delayed = (atom->is_ff() && cut_is_core_ff(atom)) || atom->is_mac_mult() || atom->is_mac_out();
    const CDB_RE_OBJECT* routed_input = input->get_equivalent_re_iterm();
    // An input with no counterpart in the routed netlist has no route to search, and counts as not
    // delayed.
    if (!can_be_delayed || !input->is_used_as(DB_CLOCK) || !routed_input)
        return false;
    const DEV_DIE_INFO* die = DMGR_UTILITY::get_current_device()->get_die_info();
    // Walks against the signal, from the load towards its driver, and stops at the first direct
    // link or where a node has no source.
    for (const CDB_RE_NODE* node = routed_input->get_source_node(); node; node = node->get_source_node())
        if (die->get_element_enum(node->get_global_id()) == DEV_ELEMENT_DIRECT_LINK)
            return true;
    return false;
}

void rpt_record_pterm_control_signal(const CUT_PRODUCT_TERM& term, RPT_PTERM_CONTROLS& controls, const char* usage)
{
    for (const CDB_ATOM_ITERM* lit_iterm : term) {
        INTERNAL_ASSERT(lit_iterm != NULL);
        // A literal tied to a constant has no signal to record.
        if (lit_iterm->is_vcc_or_gnd())
            continue;
        const CDB_ATOM_OTERM* tmp_oterm = lit_iterm->get_source();
        INTERNAL_ASSERT(tmp_oterm != NULL);
        // The entry is created on first use. A signal that feeds several literals gets a text for
        // each, and repeats are not dropped here.
        controls[tmp_oterm].emplace_back(usage);
    }
}

// The control usage of each port, indexed by port, as every input of a design is asked: the ports that have a usage
// are few and low. A port that two usages list keeps the first. Made as the library is loaded, after the usages, so
// that a question waits on no guard, whose first-time path took a frame of its own at every question.
const std::vector<const char*> k_usage_of_port = [] {
    std::vector<const char*> usage_of_port;
    for (const CONTROL_USAGE& usage : k_control_usages) {
        for (const DB_INPUT_PORT_TYPE port : usage.ports) {
            const auto index = static_cast<std::size_t>(port);
            // The table grows to the highest port listed so far, and the gaps stay null. If it
            // holds 5 entries and port 9 comes, it grows to 10, with 5 to 9 null until a usage
            // fills them.
            if (index >= usage_of_port.size())
                usage_of_port.resize(index + 1, nullptr);
            if (!usage_of_port[index])
                usage_of_port[index] = usage.text;
        }
    }
    return usage_of_port;
}();

// The input's control usage; null for an input that is no control.
const char* find_iterm_usage(const CDB_ATOM_ITERM* input)
{
    const auto port = static_cast<std::size_t>(input->get_port_type());
    // The table ends at the highest port that has a usage, so a port beyond it must be answered
    // without indexing.
    return port < k_usage_of_port.size() ? k_usage_of_port[port] : nullptr;
}

} // namespace

const char* RPT_COLLECTOR::get_iterm_usage_text(const CDB_ATOM_ITERM* input)
{
    const char* usage = find_iterm_usage(input);
    return usage ? usage : RDB_NONE;
}

bool RPT_COLLECTOR::has_iterm_usage(const CDB_ATOM_ITERM* input)
{
    return find_iterm_usage(input) != nullptr;
}

// Looks at the direct loads only, neither through router wires nor through further clock buffers.
bool RPT_COLLECTOR::oterm_has_global_fanout(const CDB_ATOM_OTERM* output)
{
    return std::ranges::any_of(output->fanouts(), &CDB_ATOM_ITERM::is_global);
}

bool RPT_COLLECTOR::oterm_drives_global(const CDB_ATOM_OTERM* output)
{
    return std::ranges::any_of(output->fanouts(), [](const CDB_ATOM_ITERM* input) {
        const CDB_ATOM_NODE* atom = input->get_my_node();
        if (input->is_global())
            return true;
        // For a pure clock buffer fed at its clock input, the loads of its clock output decide.
        // The look goes one buffer deep, as it uses oterm_has_global_fanout() and does not come
        // back here.
        if (CUT_CLKBUF_UTIL::is_pure_clkbuf(atom) && input->is_used_as(DB_IN_CLOCK)) {
            const CDB_ATOM_OTERM* buffered = atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT);
            return buffered && oterm_has_global_fanout(buffered);
        }
        // The two functions call each other, so a chain of router wires is followed to its end.
        return CUT_LCELL_UTIL::atom_is_router_created_wire(atom) && node_drives_global(atom);
    });
}

bool RPT_COLLECTOR::node_drives_global(const CDB_ATOM_NODE* atom)
{
    return std::ranges::any_of(atom->oterms(), oterm_drives_global);
}

std::string RPT_COLLECTOR::get_drives_global_text(const CDB_ATOM_NODE* atom)
{
    return rpt_yes_or_no(node_drives_global(atom));
}

const CDB_ATOM_NODE* rpt_get_signal_atom(const CDB_ATOM_OTERM* output)
{
    const CDB_ATOM_NODE* pad = find_pad_of_signal(output);
    return pad ? pad : output->get_my_node();
}

const HDB_INSTANCE_NAME* rpt_get_signal_iname(const CDB_ATOM_OTERM* output)
{
    const CDB_ATOM_NODE* pad = find_pad_of_signal(output);
    return pad ? pad->get_instance_name() : output->get_instance_name();
}

std::string rpt_get_signal_location_name(const CDB_ATOM_OTERM* output)
{
    return CUT_RPT_UTILITY::get_atom_location_name(rpt_get_signal_atom(output), true);
}

std::vector<const CDB_ATOM_ITERM*> rpt_get_fanout_iterms(const CDB_ATOM_OTERM* output, bool* through_wires)
{
    // With no kinds given, each load's atom is asked itself whether it is a router's wire.
    return gather_fanout_iterms(output, nullptr, RPT_LOAD_LISTS(), through_wires);
}

std::vector<const CDB_ATOM_ITERM*> rpt_get_fanout_iterms(const CDB_ATOM_OTERM* output, const RPT_COLLECTOR& collector,
                                                         bool* through_wires)
{
    return gather_fanout_iterms(output, &collector.get_load_kinds(), collector.get_load_lists(), through_wires);
}

int rpt_get_fanout_count(const CDB_ATOM_OTERM* output, RPT_NODE_COUNTING counting)
{
    return rpt_count_fanout_nodes(rpt_get_fanout_iterms(output), counting);
}

// The list is taken by value because it is reordered and shortened here; the caller's own list
// stays as it was.
int rpt_count_fanout_nodes(std::vector<const CDB_ATOM_ITERM*> inputs, RPT_NODE_COUNTING counting)
{
    // The first input that reaches each atom stands for it. Only the count is answered, so the order of the
    // inputs kept shows nowhere.
    keep_first_input_of_each_atom(inputs);
    if (counting == RPT_NODE_COUNTING::ALL)
        return static_cast<int>(inputs.size());
    return static_cast<int>(std::ranges::count_if(inputs, is_on_delayed_clock));
}

bool rpt_is_latch_enable_iterm(const CDB_ATOM_ITERM* input)
{
    const CUT_LATCH_INFO latch = cut_get_atom_latch_info(input->get_my_node());
    // The enable port is used only once the atom is known to be a latch. Inputs are compared by
    // address, so it must be the very input of that port.
    return latch.is_latch && input == input->get_my_node()->get_input_term_by_type(latch.enable_port);
}

std::string rpt_get_global_type_text(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type)
{
    if (type == CDB_GLOBAL_TYPE_DUAL_FAST_REGIONAL_CLOCK)
        return astr_get_user_string(CDB_GLOBAL_TYPE_FAST_REGIONAL_CLOCK);
    return astr_get_user_string(type == CDB_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK ? CDB_GLOBAL_TYPE_REGIONAL_CLOCK : type);
}

std::string rpt_get_iterm_global_type_text(const CDB_ATOM_ITERM* input)
{
    return input ? rpt_get_global_type_text(input->get_global()) : RDB_UNKNOWN;
}

std::string rpt_get_global_resource_text(const CDB_ATOM_OTERM* output)
{
    // Only direct fan-outs are read here: a global input behind a router's wire does not add its
    // type.
    return describe_global_resources(output->fanouts());
}

std::string rpt_get_global_resource_text(std::span<const CDB_ATOM_ITERM* const> fanouts)
{
    return describe_global_resources(fanouts);
}

DEV_ELEMENT_ENUM rpt_get_dqs_bus_element(const CDB_ATOM_OTERM* dqs_oterm)
{
    INTERNAL_ASSERT(dqs_oterm != 0);
    INTERNAL_ASSERT(dqs_oterm->is_used_as(DB_COMB_OUT));
    const auto nodes_after = [](const CDB_RE_OBJECT* output) {
        std::vector<const CDB_RE_NODE*> nodes;
        // A missing output gives no nodes, so a signal without routing falls through the loops to
        // the error below.
        if (output)
            std::ranges::transform(output->fanouts(), std::back_inserter(nodes), &CDB_RE_OBJECT::get_my_node);
        return nodes;
    };
    // The bus is looked for exactly two nodes behind the output, at the second node and not the
    // first. The first match in routing order decides.
    for (const CDB_RE_NODE* first : nodes_after(dqs_oterm->get_equivalent_re_oterm()))
        for (const CDB_RE_NODE* second : nodes_after(first->get_single_oterm()))
            for (const auto& [type, element] : k_dqs_buses)
                if (second->get_re_type() == type)
                    return element;
    INTERNAL_ERROR("DQS signal not routed using DQS local bus!");
}

bool rpt_netlist_uses_clkselect(std::span<const CDB_ATOM_NODE* const> atoms)
{
    return std::ranges::any_of(atoms, [](const CDB_ATOM_NODE* atom) {
        return atom->is_clkselect() || CUT_CLKBUF_UTIL::does_clkbuf_use_clkselect(atom);
    });
}

RDB_TABLE_ELEMENT rpt_make_source_cell(const CDB_ATOM_ITERM* input, bool through_wires)
{
    // Has to come first, as it is what turns away a null input before the lines below read it.
    if (!cdb_is_connected(input))
        return RDB_NONE;
    if (input->is_vcc_or_gnd())
        return input->is_vcc() ? RDB_VCC : RDB_GND;
    // Steps back over router wires before the source is asked for, so that the cell names the
    // signal that enters them and not a wire.
    if (through_wires)
        input = CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input);
    return RDB_TABLE_INAME_ELEMENT(rpt_get_signal_iname(input->get_source()));
}

RDB_ROW rpt_get_clock_buffer_source_cells(const CDB_ATOM_NODE* atom, bool add_clkselect_srcs)
{
    const CDB_ATOM_NODE* select = CUT_CLKBUF_UTIL::find_clkselect_atom(atom);
    // A caller that leaves out the select's sources must not pass a buffer that has a select, or
    // its clocks would be missing from the report unnoticed.
    INTERNAL_ASSERT_TEXT(!select || add_clkselect_srcs, "add_clkselect_srcs");
    RDB_ROW cells = {
        rpt_make_source_cell(atom->is_clkbuf() ? atom->get_input_term_by_type(DB_CLOCK_ENABLE) : nullptr, true)};
    if (!add_clkselect_srcs)
        return cells;

    const auto add_sources = [&](DB_INPUT_PORT_TYPE port, int width, bool through_wires) {
        // A cell is added even without a select, so the row always has seven cells here, one
        // enable, four clocks and two selects, and stays in line with the table's columns.
        for (std::uint16_t index = 0; index < width; ++index)
            cells.push_back(
                rpt_make_source_cell(select ? select->get_input_term_by_type(port, index) : nullptr, through_wires));
    };
    // The table has columns for four clock inputs and two select inputs.
    constexpr int k_inclk_columns = 4;
    constexpr int k_clksel_columns = 2;
    INTERNAL_ASSERT_TEXT(CUT_CLKBUF_UTIL::get_max_num_inclks() == k_inclk_columns, "inclk_src.size() == 4");
    INTERNAL_ASSERT_TEXT(CUT_CLKBUF_UTIL::get_max_num_clkselects() == k_clksel_columns, "clksel_src.size() == 2");
    // The order of these two calls is the order of the columns. Clock inputs name their direct
    // source, while select inputs are traced through router wires.
    add_sources(DB_IN_CLOCK, k_inclk_columns, false);
    add_sources(DB_CLOCK_SELECT, k_clksel_columns, true);
    return cells;
}

bool RPT_OUTPUT_ORDER::operator()(const CDB_ATOM_OTERM* a, const CDB_ATOM_OTERM* b) const
{
    // Compared from left to right: the port matters only for equal ids, and the literal index only
    // for equal ports. Using no addresses keeps the order of a map the same from run to run.
    // Outputs with equal keys share one entry.
    const auto key = [](const CDB_ATOM_OTERM* output) {
        return std::tuple(output->get_my_node()->get_id(), output->get_port_type(), output->get_literal_index());
    };
    return key(a) < key(b);
}

void collect_pterm_control_signals(const CDB_ATOM_OTERM* aoterm, RPT_PTERM_CONTROLS& controls)
{
    INTERNAL_ASSERT(aoterm != NULL);
    const CDB_ATOM_NODE* atom = aoterm->get_my_node();
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(aoterm->get_port_type());
    INTERNAL_ASSERT(oterm != 0);
    // Without a register behind the data output there are no controls to add, and the map is left
    // untouched.
    if (!oterm->is_used_as(DB_DATA_OUT) || !oterm->is_registered())
        return;
    const std::vector<CUT_PRODUCT_TERM> terms = CUT_MCELL_UTIL::get_pterm_literal_set(atom);
    // The atom must use the control, and its term must exist. With three terms, indices 0 to 2,
    // only the clear at index 2 can be recorded; the clock and its enable at 3 and the preset at 4
    // are passed over.
    for (const PTERM_USAGE& usage : k_pterm_usages)
        if (CUT_MCELL_UTIL::has_pterm_control(atom, usage.control) && usage.product_term < terms.size())
            rpt_record_pterm_control_signal(terms[usage.product_term], controls, usage.text);
}
