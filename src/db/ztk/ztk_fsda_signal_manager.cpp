/*
 * Keeps, for each storage type, the signals that cross between design partitions, and groups them
 * by partition and by region. A full load walks the input terminals of the netlist toward their
 * sources and records a signal at each named change of partition. The assignments are then laid
 * over that result: partition sets are merged into region sets, signals that stay within a region
 * are thinned out, and region ids, levels and routing regions are written to the signals. The
 * signal map owns the signals and the sets only point into it, so a signal must leave the sets
 * before it is destroyed. A reload of the assignments alone keeps the netlist signals and repeats
 * the second stage.
 */
#include "db/ztk/ztk_fsda_signal_manager.h"

#include "db/ztk/notify/ztk_ntf_handler_tracker.h"
#include "db/ztk/notify/ztk_secured_signal_reload.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_fsda.h"
#include "db/ztk/ztk_msgs.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/dbmui_manager.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_hpath.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/pjc_project.h"
#include "platform/toolbox/cut_atom_io.h"

namespace {

// One slot for each storage type, filled by the first successful get_instance and emptied by
// delete_instances. Pointers handed out by get_instance do not outlive that.
std::array<std::unique_ptr<ZTK_FSDA_SIGNAL_MANAGER>, IDU_STORAGE_TYPE_INVALID> s_instance;

// Passed both when the action point is borrowed and when it is given back, so the two calls must
// go on sharing it.
constexpr const char* k_borrow_tag = "ztk_get_fsda_signals";
constexpr std::uint32_t k_default_access_key = 0;
constexpr const char* k_partition_ports = "partition_ports";

struct SIGNAL_TYPE_ROW {
    e_ZTK_FSDA_SIGNAL_TYPE type;
    const char* text;
};
// Each type that a signal can carry needs a row here: get_type_ui_str ends in an internal error
// for a type that it does not find.
constexpr SIGNAL_TYPE_ROW k_signal_types[] = {
    {ZTK_FSDA_SIGNAL_INPUT_PIN, "Input Pin"},
    {ZTK_FSDA_SIGNAL_BIDIR_PIN, "Bidirectional Pin"},
    {ZTK_FSDA_SIGNAL_PARTITION_OUTPUT, "Partition Output"},
    {ZTK_FSDA_SIGNAL_UNKNOWN, "Unknown"},
};

/// The signal that a pin drives is of the pin's kind; every other signal leaves a partition. A pin's signal comes from
/// the input buffer of its pad, and the pad knows the pin's direction.
e_ZTK_FSDA_SIGNAL_TYPE get_source_type(const CDB_ATOM_NODE& source)
{
    // An input buffer for which no pad is found is judged by its own direction, like a source that
    // is no buffer at all.
    const CDB_ATOM_NODE* pad = source.is_io_ibuf() ? CUT_ATOM_IO::get_pad_from_buffer(&source) : nullptr;
    const CDB_ATOM_NODE& pin = pad ? *pad : source;
    // Bidirectional is asked first, so a pin that answered yes to both questions would still be
    // reported as bidirectional.
    if (pin.is_bidir())
        return ZTK_FSDA_SIGNAL_BIDIR_PIN;
    return pin.is_input() ? ZTK_FSDA_SIGNAL_INPUT_PIN : ZTK_FSDA_SIGNAL_PARTITION_OUTPUT;
}

/// A path of levels that are each a name, with an entity before a colon where it is given.
bool is_valid_hpath(std::string_view path)
{
    // Only one leading bar is dropped: "|a|b" is checked as "a|b", while "|" alone becomes empty
    // and is refused below. normalize_hpath therefore handles the bare bar before it asks.
    if (path.starts_with('|'))
        path.remove_prefix(1);
    if (path.empty())
        return false;
    return hdb_for_each_hlevel(path, [](const HDB_HLEVEL& level) { return !level.instance.empty(); });
}

} // namespace

// ---- Signals.

std::string ZTK_FSDA_SIGNAL::get_type_ui_str() const
{
    for (const SIGNAL_TYPE_ROW& row : k_signal_types) {
        if (row.type == m_type)
            return row.text;
    }
    INTERNAL_ERROR("Unhandled signal type");
}

// Undoes what the assignment stage wrote and leaves the name, the type and the reached partitions,
// which come from the netlist. The destination regions must be emptied here because set_region_ids
// only adds to them.
void ZTK_FSDA_SIGNAL::clear_assignments()
{
    m_has_fsda_routing_region_asgmt = false;
    m_has_fsda_level_asgmt = false;
    m_fsda_routing_region_names.clear();
    m_fsda_level = static_cast<e_TSU_FSDA_LEVEL>(0);
    m_dst_region_ids.clear();
    m_src_region_id = 0;
}

// Orders by name and not by address. remove_signals_inside_regions intersects a region's two sets
// with this order, so both sets must be sorted by it, and two signals of equal name count as one
// there.
bool ZTK_FSDA_SIGNAL_NAME_ORDER::operator()(const ZTK_FSDA_SIGNAL* a, const ZTK_FSDA_SIGNAL* b) const
{
    return a->get_name() < b->get_name();
}

