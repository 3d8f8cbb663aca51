// The listed flows: for each tracked block type, every configured block of that type becomes one node that takes over
// the connections of the atoms that it holds.
#pragma once

#include "comp/bsgi/bsgi_compiler_proxy.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class BSG_NETLIST;
class BSG_NODE;
class BSG_RECIPE;
class BSGI_DBCM_ICD_BLOCK_IMPORTER;
class BSGI_DBCM_PROXY;

// Which configured block (its uid) holds each atom.
class BSGI_UID_ATOM_MAP {
public:
    virtual ~BSGI_UID_ATOM_MAP() = default;

    virtual std::string get_uid(int atom_id) const = 0;
    // In the order of the lowest atom id of each.
    virtual std::vector<std::string> get_all_uids() const = 0;
    // Ascending; the type must match exactly.
    virtual std::vector<std::string> get_uids_of_type(const std::string& block_type) const = 0;
    // Ascending.
    virtual std::vector<int> get_atom_ids(const std::string& uid) const = 0;
    virtual const BSGI_ATOM_ID_ATOM_NODE_MAP& get_atom_id_node_map() const = 0;
    // One property "atom_<id>" on the block's node for each of its atoms: type, name and location.
    virtual void annotate_node(BSG_NODE* node, const std::string& uid) const;
};

class BSGI_BQ_UID_ATOM_MAP : public BSGI_UID_ATOM_MAP {
public:
    // Reads every atom's location; the block-configuration proxy must exist.
    BSGI_BQ_UID_ATOM_MAP();

    std::string get_uid(int atom_id) const override;
    std::vector<std::string> get_all_uids() const override;
    std::vector<std::string> get_uids_of_type(const std::string& block_type) const override;
    std::vector<int> get_atom_ids(const std::string& uid) const override;
    const BSGI_ATOM_ID_ATOM_NODE_MAP& get_atom_id_node_map() const override { return m_atom_id_node_map; }

private:
    void build_maps();

    BSGI_ATOM_ID_ATOM_NODE_MAP m_atom_id_node_map;
    std::map<int, std::string> m_atom_id_uid_map;
    std::map<std::string, std::string> m_uid_type_map;
    std::map<std::string, std::vector<int>> m_uid_atom_ids; // ascending ids of each uid
};

class BSGI_IP_FLOW {
public:
    virtual ~BSGI_IP_FLOW() = default;
    virtual void run() = 0;
};

class BSGI_BQ_IP_FLOW : public BSGI_IP_FLOW {
public:
    BSGI_BQ_IP_FLOW(std::string block_type, BSG_NETLIST* netlist, BSGI_DBCM_ICD_BLOCK_IMPORTER* block_importer,
                    const BSGI_UID_ATOM_MAP* uid_atom_map)
        : m_block_type(std::move(block_type)), m_netlist(netlist), m_block_importer(block_importer),
          m_uid_atom_map(uid_atom_map)
    {}

    // One recipe for each block of the type.
    void run() override;

private:
    void build_uid_recipe(BSG_RECIPE* recipe, const std::string& uid) const;

    std::string m_block_type;
    BSG_NETLIST* m_netlist;
    BSGI_DBCM_ICD_BLOCK_IMPORTER* m_block_importer;
    const BSGI_UID_ATOM_MAP* m_uid_atom_map;
};

class BSGI_IP_FLOW_MANAGER {
public:
    virtual ~BSGI_IP_FLOW_MANAGER() = default;
    virtual void run_flows(BSG_NETLIST* netlist) = 0;
    virtual void run_flow(const std::string& flow_name, BSG_NETLIST* netlist) = 0;
};

class BSGI_BQ_IP_FLOW_MANAGER : public BSGI_IP_FLOW_MANAGER {
public:
    BSGI_BQ_IP_FLOW_MANAGER();
    ~BSGI_BQ_IP_FLOW_MANAGER() override;
    BSGI_BQ_IP_FLOW_MANAGER(const BSGI_BQ_IP_FLOW_MANAGER&) = delete;
    BSGI_BQ_IP_FLOW_MANAGER& operator=(const BSGI_BQ_IP_FLOW_MANAGER&) = delete;

    // The flows in ascending order of their names, then the fixed connections of every block that they imported.
    void run_flows(BSG_NETLIST* netlist) override;
    void run_flow(const std::string& flow_name, BSG_NETLIST* netlist) override;

private:
    void collect_dbcm_block_types();

    BSGI_DBCM_PROXY* m_dbcm_proxy = nullptr;
    BSGI_BQ_UID_ATOM_MAP* m_uid_atom_map = nullptr;
    BSGI_DBCM_ICD_BLOCK_IMPORTER* m_block_importer = nullptr;
    std::set<std::string> m_block_types; // of the model's top-level blocks, collected once
};
