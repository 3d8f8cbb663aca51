// The passes of the two export writers, and the checks that both run on the databases of a pass.
#include "db/ztk/export/ztk_zic_export_writer.h"

#include "db/ztk/export/ztk_zic_export.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_msgs.h"
#include "db/ztk/ztk_pr_utility.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hut_util.h"
#include "platform/project/idu_partition.h"
#include "platform/project/sci_instance_builder.h"

#include <algorithm>

namespace {

// The create and the delete call of the boundary port manager both bind through this name, so the
// library that made the manager is also the one that frees it.
constexpr const char* k_partition_ports_library = "partition_ports";

/// The atoms of the debug fabric's JTAG hub and taps, which a partition of another project cannot take.
constexpr CDB_WYSIWYG_TYPE k_jtag_atom_types[] = {CDB_ATOM_JTAG_ENUM, CDB_ATOM_LWB_JTAG_ENUM,
                                                  CDB_ATOM_PENDROWII_JTAG_ENUM, CDB_ATOM_MERROW_JTAG_ENUM,
                                                  CDB_ATOM_HALVERNIIJW_JTAG_ENUM};

/// The atom bit of logic that only a fit adds.
constexpr CDB_ATOM_BITS_ENUM k_post_fit_logic_bit = CDB_ATOM_BITS_POST_FIT;

// Both writers look partitions up in this one storage, so an id or pointer from one lookup belongs
// to the same set as the next. The result may be null to create_bp_manager(), which then loads no
// data, while both write() methods assert it.
IDU_PARTITION_MANAGER* compiled_partitions()
{
    return IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
}

/// The exported partition by the settings' name; the root for an empty one.
const IDU_PARTITION* find_exported_partition(const IDU_PARTITION_MANAGER& manager, const std::string& name)
{
    return name.empty() ? manager.get_partition_by_id(IDU_ROOT_ID) : manager.get_partition_by_name(name);
}

bool is_jtag_atom(const CDB_ATOM_NODE* atom)
{
    return std::ranges::find(k_jtag_atom_types, atom->get_wysiwyg_type()) != std::end(k_jtag_atom_types);
}

// The legality test comes first and short-circuits: test_bit() is asked only of an atom for which
// the bit is legal, and an atom without the bit counts as not having it set.
bool has_bit(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit)
{
    return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

} // namespace

// The mapper borrows the manager and does not own it, so it must not be used after
// delete_bp_manager() has run.
int ZTK_BPM_ATOM_TO_PID_MAPPER::get_partition_id(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    // The manager's partitions stand for themselves: it maps no id to another.
    return m_bp_manager->get_node_partition(atom);
}

// The settings are kept by pointer, not copied, so a switch the driver changes between passes is
// seen by the next write(). They must outlive the writer. The debug switch, by contrast, is read
// once, here.
ZTK_ZIC_EXPORT_BASE_WRITER::ZTK_ZIC_EXPORT_BASE_WRITER(ZTK_ZIC_EXPORT_SETTINGS* settings)
    : m_settings(settings), m_debug(cfg_is_on("zic_export_debug"))
{}

// Runs after the derived destructors and closes an action point that a pass left open, so that the
// name manager keeps no pointer to a freed instance.
ZTK_ZIC_EXPORT_BASE_WRITER::~ZTK_ZIC_EXPORT_BASE_WRITER()
{
    close_cap_inst();
}

// Only post_synth is consulted: with it off the stage is the compile stage, whatever post_fit
// says.
const char* ZTK_ZIC_EXPORT_BASE_WRITER::get_stage() const
{
    return m_settings->post_synth ? DBM_TYPE_MAP : DBM_TYPE_CMP;
}

// Tests the netlist segment alone. A caller that also needs the hierarchy segment has to look for
// it separately, as open_pass_hierarchy_db() does.
bool ZTK_ZIC_EXPORT_BASE_WRITER::database_exists(const std::string& revision, const char* stage)
{
    const std::string name = dbm_get_segment_file(revision, stage, DBM_SEGMENT::NETLIST);
    const bool exists = FIO_FILE_SYSTEM::exists(name);
    ztk_debug_print(exists ? "%s exists" : "%s does not exist", name.c_str());
    return exists;
}

// For "top|a|b" the last bar is at index 5, so the leaf is what starts at 6: "b". A path without a
// bar is returned whole, and one that ends in a bar gives an empty leaf.
std::string ZTK_ZIC_EXPORT_BASE_WRITER::leaf_name(const std::string& hpath)
{
    const std::size_t bar = hpath.rfind('|');
    return bar == std::string::npos ? hpath : hpath.substr(bar + 1);
}

// The stage is part of the name, so the post-synthesis and post-fit files of one type can lie side
// by side in the same folder.
FIO_PATH ZTK_ZIC_EXPORT_BASE_WRITER::get_pass_file(FIO_EXTENSION_TYPE type) const
{
    return FIO_PATH(m_settings->tmp_dir, "").base(m_settings->revision).extension(get_stage(), type);
}

bool ZTK_ZIC_EXPORT_BASE_WRITER::fail_write(const FIO_PATH& path)
{
    ++m_error_count;
    ztk_post_msg(EZTK_ASCII_WRITE_FAILURE(path.fullpath()));
    return false;
}

// Takes ownership and hands the name manager a plain pointer. The previous instance is closed
// first, and a null argument just leaves none open, which callers use to signal a failed read.
void ZTK_ZIC_EXPORT_BASE_WRITER::open_cap_inst(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst)
{
    close_cap_inst();
    m_cap_inst = std::move(cap_inst);
    if (m_cap_inst)
        HDB_NAME_MGR::open_cap_inst(m_cap_inst.get());
}

// May be called repeatedly: with no instance held it does nothing. The name manager is closed only
// if its current instance is this writer's, so one opened by someone else stays open.
void ZTK_ZIC_EXPORT_BASE_WRITER::close_cap_inst()
{
    if (!m_cap_inst)
        return;
    // The pass's names go with it: a later pass must not find them through a root or a pointer of this one.
    if (HDB_NAME_MGR::get_cap_inst() == m_cap_inst.get())
        HDB_NAME_MGR::close_cap_inst();
    // The root points into the hierarchy of the action point freed below. Clearing it also matters
    // to find_export_root(), which leaves the member untouched for the root partition and so
    // relies on it being null.
    m_export_root = nullptr;
    m_cap_inst.reset();
}

// Needs an open action point and a chip entry, and must pass before the netlist is taken from the
// chip. Each refusal posts its own message, so callers just end the pass.
bool ZTK_ZIC_EXPORT_BASE_WRITER::check_device_and_netlist()
{
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    INTERNAL_ASSERT_TEXT(m_chip, "m_chip");
    if (m_settings->post_fit) {
        const HDB_CHIP* hdb_chip = m_cap_inst->get_chip();
        INTERNAL_ASSERT_TEXT(hdb_chip, "hdb_chip");
        std::string device = hdb_chip->get_device()->get_name();
        // Upper-casing the copy makes the comparison below ignore the case of the device name. The
        // lambda takes an unsigned char because toupper() is undefined for negative values, which
        // a plain char above 127 can have.
        std::ranges::transform(device, device.begin(), [](unsigned char c) { return std::toupper(c); });
        if (device == HDB_DEVICE::k_automatic) {
            ztk_post_msg(EZTK_ZIC_EXPORT_AUTO_DEVICE());
            return false;
        }
    }
    if (!m_chip->netlist_is_good()) {
        ztk_post_msg(EZTK_ZIC_EXPORT_NO_DATABASE(m_settings->revision));
        // This refusal and the next post the same user message; the digits in the debug output
        // tell which of the two it was.
        ztk_debug_print("1111");
        return false;
    }
    // An empty routing netlist refuses the pass only when routing is exported by the flatten
    // writer. The unflatten writer goes on and leaves the routing to write_partition_rcf().
    if (m_settings->routing && m_chip->is_re_netlist_empty() && m_settings->flatten) {
        ztk_post_msg(EZTK_ZIC_EXPORT_NO_DATABASE(m_settings->revision));
        ztk_debug_print("2222");
        return false;
    }
    return true;
}

// On success a null m_export_root means that the root partition is exported, and later steps read
// it that way. For another partition the path is looked up below the root of the open action
// point, and a miss is posted and counted.
bool ZTK_ZIC_EXPORT_BASE_WRITER::find_export_root(const IDU_PARTITION* partition)
{
    INTERNAL_ASSERT_TEXT(partition, "export_partition");
    const std::string& hpath = partition->get_short_hpath();
    ztk_debug_print("ZIC_EXPORT: hierarchy = %s", hpath.c_str());
    if (partition->get_id() == IDU_ROOT_ID)
        return true;
    const HDB_INSTANCE_NAME* root = m_cap_inst->get_rooted_at();
    INTERNAL_ASSERT_TEXT(root, "root");
    m_export_root = root->find_in_descendants(hpath);
    if (m_export_root) {
        ztk_debug_print("EXPORT_ROOT = %s\n", m_export_root->get_short_hpath().c_str());
        return true;
    }
    ztk_debug_print("Failed to find hierarchy %s beneath root!", hpath.c_str());
    ztk_post_msg(EZTK_ZIC_EXPORT_PARTITION_HIERARCHY_NOT_FOUND(partition->get_name(), hpath));
    ++m_error_count;
    return false;
}

// The checks run in order and stop at the first refusal, so the logic analyser is not looked at
// once an atom was refused, and a failure adds one to the count however many items it lists.
bool ZTK_ZIC_EXPORT_BASE_WRITER::run_checks()
{
    if (check_unsupported_atoms(m_netlist) && check_logic_analyser())
        return true;
    ++m_error_count;
    return false;
}

// A null netlist is refused without a message. Otherwise every offending atom is gathered under
// one top message, so the user sees them all at once.
bool ZTK_ZIC_EXPORT_BASE_WRITER::check_unsupported_atoms(const CDB_ATOM_NETLIST* netlist)
{
    if (!netlist)
        return false;
    // The JTAG atoms stay for the netlist steps unless the switch refuses them.
    static const bool s_disable_jtag = cfg_is_on("zic_export_disable_jtag");
    // The switch is a function-local static, read at the first call and kept for the life of the
    // process; changing the setting later has no effect here.
    if (!s_disable_jtag)
        return true;
    // Created at the first offending atom, so that a null value after the loop means none was
    // found.
    MSG_PTR top;
    for (const CDB_ATOM_NODE* node : *netlist) {
        if (!is_jtag_atom(node))
            continue;
        if (!top) {
            top = EZTK_ZIC_EXPORT_FOUND_UNSUPPORTED_BLOCK_TOP();
            INTERNAL_ASSERT_TEXT(top, "top_msg");
        }
        MSG_PTR message = EZTK_ZIC_EXPORT_FOUND_UNSUPPORTED_BLOCK(node->get_string_hpath(), "JTAG");
        HUT_UTIL::add_iname_location_to_msg(message.get(), node->get_instance_name());
        top->add_msg(std::move(message));
        ztk_debug_print("Found unsupported atom %d %s", node->get_id(), node->get_string_hpath().c_str());
    }
    if (!top)
        return true;
    ztk_post_msg(std::move(top));
    return false;
}

// Reads the instance builder's current nodes, so open_debug_instances() has to run before it; both
// write() methods keep that order.
bool ZTK_ZIC_EXPORT_BASE_WRITER::check_logic_analyser()
{
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    if (!cfg_is_on("zic_export_disable_tapwell"))
        return true;
    // The logic analyser's instances are the debug-instance builder's incremental nodes.
    MSG_PTR top = EZTK_ZIC_EXPORT_FOUND_LOGIC_ANALYZER_TOP();
    bool passed = true;
    for (int index = 0; index < SCI_INSTANCE_BUILDER::get_current_node_instance_count(); ++index) {
        std::string hpath;
        // The incremental nodes are the last ones in the builder's list. With 5 nodes of which 2
        // are incremental, indexes 0 to 2 are skipped and 3 and 4 are reported. A node whose path
        // cannot be had is skipped too.
        if (index < SCI_INSTANCE_BUILDER::get_current_node_instance_count() -
                        SCI_INSTANCE_BUILDER::get_incrmental_node_instance_count() ||
            !SCI_INSTANCE_BUILDER::get_short_hpath(index, hpath))
            continue;
        top->add_msg(EZTK_ZIC_EXPORT_FOUND_LOGIC_ANALYZER(hpath));
        passed = false;
    }
    if (!passed)
        ztk_post_msg(std::move(top));
    return passed;
}

// Stops at the first post-fit atom inside the export. The flatten writer calls it for the
// post-synthesis pass only, after find_export_root() has set the root.
bool ZTK_ZIC_EXPORT_BASE_WRITER::check_post_fit_logic(const HDB_INSTANCE_NAME* export_root)
{
    INTERNAL_ASSERT_TEXT(m_netlist, "m_netlist");
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (!has_bit(node, k_post_fit_logic_bit))
            continue;
        const HDB_INSTANCE_NAME* instance = node->get_instance_name();
        // Without a root the whole design is exported and every atom is inside. With one, the
        // atom's instance must lie strictly below it: the root instance itself does not count, nor
        // does an atom without an instance name.
        const bool inside = !export_root || (instance && instance != export_root && instance->is_within(export_root));
        if (inside) {
            ztk_post_msg(WZTK_ZIC_EXPORT_SYNTH_FOUND_POST_FIT());
            return false;
        }
    }
    return true;
}

