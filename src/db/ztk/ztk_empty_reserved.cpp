// What the hidden logic occupies, so that the fitter leaves it alone: the routing of the previous compile that reaches
// hidden atoms, and the LABs, ALEs and LAB input muxes that hold or feed them. And, after the fit, the routing and
// block configurations of the hidden atoms put back, or the placer's constraints of the whole netlist.
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_empty_util_impl.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/developer_file.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/text.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_location.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/toolbox/cut_atom_dumper.h"

#include <set>
#include <sstream>

namespace {

/// The bits of a LAB's or an ALE's hidden use.
constexpr int k_holds_hidden_atom = 1;
// Each flag has its own bit, so the flags of all atoms in one LAB or ALE can be ORed together and
// still be told apart. A LAB with a visible atom driven by hidden logic (16) and another that
// feeds hidden logic (256) ends up with 272.
constexpr int k_driven_by_hidden_atom = 16;
constexpr int k_feeds_hidden_atom = 256;

/// Keeps only the constraints that name visible atoms and outputs.
class ZTK_EMPTY_RCF_FILTER : public RCF_FILTER {
public:
    // Atom paths and output paths share one set, because a net is looked up by its name alone. The
    // set holds its own strings, so the netlist is not read again once the filter is built.
    explicit ZTK_EMPTY_RCF_FILTER(const CDB_ATOM_NETLIST* netlist)
    {
        INTERNAL_ASSERT(netlist);
        for (const CDB_ATOM_NODE* node : *netlist) {
            if (ZTK_EMPTY_UTIL_BP_IMPL::is_hidden(node))
                continue;
            m_names.insert(node->get_string_hpath());
            for (const CDB_ATOM_OTERM* oterm : node->oterms())
                m_names.insert(oterm->get_string_hpath());
        }
    }

    bool keep_net(RCF_FILTER_NAME& name) override { return accept_name(name.get()); }
    bool accept_name(std::string_view name) const { return m_names.contains(name); }

private:
    // std::equal_to<> together with the hash lets a string_view be looked up as it is, without
    // building a std::string for each net.
    std::unordered_set<std::string, GEN_STRING_HASH, std::equal_to<>> m_names;
};

/// Keeps the routing that reaches hidden logic: every route of a source that is not a visible output, and of a visible
/// output only the routes to destinations that are not its visible fan-outs.
class ZTK_EMPTY_RE_FILTER : public RCF_FILTER {
public:
    // Only outputs of visible atoms are entered, so a source that accept_src does not find is
    // either a hidden output or a name that the netlist does not have. The map points into the
    // netlist, which must outlive the filter.
    explicit ZTK_EMPTY_RE_FILTER(const CDB_ATOM_NETLIST* netlist)
    {
        INTERNAL_ASSERT(netlist);
        for (const CDB_ATOM_NODE* node : *netlist) {
            if (ZTK_EMPTY_UTIL_BP_IMPL::is_hidden(node))
                continue;
            for (const CDB_ATOM_OTERM* oterm : node->oterms())
                m_oterms.emplace(oterm->get_string_hpath(), oterm);
        }
    }

    bool keep_net(RCF_FILTER_NAME&) override { return true; }
    // Sets up what accept_dst reads, so it must run for a source before that source's destinations
    // are tested. The set is cleared before the lookup because a source that is not found must
    // leave it empty: accept_dst then accepts every destination, where leftovers of the previous
    // source would reject some. For a visible output with a visible fan-out A and a hidden fan-out
    // B the set becomes {A}, so the route to A is dropped and the route to B stays.
    bool accept_src(RCF_FILTER_NAME& name) override
    {
        m_destinations.clear();
        const auto found = m_oterms.find(name.get());
        if (found == m_oterms.end())
            return true;
        const CDB_ATOM_OTERM* oterm = found->second;
        INTERNAL_ASSERT(oterm);
        for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
            const CDB_ATOM_NODE* fanout_node = fanout->get_my_node();
            INTERNAL_ASSERT(fanout_node);
            if (!ZTK_EMPTY_UTIL_BP_IMPL::is_hidden(fanout_node))
                m_destinations.insert(fanout_node->get_string_hpath());
        }
        return true;
    }
    // Destinations are compared by the path of the atom, not of the single input, so two inputs of
    // one visible atom are treated alike. A destination that is no longer a fan-out in the netlist
    // is not in the set and is accepted as well.
    bool accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state) override
    {
        if (state)
            *state = RCF_CONNECTION_ORDINARY;
        return !m_destinations.contains(name.get());
    }
    bool keep_any_dest() const override { return false; }

