/*
 * Repairs a merged netlist whose kept placement no longer fits its new logic, and can thin out the
 * routing constraints. The run notes which atoms share an ALE, moves output registers with
 * unsuitable loads out of the I/O cells, clears ALEs that drive too many signals outwards, and
 * finally filters the constraints by slack. Each repair has its own setting, and only the I/O one
 * is on by default. The steps share the netlist, so atoms that an earlier step unplaced count as
 * unplaced in the later ones. The atom-modification manager and the device are obtained in the
 * constructor and released in the destructor.
 */
#include "db/ztk/rapid_recompile/ztk_rr_legalizer.h"

#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_util.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

namespace {

// Output registers of an I/O cell, which may drive nothing but their one output buffer.
constexpr DEV_PHYS_IMPL_ENUM k_output_register_modes[] = {DEV_PHYS_IMPL_IO_OCT_FF, DEV_PHYS_IMPL_IO_OE_FF,
                                                          DEV_PHYS_IMPL_IO_OUT_FF};
// The data inputs of a register whose inversion an I/O cell could absorb but a core register cannot.
constexpr DB_INPUT_PORT_TYPE k_data_inputs[] = {DB_BUFFER_IN, DB_DATA_IN, DB_SDATA, DB_ASYNC_DATA};
// The port's string is appended to this, so inverters on different data inputs of one register get
// different names.
constexpr const char* k_inverter_prefix = "rr_inverted-";
// An ALE drives at most this many signals out of itself when new logic is among their loads.
constexpr int k_max_leaving_signals = 2;
// Destinations with less slack than this, in picoseconds, keep their routing constraints.
constexpr int k_critical_slack = 250;

// The mode is read only from a register that is modal; all others are turned away first.
bool is_output_register(const CDB_ATOM_NODE* node)
{
    if (!node->is_ff() || !node->is_modal())
        return false;
    const DEV_PHYS_IMPL_ENUM mode = node->get_mode();
    return std::find(std::begin(k_output_register_modes), std::end(k_output_register_modes), mode) !=
           std::end(k_output_register_modes);
}

bool is_register_or_logic(const CDB_ATOM_NODE* node)
{
    return node->is_lcell() || node->is_lcell_comb() || node->is_lcell_ff() || node->is_ff();
}

} // namespace

// The atoms placed in each ALE, the ALEs in the order of their keys and each one's atoms in the order in which they
// came. A partition fills thousands of ALEs with a few atoms each, so the atoms are kept in one list with their keys,
// which is sorted once it is whole, rather than in a node of a tree and a list of their own for each ALE.
class ZTK_RR_LEGALIZER::ALE_MAP {
public:
    // Atoms may come in any order, but sort has to follow the last of them before for_each_ale is
    // called.
    void add(const ALE_KEY& key, CDB_ATOM_NODE* atom) { m_entries.push_back({key, atom}); }

    // Ends the adding: the atoms of one ALE then lie side by side, as they came.
    void sort() { std::ranges::stable_sort(m_entries, {}, &ENTRY::key); }

    /// Calls `visit` with the key and the atoms of each ALE in turn.
    void for_each_ale(const std::function<void(const ALE_KEY&, std::span<CDB_ATOM_NODE* const>)>& visit) const
    {
        // The buffer is reused for each ALE, so the span that `visit` receives is valid only
        // during that call.
        std::vector<CDB_ATOM_NODE*> atoms;
        // Each turn takes one run of equal keys. Entries with keys A, A, B give a visit with two
        // atoms and then one with a single atom; unsorted entries A, B, A would visit A twice. An
        // empty list gives no visit.
        for (auto first = m_entries.begin(); first != m_entries.end();) {
            const auto last =
                std::find_if(first, m_entries.end(), [&](const ENTRY& entry) { return entry.key != first->key; });
            atoms.clear();
            for (auto entry = first; entry != last; ++entry)
                atoms.push_back(entry->atom);
            visit(first->key, atoms);
            first = last;
        }
    }

private:
    struct ENTRY {
        ALE_KEY key;
        CDB_ATOM_NODE* atom;
    };
    std::vector<ENTRY> m_entries;
};

