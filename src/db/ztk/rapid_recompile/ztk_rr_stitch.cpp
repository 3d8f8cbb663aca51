// The checks and preparations of the hybrid netlist that belong to stitching.
#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_macro_lab_unplacer.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/flat_map.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/ztl_text_store.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_own_paths.h"
#include "platform/project/hdb_short_paths.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cut_util.h"

#include <fmt/format.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace {

// Texts of which each is kept once, as a check of a netlist's names asks whether one came before.
class UNIQUE_NAMES {
public:
    // Room is a hint for the map alone: with 0 it starts empty and grows as texts come in.
    explicit UNIQUE_NAMES(std::size_t room) { m_names.reserve(room); }

    /// False when the text was there already.
    bool insert(std::string_view text)
    {
        // The text is hashed once for the search and the entry: most names are new, and each asks both.
        HASHED_TEXT key{text, std::hash<std::string_view>{}(text)};
        if (m_names.find(key))
            return false;
        // The key must view the stored copy before it enters the map. The caller's text may be a
        // buffer that the next name overwrites, and an entry viewing that buffer would change
        // while its hash stayed the same.
        key.text = ZTL_TEXT_STORE::view(m_texts.add(text));
        m_names.try_emplace(key, true);
        return true;
    }

private:
    // A text with its hash, which the entries keep and compare first.
    struct HASHED_TEXT {
        std::string_view text;
        std::size_t hash = 0;
        // Equal hashes alone decide nothing: two different texts with one hash remain two entries.
        bool operator==(const HASHED_TEXT& other) const { return hash == other.hash && text == other.text; }
    };
    struct HASH_KEPT {
        std::size_t operator()(const HASHED_TEXT& key) const { return key.hash; }
    };

    // Owns the characters that the keys of m_names view. Declared first, so it is destroyed after
    // the map.
    ZTL_TEXT_STORE m_texts;
    GEN_FLAT_MAP<HASHED_TEXT, bool, HASH_KEPT> m_names;
};

// Whether no two of the netlist's ports, of its other atoms or of their outputs write one short path, as their names
// tell without the paths' texts: each has, in the current tree, a name whose path no other name of the tree writes,
// led to by that name's own id, and no two of one kind share that id. Anything else, a terminal without a name among
// it, is left to the texts, which find the same where this holds.
bool have_distinct_own_paths(const CDB_ATOM_NETLIST& netlist)
{
    // Without a current tree nothing can be proved. False here means undecided, not that two names
    // clash.
    const HDB_CMP_ACTION_PT_INSTANCE* tree = HDB_NAME_MGR::get_cap_inst();
    if (!tree)
        return false;
    HDB_OWN_PATHS own_paths(*tree);
    // One table for each kind, because a port, another atom and an output may share a path with
    // one another; only two of the same kind clash.
    enum KIND { PORTS, NODES, OUTPUTS, NUM_KINDS };
    std::array<std::vector<bool>, NUM_KINDS> is_taken;
    // One bit for each id that the tree has given out, so that an id serves as the index.
    is_taken.fill(std::vector<bool>(tree->get_next_iname_id(), false));
    const auto takes_own_path = [&](KIND kind, HDB_NAME_ID id) {
        const HDB_INSTANCE_NAME* name = tree->get_instance_name(id);
        // The order counts: the bit is read last, once the id has led to a name of the tree. An id
        // that leads to a name with another id is refused, since both ids would mean one path: if
        // 7 and 9 both lead to name 7, the bits of 7 and 9 alone would not show the clash.
        if (!name || name->get_id() != id || !own_paths.has_own_path(id) || is_taken[kind][id])
            return false;
        is_taken[kind][id] = true;
        return true;
    };
    for (const CDB_ATOM_NODE* node : netlist.nodes()) {
        if (node->is_port()) {
            // For a port only its own name is asked, not those of its outputs, just as in the
            // check by texts.
            if (!takes_own_path(PORTS, node->get_instance_name_id()))
                return false;
            continue;
        }
        if (!takes_own_path(NODES, node->get_instance_name_id()))
            return false;
        for (const CDB_ATOM_OTERM* oterm : node->oterms())
            if (!takes_own_path(OUTPUTS, oterm->get_instance_name_id()))
                return false;
    }
    return true;
}

