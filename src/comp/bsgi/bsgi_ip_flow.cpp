/*
 * Replaces groups of atoms by nodes for the configured blocks that hold them. The manager sets up
 * the model proxy, the map between atoms and block uids, and the block importer, which all flows
 * share. Each flow then handles one block type: for every uid of that type it imports the block,
 * annotates its node and builds a recipe from its atoms. Fixed connections between blocks come
 * last, once the flows have made their nodes.
 */
#include "comp/bsgi/bsgi_ip_flow.h"

#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsg/bsg_recipe_export.h"
#include "comp/bsgi/bsgi_dbcm_importer.h"
#include "comp/bsgi/bsgi_ddkn_proxy.h"
#include "comp/bsgi/bsgi_u2b2_portmap.h"
#include "comp/h/bsgi_flow_tracker_export.h"
#include "platform/base/internal_error.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <iostream>

void BSGI_UID_ATOM_MAP::annotate_node(BSG_NODE* node, const std::string& uid) const
{
    const BSGI_COMPILER_PROXY* proxy = BSGI_COMPILER_PROXY::get_instance();
    const BSGI_ATOM_NAME_PROXY* names = proxy->get_atom_name_proxy();
    for (const int id : get_atom_ids(uid)) {
        const CDB_ATOM_NODE* atom = get_atom_id_node_map().get_atom_node(id);
        // The value reads "type name location"; the location and the space before it are dropped
        // when the user gave none.
        std::string value = names->get_node_type(atom) + " " + names->get_node_name(atom);
        if (const std::string location = proxy->get_user_location_string(atom); !location.empty())
            value += " " + location;
        node->get_properties()->set_string("atom_" + std::to_string(id), value);
    }
}

BSGI_BQ_UID_ATOM_MAP::BSGI_BQ_UID_ATOM_MAP()
{
    build_maps();
}

// Finds each atom's block through its placement. A block enters the maps just when an atom lies on
// it, so a configured block without atoms gets no node from the flows.
void BSGI_BQ_UID_ATOM_MAP::build_maps()
{
    const CDB_ATOM_NETLIST* atom_netlist = BSGI_COMPILER_PROXY::get_instance()->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist != NULL);
    for (const CDB_ATOM_NODE* atom : atom_netlist->nodes()) {
        const DEV_GLOBAL_ID gid = atom->get_location_index();
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const DBCM_INTENT_INSTANCE* instance =
            BSGI_DEV_PROXY::get_instance()->m_placement_proxy->get_intent_instance(gid);
        // Atoms outside a named configured block are left out, and get_uid() must not be asked
        // about them.
        if (instance == nullptr || instance->get_name().empty())
            continue;
        const std::string& uid = instance->get_name();
        m_atom_id_uid_map[atom->get_id()] = uid;
        m_uid_type_map[uid] = instance->get_type().cname();
    }
    // Walking the map by atom id, not the netlist by node, is what makes each uid's list
    // ascending.
    for (const auto& [id, uid] : m_atom_id_uid_map)
        m_uid_atom_ids[uid].push_back(id);
}

std::string BSGI_BQ_UID_ATOM_MAP::get_uid(int atom_id) const
{
    const auto found = m_atom_id_uid_map.find(atom_id);
    INTERNAL_ASSERT_TEXT(found != m_atom_id_uid_map.end(),
                         "m_atom_id_uid_map.find(atom_id) != m_atom_id_uid_map.end()");
    return found->second;
}

std::vector<std::string> BSGI_BQ_UID_ATOM_MAP::get_all_uids() const
{
    std::vector<std::string> uids;
    std::set<std::string> emitted;
    // The set drops repeats while the vector keeps first-seen order: atoms 3, 5 and 7 in blocks B,
    // A and B give B, A.
    for (const auto& entry : m_atom_id_uid_map)
        if (emitted.insert(entry.second).second)
            uids.push_back(entry.second);
    return uids;
}

std::vector<std::string> BSGI_BQ_UID_ATOM_MAP::get_uids_of_type(const std::string& block_type) const
{
    std::vector<std::string> uids;
    for (const auto& [uid, type] : m_uid_type_map)
        if (type == block_type)
            uids.push_back(uid);
    return uids;
}

std::vector<int> BSGI_BQ_UID_ATOM_MAP::get_atom_ids(const std::string& uid) const
{
    const auto found = m_uid_atom_ids.find(uid);
    return found == m_uid_atom_ids.end() ? std::vector<int>() : found->second;
}

