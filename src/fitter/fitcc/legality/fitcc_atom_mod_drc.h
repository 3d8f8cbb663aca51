#pragma once

#include "platform/atom_mod_mgr/amm_types.h"
#include "platform/base/message.h"

#include <memory>
#include <vector>

class AMM_ATOM_MOD_MANAGER;
class AMM_ATOM_MOD_UTILITY;
class AMM_CUSTOM_RULE;
class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_DESIGN;
class FITCC_ENV;
class FITCC_TDC_UTILITY;

// Says whether a change to the netlist respects the project's preservation settings, its partitions and the atoms that
// are locked to one location. The rules are the atom-modification manager's; this class decides when the manager's
// information is built, and adds the rule about locked atoms.
class FITCC_ATOM_MOD_DRC {
public:
    explicit FITCC_ATOM_MOD_DRC(FITCC_ENV* env);
    ~FITCC_ATOM_MOD_DRC();
    FITCC_ATOM_MOD_DRC(const FITCC_ATOM_MOD_DRC&) = delete;
    FITCC_ATOM_MOD_DRC& operator=(const FITCC_ATOM_MOD_DRC&) = delete;

    // Queries go on answering from the old information until the next refresh.
    void indicate_that_atom_netlist_is_modified() { m_is_built = false; }
    void refresh_if_necessary(bool use_timing_rules);
    void refresh_if_necessary(const FITCC_TDC_UTILITY* tdc_utility) { refresh_if_necessary(tdc_utility != nullptr); }
    bool needs_fresh_tdb_for_rebuild() const;
    void update_partition_boundary_info();
    void update_atom_mod_info_for_duplicated_atom(CDB_ATOM_NODE* new_atom, CDB_ATOM_NODE* source_atom);

    // The last four arguments go to the manager, which explains a refusal through them.
    bool atom_mod_allowed_for_operation(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request = nullptr,
                                        AMM_REASON_SET* reasons = nullptr, std::vector<MSG_PTR>* messages = nullptr,
                                        bool verbose = false);
    bool atom_mod_allowed_for_operation(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op,
                                        const char* request = nullptr, AMM_REASON_SET* reasons = nullptr,
                                        std::vector<MSG_PTR>* messages = nullptr, bool verbose = false);
    bool atom_mod_allowed_for_operation(const CDB_ATOM_ITERM* iterm, e_AMM_ATOM_MOD_OPS op,
                                        const char* request = nullptr, AMM_REASON_SET* reasons = nullptr,
                                        std::vector<MSG_PTR>* messages = nullptr, bool verbose = false);
    // Every atom must allow the modification, and they must be fit to merge.
    bool atom_mod_allowed_for_operation(const std::vector<int>& atom_ids, e_AMM_ATOM_MOD_OPS op,
                                        const char* request = nullptr, AMM_REASON_SET* reasons = nullptr,
                                        std::vector<MSG_PTR>* messages = nullptr, bool verbose = false);
    bool is_atom_dont_touch(int atom_id, e_AMM_ATOM_MOD_OPS op) { return !atom_mod_allowed_for_operation(atom_id, op); }

    bool atoms_are_compatible_for_merge(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request);
    bool atoms_are_compatible_for_merge(const std::vector<int>& atom_ids, const char* request);
    bool atoms_are_compatible(const std::vector<int>& atom_ids, const char* request);
    bool atoms_are_compatible_for_insertion(const std::vector<int>& atom_ids, bool ignore_protection,
                                            const char* request);
    bool iterms_are_compatible_for_merge(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request);
    bool iterms_are_compatible(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request);

    e_AMM_ATOM_MOD_PRESERVE_LEVEL get_atom_mod_preserve_info(int atom_id);
    void set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level);
    void profile_atom_mod_info(CDB_ATOM_NODE* atom, int* num_protected);
    void build_dont_touch_verification_sets();
    void verify_dont_touch();
    void write_cached_atom_mod_info(const char* file_name);

    AMM_ATOM_MOD_UTILITY* create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm);
    void destroy_atom_mod_utility(AMM_ATOM_MOD_UTILITY* utility);

private:
    struct STATISTICS {
        int timing_rebuilds = 0;
        int frees = 0;
        int needless_refreshes = 0;
        int full_builds = 0;
        int lite_builds = 0;
        int incremental_rebuilds = 0;
    };
    struct DONT_TOUCH_COUNT {
        int dont_touch_les = 0;
        int les = 0;
        int dont_touch_registers = 0;
        int registers = 0;
    };

    // The manager, with its information built.
    AMM_ATOM_MOD_MANAGER* get_atom_mod();
    void build_atom_mod_info(bool full_build_requested);
    void rebuild(bool use_timing_rules);
    void free_atom_mod_data();
    DONT_TOUCH_COUNT count_number_of_dont_touch_les();
    void verify_incremental_amm_info();
    std::vector<CDB_ATOM_NODE*> get_atoms(const std::vector<int>& atom_ids) const;

    FITCC_ENV* m_fitcc_env;
    FITCC_DESIGN* m_fitcc_design = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    AMM_ATOM_MOD_MANAGER* m_atom_mod = nullptr; // shared by the whole process
    std::unique_ptr<AMM_CUSTOM_RULE> m_locked_lab_rule;
    STATISTICS m_statistics;
    bool m_use_incremental_rebuilds = false;
    bool m_is_built = false; // and no change of the netlist was reported since
};