private:
    GEN_STRING_MAP<const CDB_ATOM_OTERM*> m_oterms;
    std::unordered_set<std::string, GEN_STRING_HASH, std::equal_to<>> m_destinations;
};

// A null constraint set writes nothing, which lets show_rr_nodes dump m_re_rcf before it has
// tested the pointer.
void write_debug_rcf(const RCF_INTERFACE_WRAPPER* rcf, const char* file_name, bool with_placement)
{
    if (rcf)
        rcf->write_text(file_name, with_placement, nullptr, nullptr, false);
}

/// The constraints of the netlist's routing, written to a debug file.
void write_collected_rcf(const CDB_ATOM_NETLIST* netlist, const char* file_name)
{
    std::unique_ptr<RCF_INTERFACE_WRAPPER> collected(rcf_drl_rcf_wrapper_factory());
    collected->collect(netlist, RCF_COLLECT_ROUTING_AND_PLACEMENT);
    write_debug_rcf(collected.get(), file_name, true);
}

struct COMPILE_ENTRIES {
    HDB_CMP_ACTION_PT_INSTANCE* cap;
    CDB_CHIP_DB_ENTRY* chip;
};

// Both pointers are asserted here, so callers use them without tests of their own. The chip entry
// is the one at index 0 of the current compile.
COMPILE_ENTRIES get_compile_entries()
{
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    HDB_CMP_ACTION_PT_INSTANCE* cap = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT(cap);
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap);
    INTERNAL_ASSERT(db_entries);
    CDB_CHIP_DB_ENTRY* chip = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip);
    return {cap, chip};
}

std::string short_path_of(HDB_NAME_ID id)
{
    INTERNAL_ASSERT(id > 0);
    const HDB_INSTANCE_NAME* iname = HDB_NAME_MGR::get_iname(id);
    INTERNAL_ASSERT(iname);
    return iname->get_short_hpath();
}

} // namespace

// Treats two constraint sets in opposite ways: m_re_rcf is cut down to the routing that hidden
// logic needs and turned into reserved nodes and edges, while m_vpr_rcf is saved whole and then
// cut down to visible names. Both are changed in place. A failed save still answers true;
// m_vpr_rcf_saved carries that outcome to restore_vpr_rcf.
bool ZTK_EMPTY_UTIL_BP_IMPL::hide_rr_nodes()
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL_BP_IMPL::hide_rr_nodes");
    INTERNAL_ASSERT(m_re_rcf);
    const bool debug = cfg_is_on("zic_empty_debug");
    if (debug)
        write_debug_rcf(m_re_rcf, "zic_empty-re-initial.rcf", false);
    ZTK_EMPTY_RE_FILTER re_filter(m_netlist);
    // The filter has to run before the reservation below, or routes between visible atoms would be
    // withheld from the fitter too. Rejected destinations can leave branches that lead nowhere, so
    // these are removed before anything is reserved.
    m_re_rcf->apply_filter(nullptr, &re_filter);
    m_re_rcf->remove_unused_branches();
    if (debug)
        write_debug_rcf(m_re_rcf, "zic_empty-re-filtered.rcf", false);

    m_reserved_rr_nodes = std::make_unique<RESERVED_RR_NODES>();
    INTERNAL_ASSERT(m_reserved_rr_nodes);
    m_reserved_rr_edges = std::make_unique<RESERVED_RR_EDGES>();
    INTERNAL_ASSERT(m_reserved_rr_edges);
    ZTK_RCF_UTIL::reserve_rcf_steps(m_re_rcf, m_reserved_rr_nodes.get(), m_reserved_rr_edges.get());

    INTERNAL_ASSERT(m_vpr_rcf);
    if (debug)
        write_debug_rcf(m_vpr_rcf, "zic_empty-vpr-initial.rcf", false);
    const std::string saved_name = get_saved_vpr_rcf_name();
    // The save must come before the filter, which drops constraints from m_vpr_rcf itself;
    // afterwards the full set exists only under the saved name.
    if (!RCF_DB_MANAGER::save_pdb(saved_name, m_vpr_rcf)) {
        ztk_debug_print("ERROR: failed to save %s!", saved_name.c_str());
        m_vpr_rcf_saved = false;
        return true;
    }
    m_vpr_rcf_saved = true;
    ZTK_EMPTY_RCF_FILTER vpr_filter(m_netlist);
    m_vpr_rcf->apply_filter(nullptr, &vpr_filter);
    if (debug)
        write_debug_rcf(m_vpr_rcf, "zic_empty-vpr-filtered.rcf", false);
    return true;
}

