// The tables of control signals and of global signals.
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/signals/rpt_signals.h"
#include "db/ztk/ztk_pr_utility.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_rpt_utility.h"
#include "platform/toolbox/cut_util.h"

#include <unordered_set>

namespace {

constexpr RPT_FAMILY_SET k_families_with_dqs_pins = {DEV_FAMILY_DASKIN, DEV_FAMILY_HALVERNJW};

constexpr std::pair<int, DEV_ELEMENT_ENUM> k_dqs_bus_by_width[] = {
    {4, DEV_ELEMENT_DQS_BUS_X4},   {8, DEV_ELEMENT_DQS_BUS_X8},   {9, DEV_ELEMENT_DQS_BUS_X9},
    {16, DEV_ELEMENT_DQS_BUS_X16}, {18, DEV_ELEMENT_DQS_BUS_X18}, {32, DEV_ELEMENT_DQS_BUS_X32},
    {36, DEV_ELEMENT_DQS_BUS_X36},
};

// What a row calls its signal, and where it says the signal comes from.
struct SIGNAL_ORIGIN {
    std::optional<RDB_TABLE_ELEMENT> name;
    std::string location = RDB_UNASSIGNED;
    const CDB_ATOM_NODE* atom = nullptr;
};

std::optional<RDB_TABLE_ELEMENT> make_name_cell(const HDB_INSTANCE_NAME* name)
{
    return name ? std::optional<RDB_TABLE_ELEMENT>(RDB_TABLE_INAME_ELEMENT(name)) : std::nullopt;
}

SIGNAL_ORIGIN get_origin_at_atom(const CDB_ATOM_NODE* atom, const HDB_INSTANCE_NAME* name)
{
    return {make_name_cell(name), CUT_RPT_UTILITY::get_atom_location_name(atom, true), atom};
}

// Null unless the atom is a clock buffer that passes one clock on.
const CDB_ATOM_ITERM* find_buffered_input(const CDB_ATOM_NODE* atom)
{
    if (!CUT_CLKBUF_UTIL::is_pure_clkbuf(atom))
        return nullptr;
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(DB_IN_CLOCK);
    INTERNAL_ASSERT_TEXT(cdb_is_connected(input), "Found CLKBUF atom with disconnected inclk port");
    return CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input);
}

// Users know a buffered clock by the signal that they wrote, so the buffer's output is listed under that.
SIGNAL_ORIGIN get_origin(const CDB_ATOM_OTERM* output)
{
    const CDB_ATOM_ITERM* buffered = find_buffered_input(output->get_my_node());
    if (buffered && output->is_used_as(DB_OPORT_CLOCK_OUT)) {
        if (!buffered->get_source())
            return {RDB_TABLE_ELEMENT(buffered->is_logical_gnd() ? "GND" : "VCC")};
        output = buffered->get_source();
    }
    return {make_name_cell(rpt_get_signal_iname(output)), rpt_get_signal_location_name(output),
            rpt_get_signal_atom(output)};
}

bool only_enters_clock_buffer(const CDB_ATOM_ITERM* input)
{
    return input->is_used_as(DB_IN_CLOCK) && CUT_CLKBUF_UTIL::is_pure_clkbuf(input->get_my_node());
}

// Empty unless the input is routed on a global network.
std::optional<std::string> find_global_line(const RPT_COLLECTOR& collector, const CDB_ATOM_ITERM* input)
{
    if (collector.is_routing_netlist_empty() || !input->is_global())
        return std::nullopt;
    return collector.get_global_line_name(CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input));
}

// A table with the columns of its own between those of the signal's origin and those of its clock buffer.
class SIGNAL_TABLE {
public:
    SIGNAL_TABLE(const RPT_COLLECTOR& collector, const char* title, const std::vector<std::string>& own_headers)
        : m_table(RPT_COLLECTOR::new_table(title)), m_shows_migration(collector.shows_migration_pins()),
          m_shows_buffers(collector.find_element(DEV_ELEMENT_CLKBUF) != nullptr),
          m_shows_selects(m_shows_buffers && rpt_netlist_uses_clkselect(collector.get_atoms_besides_logic()))
    {
        m_row.add_texts({RDB_NAME, RDB_TBLE_HDR_LOCATION});
        if (m_shows_migration)
            m_row.add_text(RDB_MIGRATION_LOCATION);
        m_row.add_texts(own_headers);
        if (m_shows_buffers)
            m_row.add_text(RDB_CLKBUF_ENA);
        if (m_shows_selects)
            m_row.add_texts({RDB_INCLK_0, RDB_INCLK_1, RDB_INCLK_2, RDB_INCLK_3, RDB_CLKSEL_0, RDB_CLKSEL_1});
        m_row.add_row_to_table(*m_table);
    }