ZTK_RR_LEGALIZER::ZTK_RR_LEGALIZER(const IDU_PARTITION* partition, ZTK_RR_DATABASE* db)
    : m_partition(partition), m_db(db), m_atom_netlist(db ? db->get_netlist() : nullptr)
{
    INTERNAL_ASSERT_TEXT(partition != nullptr, "p");
    // The initialiser list tolerates a null database, so that it is reported here and not by a
    // failed access.
    INTERNAL_ASSERT_TEXT(db != nullptr, "db");
    INTERNAL_ASSERT_TEXT(m_atom_netlist != nullptr, "m_atom_netlist");
    m_amm = DRL_BIND("atom_mod_mgr", amm_create)(AMM_MODE_NORMAL, m_atom_netlist, nullptr);
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    m_amm->load_from_disk(ZTK_DB_UTIL::get_filename(partition, DBM_TYPE_CMP));
    // The fitter's device serves when there is one; otherwise the chip's part is made for the run.
    m_device = std::make_unique<ZTK_RR_DEVICE_SCOPE>(db->get_chip()->get_part_enum());
    INTERNAL_ASSERT_TEXT(m_device->get_device() != nullptr, "m_dev_device");
}

ZTK_RR_LEGALIZER::~ZTK_RR_LEGALIZER()
{
    INTERNAL_ASSERT_TEXT(m_device && m_device->get_device(), "m_dev_device");
    // The device is released by hand because members are destroyed only after this body, which
    // would be after the manager is gone. The order is the reverse of that in the constructor.
    m_device.reset();
    DRL_BIND("atom_mod_mgr", amm_destroy)();
}

// The result is true on every path; broken preconditions show up as assertions instead.
bool ZTK_RR_LEGALIZER::run()
{
    placement_stats("pre");
    // The map holds the places from before the I/O fix, and only the ALE fan-out fix reads it.
    const bool fixes_ale_fanout = cfg_is_on("rr_fix_max_alm_fanout", false);
    ALE_MAP ale_map;
    build_placement_maps(&ale_map, fixes_ale_fanout);
    if (cfg_is_on("rr_fix_ioff", true))
        fix_output_ioff_fanout();
    if (fixes_ale_fanout)
        fix_max_alm_fanout(&ale_map);
    // The filter indexes the netlist when it is made, so running last lets it see the inverters
    // that the I/O fix added.
    if (cfg_is_on("rr_free_nc_rcf", false))
        free_nc_rcf();
    placement_stats("post");
    return true;
}

void ZTK_RR_LEGALIZER::placement_stats(const char* tag) const
{
    unsigned placed = 0;
    unsigned total = 0;
    for (const CDB_ATOM_NODE* node : m_atom_netlist->nodes()) {
        ++total;
        placed += node->get_location_index() != CDB_NO_LOCATION ? 1 : 0;
    }
    ztk_debug_print("ZTK_RR_LEGALIZER::placement_stats[%s] => %u of %u nodes have placement", tag, placed, total);
}

int ZTK_RR_LEGALIZER::get_ale_size() const
{
    const DEV_BASIC_INFO* basic_info = m_device->get_device()->get_basic_info();
    INTERNAL_ASSERT_TEXT(basic_info != nullptr, "bi");
    INTERNAL_ASSERT_TEXT(m_device->get_device()->get_die_info() != nullptr, "di");
    // A device without this value yields 0 and stops at the assertion below, which protects the
    // division in get_ale_key.
    const int ale_size = basic_info->get_int_data_or(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE, 0);
    INTERNAL_ASSERT(ale_size > 0);
    return ale_size;
}

// The device says which coordinate numbers the positions within a location.
ZTK_RR_LEGALIZER::ALE_KEY ZTK_RR_LEGALIZER::get_ale_key(std::uint32_t global_id, int ale_size) const
{
    const DEV_DEVICE* device = m_device->get_device();
    const DEV_LOCATION location = device->get_die_info()->get_location(global_id);
    const int sub = location[device->get_basic_info()->get_third_coordinate_enum()];
    // Integer division joins neighbouring positions into one ALE: with an ALE size of 2, positions
    // 4 and 5 both give index 2, and position 6 gives 3.
    return {location[DEV_LOCATION_X], location[DEV_LOCATION_Y], sub / ale_size};
}

// The device is checked whether or not the map is read; a map that nothing reads stays empty, as the atoms that it
// would hold change nothing.
void ZTK_RR_LEGALIZER::build_placement_maps(ALE_MAP* ale_map, bool is_read) const
{
    GEN_PROFILER profile("build_placement_maps");
    INTERNAL_ASSERT_TEXT(m_atom_netlist != nullptr, "m_atom_netlist");
    INTERNAL_ASSERT_TEXT(ale_map != nullptr, "ale_map");
    INTERNAL_ASSERT_TEXT(m_device->get_device() != nullptr, "dd");
    const int ale_size = get_ale_size();
    if (!is_read)
        return;
    for (CDB_ATOM_NODE* node : m_atom_netlist->nodes())
        if (is_register_or_logic(node) && node->get_location_index() != CDB_NO_LOCATION)
            ale_map->add(get_ale_key(node->get_location_index(), ale_size), node);
    ale_map->sort();
}