// ---- The managers.

const ZTK_FSDA_SIGNAL_MANAGER* ZTK_FSDA_SIGNAL_MANAGER::get_instance(e_IDU_STORAGE_TYPE type, CMP_FACADE* facade)
{
    // The type is checked before it is used as an index into the instances.
    INTERNAL_ASSERT_TEXT(type >= 0 && type < IDU_STORAGE_TYPE_INVALID, "type < IDU_STORAGE_TYPE_INVALID");
    if (s_instance[type])
        return s_instance[type].get();
    // Loaded only to learn whether there is a project of this type. On failure the slot stays
    // empty, so a later call tries again.
    IDU_PROJECT_INFO project;
    if (!project.load_data(type))
        return nullptr;
    s_instance[type].reset(new ZTK_FSDA_SIGNAL_MANAGER);
    // The facade counts only for the call that makes the instance; later calls get the existing
    // manager, whatever facade they bring.
    s_instance[type]->load_data(type, false, facade);
    // The handlers are shared by the managers of all storage types, so the second manager finds
    // them in place.
    if (!ZTK_NTF_HANDLER_TRACKER::has_handlers())
        ZTK_NTF_HANDLER_TRACKER::create_handlers();
    ztk_debug_print("ZTK_FSDA_SIGNAL_MANAGER::get_instance () returns NEW instance");
    return s_instance[type].get();
}

bool ZTK_FSDA_SIGNAL_MANAGER::reload(e_IDU_STORAGE_TYPE type, bool assignments_only)
{
    // A manager that nobody has asked for is not made here. The first get_instance will do a full
    // load anyway.
    if (!s_instance[type])
        return false;
    // No facade is at hand here. Only a full load of the compiled type uses one; the project type
    // finds its action point by itself.
    s_instance[type]->load_data(type, assignments_only, nullptr);
    return true;
}

void ZTK_FSDA_SIGNAL_MANAGER::delete_instances()
{
    for (std::unique_ptr<ZTK_FSDA_SIGNAL_MANAGER>& manager : s_instance)
        manager.reset();
}

bool ztk_reload_secured_signals(bool only_reload)
{
    // Only the project's manager is reloaded. True keeps the netlist signals and reads the
    // assignments again; false also goes back to the last compilation.
    return ZTK_FSDA_SIGNAL_MANAGER::reload(IDU_STORAGE_TYPE_PROJECT, only_reload);
}

void ztk_delete_secured_signal_managers()
{
    ZTK_FSDA_SIGNAL_MANAGER::delete_instances();
}

ZTK_FSDA_SIGNAL_MANAGER::~ZTK_FSDA_SIGNAL_MANAGER()
{
    clear_data();
}

const ZTK_FSDA_SIGNAL_SET* ZTK_FSDA_SIGNAL_MANAGER::get_region_input_signals(const std::string& region) const
{
    // The key is the region's name as the region gives it, not a canonical path. Null means that
    // the region is unknown, disabled or a routing interface; an included region without signals
    // gives an empty set. The pointer lasts until the next load, which rebuilds the region sets.
    const auto found = m_region_signal_sets.find(region);
    return found == m_region_signal_sets.end() ? nullptr : &found->second->m_inputs;
}

const ZTK_FSDA_SIGNAL_SET* ZTK_FSDA_SIGNAL_MANAGER::get_region_output_signals(const std::string& region) const
{
    // Follows the same key and lifetime rules as the inputs. A signal can be listed here although
    // it also ends inside the region, because remove_signals_inside_regions keeps such an output
    // while it reaches far enough.
    const auto found = m_region_signal_sets.find(region);
    return found == m_region_signal_sets.end() ? nullptr : &found->second->m_outputs;
}

e_TSU_STORAGE_TYPE ZTK_FSDA_SIGNAL_MANAGER::get_tsu_storage_type() const
{
    switch (m_storage_type) {
    case IDU_STORAGE_TYPE_PROJECT: return TSU_STORAGE_TYPE_PROJECT;
    case IDU_STORAGE_TYPE_COMPILED: return TSU_STORAGE_TYPE_COMPILED;
    default: INTERNAL_ERROR("Unhandled storage type");
    }
}

void ZTK_FSDA_SIGNAL_MANAGER::load_data(e_IDU_STORAGE_TYPE type, bool assignments_only, CMP_FACADE* facade)
{
    m_storage_type = type;
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(get_tsu_storage_type());
    INTERNAL_ASSERT_TEXT(regions, "region_mgr != 0LL");
    const TSU_PROJECT_INFO* project = regions->get_project_info();
    INTERNAL_ASSERT_TEXT(project, "prj != 0LL");
    // The feature answers the set of the levels that the family supports: "unsecured" alone is no support.
    if (project->get_support_level_for_feature(TSU_FEATURE_SECURED_REGIONS) <= TSU_FSDA_UNSECURED)
        return;
    // The netlist must come before the assignments: the assignment stage merges the partition sets
    // that the netlist stage fills, and makes a signal of its own only for a name that the netlist
    // did not supply.
    if (!assignments_only) {
        clear_data();
        load_signals_from_last_compilation(facade);
    }
    reload_signals_from_assignments();
}