// A pad's signal that reaches its loads around the input buffer bypasses the buffer's delay.
constexpr DB_INPUT_PORT_TYPE k_buffer_inputs[] = {DB_BUFFER_IN, DB_BUFFER_IN_BAR};

// True for an arithmetic cell, and for a combinational cell that takes part in a carry or share
// chain. The answer follows the present connections, so the same atom can answer differently
// before and after stitching.
bool is_macro_lab_atom(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom");
    if (atom->is_lcell_hsadder())
        return true;
    if (!atom->is_lcell_comb())
        return false;
    for (const DB_INPUT_PORT_TYPE port : {DB_CARRY_IN, DB_SHARE_IN})
        if (cdb_is_connected(atom->get_input_term_by_type(port)))
            return true;
    // An output terminal that merely exists does not count; it needs a load. A cell with an unused
    // carry output and no carry or share input is not a chain cell.
    for (const DB_OUTPUT_PORT_TYPE port : {DB_CARRY_OUT, DB_SHARE_OUT})
        if (const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port); oterm && oterm->get_first_fanout())
            return true;
    return false;
}

// Puts the buffer between the driver and all its other loads; false when the driver has no other load.
bool move_loads_behind(CDB_ATOM_ITERM* buf_iterm, CDB_ATOM_OTERM* buf_oterm)
{
    INTERNAL_ASSERT_TEXT(buf_iterm != nullptr, "buf_iterm");
    INTERNAL_ASSERT_TEXT(buf_oterm != nullptr, "buf_oterm");
    CDB_ATOM_OTERM* driver = buf_iterm->get_source();
    // The buffer's own input is one of the loads counted, so a count of 1 leaves nothing to move.
    if (!driver || driver->get_number_of_fanout() <= 1)
        return false;
    // The buffer's input is taken off first, or it would move along with the other loads and the
    // buffer would drive itself. With four loads on the driver, three go to the buffer's output
    // and the driver ends with the buffer's input alone.
    driver->delete_fanout(buf_iterm);
    buf_oterm->adopt_fanouts(driver);
    driver->insert_fanout(buf_iterm);
    return true;
}

// Duplicates of registers are legal; a few of combinational cells are tolerated.
constexpr double k_tolerated_lcell_comb_duplicate_share = 0.02;

// Beyond the legal duplicates only combinational cells are tolerated, and they must stay strictly
// under the share. In a hybrid of 10000 nodes the limit is 200: 199 such duplicates pass, 200 do
// not. One duplicate of any other kind breaks the sum in the second condition and fails the whole.
bool are_duplicates_acceptable(const ZTK_RR_UTILITY_IMPL::MERGE_STATS& stats, unsigned hybrid_count)
{
    if (stats.duplicates == stats.legal_duplicates)
        return true;
    return k_tolerated_lcell_comb_duplicate_share * hybrid_count > static_cast<double>(stats.lcell_comb_duplicates) &&
           stats.duplicates == stats.legal_duplicates + stats.lcell_comb_duplicates;
}

} // namespace