void ZTK_RR_LEGALIZER::fix_output_ioff_fanout()
{
    GEN_PROFILER profile("fix_output_ioff_fanout");
    INTERNAL_ASSERT_TEXT(m_atom_netlist != nullptr, "m_atom_netlist");
    // New inverters wait here until the loop ends, so that the netlist does not grow while its
    // nodes are being walked.
    std::vector<CDB_ATOM_NODE*> nodes_to_add;
    unsigned changed = 0;
    for (CDB_ATOM_NODE* node : m_atom_netlist->nodes()) {
        if (!is_output_register(node))
            continue;
        const CDB_ATOM_OTERM* oterm = node->get_preferred_oterm();
        if (!oterm)
            continue;
        int fanouts = 0;
        int obufs = 0;
        for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
            const CDB_ATOM_NODE* destination = fanout->get_my_node();
            INTERNAL_ASSERT_TEXT(destination != nullptr, "fanout_node");
            ++fanouts;
            obufs += destination->is_io_obuf() ? 1 : 0;
        }
        // Output buffers are counted among the loads too, so the first test holds only when every
        // load is a buffer. No load, or a single buffer, is legal. Two buffers fail the second
        // test (2 > 1), and one buffer beside one logic cell fails the first (2 > 1).
        if (fanouts <= obufs && obufs <= 1)
            continue;
        ztk_debug_print("Unpack FF %d %s with %d fanout (%d obufs)", node->get_id(), node->get_string_hpath().c_str(),
                        fanouts, obufs);
        // The place is given up along with the I/O mode, since a site in an I/O cell does not suit
        // a LAB register.
        CUT_UTIL::unplace_postfit_node(node, true);
        node->set_mode(DEV_PHYS_IMPL_LAB_FF);
        const DEV_FAMILY_ENUM family = m_db->get_chip()->get_user_family_enum();
        bool legalized = false;
        // The call stands left of the ||, so it is made for each port. The other way round, the
        // first success would skip the remaining inputs and leave their inversions in place.
        for (const DB_INPUT_PORT_TYPE port : k_data_inputs)
            legalized = legalize_inverted_input(node, port, &nodes_to_add, family) || legalized;
        if (legalized)
            ztk_debug_print("fix_output_ioff: legalized inversion on data inputs of FF %s",
                            node->get_string_hpath().c_str());
        ++changed;
    }
    if (!nodes_to_add.empty()) {
        ztk_debug_print("fix_output_ioff: adding %u new nodes for I/O ff legality",
                        static_cast<unsigned>(nodes_to_add.size()));
        for (CDB_ATOM_NODE* inverter : nodes_to_add)
            m_atom_netlist->add_node(inverter);
    }
    ztk_debug_print("fix_output_ioff: changed %u ffs", changed);
}

// True means that an inverter was made and appended to the list; the netlist does not hold it yet.
// A port that the register lacks, or one that is not inverted, is no error and gives false.
bool ZTK_RR_LEGALIZER::legalize_inverted_input(CDB_ATOM_NODE* ff, DB_INPUT_PORT_TYPE port,
                                               std::vector<CDB_ATOM_NODE*>* nodes_to_add, DEV_FAMILY_ENUM family) const
{
    INTERNAL_ASSERT_TEXT(ff != nullptr, "ff");
    INTERNAL_ASSERT_TEXT(nodes_to_add != nullptr, "nodes_to_add");
    // This must be asked first, as insert_input_inverter asserts that the port is implemented.
    if (!ff->implements(port))
        return false;
    const CDB_ATOM_ITERM* iterm = ff->get_input_term_by_type(port);
    if (!iterm || !iterm->is_inverted())
        return false;
    CDB_ATOM_NODE* inverter = insert_input_inverter(ff, port, family);
    if (!inverter)
        return false;
    nodes_to_add->push_back(inverter);
    return true;
}

