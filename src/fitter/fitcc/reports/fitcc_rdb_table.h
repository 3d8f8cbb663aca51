// The fitter's log of netlist changes, which becomes the report's netlist-optimisations table.
#pragma once

#include "platform/netlist/cdb_atom_type.h"
#include "platform/netlist/cdb_types.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class FITCC_ENV;
class RDB_TABLE_OBJECT;

// The fitter step that made a change.
enum e_FITCC_RDB_TABLE_LIST : int {
    FITCC_NO_TABLE = 0,
    FITCC_OE_DUPLICATION_TABLE = 1,
    FITCC_PHYSICAL_SYNTHESIS_TABLE = 2,
    FITCC_REGISTER_PACKING_TABLE = 3,
    FITCC_LCELL_INSERTION_TABLE = 4,
    FITCC_PLACEMENT_TABLE = 5,
    FITCC_MANUAL_LOGIC_DUPLICATION_TABLE = 6,
    FITCC_IO_REGISTER_OPTIMIZATION_TABLE = 7,
    FITCC_BRACKWEN_TABLE = 8,
    FITCC_POWER_OPTIMIZATION_TABLE = 9,
    FITCC_PLL_MERGING_TABLE = 10,
    FITCC_MAX_TABLE = 11,
};

enum FITCC_RDB_TABLE_ACTION_ENUM : int {
    FITCC_RDB_NO_ACTION = 0,
    FITCC_RDB_CREATED = 1,
    FITCC_RDB_DELETED = 2,
    FITCC_RDB_MODIFIED = 3,
    FITCC_RDB_DUPLICATED = 4,
    FITCC_RDB_INVERTED = 5,
    FITCC_RDB_PACKED_REGISTER = 6,
    FITCC_RDB_RETIMED_REGISTER = 7,
    FITCC_RDB_PIPELINED_ASYNCHRONOUS_SIGNAL = 8,
    FITCC_RDB_MERGED_REGISTER = 9,
    FITCC_RDB_GLITCH_ABSORB_PIPELINE = 10,
    FITCC_RDB_MERGED_PLL = 11,
    FITCC_RDB_MERGED = 12,
    FITCC_RDB_MAX_ACTION = 13,
};

enum FITCC_RDB_TABLE_REASON_ENUM : int {
    FITCC_RDB_NO_REASON = 0,
    FITCC_RDB_LOCATION_ASSIGNMENT = 1,
    FITCC_RDB_FAST_INPUT_REGISTER_ASSIGNMENT = 2,
    FITCC_RDB_FAST_OUTPUT_REGISTER_ASSIGNMENT = 3,
    FITCC_RDB_FAST_OUTPUT_ENABLE_REGISTER_ASSIGNMENT = 4,
    FITCC_RDB_FAST_OCT_REGISTER_ASSIGNMENT = 5,
    FITCC_RDB_TIMING_OPTIMIZATION = 6,
    FITCC_RDB_ROUTABILITY_OPTIMIZATION = 7,
    FITCC_RDB_CARRY_CHAIN_LEGALIZATION = 8,
    FITCC_RDB_MANUAL_LOGIC_DUP_ASSIGNMENT = 9,
    FITCC_RDB_BRACKWEN_REGISTER_PIPELINING = 10,
    FITCC_RDB_RETIRED_REASON = 11,
    FITCC_RDB_MIGRATION = 12,
    FITCC_RDB_POWER_REDUCTION = 13,
    FITCC_RDB_PLL_SOURCE_SYNCHRONOUS_ASSIGNMENT = 14,
    FITCC_RDB_AREA_OPTIMIZATION = 15,
    FITCC_RDB_PLL_USAGE_OPTIMIZATION = 16,
    FITCC_RDB_FITTER_PERIPHERY_PLACEMENT = 17,
    FITCC_RDB_MAX_REASON = 18,
};

// The name under which the report shows an atom: that of its preferred output, or its own when it has no output.
HDB_INSTANCE_NAME* fitcc_get_report_name(const CDB_ATOM_NODE* atom);