void ZTK_FSDA_SIGNAL_MANAGER::clear_data()
{
    // The sets point at signals that the signal map owns, so they are emptied first and never hold
    // a pointer to a destroyed signal.
    m_partition_signal_sets.clear();
    m_region_signal_sets.clear();
    m_signals.clear();
    m_loaded_signals_from_last_compilation = false;
}

// ---- Signals of the last compilation.

HDB_CMP_ACTION_PT_INSTANCE*
ZTK_FSDA_SIGNAL_MANAGER::find_last_compilation(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>* read_from_disk,
                                               bool* borrowed) const
{
    *borrowed = false;
    // The result has one of three owners. With `borrowed` set, the caller must give it back under
    // the same key and tag; with `read_from_disk` filled, that pointer owns it; with neither, it
    // is the main action point and is left alone. `borrowed` is set even if the call then answers
    // null, so the caller tests both.
    if (gen_get_is_qt()) {
        DBMUI_MANAGER* access = DBMUI_MANAGER::get_dbmui_manager(DBMUI_MANAGER::k_access_manager_key);
        access->register_hdb_cmp_manager(hdb_get_cmp_manager());
        access->register_hdb_ui_name_manager(hdb_get_ui_name_mgr());
        *borrowed = true;
        return access->get_hdb_cmp_action_pt_instance(k_borrow_tag, 0, false, nullptr);
    }
    if (gen_get_is_palvor_exe()) {
        *borrowed = true;
        return DBMUI_MANAGER::get_dbmui_manager(k_default_access_key)
            ->get_hdb_cmp_action_pt_instance(k_borrow_tag, 0, false, nullptr);
    }
    // An action point already in memory is preferred to the disk. Neither out-parameter is filled,
    // so the caller neither returns nor destroys it.
    if (HDB_CMP_ACTION_PT_INSTANCE* current = HDB_NAME_MGR::get_main_cap_inst())
        return current;
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    INTERNAL_ASSERT_TEXT(project, "project");
    const PJC_REVISION* revision = project->get_active_revision();
    INTERNAL_ASSERT_TEXT(revision, "revision");
    // The compile's names and netlist as the last compile stored them; a damaged database gives no signals.
    try {
        const std::string name = revision->get_name();
        *read_from_disk =
            HDB_CMP_ACTION_PT_INSTANCE::read_pdb(dbm_get_segment_file(name, DBM_TYPE_CMP, DBM_SEGMENT::HIERARCHY));
        // A hierarchy without stored netlist entries is still returned. The entries are handed
        // over to the action point, so they need no owner here.
        if (*read_from_disk) {
            if (std::unique_ptr<CDB_DB_ENTRIES> entries =
                    CDB_DB_ENTRIES::load(dbm_get_segment_file(name, DBM_TYPE_CMP, DBM_SEGMENT::NETLIST)))
                CDB_CMP_ENTRY::set_db_entries(read_from_disk->get(), std::move(entries));
        }
    } catch (const PDB_DATABASE_EXCEPTION&) {
        // The exception may come from the netlist after the hierarchy was read. Dropping the
        // action point makes the answer null instead of names without their netlist.
        read_from_disk->reset();
    }
    return read_from_disk->get();
}

void ZTK_FSDA_SIGNAL_MANAGER::load_signals_from_last_compilation(CMP_FACADE* facade)
{
    // Declared ahead of everything that uses the action point, so that an instance read from disk
    // outlives the netlist pointer, the name scope and the boundary-port manager below.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_from_disk;
    bool borrowed = false;
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = nullptr;
    CDB_ATOM_NETLIST* netlist = nullptr;
    // The project type takes both action point and netlist from the last compilation; the compiled
    // type takes the facade's action point and the current netlist. Without a facade the compiled
    // type loads nothing from the netlist, and any other type leaves both pointers null.
    if (m_storage_type == IDU_STORAGE_TYPE_PROJECT) {
        cap_inst = find_last_compilation(&read_from_disk, &borrowed);
        netlist = cap_inst ? get_atom_netlist(cap_inst) : nullptr;
    } else if (m_storage_type == IDU_STORAGE_TYPE_COMPILED) {
        cap_inst = facade ? facade->get_cap_instance() : nullptr;
        netlist = CDB_ATOM_NODE::get_netlist();
    }
    // If either is missing, the loaded flag stays false and there are no partition sets, yet
    // load_data still goes on to the assignments.
    if (cap_inst && netlist) {
        // The names of a netlist read from disk are those of its own action point.
        std::optional<HDB_CAP_INST_SCOPE> names;
        if (read_from_disk)
            names.emplace(cap_inst);
        bool created_bpm = false;
        if (BPM_BOUNDARY_PORT_MANAGER* bpm = load_bpm(cap_inst, netlist, &created_bpm)) {
            load_signals_from_atom_netlist_and_bpm(netlist, bpm);
            m_loaded_signals_from_last_compilation = true;
            // Only a manager that load_bpm made is deleted. An active one was there before and
            // stays.
            if (created_bpm)
                unload_bpm(bpm);
        }
    }
    if (borrowed && cap_inst) {
        // Must choose the same access manager as find_last_compilation did, since the action point
        // goes back to the one that lent it.
        const std::uint32_t key = gen_get_is_qt() ? DBMUI_MANAGER::k_access_manager_key : k_default_access_key;
        DBMUI_MANAGER::get_dbmui_manager(key)->unget_hdb_cmp_action_pt_instance(cap_inst, k_borrow_tag);
    }
}