// A core register cannot invert its input itself: a cell in front of it does.
CDB_ATOM_NODE* ZTK_RR_LEGALIZER::insert_input_inverter(CDB_ATOM_NODE* node, DB_INPUT_PORT_TYPE port,
                                                       DEV_FAMILY_ENUM family) const
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    INTERNAL_ASSERT_TEXT(node->implements(port), "node->implements( port_type )");
    CDB_ATOM_ITERM* iterm = node->get_input_term_by_type(port);
    INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
    // The source has to be read before the terminal is disconnected below, because the inverter
    // takes it as its own input.
    CDB_ATOM_OTERM* source = iterm->get_source();
    const HDB_INSTANCE_NAME* name =
        node->get_instance_name()->create_synthesized_name(k_inverter_prefix + node->get_input_port_string(port));
    // The inversion moves into the new cell. If the flag stayed set, the signal would be inverted
    // twice.
    iterm->clear_invert();
    if (iterm->is_connected())
        iterm->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
    std::unique_ptr<CDB_ATOM_NODE> inverter =
        CUT_LCELL_UTIL::create_inverter_lcell_atom(family, name, node->get_hierarchy(), source);
    if (!inverter)
        return nullptr;
    // This closes the new path: the old source drives the inverter, and the inverter drives the
    // register's input.
    if (CDB_ATOM_OTERM* output = inverter->get_preferred_oterm())
        output->insert_fanout(iterm);
    // Ownership passes to the caller, which keeps the plain pointer until the cell is added to the
    // netlist.
    return inverter.release();
}

void ZTK_RR_LEGALIZER::fix_max_alm_fanout(const ALE_MAP* ale_map) const
{
    GEN_PROFILER profile("fix_max_alm_fanout");
    INTERNAL_ASSERT_TEXT(ale_map != nullptr, "ale_map");
    INTERNAL_ASSERT_TEXT(m_device->get_device() != nullptr, "dd");
    const int ale_size = get_ale_size();
    // Atoms are only gathered during the walk and lose their places afterwards. Clearing them at
    // once would make them look like new logic to the ALEs visited later, and the result would
    // depend on the visiting order.
    std::vector<CDB_ATOM_NODE*> unplace;
    ale_map->for_each_ale([&](const ALE_KEY& key, std::span<CDB_ATOM_NODE* const> atoms) {
        const auto& [x, y, ale] = key;
        int leaving = 0;
        int changed = 0;
        for (const CDB_ATOM_NODE* node : atoms) {
            INTERNAL_ASSERT_TEXT(node != nullptr, "node");
            // A register that the I/O fix unpacked has left the ALE.
            if (node->get_location_index() == CDB_NO_LOCATION)
                continue;
            const auto [node_x, node_y, node_ale] = get_ale_key(node->get_location_index(), ale_size);
            // The key was computed by the same function from the same location, so a mismatch
            // means that an atom was moved, not merely unplaced, since the map was built.
            INTERNAL_ASSERT_TEXT(node_x == x, "nloc.x == dloc.x");
            INTERNAL_ASSERT_TEXT(node_y == y, "nloc.y == dloc.y");
            INTERNAL_ASSERT_TEXT(node_ale == ale, "nloc.sub == dloc.sub");
            for (const CDB_ATOM_OTERM* oterm : node->oterms())
                for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                    const CDB_ATOM_NODE* destination = fanout->get_my_node();
                    INTERNAL_ASSERT_TEXT(destination != nullptr, "fanout_node");
                    // An unplaced destination belongs to no ALE yet and counts as outside. Testing
                    // this first also keeps the no-location value away from get_ale_key, which
                    // would look it up in the device.
                    const bool is_new = destination->get_location_index() == CDB_NO_LOCATION;
                    if (!is_new && get_ale_key(destination->get_location_index(), ale_size) == key)
                        continue;
                    changed += is_new ? 1 : 0;
                    ++leaving;
                    // One load outside is enough, so an output counts once however many loads it
                    // has: five loads elsewhere add 1 to `leaving`, not 5.
                    break;
                }
        }
        // Two leaving signals pass and three do not.
        if (leaving <= k_max_leaving_signals)
            return;
        ztk_debug_print("ALE %d %d %d has too many fanout %d (changed=%d)", x, y, ale, leaving, changed);
        // An ALE over the limit is only logged when no new logic was counted. Otherwise all its
        // atoms are given up together, not just those with the surplus signals.
        if (changed > 0)
            unplace.insert(unplace.end(), atoms.begin(), atoms.end());
    });
    int num_changes = 0;
    while (!unplace.empty()) {
        CDB_ATOM_NODE* node = unplace.back();
        unplace.pop_back();
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        node->clear_location();
        ++num_changes;
    }
    ztk_debug_print("fix_max_alm_fanout: num_changes=%d", num_changes);
}

