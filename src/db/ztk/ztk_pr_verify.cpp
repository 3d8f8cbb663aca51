// Whether the current netlist holds each input persona as it was compiled.
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_pr_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/file_path.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_types.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/toolbox/cga_atm_file.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_compare_atoms.h"

#include <algorithm>

namespace {

constexpr const char* k_debug_switch = "zid_debug_ini";
/// Of a hard-block partition, the file that holds the blocks of the whole design.
constexpr const char* k_hard_block_suffix = ".hbdb";

/// The unsigned parameters that a fit may change whatever the persona keeps; the database gives 349 no name.
constexpr unsigned k_unpreserved_uint_ids[] = {CGA_UINT_UNPRESERVED_BY_FIT_3, 349};

/// What a persona must keep of an atom. The kinds of data that this comparison does not name are compared in full.
class ZTK_PR_ATOM_COMPARE : public CUT_COMPARE_ATOMS {
public:
    ZTK_PR_ATOM_COMPARE() : CUT_COMPARE_ATOMS("ztk_pr_debug") {}

    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_BOOL_DATA_ENUM id) const override
    {
        return id != CGA_BOOL_UNPRESERVED_BY_FIT_0;
    }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_DATA_ENUM id) const override
    {
        return std::ranges::find(k_unpreserved_uint_ids, static_cast<unsigned>(id)) == std::end(k_unpreserved_uint_ids);
    }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_LUTMASK_DATA_ENUM) const override { return false; }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_HDBID_DATA_ENUM) const override { return false; }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_VEC_DATA_ENUM) const override { return false; }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_OTERM_VEC_DATA_ENUM) const override { return false; }
    bool is_valid_for_compare(CDB_ATOM_TYPE, CDB_RAM_PORT_ENUM) const override { return false; }
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
};

void dump_netlist(const CDB_CHIP_DB_ENTRY* chip, const HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                  const CDB_ATOM_NETLIST* netlist, const std::string& dump_file, const std::string& atom_file)
{
    CUT_ATOM_DUMPER(chip).dump_current_atom_netlist(dump_file);
    CGA_ATOM_HIERARCHY_LIST hierarchies;
    ZTK_DB_UTIL::create_list_of_atom_hier_from_netlist(netlist, &hierarchies);
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    const DEV_FAMILY_ENUM family = partitions ? partitions->get_project_info()->get_family_enum() : DEV_FAMILY_ENUM{};
    cga_write_atm_file(atom_file, hierarchies, chip, family, cap_inst, netlist, CGA_ATM_FILE_USE_DEBUG_DUMP,
                       CGA_ATM_FILE_CONTENT_POST_FIT, false);
}

std::string get_suffix(const std::string& db_path)
{
    return db_path.substr(db_path.rfind('.') + 1);
}

/// Null when the file is missing or damaged.
std::unique_ptr<CDB_CHIP_DB_ENTRY> read_chip_db_from_archive(const std::string& file)
{
    try {
        return CDB_CHIP_DB_ENTRY::load(file);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return nullptr;
    }
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_cap_from_archive(const std::string& file)
{
    try {
        return HDB_CMP_ACTION_PT_INSTANCE::read_pdb(file);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return nullptr;
    }
}

/// The persona's databases, read; either is null when its file is missing or damaged.
struct PERSONA_DATABASES {
    explicit PERSONA_DATABASES(const std::string& base)
        : cap_inst(read_cap_from_archive(base + dbm_get_segment_extension(DBM_SEGMENT::HIERARCHY))),
          chip(read_chip_db_from_archive(base + dbm_get_segment_extension(DBM_SEGMENT::NETLIST)))
    {}

    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
};

} // namespace

bool ZTK_PR_UTILITY_IMPL::verify_input_personas(const CDB_ATOM_NETLIST* netlist)
{
    INTERNAL_ASSERT_TEXT(netlist, "netlist");
    if (!m_bp_manager)
        return true;
    bool ok = true;
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        std::string persona;
        if (get_input_persona_file(get_persona_owner(pid), &persona))
            ok &= test_verify_one_input_persona(pid, persona, netlist);
    }
    return ok;
}

std::string ZTK_PR_UTILITY_IMPL::get_persona_database(int pid, const std::string& directory,
                                                      const std::string& stem) const
{
    const BPM_PARTITION& partition = m_bp_manager->get_partition(pid);
    if (partition.kind == BPM_PARTITION_KIND_USER)
        return fmt::format("{}/{}.{}.{}", directory, stem, get_suffix(partition.db_path), DBM_TYPE_CMP);
    if (partition.kind == BPM_PARTITION_KIND_HARD_BLOCK)
        return fmt::format("{}/{}.{}.{}{}", directory, stem,
                           get_suffix(m_bp_manager->get_partition(BPM_TOP_PARTITION).db_path), DBM_TYPE_CMP,
                           k_hard_block_suffix);
    return {};
}

