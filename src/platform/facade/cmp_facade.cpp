/*
 * Carries the state that the steps of a compile share: the names of project and revision, the
 * families and the part, the current netlist instance and the progress. open_databases checks the
 * revision's version record and settles interrupted saves, load_cap_instance reads a stage,
 * set_cap_instance makes an instance current and takes family and part from it, and
 * save_cap_instance writes it back. Loaded instances belong to the facade until close_cap_instance
 * frees them. Database work runs inside pdb_try, whose result tells the caller whether it
 * succeeded.
 */
#include "platform/facade/cmp_facade.h"

#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/progress_line.h"
#include "platform/base/text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/idu_partition.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_texts.h"

namespace {

// Checking and saving both take the name from here, so that they mean the same record.
std::string version_record_of(const std::string& revision)
{
    return gen_generate_pdb_filename(revision, {}) + DBM_INFO::EXTENSION;
}

// Project info that can't be loaded counts as not compiled in partitions.
bool is_compiled_in_partitions()
{
    IDU_PROJECT_INFO info;
    return info.load_data(IDU_STORAGE_TYPE_COMPILED) &&
           info.get_effective_incremental_compilation_mode() == IDU_COMPILATION_MODE_FULL;
}

} // namespace

CMP_FACADE::CMP_FACADE(std::string project_name, std::string revision_name, std::string project_directory)
    : m_project_name(std::move(project_name)), m_revision_name(std::move(revision_name)),
      m_project_directory(std::move(project_directory)), m_part(DEV_PART_INVALID)
{}

CMP_FACADE::~CMP_FACADE() = default;

FIO_PATH CMP_FACADE::get_project_directory() const
{
    return FIO_PATH(gen_get_project_dir_path(), "").cd(m_project_directory == "." ? "" : m_project_directory);
}

FIO_PATH CMP_FACADE::get_output_directory() const
{
    return FIO_PATH(gen_get_project_output_directory(), "");
}

void CMP_FACADE::set_family(DEV_FAMILY_ENUM family)
{
    // A single family serves as both the internal and the external one; only the base family is
    // looked up.
    set_families(DEV_FAMILY_MANAGER().get_base_family_enum(family), family, family);
}

void CMP_FACADE::set_families(DEV_FAMILY_ENUM base, DEV_FAMILY_ENUM internal, DEV_FAMILY_ENUM external)
{
    m_base_family = base;
    m_internal_family = internal;
    m_external_family = external;
}

bool CMP_FACADE::set_up_device(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, CDB_CHIP_DB_ENTRY& chip_entry)
{
    const std::string& name = cap_inst.get_chip()->get_device()->get_name();
    // "AUTO", in any case, stands for a part still to be selected. Any other name that is unknown
    // returns false before the facade or the chip entry has been changed.
    const DEV_PART_ENUM part =
        gen_stricmp(name, "AUTO") == 0 ? DEV_PART_GENERIC : dstr_get_dev_part_enum_by_string(name);
    if (part == DEV_PART_INVALID)
        return false;

    // A definite part decides its own family, whatever the settings say. For "AUTO" the ACF_FAMILY
    // option decides, and without that option the family already in the chip entry stays.
    DEV_FAMILY_ENUM family = chip_entry.get_user_family_enum();
    if (part != DEV_PART_GENERIC)
        family = DEV_PART_MANAGER().get_family_of(part);
    else if (const HDB_OPTION* option = HDB_OPTION::get_option(&cap_inst, ACF_FAMILY))
        family = dstr_get_dev_family_enum_by_string(option->get_value_str());

    set_up_family(family, chip_entry);
    set_part(part);
    // A routed netlist belongs to the part that it was routed on, until part selection finds that the part differs.
    if (chip_entry.is_re_netlist_empty())
        chip_entry.set_part_enum(part);
    return true;
}