// Does nothing when the database has no constraints to load. The filter makes the choice net by
// net, while the counts logged before and after show its effect.
void ZTK_RR_LEGALIZER::free_nc_rcf()
{
    GEN_PROFILER profile("free_nc_rcf");
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    INTERNAL_ASSERT_TEXT(m_db != nullptr, "m_db");
    const bool debug = cfg_is_on("rr_rcf_debug", false);
    if (!m_db->load_rcf() || !m_db->get_rcf())
        return;
    RCF_INTERFACE_WRAPPER* rcf = m_db->get_rcf();
    const int partition_id = m_partition->get_id();
    // The partition id keeps the dumps of several partitions apart: partition 3 writes
    // rr_rcf_3-initial.rcf here and rr_rcf_3-final.rcf after the filter.
    if (debug)
        rcf->write_text(fmt::format("rr_rcf_{}-initial.rcf", partition_id), false, nullptr, nullptr, false);
    ztk_debug_print("Before RR RCF processing %d nets have constraints", static_cast<int>(rcf->get_num_nets()));
    ZTK_NC_RCF_FILTER filter(m_atom_netlist, m_db->get_cap(), m_amm);
    rcf->apply_filter(nullptr, &filter);
    if (debug)
        rcf->write_text(fmt::format("rr_rcf_{}-final.rcf", partition_id), false, nullptr, nullptr, false);
    ztk_debug_print("After RR RCF processing %d nets have constraints", static_cast<int>(rcf->get_num_nets()));
}

ZTK_NC_RCF_FILTER::ZTK_NC_RCF_FILTER(const CDB_ATOM_NETLIST* netlist, const HDB_CMP_ACTION_PT_INSTANCE* cap,
                                     AMM_ATOM_MOD_MANAGER* amm)
    : m_netlist(netlist), m_cap(cap), m_amm(amm)
{
    INTERNAL_ASSERT_TEXT(m_netlist != nullptr, "m_netlist");
    INTERNAL_ASSERT_TEXT(m_cap != nullptr, "m_cap");
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    // Outputs are indexed by name id once, so that each source in the constraints is found without
    // a walk over the netlist. Ports are left out, and if a name occurs twice the first output
    // stays.
    for (const CDB_ATOM_NODE* node : m_netlist->nodes())
        if (!node->is_port())
            for (const CDB_ATOM_OTERM* oterm : node->oterms())
                m_sources.emplace(oterm->get_instance_name_id(), oterm);
}

// Every net passes at this level; the selection happens at its destinations.
bool ZTK_NC_RCF_FILTER::keep_net(RCF_FILTER_NAME&)
{
    return true;
}

// The name is resolved below the root of the action point, turned into an id and looked up among
// the indexed outputs. An id of 0 counts as an unknown name, and a name that belongs to no indexed
// output gives null as well.
const CDB_ATOM_OTERM* ZTK_NC_RCF_FILTER::find_source_oterm(std::string_view name) const
{
    const HDB_INSTANCE_NAME* root = m_cap->get_rooted_at();
    INTERNAL_ASSERT_TEXT(root != nullptr, "root_iname");
    const HDB_INSTANCE_NAME* iname = root->find_in_descendants(name);
    const HDB_NAME_ID id = HDB_NAME_MGR::get_iname_id(iname);
    if (id == 0)
        return nullptr;
    const auto source = m_sources.find(id);
    return source == m_sources.end() ? nullptr : source->second;
}

// Prepares the set that accept_dst reads, so it must be called for a source before that source's
// destinations are judged. The source itself is accepted in every case.
bool ZTK_NC_RCF_FILTER::accept_src(RCF_FILTER_NAME& name)
{
    // Without this, destinations of the previous source would be accepted for this one too.
    m_accepted_destinations.clear();
    const CDB_ATOM_OTERM* source = find_source_oterm(name.get());
    // The set is empty at this point, so a source that the netlist does not know loses all its
    // destinations although it is accepted itself.
    if (!source)
        return true;
    for (const CDB_ATOM_ITERM* fanout : source->fanouts()) {
        const AMM_ITERM_INFO* record = m_amm->get_iterm_info(fanout);
        // A slack of exactly 250 is already enough to drop the destination. One with 249, with a
        // negative slack or with no record is kept.
        if (record && record->slack >= k_critical_slack)
            continue;
        const CDB_ATOM_NODE* destination = fanout->get_my_node();
        INTERNAL_ASSERT_TEXT(destination != nullptr, "fanout_node");
        // Destinations are remembered by atom and not by input, so one critical input keeps the
        // whole atom, even if its other inputs on this net have slack to spare.
        m_accepted_destinations.insert(destination->get_string_hpath());
    }
    return true;
}

bool ZTK_NC_RCF_FILTER::accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state)
{
    // The caller may pass no state. When it does pass one, it is written for refused destinations
    // as well.
    if (state)
        *state = RCF_CONNECTION_ORDINARY;
    return m_accepted_destinations.contains(name.get());
}
