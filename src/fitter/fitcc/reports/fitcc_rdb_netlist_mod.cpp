/*
 * Holds the record of one netlist change: which node, what was done, in which operation and why,
 * and optionally the port and the destination. Nodes are kept as name ids and merged PLL keypoints
 * as text, so reporting a row does not need the atoms. Construction stamps a running index on the
 * row, while reason and operation may be filled in later and are verified by check_is_complete.
 * The two comparators order rows by node name for storage and by index for replay.
 */
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/miu_keypoint_names.h"

namespace {

// A merged output is shown below the PLL that it belongs to.
constexpr unsigned k_merged_output_indent = 3;

} // namespace

// Prefers the name of the atom's preferred output and falls back to the atom's own name when there
// is no such output or it is unnamed.
HDB_INSTANCE_NAME* fitcc_get_report_name(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_OTERM* output = atom->get_preferred_oterm();
    HDB_INSTANCE_NAME* name = output ? output->get_instance_name() : nullptr;
    return name ? name : atom->get_instance_name();
}

// Nothing here resets the counter, so indexes keep rising from one table to the next and give the
// order in which rows were built.
unsigned FITCC_RDB_NETLIST_MOD::s_static_index = 0;

FITCC_RDB_NETLIST_MOD::FITCC_RDB_NETLIST_MOD(const HDB_INSTANCE_NAME* node_name, CDB_WYSIWYG_TYPE wys_type,
                                             FITCC_RDB_TABLE_ACTION_ENUM action, e_FITCC_RDB_TABLE_LIST operation,
                                             FITCC_RDB_TABLE_REASON_ENUM reason, const CDB_ATOM_NODE* source_node,
                                             const CDB_ATOM_NODE* dest_node, const CDB_ATOM_OTERM* source_oterm,
                                             const CDB_ATOM_OTERM* dest_oterm)
    : m_operation(operation), m_action(action), m_reason(reason), m_node_name_id(HDB_NAME_MGR::get_iname_id(node_name)),
      m_wys_type(wys_type), m_index(s_static_index++)
{
    INTERNAL_ASSERT(node_name != 0);
    // Only the action has to be valid from the start; the table can still supply a missing reason
    // or operation.
    INTERNAL_ASSERT(0 < int(action) && int(action) < FITCC_RDB_MAX_ACTION);
    if (action == FITCC_RDB_MERGED_PLL)
        name_merged_keypoints(source_node, dest_node, source_oterm, dest_oterm);
}

// Takes either two nodes or two outputs, never a mixture, and the assertions enforce this. Only
// the output form sets an indent, which is how make_report_row recognizes it.
void FITCC_RDB_NETLIST_MOD::name_merged_keypoints(const CDB_ATOM_NODE* source_node, const CDB_ATOM_NODE* dest_node,
                                                  const CDB_ATOM_OTERM* source_oterm, const CDB_ATOM_OTERM* dest_oterm)
{
    INTERNAL_ASSERT((source_node != 0) || (source_oterm != 0));
    if (source_oterm) {
        INTERNAL_ASSERT((source_node == 0) && (dest_node == 0));
        INTERNAL_ASSERT(dest_oterm != 0);
        m_indent_size = k_merged_output_indent;
        m_miu_source_oport_inst_name = miu_get_kpt_pin_name(source_oterm);
        m_miu_dest_oport_inst_name = miu_get_kpt_pin_name(dest_oterm);
        return;
    }
    INTERNAL_ASSERT((source_oterm == 0) && (dest_oterm == 0));
    INTERNAL_ASSERT(dest_node != 0);
    m_miu_source_entity_name = miu_get_kpt_entity_name(source_node);
    m_miu_dest_entity_name = miu_get_kpt_entity_name(dest_node);
    m_miu_source_inst_name = miu_get_kpt_instance_name(source_node);
    m_miu_dest_inst_name = miu_get_kpt_instance_name(dest_node);
}

HDB_INSTANCE_NAME* FITCC_RDB_NETLIST_MOD::get_node_name() const
{
    return HDB_NAME_MGR::get_iname(m_node_name_id);
}

HDB_INSTANCE_NAME* FITCC_RDB_NETLIST_MOD::get_dest_node_name() const
{
    return HDB_NAME_MGR::get_iname(m_dest_node_name_id);
}

void FITCC_RDB_NETLIST_MOD::set_dest_node(const HDB_INSTANCE_NAME* name)
{
    m_dest_node_name_id = HDB_NAME_MGR::get_iname_id(name);
}

// The maximum port value stands for "no port" and gives an empty string before the atom type is
// looked at. With a port set, the type must be a real one, since port names are looked up per
// type.
std::string FITCC_RDB_NETLIST_MOD::get_port_str() const
{
    if (m_output_port == DB_MAX_OUTPUT_PORT_TYPE)
        return {};
    INTERNAL_ASSERT(m_wys_type != CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    return cdb_get_atom_type_info(m_wys_type).get_port_name(m_output_port);
}

std::string FITCC_RDB_NETLIST_MOD::get_dest_port_str() const
{
    // An input port takes precedence when both an input and an output are set.
    const bool has_input = m_dest_input_port != DB_MAX_INPUT_PORT_TYPE;
    if (!has_input && m_dest_output_port == DB_MAX_OUTPUT_PORT_TYPE)
        return {};
    INTERNAL_ASSERT(m_dest_wys_type != CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    const CDB_ATOM_TYPE_INFO& type = cdb_get_atom_type_info(m_dest_wys_type);
    return has_input ? type.get_port_name(m_dest_input_port) : type.get_port_name(m_dest_output_port);
}

// The bounds are exclusive at both ends, so the "no" and "max" markers fail. Whoever indexes the
// report's text arrays with these values depends on that.
void FITCC_RDB_NETLIST_MOD::check_is_complete() const
{
    const int action = m_action;
    const int reason = m_reason;
    const int operation = m_operation;
    INTERNAL_ASSERT(FITCC_RDB_NO_ACTION < action && action < FITCC_RDB_MAX_ACTION);
    INTERNAL_ASSERT(FITCC_RDB_NO_REASON < reason && reason < FITCC_RDB_MAX_REASON);
    INTERNAL_ASSERT(FITCC_NO_TABLE < operation && operation < FITCC_MAX_TABLE);
}

// Rows of one node end up side by side in the order in which they were built, for instance indexes
// 4, 9 and 12. fold_into_previous_row relies on this to find the latest one.
bool FITCC_RDB_NETLIST_MOD_COMPARATOR::operator()(const FITCC_RDB_NETLIST_MOD& lhs,
                                                  const FITCC_RDB_NETLIST_MOD& rhs) const
{
    if (lhs.get_node_name_id() != rhs.get_node_name_id())
        return lhs.get_node_name()->compare(rhs.get_node_name()) < 0;
    return std::pair(lhs.get_index(), lhs.get_action()) < std::pair(rhs.get_index(), rhs.get_action());
}

bool FITCC_RDB_NETLIST_MOD_CHRONO_COMPARATOR::operator()(const FITCC_RDB_NETLIST_MOD* lhs,
                                                         const FITCC_RDB_NETLIST_MOD* rhs) const
{
    // Two different rows must not share an index, but a sort may compare a row with itself.
    INTERNAL_ASSERT_TEXT(lhs == rhs || lhs->get_index() != rhs->get_index(), "lhs_index != rhs_index");
    return lhs->get_index() < rhs->get_index();
}