// Writes the same three families to the facade and the chip entry. set_cap_instance later reads
// them back from the entry, so the two have to agree.
void CMP_FACADE::set_up_family(DEV_FAMILY_ENUM family, CDB_CHIP_DB_ENTRY& chip_entry)
{
    set_family(family);
    chip_entry.set_base_family_enum(m_base_family);
    chip_entry.set_internal_family_enum(m_internal_family);
    chip_entry.set_external_family_enum(m_external_family);
}

ACF_VARIABLE_TYPE_ENUM CMP_FACADE::get_programming_mode_variable() const
{
    // This variable and the three below depend on the family, so the family has to be set before
    // they are asked for.
    return acf_get_programming_mode_variable(get_family());
}

ACF_VARIABLE_TYPE_ENUM CMP_FACADE::get_jtag_bst_support_variable() const
{
    return acf_get_jtag_bst_support_variable(get_family());
}

ACF_VARIABLE_TYPE_ENUM CMP_FACADE::get_jtag_user_code_variable() const
{
    return acf_get_jtag_user_code_variable(get_family());
}

ACF_VARIABLE_TYPE_ENUM CMP_FACADE::get_default_io_standard_variable() const
{
    return acf_get_default_io_standard_variable(get_family());
}

bool CMP_FACADE::open_databases()
{
    const std::string record = version_record_of(m_revision_name);
    // A missing record is no error, as a revision without one has nothing to contradict. Only a
    // record that exists and is inconsistent stops the compile.
    if (DBM_INFO::exists(record) && !DBM_INFO::is_version_consistent(record)) {
        msg_post_error(
            fmt::format("The databases of revision {} can't be used: {} is damaged or was written by another "
                        "release. Run Analysis and Synthesis (palvor_map) again",
                        m_revision_name, record));
        return false;
    }
    // Comes after the version check, so that the stages of a damaged or foreign database are not
    // touched.
    return settle_interrupted_saves();
}

bool CMP_FACADE::settle_interrupted_saves() const
{
    return pdb_try([this] {
        for (CMP_STAGE_ENUM stage : {CMP_STAGE_SYNTHESIZED, CMP_STAGE_POST_OPERATIONS, CMP_STAGE_FITTED})
            CMP_STAGE_DATABASE(m_revision_name, stage).settle();
    });
}

// The instance returned is owned by the facade but is not the current one until set_cap_instance
// is called with it. Null when reading failed.
HDB_CMP_ACTION_PT_INSTANCE* CMP_FACADE::load_cap_instance(const std::string& revision, CMP_STAGE_ENUM stage)
{
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst;
    // A compile in partitions splits the synthesis that it fits into the partitions' databases, a rapid recompile
    // before the fit and any other when it saves, from the records of the same file, which are kept from this read
    // rather than read again there.
    const bool keeps_records = stage == CMP_STAGE_SYNTHESIZED && is_compiled_in_partitions();
    pdb_try([&] {
        const CMP_STAGE_DATABASE database(revision, stage);
        cap_inst = keeps_records ? database.load_keeping_records() : database.load();
    });
    // Loading made the new netlist the current one, which is right only for the compile's own.
    if (const CDB_CHIP_DB_ENTRY* chip_entry = get_chip_entry())
        CDB_ATOM_NODE::set_netlist(chip_entry->get_atom_netlist());
    return cap_inst ? adopt_cap_instance(std::move(cap_inst)) : nullptr;
}

HDB_CMP_ACTION_PT_INSTANCE* CMP_FACADE::adopt_cap_instance(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst)
{
    // The vector may move its pointers as it grows but not the instances, so the address returned
    // stays good until close_cap_instance.
    return m_owned_cap_instances.emplace_back(std::move(cap_inst)).get();
}

