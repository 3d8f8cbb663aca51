/*
 * Groups signals that share a global network into trees over their unique pin ids, so that a clock
 * and its buffered copies lead to one root. load_clkctrl_aliases walks the atoms, link_clkctrl
 * picks the blocks that qualify, and add_link joins two trees at their roots. find_root follows
 * the parents, shortens the path and, while m_track_locations is set, merges the location
 * constraints it meets. The single instance is made on first use and takes its design from the
 * environment, which must exist by then.
 */
#include "fitter/fitcc/clock_regions/fitcc_crc_alias_util.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_clkbuf_util.h"

namespace {

const char* clkbuf_mark(const CDB_ATOM_OTERM* oterm)
{
    return oterm->get_my_node()->is_clkbuf() ? " clkbuf" : "";
}

// Null unless exactly one of the block's clock inputs carries a signal.
const CDB_ATOM_OTERM* get_only_clock_source(const CDB_ATOM_NODE* clkctrl)
{
    const CDB_ATOM_OTERM* only_source = nullptr;
    for (const CDB_ATOM_ITERM* iterm : clkctrl->iterms()) {
        if (!iterm->is_used_as(DB_IN_CLOCK) || !iterm->get_source())
            continue;
        // A second input with a source gives null even if both carry the same signal, because the
        // sources are not compared.
        if (only_source)
            return nullptr;
        only_source = iterm->get_source();
    }
    return only_source;
}

bool is_always_enabled(const CDB_ATOM_NODE* clkctrl)
{
    const CDB_ATOM_ITERM* enable = clkctrl->get_input_term_by_type(DB_CLOCK_ENABLE);
    // An enable that is left open counts as enabled, just like one tied to logical one.
    return !cdb_is_connected(enable) || enable->is_logical_vcc();
}

} // namespace

std::unique_ptr<FITCC_CRC_ALIAS_UTIL> FITCC_CRC_ALIAS_UTIL::s_instance;

FITCC_CRC_ALIAS_UTIL::FITCC_CRC_ALIAS_UTIL()
    : m_design(FITCC_ENV::get_env()->get_design()), m_debug(cfg_is_on("fitcc_crc_alias_util_debug"))
{}

FITCC_CRC_ALIAS_UTIL& FITCC_CRC_ALIAS_UTIL::get_instance()
{
    if (!s_instance) {
        // The constructor reads the design through this pointer, so the check has to come first.
        INTERNAL_ASSERT_TEXT(FITCC_ENV::get_env(), "fitcc_env");
        s_instance.reset(new FITCC_CRC_ALIAS_UTIL);
    }
    return *s_instance;
}

// Returns the id itself if it has no parent. With links 5 -> 9 and 9 -> 12, a call for 5 returns
// 12 and, after compression, both 5 and 9 point straight to 12.
int FITCC_CRC_ALIAS_UTIL::find_root(int net_id)
{
    FMAIN_LOCATION_CONSTRAINT gathered;
    int root = net_id;
    for (;;) {
        // Runs before the parent is looked up, so the root is merged too and ends up with the
        // constraints of the whole path.
        if (m_track_locations)
            merge_location(root, gathered);
        const auto parent = m_id_to_parent_map.find(root);
        if (parent == m_id_to_parent_map.end())
            break;
        root = parent->second;
    }

    static const CFG_READ_ONCE<bool> s_always_compress("fsac_crc_always_compress", true);
    if (s_always_compress)
        compress_path(net_id, root);
    return root;
}

void FITCC_CRC_ALIAS_UTIL::merge_location(int net_id, FMAIN_LOCATION_CONSTRAINT& gathered)
{
    // An id without an entry takes over what has been gathered so far. Otherwise the entry is
    // narrowed by it, and the result is carried on to the next parent.
    const auto [entry, is_new] = m_id_to_loc_map.try_emplace(net_id, gathered);
    if (is_new)
        return;
    entry->second.add_constraint(gathered, CONSTRAINT_SOURCE_CLOCK_ALIAS_ROOT);
    gathered = entry->second;
}

void FITCC_CRC_ALIAS_UTIL::compress_path(int net_id, int root)
{
    // The exchange stores the root as the new parent and moves on to the old one. The loop stops
    // before it touches the root, since indexing the map there would create an entry, and a root
    // must have none.
    while (net_id != root)
        net_id = std::exchange(m_id_to_parent_map[net_id], root);
}

void FITCC_CRC_ALIAS_UTIL::add_link(const CDB_ATOM_OTERM* the_child, const CDB_ATOM_OTERM* the_parent)
{
    INTERNAL_ASSERT(the_child != the_parent);
    INTERNAL_ASSERT(the_child != 0);
    INTERNAL_ASSERT(the_parent != 0);

    // Static, so that the count goes on when the instance is destroyed and built again. A new
    // graph thus cannot repeat a revision that someone remembers from an earlier one.
    static std::uint64_t s_last_revision = 0;
    m_revision = ++s_last_revision;
    // Has to be set before join_trees, where get_alias_location would otherwise return an empty
    // constraint.
    m_has_graph = true;

    // A clock buffer's output goes below the other signal, so that a tree is named after a signal of the design.
    const bool parent_is_buffer = the_parent->get_my_node()->is_clkbuf();
    const CDB_ATOM_OTERM* lower = parent_is_buffer ? the_parent : the_child;
    const CDB_ATOM_OTERM* upper = parent_is_buffer ? the_child : the_parent;
    const int lower_id = m_design->get_unique_pin_id(lower);
    const int upper_id = m_design->get_unique_pin_id(upper);
    const int lower_root = find_root(lower_id);
    const int upper_root = find_root(upper_id);
    INTERNAL_ASSERT_TEXT(!m_id_to_parent_map.contains(lower_root) && !m_id_to_parent_map.contains(upper_root),
                         "Invalid alias DAG");

    // Two signals that already share a root are left as they are. A link from a root to itself
    // would make find_root loop for ever.
    if (lower_root != upper_root)
        join_trees(lower, lower_root, upper, upper_root);
    else if (m_debug)
        DEBUG_PRINTF(" CRC Aliasing avoided self-loop for (%7d->%7d) %s to %s", lower_id, upper_id,
                     lower->get_string_hpath().c_str(), upper->get_string_hpath().c_str());
    // Both names are recorded even if no link was made, because get_alias_name requires an entry
    // for the id it is given.
    m_id_to_name_id_map[lower_id] = lower->get_instance_name_id();
    m_id_to_name_id_map[upper_id] = upper->get_instance_name_id();
}