// Turns the previous fit's netlist into the hybrid in place: boundaries are stitched, both
// netlists are swept, and what is left of the new nodes is merged into it. Each step reads lists
// that an earlier one filled, so the order is fixed. The current netlist is consumed on the way,
// as the sweep deletes from it too.
void ZTK_RR_UTILITY_IMPL::replace_changed_nodes(ZTK_RR_DATABASE* pfit, ZTK_RR_DATABASE* cmap,
                                                const ZTK_RR_ITERM_SET* changed_inputs)
{
    GEN_PROFILER profile("replace_changed_nodes");
    INTERNAL_ASSERT_TEXT(pfit != nullptr, "previous_db");
    INTERNAL_ASSERT_TEXT(cmap != nullptr, "current_db");
    INTERNAL_ASSERT_TEXT(m_fib_manager != nullptr, "m_fib_manager");
    INTERNAL_ASSERT_TEXT(changed_inputs != nullptr, "changed_inputs");
    CDB_ATOM_NETLIST* cmap_netlist = cmap->get_netlist();
    INTERNAL_ASSERT_TEXT(cmap_netlist != nullptr, "curr_netlist");
    CDB_ATOM_NETLIST* pfit_netlist = pfit->get_netlist();
    INTERNAL_ASSERT_TEXT(pfit_netlist != nullptr, "prev_netlist");

    pfit_netlist->clear_all_flags(ZTK_RR_CHANGED_MARK);
    // Both counts are taken before anything moves, since the figures reported at the end are
    // measured against them.
    const unsigned cmap_count = count_netlist_nodes(cmap_netlist, ZTK_RR_FIB_MANAGER::CMAP_NETLIST);
    const unsigned pfit_count = count_netlist_nodes(pfit_netlist, ZTK_RR_FIB_MANAGER::PFIT_NETLIST);
    // Has to be recorded before stitching, which takes loads away. The sweep needs it to tell a
    // boundary that never had a load from one that has just lost its last.
    ZTK_RR_NODE_SET fanout_free_nodes;
    register_fanout_free_nodes(&fanout_free_nodes, cmap_netlist, pfit_netlist, has_flag(ZTK_RR_FLAG_SWEEP_DEBUG));

    std::vector<CDB_ATOM_NODE*> nodes_to_merge;
    std::vector<CDB_ATOM_NODE*> cmap_fibs_to_preserve;
    std::vector<CDB_ATOM_NODE*> pfit_fibs_to_preserve;
    std::uint64_t cmap_wins = 0;
    std::uint64_t pfit_wins = 0;
    merge_new_fanout_free_nodes(cmap, &nodes_to_merge, &cmap_fibs_to_preserve);
    swap_secondary_signals(pfit_netlist, cmap_netlist);
    stitch_fib_inputs(pfit_netlist, changed_inputs);
    stitch_fib_outputs(pfit_netlist, &nodes_to_merge, &cmap_fibs_to_preserve, &pfit_fibs_to_preserve, &cmap_wins,
                       &pfit_wins);

    unsigned cmap_removed = 0;
    unsigned pfit_removed = 0;
    // The sweep comes before the merge, so that unneeded atoms are not carried over. It also
    // strikes the atoms it destroyed from the three lists, and the merge would otherwise follow
    // dangling pointers in nodes_to_merge.
    sweep_unused_nodes(cmap, pfit, &cmap_fibs_to_preserve, &pfit_fibs_to_preserve, &nodes_to_merge, &fanout_free_nodes,
                       &cmap_removed, &pfit_removed);
    MERGE_STATS stats;
    std::vector<HDB_INSTANCE_NAME*> post_map_node_names;
    merge_cmap_nodes_into_pfit(pfit->get_chip(), pfit_netlist, cmap_netlist, &nodes_to_merge, &stats,
                               &post_map_node_names);
    // Works on the names that the merge has just collected, so it cannot come earlier.
    delete_fitter_created_assignments(&post_map_node_names);

    // Counted again after the merge; this is the size that the tolerated share of duplicates is
    // taken from.
    const unsigned hybrid_count = count_netlist_nodes(pfit_netlist, ZTK_RR_FIB_MANAGER::PFIT_NETLIST);
    ztk_debug_print("FIBS: Netlist Breakdown: pfit=%u (%u removed)", pfit_count, pfit_removed);
    ztk_debug_print("FIBS: Netlist Breakdown: cmap=%u (%u removed)", cmap_count, cmap_removed);
    ztk_debug_print("FIBS: Netlist Breakdown: hybrid=%u (%u added, %u duplicates, %u removed)", hybrid_count,
                    static_cast<unsigned>(stats.merged), static_cast<unsigned>(stats.duplicates), pfit_removed);
    m_int_data[ZTK_RR_UTILITY::RR_NUM_NODES] = static_cast<int>(hybrid_count);
    // What survives of the previous fit: with 1000 nodes before and 80 removed, 920 are preserved.
    // Merged nodes do not count here.
    m_int_data[ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES] = static_cast<int>(pfit_count - pfit_removed);

    // Names of two netlists meet in one only through the merge, so this is the point at which they
    // can first clash.
    check_unique_names(pfit_netlist, "RR_NETLIST");
    fix_port_pad_buf_connections(pfit);
    // The switch skips both the dump and the verdict below, however many duplicates there are.
    if (cfg_is_on("rr_allow_rrdups", false) || stats.duplicates == 0)
        return;
    // Written before the verdict, so duplicates that are then tolerated leave a dump as well.
    pfit->dump(fmt::format("rrdump_{}.rrdup", m_partition->get_id()));
    if (!are_duplicates_acceptable(stats, hybrid_count))
        ZTK_RR_SETTINGS::get_instance().disengage(m_partition, RR_DUPLICATE_NODES);
}