// A device that is already current is reused; otherwise one is created from the chip entry's part.
// The result tells only whether that creation worked.
bool ZTK_ZIC_EXPORT_BASE_WRITER::ensure_device_loaded()
{
    bool created = true;
    if (!DMGR_UTILITY::get_current_device() && !DMGR_UTILITY::create_device(m_chip->get_part_enum())) {
        ztk_debug_print("Invalid Device!");
        created = false;
    }
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device, "dev");
    DEV_DIE_INFO* die_info = device->get_die_info();
    INTERNAL_ASSERT_TEXT(die_info, "die_info");
    // Loading only records the use: a die is derived whole, so neither load can fail.
    die_info->load_data(DEV_DIE_INFO_TYPE_PLACE);
    die_info->load_data(DEV_DIE_INFO_TYPE_ROUTE);
    return created;
}

// Opens the builder that check_logic_analyser() reads and write_discovery_db() later exports from,
// so it must come before both and needs an open action point.
void ZTK_ZIC_EXPORT_BASE_WRITER::open_debug_instances()
{
    SCI_INSTANCE_BUILDER::open_current_database(m_cap_inst->get_name(), true);
}

// Completes the builder after the export, so nothing may read debug instances from it later in the
// pass. The export root passed along is null when the flatten writer exports the root partition.
void ZTK_ZIC_EXPORT_BASE_WRITER::write_discovery_db(const FIO_PATH& path)
{
    const HDB_INSTANCE_NAME* root = m_cap_inst->get_rooted_at();
    INTERNAL_ASSERT_TEXT(root, "root");
    SCI_INSTANCE_BUILDER::export_discovery_db(m_settings->revision, path.fullpath(), root, m_export_root, true);
    SCI_INSTANCE_BUILDER::complete_builder_no_pdb_write();
}

