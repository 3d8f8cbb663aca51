#include "platform/facade/cmp_stage_database.h"

#include "platform/base/file_replacement.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/run_beside.h"
#include "platform/base/text.h"
#include "platform/base/ztl_object_pool.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_streamed_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <future>

namespace {

const char* database_type_of(CMP_STAGE_ENUM stage)
{
    switch (stage) {
    case CMP_STAGE_FITTED: return DBM_TYPE_CMP;
    case CMP_STAGE_SYNTHESIZED: return DBM_TYPE_MAP;
    case CMP_STAGE_POST_OPERATIONS: return DBM_TYPE_FITTER_POST_OPERATIONS;
    case CMP_STAGE_PREVIOUS_FIT: return DBM_TYPE_FITTER_POST_FIT_COMPARISON;
    case CMP_STAGE_RR_PREVIOUS: return DBM_TYPE_FITTER_RR_PREVIOUS;
    case CMP_STAGE_RR_CURRENT: return DBM_TYPE_FITTER_RR_CURRENT;
    }
    INTERNAL_ERROR("Unknown stage");
}

std::string pending(const std::string& file)
{
    return file + ".pending";
}

void move_into_place(const std::string& file)
{
    std::error_code failure;
    if (FIO_FILE_SYSTEM::exists(pending(file)))
        std::filesystem::rename(pending(file), file, failure);
    if (failure)
        throw PDB_DATABASE_EXCEPTION(fmt::format("Can't replace database file {}: {}", file, failure.message()));
}

void copy_file(const std::string& from, const std::string& to)
{
    if (!FIO_FILE_SYSTEM::copy(from, to))
        throw PDB_DATABASE_EXCEPTION(fmt::format("Can't copy database file {} to {}", from, to));
}

// The records of a stage's netlist that a whole load kept, with the file's stamp as it was read, and the stamp of the
// hierarchy file that their names were checked against, where it was the same before and after the read; and the
// netlist that the load made, with the count of the netlists' edits once it was made.
struct KEPT_RECORDS {
    std::string file;
    PDB_STAMP stamp;
    CDB_STORED_RECORDS records;
    std::optional<PDB_STAMP> hierarchy;
    const CDB_ATOM_NETLIST* netlist = nullptr;
    std::uint64_t change_count = 0;
};

std::optional<KEPT_RECORDS>& s_kept_records()
{
    static std::optional<KEPT_RECORDS> kept;
    return kept;
}

// A tree that may stand for a stage's hierarchy file, and that file.
struct ALIKE_HIERARCHY {
    std::string file;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> tree;
};

std::optional<ALIKE_HIERARCHY>& s_alike_hierarchy()
{
    static std::optional<ALIKE_HIERARCHY> alike;
    return alike;
}

} // namespace