// A clash is not returned as false: it is printed with the label and raised as an internal error.
// The quick test by name ids can only save work; when it fails, the texts decide.
bool ZTK_RR_UTILITY_IMPL::check_unique_names(const CDB_ATOM_NETLIST* netlist, const char* label) const
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    // Nearly every netlist's names have paths of their own, which then need not be written.
    if (have_distinct_own_paths(*netlist))
        return true;
    // Only asked whether a name came before, so hashed, with room for every atom's. Each name is written over one text
    // and kept in a store, whose copies the sets hold; one that was there already is the one named.
    const auto room = static_cast<std::size_t>(netlist->size());
    // A set for each kind of name, so that an atom and its output may bear the same one. The room
    // is only an estimate for outputs, as an atom can have several.
    UNIQUE_NAMES node_names(room);
    UNIQUE_NAMES port_names(0);
    UNIQUE_NAMES oterm_names(room);
    std::string path;
    // The atoms and their outputs come a block at a time from one parent, whose path each kind keeps.
    HDB_SHORT_PATHS node_paths;
    HDB_SHORT_PATHS oterm_paths;
    const auto check = [&](UNIQUE_NAMES& names, HDB_SHORT_PATHS& paths, const HDB_INSTANCE_NAME* name,
                           const char* format) {
        // As the short path of an atom or a terminal gives it: nothing for one without a name.
        paths.write(name, path);
        if (names.insert(path))
            return;
        ztk_debug_print(format, path.c_str(), label);
        INTERNAL_ERROR("name_is_unique");
    };
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        if (node->is_port()) {
            check(port_names, node_paths, node->get_instance_name(), "Found mulitple ports with name %s on netlist %s");
            continue;
        }
        check(node_names, node_paths, node->get_instance_name(), "Found mulitple nodes with name %s on netlist %s");
        for (const CDB_ATOM_OTERM* oterm : node->oterms())
            check(oterm_names, oterm_paths, oterm->get_instance_name(),
                  "Found multiple oterms with name %s on netlist %s");
    }
    return true;
}

// Collects from both netlists into one set, told apart by address alone. A null netlist is passed
// over, and what the set held before stays in it.
void ZTK_RR_UTILITY_IMPL::register_fanout_free_nodes(ZTK_RR_NODE_SET* nodes, const CDB_ATOM_NETLIST* cmap,
                                                     const CDB_ATOM_NETLIST* pfit, bool debug) const
{
    for (const CDB_ATOM_NETLIST* netlist : {cmap, pfit}) {
        if (!netlist)
            continue;
        for (CDB_ATOM_NODE* node : netlist->nodes()) {
            if (ztk_rr_has_fanout(node))
                continue;
            nodes->insert(node);
            if (debug)
                ztk_debug_print("FIBS: Registering node as fanout-free before stitching. id=%d, name=%s, type=%d",
                                node->get_id(), node->get_string_hpath().c_str(), node->get_atom_type());
        }
    }
}