bool CMP_FACADE::save_cap_instance(CMP_STAGE_ENUM stage) const
{
    INTERNAL_ASSERT(m_cap_instance != nullptr);
    return pdb_try([&] {
        CMP_STAGE_DATABASE(m_revision_name, stage).save(*m_cap_instance);
        // A fit's atoms may join a later compile, so the next synthesis numbers its own above them. A synthesis
        // leaves the record alone: synthesizing the same design twice gives the same database.
        if (stage != CMP_STAGE_SYNTHESIZED)
            dbm_record_atom_id_bound(m_revision_name, CDB_ATOM_NODE::get_next_id());
        // Written last: if saving the stage throws, the version record is not renewed for it.
        const std::string record = version_record_of(m_revision_name);
        if (!DBM_INFO::write_db_info(record))
            throw PDB_DATABASE_EXCEPTION("Can't write database file " + record);
    });
}

bool CMP_FACADE::copy_stage(CMP_STAGE_ENUM from, CMP_STAGE_ENUM to) const
{
    return pdb_try([&] {
        const CMP_STAGE_DATABASE source(m_revision_name, from);
        // Tested before copying, so a missing source leaves the target stage as it was. The
        // exception gives pdb_try its reason for the failure.
        if (!source.exists())
            throw PDB_DATABASE_EXCEPTION(
                fmt::format("Can't keep the databases of revision {}: they were not stored", m_revision_name));
        source.copy_to(CMP_STAGE_DATABASE(m_revision_name, to));
    });
}

void CMP_FACADE::close_cap_instance(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    // The current pointer only borrows the instance, so it is cleared before the instance is
    // freed. An instance that the facade doesn't own is merely forgotten.
    if (m_cap_instance == cap_inst)
        m_cap_instance = nullptr;
    std::erase_if(m_owned_cap_instances, [&](const auto& owned) { return owned.get() == cap_inst; });
}

void CMP_FACADE::set_cap_instance(HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    // Has to come first, because get_chip_entry reads this member.
    m_cap_instance = cap_inst;
    const CDB_CHIP_DB_ENTRY* chip_entry = get_chip_entry();
    // An instance without a chip entry, or with no family in it yet, leaves the facade's families
    // and part unchanged.
    if (!chip_entry || chip_entry->get_user_family_enum() == DEV_FAMILY_INVALID)
        return;
    set_families(chip_entry->get_base_family_enum(), chip_entry->get_internal_family_enum(),
                 chip_entry->get_external_family_enum());
    set_part(chip_entry->get_part_enum());
}

CDB_CHIP_DB_ENTRY* CMP_FACADE::get_chip_entry() const
{
    // Also called while no instance is current, as in load_cap_instance, so callers have to test
    // the result for null.
    return CDB_CMP_ENTRY::get_chip_entry(m_cap_instance);
}

RDB_REPORT* CMP_FACADE::get_report(bool create) const
{
    const char* type = rdb_report_type_to_string(RDB_REPORT_TYPE_CMP);
    RDB_REPORT* report = RDB_REPORT::get_report(m_revision_name, type);
    // Without `create`, a revision that has no report yet gives null.
    if (report || !create)
        return report;
    return RDB_REPORT::add_report(std::make_unique<RDB_REPORT>(RDB_MAIN_COMPILER_STR), m_revision_name, type);
}

bool CMP_FACADE::write_reports() const
{
    return RDB_REPORT::write_all_reports(m_revision_name);
}

void CMP_FACADE::set_progress_range(int start, int end)
{
    // An empty range, with start equal to end, is allowed.
    INTERNAL_ASSERT(0 <= start && start <= end && end <= 100);
    m_progress_start = start;
    m_progress_end = end;
    // Each range counts from 0 again; nothing is shown until set_progress is called.
    m_progress = 0;
}

void CMP_FACADE::set_progress(int percent)
{
    INTERNAL_ASSERT(0 <= percent && percent <= 100);
    m_progress = percent;
    // The figure shown is the overall progress, not the percentage passed in.
    msg_show_progress("Fitter", get_overall_progress());
}