// Works in two passes. The atoms give the LAB and ALE flags and a table of positions; the routes
// left in m_re_rcf are then matched against that table to find the occupied input muxes.
// hide_rr_nodes has to filter m_re_rcf first, otherwise muxes used only between visible atoms
// would be reserved as well. The asserts allow no second run while the maps exist.
bool ZTK_EMPTY_UTIL_BP_IMPL::build_reserved_block_info()
{
    INTERNAL_ASSERT_TEXT(!m_lab_info, "m_lab_info == NULL");
    INTERNAL_ASSERT_TEXT(!m_ale_info, "m_ale_info == NULL");
    INTERNAL_ASSERT_TEXT(!m_leim_info, "m_leim_info == NULL");
    const GEOMETRY geometry = get_geometry(false);
    m_lab_info = std::make_unique<LOC_BITS>();
    m_ale_info = std::make_unique<LOC_BITS>();
    INTERNAL_ASSERT(m_lab_info);
    INTERNAL_ASSERT(m_ale_info);
    m_ale_size = geometry.ale_size;
    INTERNAL_ASSERT(m_ale_size > 0);

    // Where each placed logic cell or register, and each of its outputs, stands, by instance-name id.
    std::unordered_map<HDB_NAME_ID, std::pair<int, int>> lab_of_name;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!node->is_placed() || !(node->is_lcell() || node->is_lcell_comb() || node->is_lcell_ff() || node->is_ff()))
            continue;
        const DEV_LOCATION location = geometry.die_info->get_location(node->get_location_index());
        const int x = location[DEV_LOCATION_X];
        const int y = location[DEV_LOCATION_Y];
        const HDB_NAME_ID name_id = node->get_instance_name_id();
        INTERNAL_ASSERT(name_id > 0);
        lab_of_name.emplace(name_id, std::pair(x, y));

        int bits = is_hidden(node) ? k_holds_hidden_atom : 0;
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (!iterm->get_source())
                continue;
            const CDB_ATOM_NODE* src_node = iterm->get_source()->get_my_node();
            INTERNAL_ASSERT(src_node);
            if (is_hidden(src_node)) {
                bits |= k_driven_by_hidden_atom;
                break;
            }
        }
        for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
            const HDB_NAME_ID oterm_name_id = oterm->get_instance_name_id();
            INTERNAL_ASSERT_TEXT(oterm_name_id > 0, "name_id > 0");
            lab_of_name.emplace(oterm_name_id, std::pair(x, y));
            for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                const CDB_ATOM_NODE* fanout_node = fanout->get_my_node();
                INTERNAL_ASSERT(fanout_node);
                if (is_hidden(fanout_node))
                    bits |= k_feeds_hidden_atom;
            }
        }
        (*m_lab_info)[lab_of(location)] |= bits;
        (*m_ale_info)[ale_of(geometry, location)] |= bits;
    }

    // Visible atoms get entries too, so the map is empty only when no logic cell or register is
    // placed. No destination could be located then, and m_leim_info stays null, which
    // is_leim_reserved reads as nothing reserved.
    if (m_lab_info->empty() || !m_re_rcf)
        return true;
    const COMPILE_ENTRIES entries = get_compile_entries();
    const HDB_INSTANCE_NAME* root_iname = entries.cap->get_rooted_at();
    INTERNAL_ASSERT(root_iname);
    const bool debug = cfg_is_on("zic_empty_debug_rr_edges");
    for (const RCF_INTERFACE_SIGNAL_CONSTRAINT* signal :
         static_cast<const RCF_INTERFACE_WRAPPER*>(m_re_rcf)->get_signal_constraints()) {
        const HDB_INSTANCE_NAME* net_iname = root_iname->find_in_descendants(signal->get_name());
        INTERNAL_ASSERT(net_iname);
        const HDB_NAME_ID net_name_id = HDB_NAME_MGR::get_iname_id(net_iname);
        INTERNAL_ASSERT(net_name_id > 0);
        for (const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step : signal->steps()) {
            if (!step.is_destination() || !step.has_routing_choice())
                continue;
            const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* choice = step.get_first_choice();
            INTERNAL_ASSERT(choice);
            const int port_index = choice->get_dest_port_index();
            // A negative port index cannot serve as part of a key. Likewise, a destination that is
            // not a placed logic cell or register is missing from lab_of_name and is passed over
            // below.
            if (port_index < 0)
                continue;
            const HDB_INSTANCE_NAME* node_iname = root_iname->find_in_descendants(choice->get_dest_instance_name());
            INTERNAL_ASSERT(node_iname);
            const auto lab = lab_of_name.find(HDB_NAME_MGR::get_iname_id(node_iname));
            if (lab == lab_of_name.end())
                continue;
            if (!m_leim_info) {
                m_leim_info = std::make_unique<LOC_BITS>();
                INTERNAL_ASSERT(m_leim_info);
            }
            const auto [x, y] = lab->second;
            // The first net to claim a position and port keeps it; a later net with the same key
            // changes nothing and is not logged. The stored value is the net's name id, from which
            // is_leim_reserved gets the path back.
            if (m_leim_info->emplace(ZTK_NODE_LOC{x, y, port_index}, static_cast<int>(net_name_id)).second && debug)
                ztk_debug_print("Reserved LEIM %d at (%d,%d) for net %s", port_index, x, y,
                                std::string(signal->get_name()).c_str());
        }
    }
    return true;
}

