// The interface of the library "atom_mod_mgr". Its users bind it by name and do not link it.
#pragma once

#include "platform/atom_mod_mgr/amm_types.h"
#include "platform/base/message.h"
#include "platform/ids/db_output_port_type.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AMM_ATOM_MOD_MANAGER;
class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;
class HDB_SHORT_PATHS;

// A rule from outside, which protects outputs through AMM_ATOM_MOD_MANAGER::mark_oterm at every build.
class AMM_CUSTOM_RULE {
public:
    virtual ~AMM_CUSTOM_RULE() = default;
    virtual bool process_atoms_with_lab_constraints(AMM_ATOM_MOD_MANAGER* amm) = 0;
};

class AMM_UTILITY_CALLBACK {
public:
    virtual ~AMM_UTILITY_CALLBACK() = default;
    // For a duplication, `atom` is the copy, which the callback enters in the netlist, and `other` the original.
    virtual void on_atom_modified(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, AMM_OPERATION_ENUM operation,
                                  AMM_ATOM_MOD_ACTION_ENUM action, DB_OUTPUT_PORT_TYPE port_type) = 0;
};

// Edits the netlist within the manager's rules and reports each edit.
class AMM_ATOM_MOD_UTILITY {
public:
    virtual ~AMM_ATOM_MOD_UTILITY() = default;

    virtual void set_callback(std::unique_ptr<AMM_UTILITY_CALLBACK> callback) = 0;
    // Says on whose behalf the next edits are made, which also decides the rules that they must keep.
    virtual void set_operation(AMM_OPERATION_ENUM operation) = 0;
    // While this is on, the edits only answer whether they would be made.
    virtual void set_check_only(bool check_only) = 0;

    // Copies a register or a logic cell with its inputs and without loads. Without a name, one is derived from the
    // original's. The utility does not add the copy to the netlist: that is up to the callback, or else to the caller.
    virtual bool duplicate_atom(CDB_ATOM_NODE* atom, CDB_ATOM_NODE** copy, HDB_INSTANCE_NAME* name = nullptr) = 0;
    // Moves the inputs of the destination from one output to the other. False when it has none on the old output.
    virtual bool move_fanouts(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm, CDB_ATOM_NODE* destination) = 0;
};

// Knows which atoms the project's settings and partitions protect against which modifications.
class AMM_ATOM_MOD_MANAGER {
public:
    virtual ~AMM_ATOM_MOD_MANAGER() = default;

    // Starts over with this netlist and the placement that it has now; the partition manager may be null.
    virtual void attach(CDB_ATOM_NETLIST* netlist, BPM_BOUNDARY_PORT_MANAGER* partitions) = 0;
    // Without timing analysis there is nothing for the timing rules to protect.
    virtual void set_timing_off() = 0;
    // A rule stays the caller's, who withdraws it before deleting it.
    virtual void register_custom_rule(AMM_CUSTOM_RULE* rule) = 0;
    virtual void withdraw_custom_rule(AMM_CUSTOM_RULE* rule) = 0;

    // The protection sets. A build judges the outputs as the design stands at the build, though it may judge them only
    // when they are first read; outputs that appear after a build are judged when they are first asked about.
    virtual void build(bool with_timing_rules) = 0;
    virtual void rebuild_incrementally() = 0;
    virtual void free_information() = 0;
    virtual bool is_valid() const = 0;
    virtual bool has_timing_information() const = 0;
    virtual void update_partition_boundary_info() = 0;
    // The copy inherits the protection of the original.
    virtual void note_duplicate(const CDB_ATOM_NODE* copy, const CDB_ATOM_NODE* original) = 0;
    virtual void mark_oterm(const CDB_ATOM_OTERM* oterm, e_AMM_PROTECTION_REASON reason) = 0;
    virtual AMM_REASON_SET get_protection(const CDB_ATOM_OTERM* oterm) = 0;

    // A refusal adds its reasons to the set and a new message to the list, where these are given, and is traced under
    // the name of the request when `verbose` is set.
    virtual bool atom_mod_allowed(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_OPS op, const char* request = nullptr,
                                  AMM_REASON_SET* reasons = nullptr, std::vector<MSG_PTR>* messages = nullptr,
                                  bool verbose = false) = 0;
    virtual bool atom_mod_allowed(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* request = nullptr,
                                  AMM_REASON_SET* reasons = nullptr, std::vector<MSG_PTR>* messages = nullptr,
                                  bool verbose = false) = 0;
    virtual bool atoms_share_partition(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request) = 0;
    // Atoms can become one only when the user asked for the same protection for all of them.
    virtual bool atoms_share_protection(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request) = 0;
    // Inputs can become one only when they carry the same signal.
    virtual bool iterms_share_source(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request) = 0;

    virtual e_AMM_ATOM_MOD_PRESERVE_LEVEL get_preserve_level(int atom_id) const = 0;
    virtual void set_preserve_level(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level) = 0;
    // Counts the atom's protected outputs into `num_protected`.
    virtual void profile_atom(const CDB_ATOM_NODE* atom, int* num_protected) = 0;

