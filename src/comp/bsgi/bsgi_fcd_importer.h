// The nets that the device's fixed connections make between the ports of imported blocks, and a dump of how the ports
// of named blocks meet the routing.
#pragma once

#include "comp/bsgi/bsgi_ddkn_proxy.h"

#include <string>

class BSG_END_POINT;
class BSG_NETLIST;
class BSG_RECIPE;
class BSGI_DBCM_ICD_BLOCK_IMPORTER;

class BSGI_FCD_IMPORTER {
public:
    BSGI_FCD_IMPORTER(const BSGI_DBCM_ICD_BLOCK_IMPORTER* block_importer, BSG_NETLIST* netlist)
        : m_netlist(netlist), m_block_importer(block_importer)
    {}
    virtual ~BSGI_FCD_IMPORTER() = default;

    // The netlist port of a listed block port; null when the port map or the netlist lacks it.
    BSG_END_POINT* get_end_point(DEV_GLOBAL_ID re_gid) const;
    // One net for each port of the instance that drives fixed connections into other ports of the netlist, in the
    // order of the driving ports' routing elements.
    void import_block(BSG_RECIPE* recipe, std::string instance_name) const;

private:
    BSG_NETLIST* m_netlist;
    const BSGI_DBCM_ICD_BLOCK_IMPORTER* m_block_importer; // whose blocks are joined
};

class BSGI_FCD_DEBUG_DUMP {
public:
    virtual ~BSGI_FCD_DEBUG_DUMP() = default;

    void dump_block(const std::string& instance_name) const;
    void dump_port(DEV_GLOBAL_ID re_gid, const std::string& port_name, int port_type) const;
    static std::string ports_to_string(const BSGI_GID_LIST& re_gids);
};