// The flatten writer.

ZTK_ZIC_EXPORT_FLATTEN_WRITER::~ZTK_ZIC_EXPORT_FLATTEN_WRITER()
{
    // The manager was given the action point, which the base destructor closes afterwards, so it
    // has to go first.
    delete_bp_manager();
}

// Opens the hierarchy, reads the entries bound to it, checks device and netlist, loads the
// boundary ports, runs the export checks and then writes. Each step uses what the one before it
// set, and once the entries are read every exit goes through end_pass().
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::write()
{
    ztk_debug_print("ZTK_ZIC_EXPORT Flatten Writer");
    const bool is_post_fit = m_settings->post_fit;
    // State of an earlier pass is dropped first: create_bp_manager() asserts that no manager is
    // left, and partitions would otherwise pile up in the set.
    delete_bp_manager();
    m_export_partitions.clear();
    m_error_count = 0;

    if (!open_pass_hierarchy_db()) {
        ++m_error_count;
        ztk_post_msg(EZTK_ZIC_EXPORT_NO_DATABASE(m_settings->revision));
        return false;
    }
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    if (!read_pass_db_entries()) {
        ++m_error_count;
        // No entries have been attached at this point, so closing the hierarchy is enough and
        // end_pass() is not needed.
        close_pass_hierarchy_db();
        return false;
    }
    const IDU_PARTITION_MANAGER* idu_mgr = compiled_partitions();
    INTERNAL_ASSERT_TEXT(idu_mgr, "idu_mgr");
    m_idu_partition = find_exported_partition(*idu_mgr, m_settings->partition_name);
    if (!check_device_and_netlist()) {
        end_pass();
        return false;
    }
    m_netlist = m_chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(m_netlist, "m_netlist");
    // The result is kept rather than acted on at once: the debug instances are opened either way,
    // and the checks run only if the boundary ports were loaded.
    bool ok = create_bp_manager();
    open_debug_instances();
    if (ok)
        ok = find_export_root(m_idu_partition) && run_checks();
    if (!is_post_fit) {
        if (!ok) {
            end_pass();
            return false;
        }
        ok = check_post_fit_logic(m_export_root);
    }
    if (ok) {
        if (!m_idu_partition) {
            m_idu_partition = idu_mgr->get_partition_by_id(IDU_ROOT_ID);
            INTERNAL_ASSERT_TEXT(m_idu_partition, "m_idu_partition");
        }
        ok = check_export_partition();
        if (ok) {
            if (is_post_fit)
                fix_region_assignments();
            // The partition hashes of both stages are cleared in either pass, ahead of the writes.
            m_cap_inst->clear_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS);
            m_cap_inst->clear_partition_md5(HDB_PARTITION_STAGE_FIT);
            ok = write_flattened(m_idu_partition);
        }
    }
    end_pass();
    return ok;
}

