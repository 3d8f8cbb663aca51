// The importer's one way into the compile: the chip entry, the names of atoms, pins and nets, the current device, and
// whether the compile has block-configuration data.
#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_family.h"

#include <cstdint>
#include <map>
#include <string>

class BSG_NETLIST;
class BSG_NODE;
class BSG_PORT;
class BSGI_DDKN_PLACEMENT_PROXY;
class BSGI_DDKN_ROUTE_PROXY;
class BSGI_RE_PORTMAP_CACHE;
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;
class DEV_DIE_INFO;
class DEV_PAD;

// How the block netlist names what it is made from.
class BSGI_ATOM_NAME_PROXY {
public:
    virtual ~BSGI_ATOM_NAME_PROXY() = default;
    virtual std::string get_node_name(const CDB_ATOM_NODE* atom) const = 0;
    // Before its bus suffix is parsed, such as "d[3](n)".
    virtual std::string get_pin_name(const CDB_ATOM_NODE* pad) const = 0;
    virtual std::string get_net_name(const CDB_ATOM_OTERM* driver) const = 0;
    // The name of the atom's primitive.
    virtual std::string get_node_type(const CDB_ATOM_NODE* atom) const;
};

// Names from the hierarchy database: the paths of atoms and of their outputs.
class BSGI_ATOM_HDB_NAME_PROXY : public BSGI_ATOM_NAME_PROXY {
public:
    std::string get_node_name(const CDB_ATOM_NODE* atom) const override;
    std::string get_pin_name(const CDB_ATOM_NODE* pad) const override;
    std::string get_net_name(const CDB_ATOM_OTERM* driver) const override;
};

// There is one while a project is open (bsgi_init_project to bsgi_unload_project).
class BSGI_COMPILER_PROXY {
public:
    static BSGI_COMPILER_PROXY* get_instance();

    BSGI_COMPILER_PROXY();
    BSGI_COMPILER_PROXY(const BSGI_COMPILER_PROXY&) = delete;
    BSGI_COMPILER_PROXY& operator=(const BSGI_COMPILER_PROXY&) = delete;
    virtual ~BSGI_COMPILER_PROXY();

    virtual DEV_FAMILY_ENUM get_internal_family() const = 0;
    virtual DEV_FAMILY_ENUM get_base_family() const = 0;
    virtual const BSGI_ATOM_NAME_PROXY* get_atom_name_proxy() const = 0;
    // The user's name of the atom's location; empty without block-configuration data.
    virtual std::string get_user_location_string(const CDB_ATOM_NODE* atom) const;
    virtual CDB_CHIP_DB_ENTRY* get_chip_db_entry() const = 0;
    virtual std::string get_design_name() const = 0;
    // The compile has block-configuration data, so that its blocks can be configured.
    virtual bool bcm_data_available() const;

private:
    static BSGI_COMPILER_PROXY* s_instance;
};

// The current device: its die with the views of its placement and routing graphs, and the port maps of its blocks.
class BSGI_DEV_PROXY {
public:
    static BSGI_DEV_PROXY* get_instance();

    BSGI_DEV_PROXY();
    BSGI_DEV_PROXY(const BSGI_DEV_PROXY&) = delete;
    BSGI_DEV_PROXY& operator=(const BSGI_DEV_PROXY&) = delete;
    virtual ~BSGI_DEV_PROXY();

    // The pad at which a pad atom is placed.
    const DEV_PAD* get_pad(const CDB_ATOM_NODE* atom) const;
    DEV_DIE_INFO* get_die_info() const { return m_die_info; }

    BSGI_DDKN_PLACEMENT_PROXY* m_placement_proxy = nullptr;
    BSGI_DDKN_ROUTE_PROXY* m_route_proxy = nullptr;
    BSGI_RE_PORTMAP_CACHE* m_re_portmap_cache = nullptr;

private:
    static BSGI_DEV_PROXY* s_instance;

    DEV_DIE_INFO* m_die_info = nullptr;
};

class BSGI_COMPILER_PROXY_IMPL : public BSGI_COMPILER_PROXY {
public:
    BSGI_COMPILER_PROXY_IMPL() = default;

    DEV_FAMILY_ENUM get_internal_family() const override;
    DEV_FAMILY_ENUM get_base_family() const override;
    const BSGI_ATOM_NAME_PROXY* get_atom_name_proxy() const override { return &m_name_proxy; }
    std::string get_user_location_string(const CDB_ATOM_NODE* atom) const override;
    CDB_CHIP_DB_ENTRY* get_chip_db_entry() const override { return m_chip; }
    std::string get_design_name() const override;
    bool bcm_data_available() const override;

    // Stored after construction, so nothing that runs while the proxy is built can ask for it.
    void set_chip_db_entry(CDB_CHIP_DB_ENTRY* chip) { m_chip = chip; }

private:
    CDB_CHIP_DB_ENTRY* m_chip = nullptr;
    BSGI_ATOM_HDB_NAME_PROXY m_name_proxy;
    BSGI_DEV_PROXY m_dev_proxy;
};

// Every atom of the compile by its id.
class BSGI_ATOM_ID_ATOM_NODE_MAP {
public:
    BSGI_ATOM_ID_ATOM_NODE_MAP();
    virtual ~BSGI_ATOM_ID_ATOM_NODE_MAP() = default;

    CDB_ATOM_NODE* get_atom_node(int id) const;

private:
    std::map<int, CDB_ATOM_NODE*> m_id_node_map;
};

// Finds the nodes and ports that the atom import made for atoms and their terminals.
class BSGI_ATOM_NETLIST_ADAPTER {
public:
    explicit BSGI_ATOM_NETLIST_ADAPTER(BSG_NETLIST* netlist) : m_netlist(netlist) {}
    virtual ~BSGI_ATOM_NETLIST_ADAPTER() = default;

    BSG_NODE* get_bsg_node(const CDB_ATOM_NODE* atom) const;
    BSG_PORT* get_bsg_port(const CDB_ATOM_ITERM* iterm) const;
    BSG_PORT* get_bsg_port(const CDB_ATOM_OTERM* oterm) const;
    // The port of the node made from that port type and bit; `port_name` is where such a port is normally found.
    static BSG_PORT* find_port(const BSG_NODE* node, int port_type, int bus_index, const char* property_key,
                               const std::string& port_name);

private:
    template <class TERM>
    BSG_PORT* get_term_port(const TERM* term, const char* property_key) const;

    BSG_NETLIST* m_netlist;
};

// The keys of the properties that the atom import writes.
inline constexpr const char* k_bsgi_atom_id_key = "atom_id";
inline constexpr const char* k_bsgi_location_key = "location";
inline constexpr const char* k_bsgi_input_port_type_key = "db_input_port_type";
inline constexpr const char* k_bsgi_output_port_type_key = "db_output_port_type";
inline constexpr const char* k_bsgi_icd_name_key = "icd_name";