CDB_ATOM_NETLIST* ZTK_FSDA_SIGNAL_MANAGER::get_atom_netlist(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst) const
{
    INTERNAL_ASSERT_TEXT(cap_inst, "cap_inst != 0LL");
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    const CDB_CHIP_DB_ENTRY* chip = entries ? entries->get_chip_db_entry(0) : nullptr;
    if (!chip)
        return nullptr;
    if (m_storage_type == IDU_STORAGE_TYPE_PROJECT) {
        const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT);
        // A project whose family was changed after its last compile gets no netlist, hence no
        // netlist signals, until it is compiled again. Without a partition manager there is no
        // family to compare and the netlist is accepted.
        if (partitions && chip->get_user_family_enum() != partitions->get_project_info()->get_family_enum()) {
            ztk_debug_print("Family mismatch - no valid netlist!");
            return nullptr;
        }
    }
    return chip->get_atom_netlist();
}

BPM_BOUNDARY_PORT_MANAGER* ZTK_FSDA_SIGNAL_MANAGER::load_bpm(HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                                             CDB_ATOM_NETLIST* netlist, bool* created_bpm)
{
    INTERNAL_ASSERT_TEXT(created_bpm, "created_bpm != 0LL");
    INTERNAL_ASSERT_TEXT(cap_inst, "cap_inst != 0LL");
    INTERNAL_ASSERT_TEXT(netlist, "atom_netlist != 0LL");
    *created_bpm = false;
    // The active manager is taken as it is, with its own partition ids. Only when there is none is
    // one made, and it gets its action point and netlist before it is initialized.
    BPM_BOUNDARY_PORT_MANAGER* bpm = DRL_BIND(k_partition_ports, bpm_drl_get_active_boundary_port_manager)();
    if (!bpm) {
        *created_bpm = true;
        bpm = DRL_BIND(k_partition_ports, bpm_drl_boundary_port_manager_factory)(nullptr);
        if (!bpm) {
            *created_bpm = false;
            return nullptr;
        }
        bpm->set_cap_inst(cap_inst);
        bpm->set_netlist(netlist);
        bpm->initialize();
    }
    // A manager without partitions is answered as null, so the caller can take a non-null result
    // to have at least partition 0.
    if (bpm->get_num_partitions() < 1) {
        if (*created_bpm)
            unload_bpm(bpm);
        // The caller has nothing to unload, whoever made the manager.
        *created_bpm = false;
        return nullptr;
    }
    return bpm;
}

void ZTK_FSDA_SIGNAL_MANAGER::unload_bpm(BPM_BOUNDARY_PORT_MANAGER* manager)
{
    DRL_BIND(k_partition_ports, bpm_drl_boundary_port_manager_delete)(manager);
}

ZTK_FSDA_SIGNAL_SETS* ZTK_FSDA_SIGNAL_MANAGER::get_partition_signal_sets(int pid,
                                                                         const BPM_BOUNDARY_PORT_MANAGER& bpm) const
{
    // Goes from the id to the partition's name and from there to the canonical path, the same key
    // under which load_signals_from_atom_netlist_and_bpm makes the sets. It may be called only
    // after that function's first loop, as a missing entry is an internal error.
    const std::uint32_t name_id = bpm.get_partition_name_id(pid);
    INTERNAL_ASSERT_TEXT(name_id > 0, "partition_name_id > 0");
    const HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(name_id);
    INTERNAL_ASSERT_TEXT(name, "partition_iname");
    const auto found = m_partition_signal_sets.find(canonicalize_hpath(name->get_short_hpath()));
    INTERNAL_ASSERT_TEXT(found != m_partition_signal_sets.end() && found->second, "signal_set != 0LL");
    return found->second.get();
}