// Requires that the previous pass closed its action point. A missing netlist segment, a missing
// hierarchy segment and a database exception all end in a false result, and the message is left to
// write().
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::open_pass_hierarchy_db()
{
    INTERNAL_ASSERT_TEXT(m_cap_inst == nullptr, "m_cap_inst == NULL");
    if (!database_exists(m_settings->revision, get_stage()))
        return false;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst;
    try {
        const std::string path = dbm_get_segment_file(m_settings->revision, get_stage(), DBM_SEGMENT::HIERARCHY);
        if (FIO_FILE_SYSTEM::exists(path))
            cap_inst = HDB_CMP_ACTION_PT_INSTANCE::read_pdb(path);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        cap_inst.reset();
    }
    open_cap_inst(std::move(cap_inst));
    return m_cap_inst != nullptr;
}

// Reads the entries of the pass's stage. Unlike open_pass_hierarchy_db() it posts its own message,
// so write() only counts the failure. An exception and an empty result are handled alike.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::read_pass_db_entries()
{
    const CDB_CMP_ENTRY::STAGE stage = m_settings->post_synth ? CDB_CMP_ENTRY::POST_SYNTHESIS : CDB_CMP_ENTRY::POST_FIT;
    std::unique_ptr<CDB_DB_ENTRIES> entries;
    try {
        entries = CDB_CMP_ENTRY::read_named_db_entries(m_cap_inst.get(), stage);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        entries.reset();
    }
    if (!entries) {
        ztk_post_msg(EZTK_ZIC_EXPORT_NO_DATABASE(m_settings->revision));
        return false;
    }
    // Ownership moves to the action point here. m_db_entries and m_chip are borrowed pointers from
    // now on, valid until end_pass() frees the entries.
    m_db_entries = CDB_CMP_ENTRY::set_db_entries(m_cap_inst.get(), std::move(entries));
    m_chip = m_db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT_TEXT(m_chip, "m_chip");
    return true;
}