// Zero covers three cases: the map was not built, the LAB has no entry, or its atoms have no link
// to hidden logic. The third field of a LAB's key is 0.
int ZTK_EMPTY_UTIL_BP_IMPL::get_lab_info(int x, int y) const
{
    if (!m_lab_info)
        return 0;
    const auto found = m_lab_info->find({x, y, 0});
    return found == m_lab_info->end() ? 0 : found->second;
}

// A LAB or an ALE that holds hidden logic, or logic that hidden logic drives, is reserved; one whose only link is an
// output to hidden logic is reserved only where the LABs need their block configurations.
bool ZTK_EMPTY_UTIL_BP_IMPL::is_reserved_bits(int bits) const
{
    // For 256 alone the mask 1 | 16 gives 0, so the family trait decides. 272 (256 + 16) is
    // reserved in every family, and 0 in none.
    if (bits & (k_holds_hidden_atom | k_driven_by_hidden_atom))
        return true;
    return has_family_trait_150() && bits != 0;
}

bool ZTK_EMPTY_UTIL_BP_IMPL::is_lab_reserved(int x, int y)
{
    if (!m_lab_info)
        return false;
    const auto found = m_lab_info->find({x, y, 0});
    return found != m_lab_info->end() && is_reserved_bits(found->second);
}

bool ZTK_EMPTY_UTIL_BP_IMPL::is_ale_reserved(int x, int y, int sub_loc)
{
    if (!m_ale_info)
        return false;
    // Integer division turns a sub-location into an ALE number: with an ALE size of 2, for
    // example, sub-locations 4 and 5 both look up 2. The size is set and asserted positive by the
    // method that creates the map, so an existing map implies a usable divisor.
    const auto found = m_ale_info->find({x, y, sub_loc / m_ale_size});
    return found != m_ale_info->end() && is_reserved_bits(found->second);
}

