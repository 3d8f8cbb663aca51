/*
 * Turns a placed and routed design into three report tables: register cascade chains by length,
 * interconnect usage, and usage of the other routing wires. Both usage tables run through
 * make_routing_usage_table, which lists the device's wire elements and sets the routing nodes
 * counted for each against the number the device has. Those counts come from get_routing_use,
 * which walks the routing once and keeps the result in the collector for later callers. The
 * cascade table works on the atom netlist alone and needs no routing.
 */
#include "comp/rpt/rpt_collector.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/report/rdb_texts.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;

ATOM get_previous_in_cascade(ATOM atom)
{
    return atom->get_source_node(DB_REG_CASCADE_IN);
}

// Follows the first fanout of the register output that enters a cascade input; further ones are
// not looked at. A null result ends the walk in count_cascade_cells.
ATOM get_next_in_cascade(ATOM atom)
{
    if (const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(DB_REG_OUT))
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->is_used_as(DB_REG_CASCADE_IN))
                return input->get_my_node();
    return nullptr;
}

// The logic cells in that direction, up to the first that has been seen before.
int count_cascade_cells(ATOM start, ATOM (*step)(ATOM), std::unordered_set<ATOM>& seen)
{
    int cells = 0;
    // Insertion into `seen` both marks the atom and stops the walk on a ring, so the caller must
    // have put `start` in the set already. An atom that is no logic cell is marked too but not
    // counted.
    for (ATOM atom = step(start); atom && seen.insert(atom).second && atom->is_lcell(); atom = step(atom))
        ++cells;
    return cells;
}

bool is_reportable_wire(const DEV_ELEMENT_DESC& element, bool include_unnamed)
{
    return element.get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT) > 0 &&
           element.get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_ROUTABLE) &&
           element.is_valid_bool_enum(DEV_ELEMENT_DESC_BOOL_IS_PLACEABLE) &&
           !element.get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_PLACEABLE) &&
           element.get_element_enum() != DEV_ELEMENT_PARALLEL_EXPANDER &&
           (include_unnamed || element.is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME));
}

std::string make_plural(const std::string& name)
{
    return name + (name.ends_with('s') || name.ends_with('x') ? "es" : "s");
}

void add_wire_rows(RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table, bool of_interconnect)
{
    const std::unordered_map<int, int>& used_by_type = collector.get_routing_use().nodes_by_type;

    const bool include_unnamed = cfg_is_on("advanced_report");
    for (const DEV_ELEMENT_ENUM element : collector.get_device()->get_basic_info()->get_element_enums()) {
        const DEV_ELEMENT_DESC* element_desc = collector.find_element(element);
        // The flag splits the reportable wires in two, so a wire listed in one of the two usage
        // tables is not in the other.
        if (!is_reportable_wire(*element_desc, include_unnamed) ||
            collector.is_element_int23_in_4_to_6(element) != of_interconnect)
            continue;
        INTERNAL_ASSERT(element_desc->is_valid_int_enum(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE));
        const auto used_of_type = used_by_type.find(element_desc->get_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE));
        // The map holds no entry for a type without nodes, so a missing type means zero used and
        // the wire still gets its row.
        const int used = used_of_type == used_by_type.end() ? 0 : used_of_type->second;
        table.add_row(
            {make_plural(rpt_get_device_element_name(element)),
             rpt_format_usage_with_percent(used, element_desc->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT))});
    }
}

std::optional<RDB_ROW> rpt_make_direct_link_usage_row(RPT_COLLECTOR& collector)
{
    const int used = collector.get_routing_use().direct_links;
    const DEV_ELEMENT_DESC* link = collector.find_element(DEV_ELEMENT_DIRECT_LINK);
    const int available = link ? link->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT) : 0;
    // With no link used, or none on the device, there is no row at all, unlike the wires above,
    // which are listed at zero.
    if (used < 1 || available < 1)
        return std::nullopt;
    return rpt_make_label_value_row(std::string(RDB_DIRECT_LINK) + "s", rpt_format_usage_with_percent(used, available));
}

// The clock lines of the LVDS receivers are counted by the PLLs that drive them.
void recount_clock_source_usage_row(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table)
{
    // An absent element would be looked for under the text that every unnamed one has.
    if (!collector.find_element(DEV_ELEMENT_LVDS_CLOCK_LINE))
        return;
    // The label must match the one add_wire_rows gave this element. In the table that does not
    // list it, nothing is found and nothing changes.
    RDB_ROW* row = table.find_row(rpt_get_device_element_name(DEV_ELEMENT_LVDS_CLOCK_LINE) + "s");
    if (!row)
        return;
    // A set, so a PLL that clocks three receivers counts once.
    std::unordered_set<ATOM> plls;
    for (ATOM atom : collector.get_atoms_besides_logic()) {
        if (atom->get_default_dev_element() != DEV_ELEMENT_LVDS_RX || !atom->parameters().has(CGA_BOOL_ENABLE_DPA))
            continue;
        const CDB_ATOM_ITERM* clock = atom->get_any_input_term_at_type(DB_CLOCK0);
        if (cdb_is_driven(clock) && clock->get_source_node()->get_default_dev_element() == DEV_ELEMENT_PLL)
            plls.insert(clock->get_source_node());
    }
    // The total changes along with the count: enabled general purpose PLLs replace the number of
    // clock lines, so both parts of the usage text speak of PLLs.
    const int available =
        rpt_count_enabled_blocks(collector.get_device(), DEV_ELEMENT_PLL, DEV_PHYS_IMPL_GENERAL_PURPOSE_PLL);
    row->back().set_string(rpt_format_usage_with_percent(static_cast<int>(plls.size()), available));
}