void ZTK_ZIC_EXPORT_FLATTEN_WRITER::close_pass_hierarchy_db()
{
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::get_cap_inst(), "name_mgr");
    // Closed for good: the next pass reads its own action point, and finds none left over from this one.
    close_cap_inst();
}

// The order matters: the boundary port manager goes first because it was given the netlist and the
// action point, then the entries while the action point they hang on still exists, and the action
// point last. The borrowed pointers are nulled so that the getters return nothing stale.
void ZTK_ZIC_EXPORT_FLATTEN_WRITER::end_pass()
{
    ZTK_PR_UTILITY::destroy();
    delete_bp_manager();
    if (m_cap_inst)
        CDB_CMP_ENTRY::free_db_entries(m_cap_inst.get());
    m_db_entries = nullptr;
    m_chip = nullptr;
    m_netlist = nullptr;
    close_pass_hierarchy_db();
}

// Needs m_netlist and the open action point. On failure the manager stays set, and end_pass()
// deletes it.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::create_bp_manager()
{
    INTERNAL_ASSERT_TEXT(m_bp_manager == nullptr, "m_bp_manager == NULL");
    m_bp_manager = DRL_BIND(k_partition_ports_library, bpm_drl_boundary_port_manager_factory)(nullptr);
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    const IDU_PARTITION_MANAGER* idu_mgr = compiled_partitions();
    // With fewer than two partitions there is just the root, hence no boundary between partitions
    // and no data to load. The manager still exists, but without netlist or action point.
    if (!idu_mgr || idu_mgr->get_num_partitions() < 2)
        return true;
    m_bp_manager->set_cap_inst(m_cap_inst.get());
    m_bp_manager->set_netlist(m_netlist);
    // Loading has to succeed before apply_bp_info() may run; a failure ends the pass in write().
    if (!m_bp_manager->load_bp_info(m_settings->revision, get_stage())) {
        ztk_post_msg(WZTK_ZIC_EXPORT_NO_BP_DATA());
        return false;
    }
    m_bp_manager->apply_bp_info(m_settings->revision, get_stage());
    return true;
}