void FITCC_CRC_ALIAS_UTIL::join_trees(const CDB_ATOM_OTERM* lower, int lower_root, const CDB_ATOM_OTERM* upper,
                                      int upper_root)
{
    // Joins the roots, not the two signals. With 5 -> 9 and 20 -> 30, linking 5 to 20 adds 9 ->
    // 30, so every member of the lower tree now leads to 30.
    m_id_to_parent_map[lower_root] = upper_root;
    if (m_track_locations && lower->get_my_node()->is_clkbuf()) {
        // The upper root has no parent, so the lookup ends there even after the link above. The
        // copy is narrowed by the buffer's own constraint and then stored back at that root.
        FMAIN_LOCATION_CONSTRAINT location = get_alias_location(upper);
        location.add_constraint(m_design->get_atom_location_constraint(lower->get_my_node()->get_id()),
                                CONSTRAINT_SOURCE_CLOCK_ALIAS);
        m_id_to_loc_map[upper_root] = location;
    }
    if (!m_debug)
        return;

    DEBUG_PRINTF(" CRC add link (%d,%d) Aliased (%7d->%7d) %s%s to %s%s %sloc %s", lower_root, upper_root,
                 m_design->get_unique_pin_id(lower), m_design->get_unique_pin_id(upper),
                 lower->get_string_hpath().c_str(), clkbuf_mark(lower), upper->get_string_hpath().c_str(),
                 clkbuf_mark(upper), m_track_locations ? "" : "don't care ",
                 m_id_to_loc_map[upper_root].get_descriptive_location_string().c_str());
    for (const auto& [net_id, parent] : m_id_to_parent_map)
        DEBUG_PRINTF("   CRC entry %d -> %d", net_id, parent);
}

FMAIN_LOCATION_CONSTRAINT FITCC_CRC_ALIAS_UTIL::get_alias_location(const CDB_ATOM_OTERM* oterm)
{
    if (!m_has_graph)
        return {};
    // Not a pure lookup: find_root rewrites parents on the way and, during tracking, location
    // entries as well.
    const auto entry = m_id_to_loc_map.find(find_root(m_design->get_unique_pin_id(oterm)));
    return entry != m_id_to_loc_map.end() ? entry->second : FMAIN_LOCATION_CONSTRAINT();
}

std::string FITCC_CRC_ALIAS_UTIL::get_alias_name(int net_id) const
{
    const auto entry = m_id_to_name_id_map.find(net_id);
    INTERNAL_ASSERT_TEXT(entry != m_id_to_name_id_map.end(), "iter != name_map->end()");
    const HDB_INSTANCE_NAME* iname = HDB_NAME_MGR::get_iname(entry->second);
    INTERNAL_ASSERT(iname != 0);
    return iname->get_short_hpath();
}

void FITCC_CRC_ALIAS_UTIL::load_clkctrl_aliases()
{
    DEBUG_PRINTF("CRC:   Loading aliases for clkctrl");
    int num_links = 0;
    // Each successful link adds one. Atoms that are not clock buffers stop at the first operand
    // and are not passed to link_clkctrl.
    for (const CDB_ATOM_NODE* atom : m_design->get_atoms_in_id_order())
        num_links += atom->is_clkbuf() && link_clkctrl(atom);
    DEBUG_PRINTF("CRC:   Loaded %d clkctrl aliases", num_links);
}

bool FITCC_CRC_ALIAS_UTIL::link_clkctrl(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT);
    const CDB_ATOM_OTERM* source = get_only_clock_source(atom);
    if (!output || !source)
        return false;

    // Periphery clocks are interchangeable, so where their blocks lie does not matter.
    const bool is_periphery_clock = CUT_CLKBUF_UTIL::get_clock_type(atom) == CDB_CLKBUF_PERIPHERY_CLOCK;
    // A gated clock is not the same signal as its source, so such a block shares no network with
    // it unless it drives a periphery clock.
    if (!is_periphery_clock && !is_always_enabled(atom))
        return false;
    // The block must fit the constraints already gathered for the source's tree. This is tested
    // before add_link, because a link cannot be taken back.
    if (!get_alias_location(source).check_constraint(m_design->get_atom_location_constraint(atom->get_id()),
                                                     CONSTRAINT_SOURCE_CLOCK_ALIAS_ROOT))
        return false;

    // Tracking is on for this one link alone. Left on, it would make later calls of find_root
    // write location entries, and links of periphery clocks would gather constraints.
    m_track_locations = !is_periphery_clock;
    add_link(output, source);
    m_track_locations = false;
    return true;
}