RPT_TABLE make_routing_usage_table(RPT_COLLECTOR& collector, bool of_interconnect, const char* title,
                                   const char* type_header)
{
    RPT_TABLE table = RPT_COLLECTOR::new_table(title, {type_header, RDB_USAGE});
    // Without a device or a routing, the table is returned with its headers and no rows.
    if (!collector.get_device() || !collector.get_routing())
        return table;
    add_wire_rows(collector, *table, of_interconnect);
    if (auto links = of_interconnect ? std::nullopt : rpt_make_direct_link_usage_row(collector))
        table->add_row(std::move(*links));
    // Rewrites a row that add_wire_rows has made, so it has to run after it.
    recount_clock_source_usage_row(collector, *table);
    RPT_COLLECTOR::sort_table_by_column(*table, type_header);
    return table;
}

bool is_direct_link(const CDB_RE_NODE* node)
{
    // Only a LAB line is asked for its source; other nodes, and a line without a source, are no
    // direct link.
    const CDB_RE_NODE* source = node->get_re_type() == CDB_RE_DKN_LAB_LINE_ENUM ? node->get_source_node() : nullptr;
    return source && source->get_re_type() == CDB_RE_DIRECT_LINK_DRIVER_ENUM;
}

} // namespace

const RPT_ROUTING_USE& RPT_COLLECTOR::get_routing_use()
{
    if (m_routing_use)
        return *m_routing_use;
    // Filled in before the routing is looked for, so a missing routing is remembered as empty use
    // and not looked for again.
    RPT_ROUTING_USE& use = m_routing_use.emplace();
    const CDB_RE_NETLIST* routing = get_routing();
    if (!routing)
        return use;
    // A routing of a million atoms has millions of nodes of fewer than two hundred types: each is counted in a table
    // by type, and only the types in use go into the map. A type outside the list, which no netlist has, is counted in
    // the map.
    const int last_type = id_list(CDB_RE_TYPE{}).back().value;
    std::vector<int> nodes_by_listed_type(static_cast<std::size_t>(last_type) + 1);
    for (const CDB_RE_NODE* node : routing->nodes()) {
        const int type = node->get_re_type();
        if (type >= 0 && type <= last_type)
            ++nodes_by_listed_type[static_cast<std::size_t>(type)];
        else
            ++use.nodes_by_type[type];
        // A direct link is counted here in addition to the count of its node's type.
        use.direct_links += is_direct_link(node);
    }
    for (int type = 0; type <= last_type; ++type)
        if (const int nodes = nodes_by_listed_type[static_cast<std::size_t>(type)]; nodes > 0)
            use.nodes_by_type[type] = nodes;
    return use;
}

RPT_TABLE RPT_COLLECTOR::collect_register_cascade_chains_table()
{
    std::vector<int> lengths; // in the order in which they are met
    std::map<int, int> chains_of_length;
    std::unordered_set<ATOM> seen;
    for (ATOM atom : get_netlist()->nodes()) {
        // `seen` comes last in the test, so a cell that fails an earlier one stays unmarked and
        // can still be counted by a walk from its neighbour.
        if (!atom->is_lcell() || !atom->implements(DB_REG_CASCADE_IN) || !atom->implements(DB_REG_OUT) ||
            !seen.insert(atom).second)
            continue;
        // Both walks share `seen`, so a chain is counted once wherever it is entered. For A-B-C-D
        // met at C, two cells lie before and one after: 2 + 1 + 1 = 4. In a ring of three, the
        // backward walk takes the other two and the forward walk none, giving 3.
        const int before = count_cascade_cells(atom, get_previous_in_cascade, seen);
        const int length = before + 1 + count_cascade_cells(atom, get_next_in_cascade, seen);
        // A lone cell is no chain. Lengths met as 4, 2, 4 leave `lengths` as 4, 2 and give the
        // rows 4 with count 2, then 2 with count 1.
        if (length >= 2 && chains_of_length[length]++ == 0)
            lengths.push_back(length);
    }

    RPT_TABLE table = new_table(RDB_REGISTER_CASCADE_CHAINS_TABLE_NAME, {RDB_LENGTH, RDB_COUNT});
    for (const int length : lengths)
        table->add_row(rpt_make_label_value_row(std::to_string(length), std::to_string(chains_of_length[length])));
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_interconnect_usage_summary_table()
{
    return make_routing_usage_table(*this, true, RDB_INTERCONNECT_USAGE_SUMMARY_TABLE_NAME,
                                    RDB_TBLHDR_INTERCONNECT_RESOURCE_TYPE);
}

RPT_TABLE RPT_COLLECTOR::collect_other_routing_usage_summary_table()
{
    return make_routing_usage_table(*this, false, RDB_OTHER_ROUTING_USAGE_SUMMARY_TABLE_NAME,
                                    RDB_TBLHDR_OTHER_ROUTING_RESOURCE_TYPE);
}