// May be called at any time, even twice in a row: the exchange sets the member to null before the
// library's delete function receives the old pointer.
void ZTK_ZIC_EXPORT_FLATTEN_WRITER::delete_bp_manager()
{
    if (m_bp_manager)
        DRL_BIND(k_partition_ports_library, bpm_drl_boundary_port_manager_delete)(std::exchange(m_bp_manager, nullptr));
}

// The first failure returns at once and leaves the files already written in the folder. The log
// database and the routing constraints come before prepare_netlist(), the atoms and the remaining
// files after it, so moving a write across that call changes which netlist it sees.
bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::write_flattened(const IDU_PARTITION* partition)
{
    const bool route = m_settings->post_fit && m_settings->routing;
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_LOG_DATABASE); !write_log_db(path.fullpath()))
        return fail_write(path);
    if (route) {
        const bool device_created = ensure_device_loaded();
        if (const FIO_PATH path = get_pass_file(FIO_TYPE_ROUTING_CONSTRAINTS); !write_rcf(path.fullpath()))
            return fail_write(path);
        if (!device_created)
            return false;
    }
    m_export_partitions.insert(partition);
    if (!prepare_netlist(get_stage(), route))
        return false;
    // The boundary ports are not needed once the netlist is prepared. The call in end_pass() then
    // finds nothing to delete.
    delete_bp_manager();
    if (!check_global_signals())
        return false;
    remove_simple_pins();
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_ATOMS); !write_atoms(path.fullpath()))
        return fail_write(path);
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_HIERARCHY_EXCHANGE); !write_hierarchy_exchange(path.fullpath()))
        return fail_write(path);
    // Floorplan results are written in the post-fit pass only.
    if (m_settings->post_fit) {
        if (const FIO_PATH path = get_pass_file(FIO_TYPE_FLOORPLAN_RESULTS); !write_dfp_result(path.fullpath()))
            return fail_write(path);
    }
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_PARTITION_EXPORT_INFO);
        !ZTK_ZIC_EXPORT::write_zxp_info_file(*this, path.fullpath()))
        return fail_write(path);
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_PARTITION_INFO); !write_partition_info(path.fullpath()))
        return fail_write(path);
    write_discovery_db(get_pass_file(FIO_TYPE_DEBUG_INSTANCES));
    // A base path without a file type: write_keypoints() gets the folder, revision and stage, and
    // a failure is reported under that name.
    const FIO_PATH keypoints = FIO_PATH(m_settings->tmp_dir, "").base(m_settings->revision).extension(get_stage());
    if (!write_keypoints(keypoints))
        return fail_write(keypoints);
    return true;
}

// The unflatten writer.

ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::~ZTK_ZIC_EXPORT_UNFLATTEN_WRITER() = default;