void ZTK_FSDA_SIGNAL_MANAGER::load_signals_from_atom_netlist_and_bpm(const CDB_ATOM_NETLIST* netlist,
                                                                     const BPM_BOUNDARY_PORT_MANAGER* bpm)
{
    INTERNAL_ASSERT_TEXT(netlist, "atom_netlist != 0LL");
    INTERNAL_ASSERT_TEXT(bpm, "bpm != 0LL");
    // Every partition gets its sets before any signal is added, including a partition that nothing
    // crosses. Partitions whose paths have the same canonical form share one entry.
    for (int pid = 0; pid < bpm->get_num_partitions(); ++pid) {
        const HDB_INSTANCE_NAME* root = HDB_NAME_MGR::get_iname(bpm->get_partition_name_id(pid));
        INTERNAL_ASSERT_TEXT(root, "iname != 0LL");
        m_partition_signal_sets.try_emplace(canonicalize_hpath(root->get_short_hpath()),
                                            std::make_unique<ZTK_FSDA_SIGNAL_SETS>());
    }
    // Made over the manager passed in, which need not be the active one, so port names and
    // partition ids both come from the same manager.
    const ZTK_FSDA_UTILITY* names = ZTK_FSDA_UTILITY::get_instance_for(bpm);
    INTERNAL_ASSERT_TEXT(names, "fsda_util");
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            // Empty terminal slots and inputs without a boundary port are skipped, as nothing
            // crosses a partition on their way.
            if (!input || bpm->get_iterm_boundary_port(input) == BPM_OPEN)
                continue;
            // The walk runs backward, from the input to its source, and `dst` is the partition
            // reached so far. For an input in partition 3 with named ports in 2 and then 1, and a
            // source in 1, it records 2 to 3 and 1 to 2; the source then equals `dst` and adds
            // nothing.
            int dst = get_effective_partition_id(*bpm, atom);
            // Every named crossing on the way to the source is a signal that leaves the partition of its port.
            for (int port = names->get_named_boundary_port(input, BPM_OPEN); port != BPM_OPEN;
                 port = names->get_named_boundary_port(input, port)) {
                const int src = bpm->get_boundary_port_partition(port);
                if (src != dst)
                    add_signal_from_netlist(ZTK_FSDA_UTILITY::get_boundary_port_name(*names, port),
                                            ZTK_FSDA_SIGNAL_PARTITION_OUTPUT, src, dst, *bpm);
                dst = src;
            }
            // After the walk `dst` is the partition of the last named port, or the input's own
            // partition when there was none. What remains is the stretch from there to the source,
            // recorded under the source's name and with the pin's type if a pin drives it.
            const CDB_ATOM_OTERM* source = input->get_source();
            if (!source)
                continue;
            const HDB_INSTANCE_NAME* name = names->get_signal_iname(source);
            const CDB_ATOM_NODE* source_atom = source->get_my_node();
            INTERNAL_ASSERT_TEXT(source_atom, "src_node");
            const int src = get_effective_partition_id(*bpm, source_atom);
            if (name && src != dst)
                add_signal_from_netlist(name, get_source_type(*source_atom), src, dst, *bpm);
        }
    }
    // The utility works over `bpm`, which the caller may delete as soon as this returns, so it
    // must be gone first.
    ZTK_FSDA_UTILITY::destroy();
}

void ZTK_FSDA_SIGNAL_MANAGER::add_signal_from_netlist(const HDB_INSTANCE_NAME* name, e_ZTK_FSDA_SIGNAL_TYPE type,
                                                      int src_pid, int dst_pid, const BPM_BOUNDARY_PORT_MANAGER& bpm)
{
    INTERNAL_ASSERT_TEXT(name, "iname");
    INTERNAL_ASSERT_TEXT(src_pid != BPM_OPEN, "src_pid != BPM_OPEN");
    INTERNAL_ASSERT_TEXT(dst_pid != BPM_OPEN, "dst_pid != BPM_OPEN");
    const std::string path = name->get_short_hpath();
    const std::string key = canonicalize_hpath(path);
    ZTK_FSDA_SIGNAL* signal = nullptr;
    // The first crossing met under a path fixes the signal's spelling and type; later ones only
    // add to it. A signal from partition 1 to 2 and to 3 is one object that reaches {2, 3}, an
    // input of both and an output of 1.
    if (const auto found = m_signals.find(key); found != m_signals.end())
        signal = found->second.get();
    else
        signal = create_signal(key, path, type, static_cast<e_TSU_FSDA_LEVEL>(0), true);
    signal->m_dst_partition_bpm_ids.insert(dst_pid);
    get_partition_signal_sets(dst_pid, bpm)->m_inputs.insert(signal);
    get_partition_signal_sets(src_pid, bpm)->m_outputs.insert(signal);
}

ZTK_FSDA_SIGNAL* ZTK_FSDA_SIGNAL_MANAGER::create_signal(const std::string& key, const std::string& name,
                                                        e_ZTK_FSDA_SIGNAL_TYPE type, e_TSU_FSDA_LEVEL level,
                                                        bool from_netlist)
{
    // Indexing makes an empty slot for a new key. The caller must have looked the key up first,
    // because a slot that is already filled is an internal error. The map keeps ownership and the
    // returned pointer holds until the entry is erased.
    std::unique_ptr<ZTK_FSDA_SIGNAL>& signal = m_signals[key];
    INTERNAL_ASSERT_TEXT(!signal, "signal");
    signal.reset(new ZTK_FSDA_SIGNAL(name, type, level, from_netlist));
    return signal.get();
}

