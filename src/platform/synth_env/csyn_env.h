// The surroundings that physical synthesis works in: a host derives an environment from CSYN_ENV, and the expert
// that the environment hands out reads and edits the netlist only through it.
#pragma once

#include "platform/atom_mod_mgr/amm_types.h"
#include "platform/base/message.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_family.h"

#include <memory>
#include <string>
#include <vector>

enum DEV_PART_ENUM : int;

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class CSYN_EXPERT_INTERFACE;
class HDB_CMP_ACTION_PT_INSTANCE;
class TDC_UTILITY;

class CSYN_ENV {
public:
    // The environment works on the chip entry of the given index.
    CSYN_ENV(CMP_FACADE* cmp, int chip_index);
    virtual ~CSYN_ENV();
    CSYN_ENV(const CSYN_ENV&) = delete;
    CSYN_ENV& operator=(const CSYN_ENV&) = delete;

    // A timing utility for the expert, who owns it; false when none could be set up.
    virtual bool create_tdc_utility(std::unique_ptr<TDC_UTILITY>* result, int flags) = 0;
    virtual CDB_ATOM_NETLIST* get_atom_netlist() const { return m_atom_netlist; }
    CMP_FACADE* get_cmp() const { return m_cmp; }

    // Atoms by id: ids without an atom answer null.
    virtual std::string get_atom_name(int atom_id) const = 0;
    virtual CDB_ATOM_NODE* get_atom(int atom_id) const = 0;
    virtual int get_num_atom_ids() const = 0;
    // The expert's edits. A copy from duplicate_oterm is not yet in the netlist: the expert inserts it.
    virtual bool insert_atom(CDB_ATOM_NODE* atom, bool flag) = 0;
    virtual void delete_atom(CDB_ATOM_NODE* atom) = 0;
    virtual CDB_ATOM_NODE* duplicate_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE usage) = 0;

    // The placement grid.
    virtual int get_grid_width() const = 0;
    virtual int get_grid_height() const = 0;
    // How many places of the die can take an atom of the type.
    virtual int get_num_sites_of_atom_type(int wysiwyg_type) const = 0;
    virtual int get_element_at(int x, int y, int z) const = 0;

    DEV_FAMILY_ENUM get_internal_family_code() const;
    virtual DEV_FAMILY_ENUM get_base_family() const = 0;
    CDB_CHIP_DB_ENTRY* get_chip_db_entry() const { return m_chip; }
    const std::string& get_project_name() const;

    // The rules of the atom-modification manager, as the environment applies them.
    virtual bool atom_mod_refused(int atom_id, e_AMM_ATOM_MOD_OPS op) = 0;
    virtual bool atom_mod_allowed_for_oterm(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* request,
                                            AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose) = 0;
    virtual bool atom_mod_allowed_for_atom(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request,
                                           AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose) = 0;

    // The environment keeps the expert until it is freed; a second request answers the same one.
    CSYN_EXPERT_INTERFACE* get_fsyn_expert();
    void free_fsyn_expert();

    virtual float get_distance(int x1, int y1, int x2, int y2) const = 0;
    virtual void get_progress_range(int* start_percent, int* end_percent) const = 0;
    int get_current_partition_id() const { return 0; }
    virtual DEV_PART_ENUM get_part() const = 0;
    // The copy named `first` takes the assignments of the original named `second`.
    virtual void set_options_for_duplicated_name(const std::string& first, const std::string& second) = 0;
    // What the expert is asked to do, as "|STEP(KEY=VALUE:...)".
    virtual const char* get_option_string() const = 0;
    virtual bool insert_atom_second_form(CDB_ATOM_NODE* atom, bool flag) { return insert_atom(atom, flag); }

protected:
    // What set_options_for_duplicated_name does on the environment's netlist: the atom named `copy` takes the options
    // of the one named `original`. Nothing happens where either name is not in the netlist.
    void duplicate_options_by_name(const std::string& copy, const std::string& original) const;

    CMP_FACADE* m_cmp;
    int m_chip_index;
    CDB_CHIP_DB_ENTRY* m_chip = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    HDB_CMP_ACTION_PT_INSTANCE* m_cap = nullptr;

private:
    std::unique_ptr<CSYN_EXPERT_INTERFACE> m_expert;
};