// Puts an input buffer's output in front of loads that hang directly on the signal feeding it. If
// a pad drives the buffer and two other loads, afterwards the pad drives only the buffer and the
// buffer drives the two.
void ZTK_RR_UTILITY_IMPL::fix_port_pad_buf_connections(ZTK_RR_DATABASE* db) const
{
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    const CDB_ATOM_NETLIST* netlist = db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    int fixes = 0;
    for (CDB_ATOM_NODE* node : netlist->nodes()) {
        // The atom is asked whether it implements a port before the terminal is fetched, here and
        // for the inputs below. Atoms that are not input buffers drop out with a null output.
        CDB_ATOM_OTERM* buf_oterm = node->is_io_ibuf() && node->implements(DB_BUFFER_OUT)
                                        ? node->get_output_term_by_type(DB_BUFFER_OUT)
                                        : nullptr;
        if (!buf_oterm)
            continue;
        for (const DB_INPUT_PORT_TYPE port : k_buffer_inputs) {
            CDB_ATOM_ITERM* buf_iterm = node->implements(port) ? node->get_input_term_by_type(port) : nullptr;
            if (!buf_iterm || !buf_iterm->get_source())
                continue;
            // The driver can be kept across the move, which puts the buffer's input back on the
            // same output.
            CDB_ATOM_NODE* driver = buf_iterm->get_source_node();
            // Counts moves, not loads: a buffer with a bypass at its own input and another at the
            // pad's input adds 2, however many loads were moved.
            fixes += move_loads_behind(buf_iterm, buf_oterm) ? 1 : 0;
            // The pad's own input may carry the same bypass one level further up.
            CDB_ATOM_ITERM* pad_iterm =
                driver->implements(DB_PAD_IN) ? driver->get_input_term_by_type(DB_PAD_IN) : nullptr;
            // Two or more loads mean that something besides the pad hangs on the signal. Those
            // loads also go to the buffer's output, not to the pad's, and the pad's input stays
            // where it was.
            if (pad_iterm && pad_iterm->get_source() && pad_iterm->get_source()->get_number_of_fanout() >= 2)
                fixes += move_loads_behind(pad_iterm, buf_oterm) ? 1 : 0;
        }
    }
    ztk_debug_print("RR: Fixed %d port-pad-buf connections", fixes);
}

// Gives atoms that did not come from the previous fit a starting place, found by their name id. An
// atom without an entry in the map simply stays unplaced.
void ZTK_RR_UTILITY_IMPL::add_location_hints(ZTK_RR_DATABASE* hybrid_db)
{
    // Leaves before the device scope, so that no device is set up when there is nothing to hint.
    if (m_name_to_gid_map.empty())
        return;
    const bool debug = cfg_is_on("ztk_rr_hints_debug", false);
    INTERNAL_ASSERT_TEXT(hybrid_db != nullptr, "hybrid_db");
    INTERNAL_ASSERT(hybrid_db->get_db_type() == ZTK_RR_FIB_MANAGER::PFIT_NETLIST);
    // Must live until the loop ends, since the die data read below belongs to its device.
    const ZTK_RR_DEVICE_SCOPE device(hybrid_db->get_chip()->get_part_enum());
    INTERNAL_ASSERT_TEXT(device.get_device() != nullptr, "dev_loader.get_device()");
    const DEV_DIE_INFO* die_info = device.get_device()->get_die_info();
    INTERNAL_ASSERT_TEXT(die_info != nullptr, "dev_die_info");
    int count = 0;
    for (CDB_ATOM_NODE* node : hybrid_db->get_netlist()->nodes()) {
        if (ZTK_RR_UTILITY::is_post_fit_atom(node) || !ztk_rr_is_hint_atom(node))
            continue;
        // A hint may not replace a place: an atom that reaches this point must still be without
        // one.
        INTERNAL_ASSERT_TEXT(node->get_location_index() == CDB_NO_LOCATION, "gid == DEV_ILLEGAL_GLOBAL_ID");
        const std::uint32_t* hint = m_name_to_gid_map.find(node->get_instance_name_id());
        if (!hint) {
            if (debug)
                ztk_debug_print("RR HINTS: Not adding GID ; type =%d, for %d: %s", node->get_atom_type(),
                                node->get_instance_name_id(), node->get_string_hpath().c_str());
            continue;
        }
        // The map holds only the global id, while a location also needs the kind of element, which
        // the die data gives for that id.
        const DEV_ELEMENT_DESC* element = die_info->get_element_desc(*hint);
        INTERNAL_ASSERT_TEXT(element != nullptr, "dev_element_desc");
        node->set_location(element->get_element_enum(), *hint);
        ++count;
        if (debug)
            ztk_debug_print("RR HINTS: Adding GID = %d; type =%d, for %d: %s", *hint, node->get_atom_type(),
                            node->get_instance_name_id(), node->get_string_hpath().c_str());
    }
    ztk_debug_print("RR HINTS: Added location hints for %d atoms", count);
}

