/*
 * Keeps a compile's netlist database both in memory, as an attachment of its action point, and on
 * disk, in one file for each stage of a revision. Entries that become current pass through
 * set_db_entries, which attaches them, ties their chip entry to the action point's chip and makes
 * their netlist the current one of CDB_ATOM_NODE, a state shared beyond the action point. Entries
 * read by stage go to the caller instead and leave that state alone. On either path the atoms
 * without a hierarchy are placed when the chip entry joins its CDB_DB_ENTRIES.
 */
#include "platform/netlist/cdb_cmp_entry.h"

#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_streamed_file.h"

namespace {

const char* get_database_type(CDB_CMP_ENTRY::STAGE stage)
{
    switch (stage) {
    case CDB_CMP_ENTRY::POST_SYNTHESIS: return DBM_TYPE_MAP;
    case CDB_CMP_ENTRY::POST_FIT: return DBM_TYPE_CMP;
    case CDB_CMP_ENTRY::FITTER_POST_OPERATIONS: return DBM_TYPE_FITTER_POST_OPERATIONS;
    case CDB_CMP_ENTRY::POST_FIT_COMPARISON: return DBM_TYPE_FITTER_POST_FIT_COMPARISON;
    case CDB_CMP_ENTRY::RR_PREVIOUS: return DBM_TYPE_FITTER_RR_PREVIOUS;
    case CDB_CMP_ENTRY::RR_CURRENT: return DBM_TYPE_FITTER_RR_CURRENT;
    }
    // Reached only by a number that is no enumerator, such as 2 cast to STAGE, since each
    // enumerator returns above.
    INTERNAL_ERROR_FMT("Unknown database stage {}", static_cast<int>(stage));
}

} // namespace

CDB_ATOM_HIERARCHY* CDB_ATOM_HIERARCHY::create_child()
{
    return m_children.emplace_back(std::make_unique<CDB_ATOM_HIERARCHY>(this)).get();
}

std::list<CDB_ATOM_HIERARCHY*> CDB_ATOM_HIERARCHY::get_hierarchy_subtree_list()
{
    std::list<CDB_ATOM_HIERARCHY*> subtree{this};
    // The list grows while it is walked: push_back on a std::list leaves iterators valid and the
    // end where it was, so children added here get their own turn. A top with children A and B,
    // where A has a child C, gives top, A, B, C. A vector could reallocate under the loop.
    for (const CDB_ATOM_HIERARCHY* level : subtree)
        for (const auto& child : level->m_children)
            subtree.push_back(child.get());
    return subtree;
}

std::unique_ptr<CDB_DB_ENTRIES> CDB_DB_ENTRIES::load(const std::string& path)
{
    auto entries = std::make_unique<CDB_DB_ENTRIES>();
    // Goes through the setter, so that loaded atoms without a hierarchy get the top level of these
    // entries.
    entries->set_chip_db_entry(CDB_CHIP_DB_ENTRY::load(path));
    return entries;
}

void CDB_DB_ENTRIES::save(const std::string& path) const
{
    save_uncommitted(path).commit();
}

PDB_WRITTEN_SEGMENT CDB_DB_ENTRIES::save_uncommitted(const std::string& path) const
{
    INTERNAL_ASSERT(m_chip != nullptr);
    return cdb_save_chip_uncommitted(path, *m_chip);
}

std::unique_ptr<CDB_CHIP_DB_ENTRY> CDB_DB_ENTRIES::set_chip_db_entry(std::unique_ptr<CDB_CHIP_DB_ENTRY> chip)
{
    // A null chip, or one without a netlist, is accepted and has no atoms to place. The level
    // handed out lies inside this object, so atoms that refer to it depend on these entries
    // staying alive.
    if (chip && chip->get_atom_netlist())
        for (CDB_ATOM_NODE* atom : *chip->get_atom_netlist())
            if (!atom->get_hierarchy())
                atom->set_hierarchy(m_hierarchy.get_top_atom_hierarchy());
    return std::exchange(m_chip, std::move(chip));
}

CDB_DB_ENTRIES* CDB_CMP_ENTRY::get_db_entries(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    // The cast also gives null when the attachment is of another type.
    return cap_inst ? dynamic_cast<CDB_DB_ENTRIES*>(cap_inst->get_attachment()) : nullptr;
}

CDB_CHIP_DB_ENTRY* CDB_CMP_ENTRY::get_chip_entry(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    const CDB_DB_ENTRIES* entries = get_db_entries(cap_inst);
    return entries ? entries->get_chip_db_entry() : nullptr;
}

CDB_DB_ENTRIES* CDB_CMP_ENTRY::set_db_entries(HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                              std::unique_ptr<CDB_DB_ENTRIES> entries)
{
    // Attached first, because the chip entry is then looked up through the action point. Null
    // entries skip the block below and give a null result.
    cap_inst->set_attachment(std::move(entries));
    if (CDB_CHIP_DB_ENTRY* chip = get_chip_entry(cap_inst)) {
        chip->set_chip(cap_inst->get_chip());
        CDB_ATOM_NODE::set_netlist(chip->get_atom_netlist());
    }
    return get_db_entries(cap_inst);
}

CDB_CHIP_DB_ENTRY* CDB_CMP_ENTRY::create_db_entries(HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    auto chip = std::make_unique<CDB_CHIP_DB_ENTRY>();
    chip->set_atom_netlist(std::make_unique<CDB_ATOM_NETLIST>());
    auto entries = std::make_unique<CDB_DB_ENTRIES>();
    entries->set_chip_db_entry(std::move(chip));
    return set_db_entries(cap_inst, std::move(entries))->get_chip_db_entry();
}

std::unique_ptr<CDB_DB_ENTRIES> CDB_CMP_ENTRY::read_named_db_entries(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, STAGE stage)
{
    const std::string path = get_file_name(cap_inst->get_name(), stage);
    if (!FIO_FILE_SYSTEM::exists(path))
        return nullptr;
    std::unique_ptr<CDB_DB_ENTRIES> entries = CDB_DB_ENTRIES::load(path);
    // These entries bypass set_db_entries, so the chip has to be set here.
    entries->get_chip_db_entry()->set_chip(cap_inst->get_chip());
    return entries;
}

void CDB_CMP_ENTRY::delete_named_db_entries(const std::string& revision, STAGE stage)
{
    FIO_FILE_SYSTEM::remove_if_exists(get_file_name(revision, stage));
}

std::string CDB_CMP_ENTRY::get_file_name(const std::string& revision, STAGE stage)
{
    // Reading and deleting both take their path from here, so they agree on the file of a stage.
    return dbm_get_segment_file(revision, get_database_type(stage), DBM_SEGMENT::NETLIST);
}