int ZTK_FSDA_SIGNAL_MANAGER::get_effective_partition_id(const BPM_BOUNDARY_PORT_MANAGER& bpm,
                                                        const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(atom, "atom");
    const int pid = bpm.get_node_partition(atom->get_id());
    INTERNAL_ASSERT_TEXT(pid != BPM_OPEN, "pid != BPM_OPEN");
    // Only pins and I/O buffers can be moved to another partition; all other atoms keep the one
    // that the manager gives them.
    if (!atom->is_pin() && !atom->is_io_ibuf() && !atom->is_io_obuf())
        return pid;
    const CDB_ATOM_NODE* pad = atom->is_io_pad() ? atom : CUT_ATOM_IO::get_pad_from_buffer(atom);
    if (!pad)
        return pid;
    const HDB_INSTANCE_NAME* pad_name = pad->get_instance_name();
    INTERNAL_ASSERT_TEXT(pad_name, "iname");
    const std::string pad_path = pad_name->get_short_hpath();
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(get_tsu_storage_type());
    if (!regions)
        return pid;
    const TSU_REGION* secured = nullptr;
    // Looks for the first region in map order that is secured and has the pad itself as a member.
    // The buffers of a pad follow the pad, so both count as lying in the same place.
    for (const auto& [id, region] : regions->get_region_map()) {
        INTERNAL_ASSERT_TEXT(region, "r");
        if (region->get_fsda_level() != TSU_FSDA_UNSECURED && region->get_node_member(pad_path)) {
            secured = region.get();
            break;
        }
    }
    if (!secured)
        return pid;
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(partitions, "pm");
    // The pad counts as part of the region's first member that is a partition. If an input buffer
    // in partition 0 has its pad in a region that holds partition 2, its effective partition is 2,
    // and its signal into partition 2 is no crossing. A region without a partition member leaves
    // the id as it was.
    for (const auto& [target, member] : secured->get_node_member_map()) {
        if (const IDU_PARTITION* partition = partitions->get_partition_by_short_hpath(member.get_target()))
            return bpm.get_partition_id(partition->get_name());
    }
    return pid;
}

// ---- Hierarchy paths.

