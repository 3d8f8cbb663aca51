// The database of one stage of a revision: a hierarchy file and a netlist file, which only make sense together.
#pragma once

#include "platform/device/dev_types.h"
#include "platform/facade/cmp_facade.h"
#include "platform/persist/pdb_file.h"

#include <cstdint>
#include <optional>

class CDB_DB_ENTRIES;
class CDB_ATOM_NETLIST;
class CDB_STORED_RECORDS;

// A save first writes both files under pending names, the hierarchy last. From the moment that one exists the save
// counts as done, and whoever comes next finishes the renaming if the writer did not live to.
// Every operation throws PDB_DATABASE_EXCEPTION when a file is damaged or cannot be written.
class CMP_STAGE_DATABASE {
public:
    CMP_STAGE_DATABASE(const std::string& revision, CMP_STAGE_ENUM stage);

    // Null when the stage is not stored.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> load() const;
    // The hierarchy, and the netlist's records as its file holds them, checked as load() checks them but for what
    // cdb_load_chip_records() leaves to a whole read: the records that load_keeping_records() kept of the file, where
    // it has not changed since, rather than read again, and not checked again against a hierarchy that has not changed
    // since either. The hierarchy is the tree that keep_alike_hierarchy() kept where it holds what the file does. Null
    // when the stage is not stored.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> load_records(std::optional<CDB_STORED_RECORDS>* records) const;
    // As load(), keeping from the same read the netlist's records, which load_records() of this stage takes. Only
    // the records of one load are kept; those of a load before go.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> load_keeping_records() const;
    // Takes a name tree read from another file where it holds what the stage's hierarchy holds, as the tree of the
    // last synthesis that a partition was fitted from does where no name has changed since, as
    // HDB_CMP_ACTION_PT_INSTANCE::read_pdb_or_take() tells: the next load_records() of the stage takes it rather than
    // read the hierarchy, where it still does. Any other tree stays with the caller. One tree is kept at a time.
    void keep_alike_hierarchy(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& tree) const;
    // The tree that keep_alike_hierarchy() kept for this stage, where no load has taken it; null otherwise.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> take_back_alike_hierarchy() const;
    // The records that load_keeping_records() kept of the netlist that it made, where no load_records() has taken
    // them and no netlist has been edited since the read (cdb_netlist_change_count): they then hold that netlist's
    // atoms as it stands, in its order. Null otherwise, and for any other netlist.
    static const CDB_STORED_RECORDS* kept_records_of(const CDB_ATOM_NETLIST& netlist);
    // Lets go of the records that a load kept, if no load_records() has taken them, and of the tree kept.
    static void release_kept_records();
    // What the stage's netlist file tells before it is read: the part that its head names, as cdb_read_chip_part()
    // guesses it, and the file's size. Nothing for a stage whose netlist is not stored.
    struct NETLIST_HEAD {
        DEV_PART_ENUM part = DEV_PART_INVALID;
        std::uint64_t file_bytes = 0;
    };
    std::optional<NETLIST_HEAD> read_netlist_head() const;

    void save(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst) const;
    // Completes an interrupted save that counts as done, and discards one that does not.
    void settle() const;
    bool exists() const;
    // The files of this stage become those of the other, with the same care as a save. The stage must exist.
    void copy_to(const CMP_STAGE_DATABASE& other) const;

private:
    bool is_pending_save_intact() const;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> load(std::optional<CDB_STORED_RECORDS>* records) const;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> load_hierarchy() const;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>
    load_hierarchy(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& alike) const;
    // The hierarchy of a stage that is stored, as load_hierarchy() reads it once the stage is settled.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_stored_hierarchy() const;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>
    read_stored_hierarchy(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& alike) const;
    // Whether both files are there, without settling a pending save first.
    bool is_stored() const;
    std::optional<PDB_STAMP> read_hierarchy_stamp() const;
    void check_belongs(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const PDB_STAMP& netlist) const;
    void check_stage(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst) const;
    void check_names(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const CDB_DB_ENTRIES& entries) const;
    void check_names(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const CDB_STORED_RECORDS& records) const;
    void require_known_name(bool is_known, int atom_id) const;

    std::string m_revision;
    CMP_STAGE_ENUM m_stage;
    std::string m_hierarchy_file;
    std::string m_netlist_file;
};

// A fit records how it ended, failed or not; a synthesis copied over the fitted stage records neither. A reader that
// needs the last fit refuses such a database with the text returned here, which names its file; empty when the
// database may hold a fit.
std::string cmp_no_fit_error(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const std::string& revision);