    bool shows_clock_buffers() const { return m_shows_buffers; }

    // Without a `driver`, the row has no clock buffer cells.
    void add_row(const SIGNAL_ORIGIN& origin, const std::vector<std::string>& own_cells, const CDB_ATOM_NODE* driver)
    {
        INTERNAL_ASSERT_TEXT(origin.name.has_value(), "pin_name != NULL");
        m_row.add_elements({*origin.name, origin.location});
        if (m_shows_migration)
            m_row.add_text(origin.atom ? RPT_COLLECTOR::get_migration_pin_id(origin.atom) : RDB_UNASSIGNED);
        m_row.add_texts(own_cells);
        if (m_shows_buffers && driver)
            m_row.add_elements(rpt_get_clock_buffer_source_cells(driver, m_shows_selects));
        m_row.add_row_to_table(*m_table);
    }

    RPT_TABLE finish()
    {
        RPT_COLLECTOR::sort_table_by_column(*m_table, RDB_NAME);
        return std::move(m_table);
    }

private:
    RPT_TABLE m_table;
    RPT_TABLE_ROW_UTILITY m_row;
    bool m_shows_migration;
    bool m_shows_buffers;
    bool m_shows_selects;
};

// Control signals

// A signal has many loads but few distinct usages and lines, so they are kept distinct from the start.
template <class TEXT>
void add_distinct(std::vector<std::string>& texts, TEXT&& text)
{
    if (std::ranges::find(texts, text) == texts.end())
        texts.emplace_back(std::forward<TEXT>(text));
}

// Inputs that only pass a clock through a buffer are not loads of the signal: the buffer's output is listed itself.
// The loads of a signal are inputs of the netlist's atoms, whose latch enables the sources hold, as
// rpt_is_latch_enable_iterm() would tell.
std::vector<std::string> get_control_usages(std::span<const CDB_ATOM_ITERM* const> inputs,
                                            const RPT_SIGNAL_SOURCES& sources)
{
    std::vector<std::string> usages;
    for (const CDB_ATOM_ITERM* input : inputs) {
        if (only_enters_clock_buffer(input))
            continue;
        if (const std::string_view usage = RPT_COLLECTOR::get_iterm_usage_text(input); usage != RDB_NONE)
            add_distinct(usages, usage);
        if (sources.latch_enables.contains(input))
            add_distinct(usages, std::string_view("Latch enable"));
    }
    return usages;
}

// `latch_enable` is the input that enables the input's atom as a latch; null when the atom is none.
bool has_control_usage(const CDB_ATOM_ITERM* input, const CDB_ATOM_ITERM* latch_enable)
{
    return !only_enters_clock_buffer(input) && (RPT_COLLECTOR::has_iterm_usage(input) || input == latch_enable);
}

const CDB_ATOM_ITERM* find_latch_enable(const CDB_ATOM_NODE* atom)
{
    const CUT_LATCH_INFO latch = cut_get_atom_latch_info(atom);
    return latch.is_latch ? atom->get_input_term_by_type(latch.enable_port) : nullptr;
}

// Most signals only feed data inputs, so the outputs that may have a control usage, and those with a global load, are
// found before any loads are gathered. They are found from the inputs, atom after atom as the netlist lists them, which
// keeps close to the order of the atoms in memory; asking each output of its loads would reach across the whole netlist
// for every load. Atoms that follow each other often share a signal, which is then listed once. The walk only reads.
RPT_SIGNAL_SOURCES find_signal_sources(const CDB_ATOM_NETLIST& netlist)
{
    RPT_SIGNAL_SOURCES sources;
    const CDB_ATOM_OTERM* last_control = nullptr;
    const CDB_ATOM_OTERM* last_global = nullptr;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        const bool is_wire = CUT_LCELL_UTIL::atom_is_router_created_wire(atom);
        const CDB_ATOM_ITERM* latch_enable = find_latch_enable(atom);
        if (latch_enable)
            sources.latch_enables.insert(latch_enable);
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            const CDB_ATOM_OTERM* source = input->get_source();
            if (!source)
                continue;
            if (source != last_control && (is_wire || has_control_usage(input, latch_enable))) {
                sources.may_control.insert(source);
                last_control = source;
            }
            if (source != last_global && input->is_global()) {
                sources.with_global_loads.insert(source);
                last_global = source;
            }
        }
    }
    return sources;
}