// Works on the partition's own databases, so it needs no boundary ports and cuts no netlist. After
// the hierarchy is open there is no early return: a failed check only clears the flag, and control
// runs on to the common release steps at the end.
bool ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::write()
{
    ztk_debug_print("ZTK_ZIC_EXPORT: Unflatten Writer");
    m_error_count = 0;
    const IDU_PARTITION_MANAGER* idu_mgr = compiled_partitions();
    INTERNAL_ASSERT_TEXT(idu_mgr, "idu_mgr");
    m_idu_partition = find_exported_partition(*idu_mgr, m_settings->partition_name);
    INTERNAL_ASSERT_TEXT(m_idu_partition, "ipart");
    if (!open_partition_hierarchy_db(m_idu_partition)) {
        ++m_error_count;
        return false;
    }
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    // Comes after the hierarchy is open, because the chip entry is given that hierarchy's chip.
    read_partition_chip_db(m_idu_partition);
    bool ok = check_device_and_netlist();
    if (ok) {
        m_netlist = m_chip->get_atom_netlist();
        INTERNAL_ASSERT_TEXT(m_netlist, "m_netlist");
    }
    open_debug_instances();
    if (ok) {
        // The partition's own hierarchy is rooted at the partition.
        m_export_root = m_cap_inst->get_rooted_at();
        ok = run_checks() && check_export_partition();
        if (ok) {
            if (m_settings->post_fit)
                fix_region_assignments();
            m_cap_inst->clear_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS);
            m_cap_inst->clear_partition_md5(HDB_PARTITION_STAGE_FIT);
            ok = write_partition_databases(m_idu_partition);
        }
    }
    release_partition_hierarchy_db();
    // The writer owns this entry, unlike in the flatten pass. m_chip points to it and m_netlist
    // was taken from it, so both are nulled along with it.
    m_own_chip.reset();
    m_chip = nullptr;
    m_netlist = nullptr;
    ZTK_PR_UTILITY::destroy();
    return ok;
}

// A missing database and a read that yields nothing give the same message, posted here, so write()
// only counts the failure.
bool ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::open_partition_hierarchy_db(const IDU_PARTITION* partition)
{
    // A pass starts without the action point of the one before, so that a missing database counts as missing.
    close_cap_inst();
    if (ZTK_DB_UTIL::exists_partition_db(partition, get_stage()))
        open_cap_inst(ZTK_DB_UTIL::read_hdb(partition, get_stage()));
    if (!m_cap_inst)
        ztk_post_msg(EZTK_ZIC_EXPORT_NO_DATABASE(m_settings->revision));
    return m_cap_inst != nullptr;
}

// m_own_chip holds the entry and m_chip is a plain view of it, which lets the shared checks work
// the same for both writers. A missing entry is an internal error here, not a user message.
void ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::read_partition_chip_db(const IDU_PARTITION* partition)
{
    INTERNAL_ASSERT_TEXT(partition, "p");
    m_own_chip = ZTK_DB_UTIL::read_cdb(partition, get_stage());
    m_chip = m_own_chip.get();
    INTERNAL_ASSERT_TEXT(m_chip, "m_chip");
    m_chip->set_chip(m_cap_inst->get_chip());
}

void ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::release_partition_hierarchy_db()
{
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::get_cap_inst(), "name_mgr");
    close_cap_inst();
}

// Stops at the first failure, as the flatten writer does. There are no log database, floorplan or
// keypoint steps here.
bool ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::write_partition_databases(const IDU_PARTITION* partition)
{
    ztk_debug_print("Write_databases for Partition %d %s export routing = %d\n", partition->get_id(),
                    partition->get_name().c_str(), m_settings->routing);
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_ATOMS); !write_atoms(path.fullpath()))
        return fail_write(path);
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_HIERARCHY_EXCHANGE); !write_hierarchy_exchange(path.fullpath()))
        return fail_write(path);
    // The routing switch is tested alone, since the settings never have it on in the
    // post-synthesis pass.
    if (m_settings->routing) {
        if (const FIO_PATH path = get_pass_file(FIO_TYPE_ROUTING_CONSTRAINTS);
            !write_partition_rcf(partition, path.fullpath()))
            return fail_write(path);
    }
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_PARTITION_EXPORT_INFO);
        !ZTK_ZIC_EXPORT::write_zxp_info_file(*this, path.fullpath()))
        return fail_write(path);
    if (const FIO_PATH path = get_pass_file(FIO_TYPE_PARTITION_INFO); !write_dpi_with_blackboxes(path.fullpath()))
        return fail_write(path);
    const FIO_PATH discovery = get_pass_file(FIO_TYPE_DEBUG_INSTANCES);
    write_discovery_db(discovery);
    // The destination is the folder and revision without a stage, unlike the names from
    // get_pass_file().
    if (!copy_partition_files(partition, FIO_PATH(m_settings->tmp_dir, "").base(m_settings->revision)))
        return fail_write(discovery);
    return true;
}