bool ZTK_PR_UTILITY_IMPL::test_verify_one_input_persona(int pid, const std::string& file,
                                                        const CDB_ATOM_NETLIST* netlist)
{
    INTERNAL_ASSERT_TEXT(netlist, "netlist");
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    INTERNAL_ASSERT_TEXT(pid != BPM_OPEN, "pid != BPM_OPEN");
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_cap_inst();
    INTERNAL_ASSERT_TEXT(cap_inst, "name_mgr");
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    INTERNAL_ASSERT_TEXT(entries, "db_entries");
    const CDB_CHIP_DB_ENTRY* chip = entries->get_chip_db_entry(0);
    INTERNAL_ASSERT_TEXT(chip, "chip_entry");
    const bool debug = cfg_is_on(k_debug_switch);
    if (debug)
        DEBUG_PRINTF("test_verify_one_input_persona(%d,%s)", pid, file.c_str());

    // A hard-block partition covers the whole netlist. The first atom of a name is the one compared. An atom is known
    // by its one instance name: the boundary-port manager gives an atom no second name inside its partition.
    const BPM_PARTITION& partition = m_bp_manager->get_partition(pid);
    std::map<std::string, const CDB_ATOM_NODE*> current_atoms;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (partition.kind == BPM_PARTITION_KIND_HARD_BLOCK || m_bp_manager->get_node_partition(atom) == pid)
            current_atoms.try_emplace(atom->get_string_hpath(), atom);
    }
    if (debug)
        dump_netlist(chip, cap_inst, netlist, "top.persona_netlist", "top.atm");

    std::string directory;
    bool ok = restore_persona_archive(file, &directory);
    // The persona's files bear the name of the revision that made it: the file's name before its last two
    // extensions.
    std::string stem = FIO_PATH(file).filename();
    for (int extension = 0; extension < 2 && stem.find('.') != std::string::npos; ++extension)
        stem.erase(stem.rfind('.'));

    // A persona's names are paths below the design's top; a database that keeps only the partition's own levels
    // gives them below the partition's top instance, which the key puts back.
    std::string prefix;
    if (partition.kind == BPM_PARTITION_KIND_USER) {
        if (const std::uint32_t name_id = m_bp_manager->get_partition_iname_id(pid); name_id != 0) {
            const HDB_INSTANCE_NAME* top = HDB_NAME_MGR::get_iname(name_id);
            INTERNAL_ASSERT_TEXT(top, "partition_iname");
            const std::string path = top->get_short_hpath();
            if (!path.empty() && path != "|")
                prefix = path + "|";
        }
    }
    const std::string base = get_persona_database(pid, directory, stem);
    PERSONA_DATABASES persona(base);
    if (!persona.cap_inst)
        DEBUG_PRINTF("No CMP HDB for %s", base.c_str());
    if (!persona.chip)
        DEBUG_PRINTF("No CMP CDB for %s", base.c_str());
    if (persona.cap_inst && persona.chip) {
        const CDB_ATOM_NETLIST* persona_netlist = persona.chip->get_atom_netlist();
        INTERNAL_ASSERT_TEXT(persona_netlist, "child_netlist");
        const HDB_CAP_INST_SCOPE persona_names(persona.cap_inst.get());
        if (debug)
            dump_netlist(persona.chip.get(), persona.cap_inst.get(), persona_netlist, "child.persona_netlist",
                         "child.atm");
        ZTK_PR_ATOM_COMPARE compare;
        for (const CDB_ATOM_NODE* atom : persona_netlist->nodes()) {
            if (atom->is_port() || atom->is_box() || atom->get_location_index() == CDB_NO_LOCATION)
                continue;
            const std::string path = atom->get_string_hpath();
            const std::string key = path.starts_with(prefix) ? path : prefix + path;
            const auto found = current_atoms.find(key);
            if (found == current_atoms.end()) {
                DEBUG_PRINTF("Child node %s doesn't exist in top! (child=%d,top=-1)", key.c_str(), atom->get_id());
                INTERNAL_ERROR("niter != end_niter");
            }
            const CDB_ATOM_NODE* current = found->second;
            INTERNAL_ASSERT_TEXT(current, "top_node");
            if (debug)
                DEBUG_PRINTF("Comparing atom %s (child=%d,top=%d)", key.c_str(), atom->get_id(), current->get_id());
            if (!compare.are_atoms_equivalent(current, atom)) {
                DEBUG_PRINTF("Compare failed: %s (child=%d,top=%d)", key.c_str(), atom->get_id(), current->get_id());
                ok = false;
            }
        }
    }
    // The persona's databases are owned here, so its netlist and its hierarchies go together with its entry, after
    // the comparison has read them.
    persona.chip.reset();
    persona.cap_inst.reset();
    INTERNAL_ASSERT_TEXT(ok, "ok");
    remove_temp_persona_dir(directory, stem);
    return true;
}