// Where the walk back along a load's route to its clock line starts: its signal's atom and the node that drives the
// load. Loads that share both share the line.
struct ROUTE_START {
    const CDB_ATOM_NODE* source;
    const CDB_RE_NODE* driver; // null for a load that is not routed

    bool operator==(const ROUTE_START&) const = default;
};

struct ROUTE_START_HASH {
    std::size_t operator()(const ROUTE_START& start) const
    {
        return std::hash<const void*>()(start.source) ^ std::hash<const void*>()(start.driver) << 1;
    }
};

// A clock's loads are hundreds of thousands, but its routes leave its lines at far fewer nodes, so the line is named
// once for each node that drives loads.
std::string get_global_lines(const RPT_COLLECTOR& collector, std::span<const CDB_ATOM_ITERM* const> inputs)
{
    std::vector<std::string> lines;
    std::unordered_set<ROUTE_START, ROUTE_START_HASH> walked;
    for (const CDB_ATOM_ITERM* input : inputs) {
        // As find_global_line() names the input's line.
        if (only_enters_clock_buffer(input) || collector.is_routing_netlist_empty() || !input->is_global())
            continue;
        const CDB_ATOM_ITERM* load = CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input);
        const CDB_RE_OBJECT* routed_input = load->get_equivalent_re_iterm();
        if (walked.insert({load->get_source_node(), routed_input ? routed_input->get_source_node() : nullptr}).second)
            add_distinct(lines, collector.get_global_line_name(load));
    }
    return rpt_join_distinct_strings(std::move(lines));
}

// The output is one that may have a control usage.
void add_control_signal_row(RPT_COLLECTOR& collector, SIGNAL_TABLE& table, const CDB_ATOM_OTERM* output)
{
    bool through_wires = false;
    std::vector<const CDB_ATOM_ITERM*> inputs = rpt_get_fanout_iterms(output, collector, &through_wires);
    std::vector<std::string> usages = get_control_usages(inputs, collector.get_signal_sources());
    if (usages.empty())
        return;
    const SIGNAL_ORIGIN origin = get_origin(output);
    if (!origin.name)
        return;

    const bool is_global = RPT_COLLECTOR::oterm_has_global_fanout(output);
    std::string line = RDB_NONE;
    if (collector.is_routing_netlist_empty())
        line = is_global ? RDB_TCO_NOT_AVAILABLE : RDB_NONE;
    else if (is_global)
        line = get_global_lines(collector, inputs);
    std::string resources = through_wires ? rpt_get_global_resource_text(output) : rpt_get_global_resource_text(inputs);
    const int fanout = rpt_count_fanout_nodes(std::move(inputs), RPT_NODE_COUNTING::ALL);
    table.add_row(origin,
                  {std::to_string(fanout), rpt_join_distinct_strings(std::move(usages)), rpt_yes_or_no(is_global),
                   std::move(resources), std::move(line)},
                  output->get_my_node());
}

void add_pterm_control_rows(SIGNAL_TABLE& table, const RPT_PTERM_CONTROLS& controls)
{
    std::unordered_set<const CDB_ATOM_NODE*> listed;
    for (const auto& [output, usages] : controls) {
        const CDB_ATOM_NODE* atom = output->get_my_node();
        if (listed.insert(atom).second && atom->get_instance_name())
            table.add_row(get_origin_at_atom(atom, atom->get_instance_name()),
                          {std::to_string(output->get_number_of_fanout_nodes()), rpt_join_distinct_strings(usages),
                           RDB_NO, RDB_NONE, RDB_NONE},
                          nullptr);
    }
}

// Global signals

struct GLOBAL_SIGNAL {
    SIGNAL_ORIGIN origin;
    int fanout;
    std::string resource;
    bool is_strobe = false;
    std::optional<int> delayed_fanout; // of the atoms that it reaches, those on a delayed clock, when asked for
};

// A clock buffer may be kept, without any load, for the other personas of a reconfigurable partition.
bool pr_keeps_clock_output(const CDB_ATOM_OTERM* output)
{
    const ZTK_PR_UTILITY* utility = output->get_my_node()->is_clkbuf() ? ZTK_PR_UTILITY::get_instance(false) : nullptr;
    return utility && utility->pr_keeps_clock_output(output);
}