// One row. Rows are numbered as they are built, over the whole process; a copy keeps the number.
class FITCC_RDB_NETLIST_MOD {
public:
    FITCC_RDB_NETLIST_MOD() = default;
    // Without an operation or a reason, the row takes the table's when it is added. Only FITCC_RDB_MERGED_PLL looks at
    // the last four arguments, and needs either the two nodes or the two outputs.
    FITCC_RDB_NETLIST_MOD(const HDB_INSTANCE_NAME* node_name, CDB_WYSIWYG_TYPE wys_type,
                          FITCC_RDB_TABLE_ACTION_ENUM action, e_FITCC_RDB_TABLE_LIST operation = FITCC_NO_TABLE,
                          FITCC_RDB_TABLE_REASON_ENUM reason = FITCC_RDB_NO_REASON,
                          const CDB_ATOM_NODE* source_node = nullptr, const CDB_ATOM_NODE* dest_node = nullptr,
                          const CDB_ATOM_OTERM* source_oterm = nullptr, const CDB_ATOM_OTERM* dest_oterm = nullptr);

    e_FITCC_RDB_TABLE_LIST get_operation() const { return m_operation; }
    FITCC_RDB_TABLE_ACTION_ENUM get_action() const { return m_action; }
    FITCC_RDB_TABLE_REASON_ENUM get_reason() const { return m_reason; }
    unsigned get_index() const { return m_index; }
    unsigned get_indent_size() const { return m_indent_size; }
    HDB_NAME_ID get_node_name_id() const { return m_node_name_id; }
    HDB_INSTANCE_NAME* get_node_name() const;
    DB_OUTPUT_PORT_TYPE get_output_port() const { return m_output_port; }
    HDB_INSTANCE_NAME* get_dest_node_name() const; // null when there is no destination
    CDB_WYSIWYG_TYPE get_dest_wys_type() const { return m_dest_wys_type; }
    DB_INPUT_PORT_TYPE get_dest_input_port() const { return m_dest_input_port; }
    DB_OUTPUT_PORT_TYPE get_dest_output_port() const { return m_dest_output_port; }
    // Empty without a port.
    std::string get_port_str() const;
    std::string get_dest_port_str() const;

    void set_operation(e_FITCC_RDB_TABLE_LIST operation) { m_operation = operation; }
    void set_reason(FITCC_RDB_TABLE_REASON_ENUM reason) { m_reason = reason; }
    void set_output_port(DB_OUTPUT_PORT_TYPE port) { m_output_port = port; }
    void set_dest_node(const HDB_INSTANCE_NAME* name);
    void set_dest_wys_type(CDB_WYSIWYG_TYPE type) { m_dest_wys_type = type; }
    void set_dest_input_port(DB_INPUT_PORT_TYPE port) { m_dest_input_port = port; }
    void set_dest_output_port(DB_OUTPUT_PORT_TYPE port) { m_dest_output_port = port; }

    // The keypoint names of a merged PLL or of a merged PLL output.
    const std::string& get_miu_source_entity_name() const { return m_miu_source_entity_name; }
    const std::string& get_miu_dest_entity_name() const { return m_miu_dest_entity_name; }
    const std::string& get_miu_source_inst_name() const { return m_miu_source_inst_name; }
    const std::string& get_miu_dest_inst_name() const { return m_miu_dest_inst_name; }
    const std::string& get_miu_source_oport_inst_name() const { return m_miu_source_oport_inst_name; }
    const std::string& get_miu_dest_oport_inst_name() const { return m_miu_dest_oport_inst_name; }

    // An internal error unless action, reason and operation are all set.
    void check_is_complete() const;

private:
    friend class FITCC_RDB_TABLE;

    void name_merged_keypoints(const CDB_ATOM_NODE* source_node, const CDB_ATOM_NODE* dest_node,
                               const CDB_ATOM_OTERM* source_oterm, const CDB_ATOM_OTERM* dest_oterm);

    static unsigned s_static_index;