// The net name is optional and is written only when the answer is true; otherwise the caller's
// string keeps its content.
bool ZTK_EMPTY_UTIL_BP_IMPL::is_leim_reserved(int x, int y, int leim_index, std::string* net_name)
{
    if (!m_leim_info)
        return false;
    const auto found = m_leim_info->find({x, y, leim_index});
    if (found == m_leim_info->end())
        return false;
    if (net_name)
        *net_name = short_path_of(static_cast<HDB_NAME_ID>(found->second));
    return true;
}

// hide_rr_nodes saves under this name and restore_vpr_rcf loads by it, so both must see the same
// database directory.
std::string ZTK_EMPTY_UTIL_BP_IMPL::get_saved_vpr_rcf_name() const
{
    return FIO_PATH(gen_get_db_dir_full_name()).fullpath() + "." + "empty-vpr";
}

// The placer's constraints of the whole netlist come back in place of the filtered ones. When they could not be
// saved, the filter never ran and the process's constraints stay as they are; a failed load keeps them too, rather
// than leaving none or those of an earlier compile.
bool ZTK_EMPTY_UTIL_BP_IMPL::restore_vpr_rcf()
{
    if (!m_vpr_rcf_saved)
        return true;
    std::unique_ptr<RCF_INTERFACE_WRAPPER> restored(RCF_DB_MANAGER::load_pdb(get_saved_vpr_rcf_name()));
    if (!restored) {
        ztk_debug_print("ERROR: failed to restore original VPR-RCF!");
        return false;
    }
    restored->prepare_after_load();
    if (RCF_INTERFACE_WRAPPER* current = rcf_drl_get_rcf_wrapper_ptr())
        rcf_drl_rcf_wrapper_delete(current);
    INTERNAL_ASSERT(rcf_drl_get_rcf_wrapper_ptr() == NULL);
    // The process-wide pointer takes over the set here; without release() the unique_ptr would
    // delete it on return and leave that pointer dangling.
    rcf_drl_set_rcf_wrapper_ptr(restored.release());
    ztk_debug_print("Restored RCF for full netlist!");
    if (cfg_is_on("zic_empty_rcf_debug"))
        write_debug_rcf(rcf_drl_get_rcf_wrapper_ptr(), "zic_empty-vpr_restored.rcf", true);
    return true;
}

bool ZTK_EMPTY_UTIL_BP_IMPL::show_rr_nodes(NODE_VECTOR* add_vec)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL_BP_IMPL::show_rr_nodes");
    INTERNAL_ASSERT(add_vec);
    const COMPILE_ENTRIES entries = get_compile_entries();
    CDB_RE_NETLIST* routing = entries.chip->get_re_netlist();
    // With no routing elements on the chip there is nothing to join the hidden routes to, and that
    // counts as success.
    if (!routing || !routing->has_nodes())
        return true;
    const bool debug = cfg_is_on("zic_empty_debug");
    INTERNAL_ASSERT(m_netlist);
    if (debug)
        write_collected_rcf(m_netlist, "zic_empty_partial.rcf");
    // The saved routes can run between visible and hidden atoms, so restore needs both kinds in
    // one netlist. This netlist lives only until the method returns.
    const std::unique_ptr<CDB_ATOM_NETLIST> netlist = ztk_empty_make_combined_netlist(*m_netlist, *add_vec);
    INTERNAL_ASSERT(netlist);
    if (debug) {
        std::ostringstream dump;
        for (const CDB_ATOM_NODE* node : *netlist)
            CUT_ATOM_DUMPER::dump_atom(dump, node);
        gen_write_developer_file("zic_empty.dump", dump.str());
        write_debug_rcf(m_re_rcf, "zic_empty.rcf", true);
    }
    // A net whose saved routing cannot be built again leaves the shown logic unrouted, so the show fails rather than
    // answering true over routing that is not there.
    bool restored = true;
    if (m_re_rcf) {
        m_re_rcf->prepare_after_load();
        // A constraint set here is bound to no chip: restore is handed the chip's routing-element netlist itself, so
        // there is no separate step that attaches the set to the chip entry.
        restored = m_re_rcf->restore(netlist.get(), routing, true);
        if (!restored)
            ztk_debug_print("ERROR: failed to restore the hidden routing: %s", m_re_rcf->get_error().c_str());
    }
    if (debug)
        write_collected_rcf(m_netlist, "zic_empty_stitched.rcf");
    return restored;
}

