#pragma once

#include "platform/atom_mod_mgr/amm_types.h"
#include "platform/base/message.h"

#include <memory>
#include <vector>

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_ENV;
class FITCC_TDC_UTILITY;

class FITCC_ATOM_MOD_DRC_IMPL;

// Says whether a change to the netlist respects the project's preservation settings, its partitions and the atoms that
// are locked to one location. The rules are the atom-modification manager's; the implementation decides when the
// manager's information is built, and adds the rule about locked atoms.
class FITCC_ATOM_MOD_DRC {
public:
    explicit FITCC_ATOM_MOD_DRC(FITCC_ENV* env);
    ~FITCC_ATOM_MOD_DRC();
    FITCC_ATOM_MOD_DRC(const FITCC_ATOM_MOD_DRC&) = delete;
    FITCC_ATOM_MOD_DRC& operator=(const FITCC_ATOM_MOD_DRC&) = delete;

    // Queries go on answering from the old information until the next refresh.
    void indicate_that_atom_netlist_is_modified();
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
    // The atoms are those of the live environment's design.
    bool atoms_are_compatible_for_merge(const std::vector<int>& atom_ids, const char* request);
    bool atoms_are_compatible(const std::vector<int>& atom_ids, const char* request)
    {
        return atoms_are_compatible_for_merge(atom_ids, request);
    }
    bool atoms_are_compatible_for_insertion(const std::vector<int>& atom_ids, bool ignore_protection,
                                            const char* request);
    bool iterms_are_compatible_for_merge(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request);
    bool iterms_are_compatible(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request)
    {
        return iterms_are_compatible_for_merge(iterms, request);
    }

    e_AMM_ATOM_MOD_PRESERVE_LEVEL get_atom_mod_preserve_info(int atom_id);
    void set_atom_mod_preserve_info(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level);
    void profile_atom_mod_info(CDB_ATOM_NODE* atom, int* num_protected);
    void build_dont_touch_verification_sets();
    void verify_dont_touch();
    void write_cached_atom_mod_info(const char* file_name);

    AMM_ATOM_MOD_UTILITY* create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm);
    void destroy_atom_mod_utility(AMM_ATOM_MOD_UTILITY* utility);

private:
    std::unique_ptr<FITCC_ATOM_MOD_DRC_IMPL> m_impl;
};