CMP_STAGE_DATABASE::CMP_STAGE_DATABASE(const std::string& revision, CMP_STAGE_ENUM stage)
    : m_revision(revision), m_stage(stage),
      m_hierarchy_file(dbm_get_segment_file(revision, database_type_of(stage), DBM_SEGMENT::HIERARCHY)),
      m_netlist_file(dbm_get_segment_file(revision, database_type_of(stage), DBM_SEGMENT::NETLIST))
{}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> CMP_STAGE_DATABASE::load() const
{
    return load(nullptr);
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> CMP_STAGE_DATABASE::load_keeping_records() const
{
    release_kept_records();
    std::optional<CDB_STORED_RECORDS> records;
    return load(&records);
}

// A tree that does not hold what the file does is not kept with the records, which may be kept through a whole fit: a
// load would only read the file in its place.
void CMP_STAGE_DATABASE::keep_alike_hierarchy(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& tree) const
{
    s_alike_hierarchy().reset();
    if (tree && tree->holds_pdb(m_hierarchy_file))
        s_alike_hierarchy().emplace(ALIKE_HIERARCHY{m_hierarchy_file, std::move(tree)});
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> CMP_STAGE_DATABASE::take_back_alike_hierarchy() const
{
    std::optional<ALIKE_HIERARCHY>& alike = s_alike_hierarchy();
    if (!alike || alike->file != m_hierarchy_file)
        return nullptr;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> tree = std::move(alike->tree);
    alike.reset();
    return tree;
}

const CDB_STORED_RECORDS* CMP_STAGE_DATABASE::kept_records_of(const CDB_ATOM_NETLIST& netlist)
{
    const std::optional<KEPT_RECORDS>& kept = s_kept_records();
    if (!kept || kept->netlist != &netlist || kept->change_count != cdb_netlist_change_count())
        return nullptr;
    return &kept->records;
}

void CMP_STAGE_DATABASE::release_kept_records()
{
    s_kept_records().reset();
    s_alike_hierarchy().reset();
}

// Where `records` is given, the records are kept for load_records() when the file's stamp after the read is the one
// before it, so that they are of the contents that the stamp stands for.
// The hierarchy is read on a thread of its own while the caller reads the netlist, which takes several times as long
// and makes its atoms on the caller's thread as before. A stage that is not stored reads neither, and what the
// hierarchy's read throws is thrown before anything of the netlist's, as the netlist would not have been read.
std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> CMP_STAGE_DATABASE::load(std::optional<CDB_STORED_RECORDS>* records) const
{
    settle();
    if (!is_stored())
        return nullptr;
    const std::optional<PDB_STAMP> hierarchy = records ? read_hierarchy_stamp() : std::nullopt;
    std::future<std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>> hierarchy_read = gen_start_beside([this] {
        const ZTL_OBJECT_POOL::THREAD_SCOPE pool;
        return read_stored_hierarchy();
    });
    std::unique_ptr<CDB_DB_ENTRIES> entries;
    std::optional<PDB_STAMP> stamp;
    const CDB_ATOM_NETLIST* netlist = nullptr;
    std::uint64_t change_count = 0;
    std::exception_ptr netlist_fault;
    try {
        if (records) {
            stamp = pdb_read_stamp(m_netlist_file);
            entries = std::make_unique<CDB_DB_ENTRIES>();
            entries->set_chip_db_entry(cdb_load_chip_and_records(m_netlist_file, records));
            if (const CDB_CHIP_DB_ENTRY* chip = entries->get_chip_db_entry())
                netlist = chip->get_atom_netlist();
            change_count = cdb_netlist_change_count();
        } else {
            entries = CDB_DB_ENTRIES::load(m_netlist_file);
        }
    } catch (...) {
        netlist_fault = std::current_exception();
    }
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst = hierarchy_read.get();
    if (netlist_fault)
        std::rethrow_exception(netlist_fault);
    check_names(*cap_inst, *entries);
    CDB_CMP_ENTRY::set_db_entries(cap_inst.get(), std::move(entries));
    if (records && *records && pdb_read_stamp(m_netlist_file) == *stamp) {
        const bool is_hierarchy_same = hierarchy && read_hierarchy_stamp() == hierarchy;
        s_kept_records().emplace(KEPT_RECORDS{m_netlist_file, *stamp, std::move(**records),
                                              is_hierarchy_same ? hierarchy : std::nullopt, netlist, change_count});
    }
    return cap_inst;
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>
CMP_STAGE_DATABASE::load_records(std::optional<CDB_STORED_RECORDS>* records) const
{
    records->reset();
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> alike = take_back_alike_hierarchy();
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst = load_hierarchy(alike);
    if (alike) // not taken
        s_alike_hierarchy().emplace(ALIKE_HIERARCHY{m_hierarchy_file, std::move(alike)});
    if (!cap_inst)
        return nullptr;
    // The names of the records that the load kept were checked against the hierarchy that the file then held.
    bool are_names_checked = false;
    std::optional<KEPT_RECORDS>& kept = s_kept_records();
    if (kept && kept->file == m_netlist_file) {
        if (kept->stamp == pdb_read_stamp(m_netlist_file)) {
            records->emplace(std::move(kept->records));
            are_names_checked = kept->hierarchy && kept->hierarchy == read_hierarchy_stamp();
        }
        kept.reset();
    }
    if (!*records)
        records->emplace(cdb_load_chip_records(m_netlist_file));
    if (!are_names_checked)
        check_names(*cap_inst, **records);
    return cap_inst;
}

// The hierarchy of a stored stage, which the netlist beside it belongs to; null when the stage is not stored.
std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> CMP_STAGE_DATABASE::load_hierarchy() const
{
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> none;
    return load_hierarchy(none);
}

// The same, taking `alike` in place of a read where it holds what the file does.
std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>
CMP_STAGE_DATABASE::load_hierarchy(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& alike) const
{
    settle();
    if (!is_stored())
        return nullptr;
    return read_stored_hierarchy(alike);
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> CMP_STAGE_DATABASE::read_stored_hierarchy() const
{
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> none;
    return read_stored_hierarchy(none);
}

// It posts nothing and changes no file, so it may run beside the caller.
std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>
CMP_STAGE_DATABASE::read_stored_hierarchy(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& alike) const
{
    PDB_STAMP netlist;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst =
        HDB_CMP_ACTION_PT_INSTANCE::read_pdb_or_take(m_hierarchy_file, netlist, alike);
    check_belongs(*cap_inst, netlist);
    check_stage(*cap_inst);
    return cap_inst;
}

// The stamp of the hierarchy file itself, which tells its contents; none where the file is missing or no database,
// which a read of it reports.
std::optional<PDB_STAMP> CMP_STAGE_DATABASE::read_hierarchy_stamp() const
{
    try {
        return pdb_read_stamp(m_hierarchy_file);
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return std::nullopt;
    }
}

std::optional<CMP_STAGE_DATABASE::NETLIST_HEAD> CMP_STAGE_DATABASE::read_netlist_head() const
{
    const std::optional<FIO_FILE_IDENTITY> file = FIO_FILE_SYSTEM::get_identity(m_netlist_file);
    if (!file)
        return std::nullopt;
    return NETLIST_HEAD{cdb_read_chip_part(m_netlist_file), file->size};
}

void CMP_STAGE_DATABASE::save(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst) const
{
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(&cap_inst);
    INTERNAL_ASSERT(db_entries != nullptr);
    settle();
    // The hierarchy is written while the disk still takes the netlist, which then takes its pending name before the
    // hierarchy takes its own: a pending hierarchy is what makes the save count as done.
    PDB_WRITTEN_SEGMENT netlist = db_entries->save_uncommitted(pending(m_netlist_file));
    PDB_WRITTEN_SEGMENT hierarchy = cap_inst.write_pdb_uncommitted(pending(m_hierarchy_file), netlist.stamp());
    // Both are flushed together, and the pending names, which are read below, are given in this order at once, even
    // where the save is part of a group of writes that ends later.
    FIO_FLUSH_GROUP pending_names;
    netlist.commit();
    hierarchy.commit();
    pdb_finish_writes(pending_names);
    // Both files were just written whole, and flushed or, within a run's transaction, left to its commit to flush, so
    // they are not read back and checked as the pending save of a writer that may have died would be.
    move_into_place(m_netlist_file);
    move_into_place(m_hierarchy_file);
}

// Files of another revision, or of another save, would give names to the wrong atoms, or another design's results.
void CMP_STAGE_DATABASE::check_belongs(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const PDB_STAMP& netlist) const
{
    if (gen_stricmp(cap_inst.get_name(), m_revision) != 0)
        throw PDB_DATABASE_EXCEPTION(fmt::format("Database file \"{}\" belongs to revision {}, not to {}",
                                                 m_hierarchy_file, cap_inst.get_name(), m_revision));
    if (netlist != PDB_STAMP{} && pdb_read_stamp(m_netlist_file) != netlist)
        throw PDB_DATABASE_EXCEPTION(
            fmt::format("Database file \"{}\" was not saved with \"{}\": they are of different compiles",
                        m_netlist_file, m_hierarchy_file));
}

// Only a fit records how it ended, failed or not, and only palvor_map saves the synthesized stage: a fitted database
// copied over the synthesized one would give the fitter a fit as the netlist to fit. (A database without a fit in the
// fitted stage is the reader's to refuse: it can say why the fit it needs is missing.)
void CMP_STAGE_DATABASE::check_stage(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst) const
{
    const bool holds_fit =
        cap_inst.test_compile_status(HDB_STATUS_FITTED) || cap_inst.test_compile_status(HDB_STATUS_FIT_FAILED);
    if (m_stage == CMP_STAGE_SYNTHESIZED && holds_fit)
        throw PDB_DATABASE_EXCEPTION(
            fmt::format("Database file \"{}\" holds a fit, not a synthesis: it is the database of another stage",
                        m_hierarchy_file));
}

// Every name of the netlist is one that the hierarchy holds: a forged number behind a valid checksum would otherwise
// leave an atom or a terminal without the name that later stages take for granted.
void CMP_STAGE_DATABASE::check_names(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const CDB_DB_ENTRIES& entries) const
{
    const CDB_CHIP_DB_ENTRY* chip = entries.get_chip_db_entry();
    const CDB_ATOM_NETLIST* netlist = chip ? chip->get_atom_netlist() : nullptr;
    if (!netlist)
        return;
    const auto is_known = [&](HDB_NAME_ID id) { return id == HDB_NO_NAME_ID || cap_inst.get_instance_name(id); };
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        bool known = is_known(atom->get_instance_name_id());
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            known = known && is_known(input->get_instance_name_id());
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            known = known && is_known(output->get_instance_name_id());
        require_known_name(known, atom->get_id());
    }
}

void CMP_STAGE_DATABASE::check_names(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst,
                                     const CDB_STORED_RECORDS& records) const
{
    const auto is_known = [&](HDB_NAME_ID id) { return id == HDB_NO_NAME_ID || cap_inst.get_instance_name(id); };
    for (std::size_t atom = 0; atom < records.get_atoms().size(); ++atom)
        require_known_name(std::ranges::all_of(records.get_name_ids(atom), is_known), records.get_atoms()[atom].id);
}

void CMP_STAGE_DATABASE::require_known_name(bool is_known, int atom_id) const
{
    if (!is_known)
        pdb_throw_damaged(m_netlist_file,
                          fmt::format("atom {} has a name that \"{}\" does not hold", atom_id, m_hierarchy_file));
}

bool CMP_STAGE_DATABASE::exists() const
{
    settle();
    return is_stored();
}

bool CMP_STAGE_DATABASE::is_stored() const
{
    return FIO_FILE_SYSTEM::exists(m_hierarchy_file) && FIO_FILE_SYSTEM::exists(m_netlist_file);
}

void CMP_STAGE_DATABASE::copy_to(const CMP_STAGE_DATABASE& other) const
{
    INTERNAL_ASSERT(exists());
    other.settle();
    copy_file(m_netlist_file, pending(other.m_netlist_file));
    copy_file(m_hierarchy_file, pending(other.m_hierarchy_file));
    other.settle();
}

void CMP_STAGE_DATABASE::settle() const
{
    if (!FIO_FILE_SYSTEM::exists(pending(m_hierarchy_file)) || !is_pending_save_intact()) {
        FIO_FILE_SYSTEM::remove_if_exists(pending(m_netlist_file));
        FIO_FILE_SYSTEM::remove_if_exists(pending(m_hierarchy_file));
        return;
    }
    move_into_place(m_netlist_file);
    move_into_place(m_hierarchy_file);
}

// A save that a writer finished is whole. Anything else is damage from outside, which must not replace the database
// beside it.
bool CMP_STAGE_DATABASE::is_pending_save_intact() const
{
    try {
        for (const std::string* file : {&m_netlist_file, &m_hierarchy_file})
            if (FIO_FILE_SYSTEM::exists(pending(*file)))
                pdb_check_file(pending(*file));
        return true;
    } catch (const PDB_DATABASE_EXCEPTION& damage) {
        msg_post_warning(fmt::format("{}. It is discarded, and the database beside it kept", damage.what()));
        return false;
    }
}

std::string cmp_no_fit_error(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const std::string& revision)
{
    const bool holds_synthesis_only = cap_inst.test_compile_status(HDB_STATUS_SYNTHESIZED) &&
                                      !cap_inst.test_compile_status(HDB_STATUS_FITTED) &&
                                      !cap_inst.test_compile_status(HDB_STATUS_FIT_FAILED);
    if (!holds_synthesis_only)
        return {};
    return fmt::format("Database file \"{}\" holds no fit: it is the database of another stage",
                       dbm_get_segment_file(revision, DBM_TYPE_CMP, DBM_SEGMENT::HIERARCHY));
}