// Sorts the atoms of m_netlist in two: those in LABs linked to hidden logic reuse their saved
// block configuration, and the others are passed to the configuration database. The atoms of
// add_vec then join the first group, and the chosen entries move to a new netlist on the chip. The
// flags come from build_reserved_block_info; without them get_lab_info answers 0 and no atom of
// m_netlist reuses its entry.
bool ZTK_EMPTY_UTIL_BP_IMPL::show_bcm_nodes(NODE_VECTOR* add_vec)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "ZTK_EMPTY_UTIL_BP_IMPL::show_bcm_nodes");
    const COMPILE_ENTRIES entries = get_compile_entries();
    CDB_CHIP_DB_ENTRY* chip = entries.chip;
    INTERNAL_ASSERT_TEXT(!chip->get_bcm_netlist(), "top_bcm_netlist == NULL");
    if (!m_bcm_netlist)
        return true;
    const GEOMETRY geometry = get_geometry(false);
    U2B_CONFIG_DB* config_db = chip->get_u2b_config_db();
    std::unique_ptr<CDB_ATOM_NETLIST> temp_netlist;
    if (config_db) {
        temp_netlist = std::make_unique<CDB_ATOM_NETLIST>();
        // The temporary netlist only borrows its atoms. If it owned them, the reset below would
        // destroy atoms that m_netlist still holds.
        temp_netlist->set_own_all_nodes(false);
    }

    std::set<int> indexes;
    for (CDB_ATOM_NODE* node : *m_netlist) {
        INTERNAL_ASSERT_TEXT(node->is_placed(), "gid != DEV_ILLEGAL_GLOBAL_ID");
        const DEV_LOCATION location = geometry.die_info->get_location(node->get_location_index());
        const int x = location[DEV_LOCATION_X];
        const int y = location[DEV_LOCATION_Y];
        // Any flag counts here, even 256 alone, for which is_reserved_bits would ask the family
        // trait. An atom in such a LAB without a saved entry (-1) is reported and then handled
        // like an atom outside it.
        if (get_lab_info(x, y) != 0) {
            if (const int index = m_bcm_netlist->get_index(node->get_id()); index != -1) {
                indexes.insert(index);
                continue;
            }
            ztk_debug_print("Critical Warning: Node %d in hidden LAB has no BCM (%d, %d)", node->get_id(), x, y);
        }
        // Only the configuration database reads the temporary netlist, so there is none without one.
        if (temp_netlist)
            temp_netlist->add_node(node);
    }
    if (config_db) {
        INTERNAL_ASSERT(temp_netlist);
        config_db->synch_database_to_atom_netlist(*temp_netlist);
        temp_netlist.reset();
    }
    for (const CDB_ATOM_NODE* node : *add_vec) {
        INTERNAL_ASSERT(node);
        if (const int index = m_bcm_netlist->get_index(node->get_id()); index != -1)
            indexes.insert(index);
    }
    // Returning here leaves the chip without a block configuration netlist rather than with an
    // empty one.
    if (indexes.empty())
        return true;

    auto top_bcm_netlist = std::make_shared<U2B_BCM_NETLIST>();
    INTERNAL_ASSERT(top_bcm_netlist);
    chip->set_bcm_netlist(top_bcm_netlist);
    const std::size_t num_entries = m_bcm_netlist->get_atom_info().size();
    // The two lists run in parallel: position i describes the same atom in both, and the collected
    // indexes refer to these positions.
    INTERNAL_ASSERT_TEXT(num_entries == m_bcm_netlist->get_bcm_info().size(), "num_entries == bcm_info->size()");
    for (std::size_t i = 0; i < num_entries; ++i) {
        INTERNAL_ASSERT_TEXT(m_bcm_netlist->get_atom_info()[i], "ac");
        if (!indexes.contains(static_cast<int>(i)))
            continue;
        // The entry is released from the saved netlist and moved, not copied, into the chip's.
        // Entries that were not chosen stay behind.
        auto [atom_info, bcm_info] = m_bcm_netlist->release_entry(i);
        top_bcm_netlist->cache_logical_to_physical_translation(std::move(atom_info), std::move(bcm_info));
    }
    return true;
}