std::string get_dqs_bus_name(const CDB_ATOM_NODE* atom)
{
    for (const auto& [width, element] : k_dqs_bus_by_width)
        if (atom->get(CGA_INT_DQS_GROUP_WIDTH) == width)
            return rpt_get_device_element_name(element);
    return "not available";
}

std::optional<GLOBAL_SIGNAL> describe_strobe(const RPT_COLLECTOR& collector, const CDB_ATOM_OTERM* output)
{
    const CDB_ATOM_NODE* atom = output->get_my_node();
    if (!CUT_UTIL::is_dqs(atom))
        return std::nullopt;
    const int fanout = output->get_number_of_fanout_nodes();
    if (k_families_with_dqs_pins.contains(collector.get_internal_family()) && atom->is_bidir() &&
        !collector.is_routing_netlist_empty()) {
        const CDB_ATOM_OTERM* pad = atom->get_output_term_by_type(DB_PAD_IO);
        if (!pad || !output->is_used_as(DB_COMB_OUT))
            return std::nullopt;
        return GLOBAL_SIGNAL{get_origin_at_atom(atom, pad->get_instance_name()), fanout,
                             rpt_get_device_element_name(rpt_get_dqs_bus_element(output)), true};
    }
    if (!output->is_used_as(DB_DQS_BUS_OUT))
        return std::nullopt;
    return GLOBAL_SIGNAL{get_origin_at_atom(atom, atom->get_instance_name()), fanout, get_dqs_bus_name(atom), true};
}

// The loads are gathered once for all that is counted of them.
std::optional<GLOBAL_SIGNAL> describe_global_signal(const RPT_COLLECTOR& collector, const CDB_ATOM_OTERM* output,
                                                    bool has_global_fanout, bool counts_delayed_loads)
{
    if (!has_global_fanout && !pr_keeps_clock_output(output))
        return output->has_fanout() ? describe_strobe(collector, output) : std::nullopt;
    if (CUT_LCELL_UTIL::atom_is_router_created_wire(output->get_my_node()))
        return std::nullopt;
    bool through_wires = false;
    std::vector<const CDB_ATOM_ITERM*> loads = rpt_get_fanout_iterms(output, collector, &through_wires);
    GLOBAL_SIGNAL signal{get_origin(output), rpt_count_fanout_nodes(loads, RPT_NODE_COUNTING::ALL),
                         through_wires ? rpt_get_global_resource_text(output) : rpt_get_global_resource_text(loads)};
    if (counts_delayed_loads)
        signal.delayed_fanout = rpt_count_fanout_nodes(std::move(loads), RPT_NODE_COUNTING::ON_DELAYED_CLOCK);
    return signal;
}

std::string get_first_global_line(const RPT_COLLECTOR& collector, const CDB_ATOM_OTERM* output)
{
    if (collector.is_routing_netlist_empty())
        return RDB_TCO_NOT_AVAILABLE;
    for (const CDB_ATOM_ITERM* input : output->fanouts())
        if (std::optional<std::string> line = find_global_line(collector, input))
            return std::move(*line);
    return RDB_NONE;
}

// Of the atoms of the outputs, those that are also among `also`, in the netlist's order. Only the netlist's list of
// atoms is read, not the atoms: the tables of signals find their rows at a few atoms, and a large design's atoms lie
// far apart in memory.
std::vector<const CDB_ATOM_NODE*> in_netlist_order(const CDB_ATOM_NETLIST& netlist,
                                                   const std::unordered_set<const CDB_ATOM_OTERM*>& outputs,
                                                   std::span<const CDB_ATOM_NODE* const> also = {})
{
    std::unordered_set<const CDB_ATOM_NODE*> atoms(also.begin(), also.end());
    for (const CDB_ATOM_OTERM* output : outputs)
        atoms.insert(output->get_my_node());
    std::vector<const CDB_ATOM_NODE*> ordered;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (ordered.size() == atoms.size())
            break;
        if (atoms.contains(atom))
            ordered.push_back(atom);
    }
    return ordered;
}

} // namespace

std::span<const CDB_ATOM_NODE* const> RPT_COLLECTOR::get_strobes()
{
    get_atoms_besides_logic();
    return *m_strobes;
}

const RPT_SIGNAL_SOURCES& RPT_COLLECTOR::get_signal_sources()
{
    if (!m_signal_sources)
        m_signal_sources =
            m_signal_sources_ahead.valid() ? m_signal_sources_ahead.get() : find_signal_sources(*get_netlist());
    return *m_signal_sources;
}

