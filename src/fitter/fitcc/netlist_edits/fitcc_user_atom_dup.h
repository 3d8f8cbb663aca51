#pragma once

#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/message.h"
#include "platform/base/text.h"

#include <functional>
#include <optional>

class AMM_ATOM_MOD_UTILITY;
class FITCC_DESIGN;
class HDB_ASSIGNMENT;

// Carries out the DUPLICATE_ATOM assignments: each gives its target a copy of its source, named by its value. An
// assignment that cannot be followed costs a warning at most.
class FITCC_USER_ATOM_DUP {
public:
    explicit FITCC_USER_ATOM_DUP(FITCC_ENV* env);
    ~FITCC_USER_ATOM_DUP();
    FITCC_USER_ATOM_DUP(const FITCC_USER_ATOM_DUP&) = delete;
    FITCC_USER_ATOM_DUP& operator=(const FITCC_USER_ATOM_DUP&) = delete;

    // False only when there is an assignment and timing-driven compilation is off.
    bool work();

private:
    struct REQUEST;

    bool is_family_supported() const;
    bool has_duplication_assignments() const;
    bool process_assignments_to(const CDB_ATOM_NODE* atom);
    bool process_assignment(const std::string& source_name, const CDB_ATOM_OTERM* target_oterm, HDB_ASSIGNMENT* assign);
    bool prepare_for_first_assignment();
    void record_duplication(const REQUEST& request, CDB_ATOM_OTERM* driver);

    // These answer the output that now drives the target, or null.
    CDB_ATOM_OTERM* perform_duplication(const REQUEST& request);
    CDB_ATOM_OTERM* perform_duplication_new_api(const REQUEST& request);
    CDB_ATOM_OTERM* connect_to_existing_copy(const REQUEST& request, CDB_ATOM_OTERM* existing);

    bool may_modify(const REQUEST& request, const std::function<bool()>& test);
    HDB_INSTANCE_NAME* create_copy_name(const REQUEST& request) const;
    void file_row(const CDB_ATOM_OTERM* source, const CDB_ATOM_OTERM* copy);
    void warn_of_single_fanout(const REQUEST& request) const;
    void warn(MSG_PTR warning, const CDB_ATOM_NODE* atom) const;
    void show_connections(const char* title, const CDB_ATOM_NODE* atom_node) const;

    void populate_string_to_oterm_map();
    void set_string_to_oterm_map(const std::string& name, CDB_ATOM_OTERM* atom_oterm);
    CDB_ATOM_OTERM* get_string_to_oterm_map(const std::string& name) const;
    // A name that was created from no other is its own root.
    std::string get_root_created_from_name(std::string name) const;
    static CDB_ATOM_OTERM* get_source_oterm(const CDB_ATOM_NODE* atom_node, const std::string& name);
    static int get_number_of_fanouts(const CDB_ATOM_NODE* atom);

    FITCC_ENV* m_fitcc_env;
    FITCC_DESIGN* m_fitcc_design;
    FITCC_RDB_TABLE m_rdb_table;
    AMM_ATOM_MOD_UTILITY* m_amu = nullptr; // without one, the design makes the copies
    GEN_STRING_MAP<CDB_ATOM_OTERM*> m_string_to_oterm_map;
    bool m_first_assignment = true;
    std::optional<int> m_last_tested_atom_id;
    bool m_last_test_allowed = false;
    int m_num_duplicated = 0;
    bool m_show_connections;
    bool m_show_all_debug_msgs;
};