    e_FITCC_RDB_TABLE_LIST m_operation = FITCC_NO_TABLE;
    FITCC_RDB_TABLE_ACTION_ENUM m_action = FITCC_RDB_NO_ACTION;
    FITCC_RDB_TABLE_REASON_ENUM m_reason = FITCC_RDB_NO_REASON;
    HDB_NAME_ID m_node_name_id = 0;
    CDB_WYSIWYG_TYPE m_wys_type = CDB_MAXIMUM_WYSIWYG_TYPE_ENUM;
    DB_OUTPUT_PORT_TYPE m_output_port = DB_MAX_OUTPUT_PORT_TYPE;
    HDB_NAME_ID m_dest_node_name_id = 0;
    CDB_WYSIWYG_TYPE m_dest_wys_type = CDB_MAXIMUM_WYSIWYG_TYPE_ENUM;
    DB_INPUT_PORT_TYPE m_dest_input_port = DB_MAX_INPUT_PORT_TYPE;
    DB_OUTPUT_PORT_TYPE m_dest_output_port = DB_MAX_OUTPUT_PORT_TYPE;
    unsigned m_indent_size = 0;
    std::string m_miu_source_entity_name;
    std::string m_miu_dest_entity_name;
    std::string m_miu_source_inst_name;
    std::string m_miu_dest_inst_name;
    std::string m_miu_source_oport_inst_name;
    std::string m_miu_dest_oport_inst_name;
    unsigned m_index = 0;
};

// By node name, then in the order of building.
struct FITCC_RDB_NETLIST_MOD_COMPARATOR {
    bool operator()(const FITCC_RDB_NETLIST_MOD& lhs, const FITCC_RDB_NETLIST_MOD& rhs) const;
};

// In the order of building.
struct FITCC_RDB_NETLIST_MOD_CHRONO_COMPARATOR {
    bool operator()(const FITCC_RDB_NETLIST_MOD* lhs, const FITCC_RDB_NETLIST_MOD* rhs) const;
};

// A step sets its operation, brackets its work with push_reason and pop_reason, adds rows and flushes. Destroying the
// table flushes too. A row that undoes or repeats a node's last one is folded into it.
class FITCC_RDB_TABLE {
public:
    explicit FITCC_RDB_TABLE(const FITCC_ENV* env);
    FITCC_RDB_TABLE(const FITCC_RDB_TABLE&) = default;
    FITCC_RDB_TABLE& operator=(const FITCC_RDB_TABLE&) = default;
    ~FITCC_RDB_TABLE();

    void set_fitcc_rdb_table_algorithm(e_FITCC_RDB_TABLE_LIST operation) { m_current_operation = operation; }
    void push_reason(FITCC_RDB_TABLE_REASON_ENUM reason);
    void pop_reason();
    FITCC_RDB_TABLE_REASON_ENUM get_current_reason() const;

    void add_netlist_modification(const FITCC_RDB_NETLIST_MOD& row);
    // Does nothing while no operation is set.
    void place_this_atom_in_fitcc_rdb_table(const CDB_ATOM_NODE* atom, FITCC_RDB_TABLE_ACTION_ENUM action);

    bool table_has_data() const { return m_netlist_mods && !m_netlist_mods->empty(); }
    // Both forget the rows and the operation, and keep the reasons.
    void clear();
    void flush();

    // What earlier flushes wrote into the report's current folder; null when there is nothing.
    static RDB_TABLE_OBJECT* get_rdb_table();

private:
    using ROW_SET = std::set<FITCC_RDB_NETLIST_MOD, FITCC_RDB_NETLIST_MOD_COMPARATOR>;

    void set_up_report_table();
    bool fold_into_previous_row(const FITCC_RDB_NETLIST_MOD& netlist_mod);
    std::vector<const FITCC_RDB_NETLIST_MOD*> get_rows_in_report_order() const;
    void exercise_rewrite_rules(const std::string& node_path);

    std::optional<ROW_SET> m_netlist_mods;
    e_FITCC_RDB_TABLE_LIST m_current_operation = FITCC_NO_TABLE;
    std::vector<FITCC_RDB_TABLE_REASON_ENUM> m_reasons;
    const FITCC_ENV* m_env;
};