void BSGI_BQ_IP_FLOW::run()
{
    for (const std::string& uid : m_uid_atom_map->get_uids_of_type(m_block_type)) {
        // The recipe is complete before it joins the netlist's recipes, which take over its
        // ownership.
        auto recipe = std::make_unique<BSG_RECIPE>();
        build_uid_recipe(recipe.get(), uid);
        m_netlist->get_recipe_vector()->add_recipe(std::move(recipe));
    }
}

void BSGI_BQ_IP_FLOW::build_uid_recipe(BSG_RECIPE* recipe, const std::string& uid) const
{
    const std::vector<int> ids = m_uid_atom_map->get_atom_ids(uid);
    std::cout << "BLOCK_IMPORT: " << uid << " ";
    for (const int id : ids)
        std::cout << id << " ";
    std::cout << "\n";

    // The import and the atoms write to one local recipe, so it can be printed as a whole before
    // it is appended to the caller's.
    BSG_RECIPE local_recipe;
    // The node must exist first, because both the annotation and the recipe generator work on it.
    BSG_NODE* dest_node = m_block_importer->import_block(uid, m_netlist, &local_recipe);
    INTERNAL_ASSERT(dest_node);
    m_uid_atom_map->annotate_node(dest_node, uid);
    const BSGI_U2B2_PORTMAP_RECIPE_GEN recipe_gen(dest_node, &local_recipe, m_block_importer);
    for (const int id : ids)
        recipe_gen.add_atom_recipe(m_uid_atom_map->get_atom_id_node_map().get_atom_node(id));
    std::cout << local_recipe.to_string();
    recipe->add_recipe(local_recipe);
}

BSGI_BQ_IP_FLOW_MANAGER::BSGI_BQ_IP_FLOW_MANAGER()
{
    // The proxy comes first: the uid map reads the model while it is being constructed, and so
    // does the collection of block types.
    m_dbcm_proxy = new BSGI_DBCM_PROXY;
    m_uid_atom_map = new BSGI_BQ_UID_ATOM_MAP;
    m_block_importer = new BSGI_DBCM_ICD_BLOCK_IMPORTER;
    collect_dbcm_block_types();
}

BSGI_BQ_IP_FLOW_MANAGER::~BSGI_BQ_IP_FLOW_MANAGER()
{
    // Deleted in reverse order of creation, so the proxy outlives the objects built on top of it.
    delete m_block_importer;
    delete m_uid_atom_map;
    delete m_dbcm_proxy;
}

void BSGI_BQ_IP_FLOW_MANAGER::run_flows(BSG_NETLIST* netlist)
{
    for (const std::string& name : BSGI_FLOW_TRACKER::get_instance().get_all_flows())
        run_flow(name, netlist);
    // This waits for the last flow because a fixed connection may join blocks of different types,
    // and both ends need their nodes.
    m_block_importer->import_fcd_connections(netlist);
}

void BSGI_BQ_IP_FLOW_MANAGER::run_flow(const std::string& flow_name, BSG_NETLIST* netlist)
{
    // A flow's name is itself the block type to import, so it has to match a type of the model
    // exactly.
    if (!m_block_types.contains(flow_name))
        INTERNAL_ERROR_FMT("{} is not a valid block type in DBCM", flow_name);
    BSGI_BQ_IP_FLOW flow(flow_name, netlist, m_block_importer, m_uid_atom_map);
    flow.run();
}

// The model does not change while the manager lives, so its types are collected once, not for every flow.
void BSGI_BQ_IP_FLOW_MANAGER::collect_dbcm_block_types()
{
    const DBCM_DEVICE& device = BSGI_DBCM_PROXY::get_instance()->get_chip()->get_device();
    for (auto entry = device.top_level_intent_instance_begin(); entry != device.top_level_intent_instance_end();
         ++entry)
        m_block_types.insert(entry->second.get_type().cname());
}

void bsgi_run_listed_flows(BSG_NETLIST* netlist)
{
    // Without block-configuration data the netlist is left untouched, and no manager is built.
    if (!BSGI_COMPILER_PROXY::get_instance()->bcm_data_available())
        return;
    BSGI_BQ_IP_FLOW_MANAGER manager;
    manager.run_flows(netlist);
    std::cout << std::flush;
}
