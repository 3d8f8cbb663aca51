#include "fitter/fitcc/netlist_edits/fitcc_amm_utility_callback.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/placement/fitcc_placement_director.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

FITCC_RDB_TABLE_ACTION_ENUM get_table_action(AMM_ATOM_MOD_ACTION_ENUM action, const CDB_ATOM_NODE* atom)
{
    switch (action) {
    case AMM_ACTION_DUPLICATE: return FITCC_RDB_DUPLICATED;
    case AMM_ACTION_CREATE: return FITCC_RDB_CREATED;
    case AMM_ACTION_DELETE: return FITCC_RDB_DELETED;
    case AMM_ACTION_MODIFY: return FITCC_RDB_MODIFIED;
    case AMM_ACTION_MERGE: return atom && atom->is_ff() ? FITCC_RDB_MERGED_REGISTER : FITCC_RDB_MERGED;
    }
    INTERNAL_ERROR("Unknown AMM_ATOM_MOD_ACTION_ENUM");
}

std::pair<e_FITCC_RDB_TABLE_LIST, FITCC_RDB_TABLE_REASON_ENUM> get_step_and_reason(AMM_OPERATION_ENUM operation)
{
    switch (operation) {
    case AMM_OPERATION_MANUAL_DUPLICATION:
        return {FITCC_MANUAL_LOGIC_DUPLICATION_TABLE, FITCC_RDB_MANUAL_LOGIC_DUP_ASSIGNMENT};
    case AMM_OPERATION_PLACEMENT: return {FITCC_PLACEMENT_TABLE, FITCC_RDB_FITTER_PERIPHERY_PLACEMENT};
    case AMM_OPERATION_PHYSICAL_SYNTHESIS: return {FITCC_REGISTER_PACKING_TABLE, FITCC_RDB_TIMING_OPTIMIZATION};
    default: return {FITCC_NO_TABLE, FITCC_RDB_NO_REASON}; // the table's own
    }
}

} // namespace

FITCC_AMM_UTILITY_CALLBACK::FITCC_AMM_UTILITY_CALLBACK(FITCC_DESIGN* design, FITCC_RDB_TABLE* table)
    : m_fitcc_env(FITCC_ENV::get_env()), m_fitcc_design(design), m_rdb_table(table)
{
    INTERNAL_ASSERT(m_fitcc_design);
    INTERNAL_ASSERT(m_fitcc_env);
}

void FITCC_AMM_UTILITY_CALLBACK::on_atom_modified(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other,
                                                  AMM_OPERATION_ENUM operation, AMM_ATOM_MOD_ACTION_ENUM action,
                                                  DB_OUTPUT_PORT_TYPE port_type)
{
    if (m_rdb_table)
        file_row(atom, other, operation, action, port_type);

    switch (action) {
    case AMM_ACTION_DUPLICATE:
        check_library_cell(atom);
        insert_atom(atom);
        break;
    case AMM_ACTION_CREATE: insert_atom(atom); break;
    case AMM_ACTION_DELETE:
    case AMM_ACTION_MERGE:
        note_change(other);
        m_fitcc_design->delete_atom(atom, false);
        m_fitcc_env->get_atom_netlist()->delete_node(atom);
        break;
    case AMM_ACTION_MODIFY: note_change(atom); break;
    }
}

void FITCC_AMM_UTILITY_CALLBACK::file_row(const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* other,
                                          AMM_OPERATION_ENUM operation, AMM_ATOM_MOD_ACTION_ENUM action,
                                          DB_OUTPUT_PORT_TYPE port_type) const
{
    const FITCC_RDB_TABLE_ACTION_ENUM table_action = get_table_action(action, atom);
    if (table_action == FITCC_RDB_MODIFIED)
        return;

    // A duplication is filed under the original, a merge under the atom that goes.
    const bool is_duplication = action == AMM_ACTION_DUPLICATE;
    const CDB_ATOM_NODE* rdb_node = is_duplication ? other : atom;
    const CDB_ATOM_NODE* rdb_dest_node = is_duplication ? atom : other;
    INTERNAL_ASSERT(rdb_node);

    const auto [step, reason] = get_step_and_reason(operation);
    FITCC_RDB_NETLIST_MOD row(fitcc_get_report_name(rdb_node), rdb_node->get_wysiwyg_type(), table_action, step,
                              reason);
    if (is_duplication || action == AMM_ACTION_MERGE) {
        INTERNAL_ASSERT(port_type != DB_MAX_OUTPUT_PORT_TYPE);
        INTERNAL_ASSERT(rdb_dest_node);
        row.set_output_port(port_type);
        row.set_dest_node(fitcc_get_report_name(rdb_dest_node));
        row.set_dest_wys_type(rdb_dest_node->get_wysiwyg_type());
        row.set_dest_output_port(port_type);
    }
    m_rdb_table->add_netlist_modification(row);
}

// On a structured ASIC every atom is a cell of the library. A copy has the original's among its parameters.
void FITCC_AMM_UTILITY_CALLBACK::check_library_cell(const CDB_ATOM_NODE* atom) const
{
    if (!m_fitcc_env->get_device()->is_structured_asic_family())
        return;
    const int dev_cl_id = atom->get_or(CGA_INT_CELL_ID, DEV_ILLEGAL_CL_ID);
    INTERNAL_ASSERT(dev_cl_id != DEV_ILLEGAL_CL_ID);
}

void FITCC_AMM_UTILITY_CALLBACK::insert_atom(CDB_ATOM_NODE* atom) const
{
    m_fitcc_design->insert_atom(atom, true);
    if (FITCC_PLACEMENT_DIRECTOR* director = FITCC_PLACEMENT_DIRECTOR::get_director())
        director->indicate_atom_was_added_to_netlist(atom->get_id(), nullptr, nullptr);
}

void FITCC_AMM_UTILITY_CALLBACK::note_change(const CDB_ATOM_NODE* atom) const
{
    if (atom)
        m_fitcc_env->indicate_that_atom_netlist_is_modified(atom->get_id(), false);
}