// Records, by name id, where the previous fit placed its chain cells. It has to be built while the
// database still holds that fit, because unplace() later looks up the new atoms that bear the same
// names. When switched off, the table stays empty and unplace() does nothing.
ZTK_RR_MACRO_LAB_UNPLACER::ZTK_RR_MACRO_LAB_UNPLACER(const ZTK_RR_DATABASE* pfit_db)
{
    INTERNAL_ASSERT_TEXT(pfit_db != nullptr, "pfit_db");
    INTERNAL_ASSERT(pfit_db->get_db_type() == ZTK_RR_FIB_MANAGER::PFIT_NETLIST);
    m_enabled = cfg_is_on("ztk_rr_macro_lab_unplacer", true);
    m_debug = cfg_is_on("ztk_rr_macro_lab_unplacer_debug", false);
    if (!m_enabled)
        return;
    const CDB_ATOM_NETLIST* netlist = pfit_db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        if (!is_macro_lab_atom(node))
            continue;
        // A name id must lead to one place only; a second chain cell with the same id would make
        // the place ambiguous, so it is an error.
        const bool is_new =
            m_name_to_pfit_locations_map.emplace(node->get_instance_name_id(), node->get_location_index()).second;
        INTERNAL_ASSERT_TEXT(is_new, "!m_name_to_pfit_locations_map.exists( name_id )");
    }
}

// Works in two passes. The first finds the places where a chain cell of the previous fit has been
// replaced by a new atom of the same name; the second loosens the fitted atoms that still lie
// there. Returns how many were loosened.
int ZTK_RR_MACRO_LAB_UNPLACER::unplace(ZTK_RR_DATABASE* hybrid_db) const
{
    INTERNAL_ASSERT_TEXT(hybrid_db != nullptr, "hybrid_db");
    const CDB_ATOM_NETLIST* netlist = hybrid_db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "hybrid_netlist");
    if (!m_enabled || m_name_to_pfit_locations_map.empty())
        return 0;
    const ZTK_RR_DEVICE_SCOPE device(hybrid_db->get_chip()->get_part_enum());

    // A set of coordinates, so a place that several replaced cells share is entered once.
    std::set<std::pair<int, int>> labs;
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        if (ZTK_RR_UTILITY::is_post_fit_atom(node))
            continue;
        const auto location = m_name_to_pfit_locations_map.find(node->get_instance_name_id());
        // The name must have belonged to a chain cell before and the new atom must be one now; a
        // cell that has left its chain loosens nothing.
        if (location == m_name_to_pfit_locations_map.end() || !is_macro_lab_atom(node))
            continue;
        int x = 0;
        int y = 0;
        // The place comes from the previous fit's record, not from the new atom. If the old cell
        // lay at (12, 7), that pair is entered and the second pass loosens the fitted atoms at
        // (12, 7).
        device.get_xy(location->second, &x, &y);
        labs.emplace(x, y);
    }
    if (labs.empty())
        return 0;
    ztk_debug_print("MACRO_LAB_UNPLACER: Unplacing atoms in %d LABS", static_cast<int>(labs.size()));
    int count = 0;
    for (CDB_ATOM_NODE* node : netlist->nodes()) {
        // Atoms without a location are passed over before their coordinates are asked for.
        if (!ZTK_RR_UTILITY::is_post_fit_atom(node) || node->get_location_index() == CDB_NO_LOCATION)
            continue;
        int x = 0;
        int y = 0;
        device.get_xy(node->get_location_index(), &x, &y);
        if (!labs.count({x, y}))
            continue;
        // Both values are read before the atom is unplaced, because they are needed to put it
        // back.
        const DEV_ELEMENT_ENUM element = node->get_location_element();
        const std::uint32_t global_id = node->get_location_index();
        CUT_UTIL::unplace_postfit_node(node, true);
        // The same place again, but as a start that the fitter may leave.
        node->set_location(element, global_id);
        ++count;
        if (m_debug)
            ztk_debug_print("MACRO_LAB_UNPLACER: Converted hard constraint to soft constraint for atom id=%d, gid=%d, "
                            "name=%s",
                            node->get_id(), static_cast<int>(global_id), node->get_string_hpath().c_str());
    }
    if (count > 0)
        ztk_debug_print("MACRO_LAB_UNPLACER: Number of unplaced atoms = %d", count);
    return count;
}
