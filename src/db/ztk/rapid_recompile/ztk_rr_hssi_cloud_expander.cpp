/*
 * Sorts the transceiver atoms of two netlists by the group ids that the fitter assigned, and uses
 * the groups to enlarge a set of atoms under replacement. Construction fills one group map for
 * each netlist and one name map shared by both. A run begins with mark_lonely_groups, which
 * forgets the atoms handed out before; calls of expand then add group members to the caller's
 * working set. The changed mark on the atoms and the record of expanded nodes together keep an
 * atom from being handed out twice in a run.
 */
#include "db/ztk/rapid_recompile/ztk_rr_hssi_cloud_expander.h"

#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/project/hdb_section.h"

namespace {

// The group that the fitter gave the atom's name: made by a stage, and by the fitter in particular.
bool is_group_assignment(const HDB_OPTION* option)
{
    // An option may come without an assignment, so the pointer is tested before its type and
    // flags. Both flags must be set.
    const HDB_ASSIGNMENT* assignment = option->get_assignment();
    return assignment && assignment->get_acf_type() == ACF_TRANSCEIVER_GROUP &&
           assignment->test_flag(HDB_ASSIGNMENT::FROM_COMPILER) && assignment->test_flag(HDB_ASSIGNMENT::FROM_FITTER);
}

std::vector<int> get_group_ids(const CDB_ATOM_NODE* node)
{
    const HDB_INSTANCE_NAME* name = node->get_instance_name();
    INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
    // An atom can carry several group ids. Without a matching option the list is empty, and the
    // loops of the callers do nothing.
    std::vector<int> group_ids;
    for (const HDB_OPTION* option : name->get_options())
        if (is_group_assignment(option))
            group_ids.push_back(option->get_int_value());
    return group_ids;
}

} // namespace

ZTK_RR_HSSI_CLOUD_EXPANDER::ZTK_RR_HSSI_CLOUD_EXPANDER(const ZTK_RR_DATABASE* cmap_db, const ZTK_RR_DATABASE* pfit_db)
{
    INTERNAL_ASSERT_TEXT(cmap_db != nullptr, "cmap_db");
    INTERNAL_ASSERT_TEXT(pfit_db != nullptr, "pfit_db");
    // The kinds are checked because populate picks the target map by kind: two databases of one
    // kind would end up mixed in a single map.
    INTERNAL_ASSERT(cmap_db->get_db_type() == ZTK_RR_FIB_MANAGER::CMAP_NETLIST);
    INTERNAL_ASSERT(pfit_db->get_db_type() == ZTK_RR_FIB_MANAGER::PFIT_NETLIST);
    populate(cmap_db);
    populate(pfit_db);
}

void ZTK_RR_HSSI_CLOUD_EXPANDER::populate(const ZTK_RR_DATABASE* db)
{
    const CDB_ATOM_NETLIST* netlist = db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    GROUPS& groups = db->get_db_type() == ZTK_RR_FIB_MANAGER::CMAP_NETLIST ? m_cmap_groups : m_pfit_groups;
    for (CDB_ATOM_NODE* node : netlist->nodes())
        for (const int group_id : get_group_ids(node)) {
            // A name keeps the first id stored for it. That is enough, as expand only asks whether
            // the name is present and reads the ids from the atom itself.
            m_name_to_group_map.emplace(node->get_instance_name_id(), group_id);
            groups[group_id].push_back(node);
        }
}

ZTK_RR_HSSI_CLOUD_EXPANDER::GROUPS* ZTK_RR_HSSI_CLOUD_EXPANDER::get_groups(int netlist_kind)
{
    switch (netlist_kind) {
    case ZTK_RR_FIB_MANAGER::CMAP_NETLIST: return &m_cmap_groups;
    case ZTK_RR_FIB_MANAGER::PFIT_NETLIST: return &m_pfit_groups;
    default: return nullptr;
    }
}

void ZTK_RR_HSSI_CLOUD_EXPANDER::mark_lonely_groups(int netlist_kind)
{
    m_expanded_nodes.clear();
    const GROUPS* groups = get_groups(netlist_kind);
    INTERNAL_ASSERT_TEXT(groups != nullptr, "map != NULL");
    for (const auto& [group_id, members] : *groups)
        if (members.size() == 1) {
            ztk_debug_print("Marking HSSI atom %s changed in lonely group",
                            members.front()->get_string_hpath().c_str());
            // No other member could lead expand to this atom, so it is marked directly. The mark
            // also makes expand pass over it.
            members.front()->set_flags(ZTK_RR_CHANGED_MARK);
        }
}

int ZTK_RR_HSSI_CLOUD_EXPANDER::expand(int netlist_kind, const CDB_ATOM_NODE* node,
                                       std::vector<CDB_ATOM_NODE*>* working_set)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "atom");
    INTERNAL_ASSERT_TEXT(working_set != nullptr, "working_set");
    // Atoms whose name has no group in either netlist leave here, before their options are
    // scanned.
    if (m_name_to_group_map.count(node->get_instance_name_id()) == 0)
        return 0;
    GROUPS* groups = get_groups(netlist_kind);
    int count = 0;
    for (const int group_id : get_group_ids(node)) {
        // An unknown netlist kind yields no map. The empty iterator then only fills the place, as
        // the assertion tests the map before it compares iterators.
        const auto group = groups ? groups->find(group_id) : GROUPS::iterator{};
        INTERNAL_ASSERT_TEXT(groups && group != groups->end(), "node_vec");
        // The insertion comes last, so marked members are never recorded. In a group of A, B and C
        // with A marked, expanding A pushes B and C and answers 2; expanding B afterwards answers
        // 0.
        for (CDB_ATOM_NODE* member : group->second)
            if (!member->test_flags(ZTK_RR_CHANGED_MARK) && m_expanded_nodes.insert(member)) {
                working_set->push_back(member);
                ++count;
            }
    }
    ztk_debug_print("HSSI expandable node %d : %s expanded %d nodes", node->get_id(), node->get_string_hpath().c_str(),
                    count);
    return count;
}