    // Notes the untouchable atoms with their inputs; finding one gone or rewired later is an internal error.
    virtual void record_dont_touch_atoms() = 0;
    virtual void verify_dont_touch_atoms() = 0;

    // The connection records of the last fit, by input terminal. A terminal is known by its atom's name, its port and
    // its index, so a record also finds the terminal in a netlist of a later compile. A lookup answers null when the
    // terminal has no record; a creation answers the record that the terminal has, or a new one. A record stays where
    // it is for the manager's life.
    virtual AMM_ITERM_INFO* get_iterm_info(const CDB_ATOM_ITERM* iterm) = 0;
    virtual AMM_ITERM_INFO* create_iterm_info(const CDB_ATOM_ITERM* iterm) = 0;
    // The same for a caller that goes through the terminals atom by atom, so that the atom's name, as
    // get_iterm_atom_name() answers it, is made once for all of them.
    virtual AMM_ITERM_INFO* create_iterm_info(const CDB_ATOM_ITERM* iterm, std::string_view atom_name) = 0;
    // And so that the atom is found among the records by that name once for all of them: the atom answered for the
    // name, made when it has no record yet, takes the records of its terminals. It holds while the records are
    // neither read nor cleared.
    virtual AMM_RECORDED_ATOM find_or_add_iterm_atom(std::string_view atom_name) = 0;
    virtual AMM_ITERM_INFO* create_iterm_info(const CDB_ATOM_ITERM* iterm, AMM_RECORDED_ATOM atom) = 0;
    // The name of the terminal's atom under which its record is kept.
    virtual std::string get_iterm_atom_name(const CDB_ATOM_ITERM* iterm) const = 0;
    // The same in place of what `name` held, in its room, for a caller that names atom after atom.
    virtual void get_iterm_atom_name(const CDB_ATOM_ITERM* iterm, std::string* name) const = 0;
    // The same for a caller that names the atoms of one netlist one after another, whose names stay as they are
    // meanwhile: `paths` keeps the path of the last atom's parent, which the atoms of a block share.
    virtual void get_iterm_atom_name(const CDB_ATOM_ITERM* iterm, std::string* name, HDB_SHORT_PATHS& paths) const = 0;
    virtual bool has_iterm_info() const = 0;
    // Saves the records as those of a stage's database; false, and the user is told, when the file cannot be written.
    // A load for the post-synthesis stage finds those of the last fit.
    virtual bool write_iterm_info(const char* database_type) = 0;
    // The same in two steps, for a caller that has checks to finish meanwhile. The first, which may run on another
    // thread while nothing changes the records, writes their file under a name of its own, which a stop at an internal
    // error removes; the second, where write_iterm_info() would be called, gives it its name, and answers and tells as
    // write_iterm_info() does. No records, or a path that names no regular file, are left to the second alone.
    virtual void write_iterm_info_ahead(const char* database_type) = 0;
    virtual bool commit_iterm_info(const char* database_type) = 0;
    // Makes ahead the order in which the next write takes the records, for a caller that meanwhile changes what the
    // records hold on another thread. No record may be made while it runs.
    virtual void order_iterm_info_for_write() = 0;
    // Starts that order further ahead, for a caller that makes records on this thread meanwhile: the work answered,
    // which may run on any thread, orders the atoms that hold records now, and the order then sorts only the atoms
    // added since. The work must end before the records are ordered, written, read or cleared.
    virtual std::function<void()> start_ordering_iterm_info() = 0;

    virtual void dump(const std::string& file_name) = 0;
    // Saves the preservation levels for a later compile, under the default name when none is given.
    virtual void write_cached_information(const char* name) = 0;
    // Both, kept beside a partition's database under its base name instead of the revision's. The load answers false
    // when nothing is stored there; the save, when the records cannot be written.
    virtual bool load_from_disk(const std::string& base_name) = 0;
    virtual bool save_to_disk(const std::string& base_name) = 0;

    // The manager keeps a utility until it is given back.
    virtual AMM_ATOM_MOD_UTILITY* create_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm) = 0;
    virtual void destroy_utility(AMM_ATOM_MOD_UTILITY* utility) = 0;
};

extern "C" {
// There is one live manager, at one address for the whole process. Creating and destroying it only start it afresh.
AMM_ATOM_MOD_MANAGER* amm_create(e_AMM_MODE mode, CDB_ATOM_NETLIST* netlist, BPM_BOUNDARY_PORT_MANAGER* partitions);
AMM_ATOM_MOD_MANAGER* amm_get_instance();
void amm_destroy();
// An independent manager with what an earlier compile cached under the database type: its preservation levels and its
// connection records. Null when it left neither; without a type, an empty manager.
AMM_ATOM_MOD_MANAGER* amm_create_from_disk(const char* name);
void amm_free(AMM_ATOM_MOD_MANAGER* manager);
}
