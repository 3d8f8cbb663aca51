// The block-configuration model of the fitted design as block nodes: the proxy through which the importer reads the
// model and its port map, and the importer of configured blocks.
#pragma once

#include <map>
#include <memory>
#include <string>

class BSG_NETLIST;
class BSG_NODE;
class BSG_RECIPE;
class DBCM_CHIP;
class DBCM_DB_MANAGER;
class DBCM_INSTANCE;
class DBCM_INTENT;
class IHC_PORT;
class U2B2_PORT_MAP_DB;

// Exists while the listed flows run, or while the block information is dumped.
class BSGI_DBCM_PROXY {
public:
    static BSGI_DBCM_PROXY* get_instance();

    BSGI_DBCM_PROXY();
    BSGI_DBCM_PROXY(const BSGI_DBCM_PROXY&) = delete;
    BSGI_DBCM_PROXY& operator=(const BSGI_DBCM_PROXY&) = delete;
    virtual ~BSGI_DBCM_PROXY();

    DBCM_CHIP* get_chip() const { return m_dbcm_chip; }
    const U2B2_PORT_MAP_DB* get_port_map_db() const { return m_port_map_db.get(); }

private:
    static BSGI_DBCM_PROXY* s_instance;

    DBCM_DB_MANAGER* m_dbcm_db_manager = nullptr;
    DBCM_CHIP* m_dbcm_chip = nullptr; // the manager's
    std::unique_ptr<U2B2_PORT_MAP_DB> m_port_map_db;
};

// Makes one node for each configured block, once per run of the flows, and joins them along the fixed connections.
class BSGI_DBCM_ICD_BLOCK_IMPORTER {
public:
    BSGI_DBCM_ICD_BLOCK_IMPORTER() = default;
    virtual ~BSGI_DBCM_ICD_BLOCK_IMPORTER() = default;

    // The block's node, made at the first call; the edits that wait for the recipes go into `recipe`.
    BSG_NODE* import_block(const std::string& uid, BSG_NETLIST* netlist, BSG_RECIPE* recipe);
    // The same with a recipe of its own, which joins the netlist's recipes.
    BSG_NODE* import_block_recipe(const std::string& uid, BSG_NETLIST* netlist);
    // One recipe for each block imported, in the order of their uids.
    void import_fcd_connections(BSG_NETLIST* netlist) const;

private:
    static void add_block_ports(BSG_NODE* node, const DBCM_INTENT& intent);
    static void add_block_port(BSG_NODE* node, const IHC_PORT& port);
    static void add_port_inversions(BSG_NODE* node, BSG_RECIPE* recipe);
    static void import_bcm_parameters(BSG_NODE* node, const DBCM_INSTANCE& flattened);
    static void import_cram_data(BSG_NODE* node, const DBCM_INSTANCE& instance, const DBCM_CHIP& chip);

    std::map<std::string, BSG_NODE*> m_uid_node_map;
};