bool ZTK_FSDA_SIGNAL_MANAGER::contains_wildcard_characters(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

bool ZTK_FSDA_SIGNAL_MANAGER::normalize_hpath(std::string* hpath)
{
    INTERNAL_ASSERT_TEXT(hpath, "hpath != 0LL");
    const std::string trimmed(gen_trim(*hpath));
    // Empty text, blanks and a lone bar all mean the root and become "|".
    if (trimmed.empty() || trimmed == "|") {
        // Assigned as one character: GCC's release build takes the copy of a literal here for one of unbounded size.
        hpath->assign(1, '|');
        return true;
    }
    // Patterns are returned before the validity check and before the leading bar is dropped: "
    // |a|* " becomes "|a|*", while " |a|b " becomes "a|b".
    if (contains_wildcard_characters(trimmed)) {
        *hpath = trimmed;
        return true;
    }
    // On failure the caller's string is left as it was, not even trimmed. canonicalize_hpath
    // counts on this when it returns the path unchanged.
    if (!is_valid_hpath(trimmed))
        return false;
    const std::string short_form = trimmed.starts_with('|') ? trimmed.substr(1) : trimmed;
    *hpath = short_form.empty() ? "|" : short_form;
    return true;
}

std::string ZTK_FSDA_SIGNAL_MANAGER::canonicalize_hpath(const std::string& hpath)
{
    std::string path = hpath;
    // Signals and partition sets are keyed by the result of this function, so a lookup must pass
    // its path through it too. An invalid path serves as its own key; the root and patterns are
    // only normalized.
    if (!normalize_hpath(&path))
        return path;
    if (path == "|" || contains_wildcard_characters(path))
        return path;
    return hdb_canonicalize_hpath(path);
}

// ---- Signals of the assignments.

bool ZTK_FSDA_SIGNAL_MANAGER::should_include_region(const TSU_REGION* region)
{
    INTERNAL_ASSERT_TEXT(region, "region != 0LL");
    // Regions refused here get no signal sets, and partitions that only they hold fall to the root
    // region. Each loop that looks a region up in the region sets must use this same test.
    return region->get_enabled() && !region->get_is_fsda_routing_interface();
}

void ZTK_FSDA_SIGNAL_MANAGER::reload_signals_from_assignments()
{
    // What the last load took from the assignments goes, so that nothing is read twice.
    for (auto signal = m_signals.begin(); signal != m_signals.end();) {
        INTERNAL_ASSERT_TEXT(signal->second, "signal != 0LL");
        if (signal->second->is_from_netlist()) {
            signal->second->clear_assignments();
            ++signal;
            continue;
        }
        for (auto& [key, sets] : m_partition_signal_sets) {
            // Taken out of the sets while the signal is still alive, because finding it by name
            // reads the signal.
            sets->m_inputs.erase(signal->second.get());
            sets->m_outputs.erase(signal->second.get());
        }
        // Erasing gives the next position, which is why the loop header does not advance.
        signal = m_signals.erase(signal);
    }
    // Rebuilt from scratch, since regions may have been renamed, disabled or given other members.
    // Nothing looks into the old sets after the signals above were erased.
    m_region_signal_sets.clear();
    load_signals_from_assignments();
}

void ZTK_FSDA_SIGNAL_MANAGER::load_signals_from_assignments()
{
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(get_tsu_storage_type());
    INTERNAL_ASSERT_TEXT(regions, "region_mgr != 0LL");
    // The order matters. The level step expects each included region to have its sets already, and
    // the routing step only finds signals that exist, including those that the level step has just
    // made.
    load_region_signals_from_assignments();
    apply_level_assignments(*regions);
    apply_routing_member_assignments(*regions);
}

void ZTK_FSDA_SIGNAL_MANAGER::apply_level_assignments(const TSU_REGION_MANAGER& regions)
{
    for (const auto& [id, region] : regions.get_region_map()) {
        if (!should_include_region(region.get()))
            continue;
        const auto found = m_region_signal_sets.find(region->get_name());
        INTERNAL_ASSERT_TEXT(found != m_region_signal_sets.end() && found->second, "region_signal_set != 0LL");
        ZTK_FSDA_SIGNAL_SETS& sets = *found->second;
        // A known signal is put among the region's outputs even if remove_signals_inside_regions
        // took it out, so an explicit level keeps it visible. If two regions give one signal a
        // level, the later in map order prevails.
        for (const auto& [target, level] : region->get_output_signal_fsda_levels()) {
            const std::string key = canonicalize_hpath(target);
            ZTK_FSDA_SIGNAL* signal = nullptr;
            if (const auto known = m_signals.find(key); known != m_signals.end()) {
                signal = known->second.get();
            } else {
                // The netlist does not know this name, so the type is unknown and the signal is
                // marked as not from the netlist, which makes the next reload drop it.
                // set_region_ids has already run, so the source region is set here.
                signal = create_signal(key, target, ZTK_FSDA_SIGNAL_UNKNOWN, level, false);
                signal->m_src_region_id = region->get_id();
            }
            sets.m_outputs.insert(signal);
            signal->m_fsda_level = level;
            signal->m_has_fsda_level_asgmt = true;
        }
    }
}

void ZTK_FSDA_SIGNAL_MANAGER::apply_routing_member_assignments(const TSU_REGION_MANAGER& regions)
{
    // Routing interfaces count here: they are the regions that these assignments name.
    for (const auto& [id, region] : regions.get_region_map()) {
        INTERNAL_ASSERT_TEXT(region, "region != 0LL");
        if (!region->get_enabled())
            continue;
        for (const std::string& target : region->get_fsda_routing_members()) {
            const auto known = m_signals.find(canonicalize_hpath(target));
            // A routing member that matches no signal is passed over; unlike a level, it does not
            // make one.
            if (known == m_signals.end())
                continue;
            INTERNAL_ASSERT_TEXT(known->second, "signal != 0LL");
            // Several regions may name the same signal, so their names gather in a list.
            known->second->m_fsda_routing_region_names.push_back(region->get_name());
            known->second->m_has_fsda_routing_region_asgmt = true;
        }
    }
}

void ZTK_FSDA_SIGNAL_MANAGER::load_region_signals_from_assignments()
{
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(get_tsu_storage_type());
    INTERNAL_ASSERT_TEXT(regions, "region_mgr != 0LL");
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(m_storage_type);
    INTERNAL_ASSERT_TEXT(partitions, "partition_mgr != 0LL");
    // Signals within a region must be removed before the ids are set, or a region would be listed
    // as the destination of signals that never enter it from outside.
    assign_partitions_to_regions(*regions, *partitions);
    remove_signals_inside_regions(*regions);
    set_region_ids(*regions);
}

void ZTK_FSDA_SIGNAL_MANAGER::assign_partitions_to_regions(const TSU_REGION_MANAGER& regions,
                                                           const IDU_PARTITION_MANAGER& partitions)
{
    const auto add_signals = [](const ZTK_FSDA_SIGNAL_SETS& from, ZTK_FSDA_SIGNAL_SETS& to) {
        for (ZTK_FSDA_SIGNAL* signal : from.m_inputs) {
            INTERNAL_ASSERT_TEXT(signal, "signal != 0LL");
            to.m_inputs.insert(signal);
        }
        for (ZTK_FSDA_SIGNAL* signal : from.m_outputs) {
            INTERNAL_ASSERT_TEXT(signal, "signal != 0LL");
            to.m_outputs.insert(signal);
        }
    };

    // The partitions that an included region holds; the root region holds the others.
    std::set<std::string> assigned;
    // This pass must finish before any sets are filled, since the root region takes what no other
    // region holds and may come first in the map. With partitions a, b and c, where one region
    // holds a and a disabled region holds b, the root gets b and c.
    for (const auto& [id, region] : regions.get_region_map()) {
        if (!should_include_region(region.get()))
            continue;
        for (const auto& [target, member] : region->get_node_member_map()) {
            const std::string path = canonicalize_hpath(member.get_target());
            const IDU_PARTITION* partition = partitions.get_partition_by_short_hpath(path);
            if (!partition)
                continue;
            assigned.insert(path);
            // This only posts a message; the partition stays assigned to the region and its
            // signals are merged all the same.
            if (region->get_fsda_level() != TSU_FSDA_UNSECURED && partition->is_multi_hierarchy())
                ztk_post_msg(WZTK_ZIC_MULTI_HIERARCHY_PARTITION_CANNOT_BE_IN_SECURED_REGION(partition->get_name(),
                                                                                            region->get_name()));
        }
    }
    for (const auto& [id, region] : regions.get_region_map()) {
        if (!should_include_region(region.get()))
            continue;
        // Made for each included region, even one without partitions. The level step relies on
        // finding it.
        ZTK_FSDA_SIGNAL_SETS& sets =
            *m_region_signal_sets.try_emplace(region->get_name(), std::make_unique<ZTK_FSDA_SIGNAL_SETS>())
                 .first->second;
        for (const auto& [target, member] : region->get_node_member_map()) {
            const std::string path = canonicalize_hpath(member.get_target());
            const auto found = m_partition_signal_sets.find(path);
            // The path must be a partition now and must also have been one in the compiled
            // netlist. A partition created since then has no signals to merge.
            if (partitions.get_partition_by_short_hpath(path) && found != m_partition_signal_sets.end())
                add_signals(*found->second, sets);
        }
        if (region->get_id() == TSU_ROOT_ID) {
            for (const auto& [path, partition_sets] : m_partition_signal_sets) {
                if (!assigned.contains(path))
                    add_signals(*partition_sets, sets);
            }
        }
    }
}

void ZTK_FSDA_SIGNAL_MANAGER::remove_signals_inside_regions(const TSU_REGION_MANAGER& regions)
{
    // The merge can leave a signal both as an input and as an output of one region, when it runs
    // between two partitions of that region. Such a signal does not enter from outside, so it is
    // dropped from the inputs in any case and from the outputs only if nothing carries it out.
    for (auto& [name, sets] : m_region_signal_sets) {
        const TSU_REGION* region = regions.get_region_by_name(name);
        INTERNAL_ASSERT_TEXT(region, "region != 0LL");
        INTERNAL_ASSERT_TEXT(sets, "signal_sets != 0LL");
        // Collected first and erased afterward, since erasing during the intersection would
        // disturb the sets being read.
        std::vector<ZTK_FSDA_SIGNAL*> inside;
        std::ranges::set_intersection(sets->m_outputs, sets->m_inputs, std::back_inserter(inside),
                                      ZTK_FSDA_SIGNAL_NAME_ORDER());
        for (ZTK_FSDA_SIGNAL* signal : inside) {
            sets->m_inputs.erase(signal);
            // Each fanout pin must be a member of this very region; a pin in no region counts as
            // outside. An empty list passes, which leaves the decision to the partition count.
            const bool all_inside = std::ranges::all_of(signal->m_fanout_pins, [&](const std::string& pin) {
                const TSU_NODE_MEMBER* member = regions.get_node_member(pin);
                return member && member->region_id == region->get_id();
            });
            // A signal that leaves a partition stays an output while it reaches another partition; one from a pin
            // while it reaches more than one.
            const std::size_t reached = signal->m_dst_partition_bpm_ids.size();
            // A partition's signal that reaches one partition stays an output, because only a
            // count of 0 lets it go. A pin's signal is dropped at a count of 1 and kept at 2.
            const bool stays_inside = signal->m_type == ZTK_FSDA_SIGNAL_PARTITION_OUTPUT ? reached == 0 : reached <= 1;
            if (all_inside && stays_inside)
                sets->m_outputs.erase(signal);
        }
    }
}

void ZTK_FSDA_SIGNAL_MANAGER::set_region_ids(const TSU_REGION_MANAGER& regions)
{
    for (auto& [name, sets] : m_region_signal_sets) {
        const TSU_REGION* region = regions.get_region_by_name(name);
        INTERNAL_ASSERT_TEXT(region, "region != 0LL");
        INTERNAL_ASSERT_TEXT(sets, "signal_sets != 0LL");
        for (ZTK_FSDA_SIGNAL* signal : sets->m_inputs) {
            INTERNAL_ASSERT_TEXT(signal, "signal != 0LL");
            // Destinations add up over the regions, so a signal that enters two regions carries
            // both ids.
            signal->m_dst_region_ids.insert(region->get_id());
        }
        for (ZTK_FSDA_SIGNAL* signal : sets->m_outputs) {
            INTERNAL_ASSERT_TEXT(signal, "signal != 0LL");
            // There is room for one source region only: if several regions list the signal as an
            // output, the last one visited stays. A netlist signal that no region lists keeps 0.
            signal->m_src_region_id = region->get_id();
        }
    }
}