void RPT_COLLECTOR::find_signal_sources_beside()
{
    if (!m_signal_sources && !m_signal_sources_ahead.valid())
        m_signal_sources_ahead = gen_start_beside([netlist = get_netlist()] { return find_signal_sources(*netlist); });
}

RPT_TABLE RPT_COLLECTOR::collect_control_signal_table()
{
    INTERNAL_ASSERT(m_dev_device);
    load_die_route_and_place_data();
    load_die_gid_database();
    SIGNAL_TABLE table(*this, RDB_CONTROL_SIGNAL_TABLE_NAME,
                       {RDB_FANOUT, RDB_USAGE, RDB_TBLHDR_GLOBAL, RDB_GLOBAL_RESOURCE_USED, RDB_GLOBAL_LINE_NAME});
    RPT_PTERM_CONTROLS pterm_controls;
    const std::unordered_set<const CDB_ATOM_OTERM*>& may_control = get_signal_sources().may_control;
    const bool has_product_terms = m_base_device_family == DEV_FAMILY_TOLLAN;
    const auto add_rows_of = [&](const CDB_ATOM_NODE* atom) {
        if (CUT_CLKBUF_UTIL::is_pll_clock_feedback_clkbuf(atom) || CUT_LCELL_UTIL::atom_is_router_created_wire(atom))
            return;
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            if (!output->has_fanout())
                continue;
            const bool of_product_terms = has_product_terms && !oterm_has_global_fanout(output);
            if ((!of_product_terms && !may_control.contains(output)) ||
                (table.shows_clock_buffers() && std::ranges::all_of(output->fanouts(), only_enters_clock_buffer)))
                continue;
            if (of_product_terms)
                collect_pterm_control_signals(output, pterm_controls);
            else
                add_control_signal_row(*this, table, output);
        }
    };
    // Product terms are found at any output; other rows only at the outputs that may control.
    if (has_product_terms)
        std::ranges::for_each(get_netlist()->nodes(), add_rows_of);
    else
        std::ranges::for_each(in_netlist_order(*get_netlist(), may_control), add_rows_of);
    add_pterm_control_rows(table, pterm_controls);
    return table.finish();
}

RPT_TABLE RPT_COLLECTOR::collect_global_signal_table()
{
    INTERNAL_ASSERT(m_dev_device);
    load_die_route_and_place_data();
    const bool shows_delayed_clocks =
        DEV_FAMILY_MANAGER().test_trait_of(m_base_device_family, DEV_FAMILY_TRAIT_HAS_DELAYED_CLOCKS);
    std::vector<std::string> headers = {RDB_FANOUT, RDB_GLOBAL_RESOURCE_USED, RDB_GLOBAL_LINE_NAME};
    if (shows_delayed_clocks)
        headers.emplace(headers.begin() + 1, RDB_FANOUT_USING_DELAYED_CLOCK);
    SIGNAL_TABLE table(*this, RDB_GLOBAL_SIGNAL_TABLE_NAME, headers);

    // A row is of an output with a global load, a clock buffer's output that a reconfigurable partition keeps, or a
    // strobe's output.
    const std::unordered_set<const CDB_ATOM_OTERM*>& with_global_loads = get_signal_sources().with_global_loads;
    std::vector<const CDB_ATOM_NODE*> listed(get_strobes().begin(), get_strobes().end());
    std::ranges::copy_if(get_atoms_besides_logic(), std::back_inserter(listed),
                         [](const CDB_ATOM_NODE* atom) { return atom->is_clkbuf(); });
    for (const CDB_ATOM_NODE* atom : in_netlist_order(*get_netlist(), with_global_loads, listed)) {
        if (CUT_CLKBUF_UTIL::is_pll_clock_feedback_clkbuf(atom))
            continue;
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            const std::optional<GLOBAL_SIGNAL> signal =
                describe_global_signal(*this, output, with_global_loads.contains(output), shows_delayed_clocks);
            if (!signal)
                continue;
            std::vector<std::string> cells = {std::to_string(signal->fanout)};
            if (shows_delayed_clocks)
                cells.push_back(signal->is_strobe ? RDB_NONE : std::to_string(*signal->delayed_fanout));
            cells.insert(cells.end(), {signal->resource, get_first_global_line(*this, output)});
            table.add_row(signal->origin, cells, atom);
        }
    }
    return table.finish();
}
