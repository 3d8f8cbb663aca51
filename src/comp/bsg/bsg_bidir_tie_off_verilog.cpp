#include "comp/bsg/bsg_bidir_tie_off_verilog.h"

#include "comp/bsg/bsg_end_point_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_verilog.h"
#include "comp/bsg/bsg_verilog_name_gen.h"

namespace {

// Each rail's shared net is the first that its namer creates; the separate nets follow.
constexpr std::size_t k_first_separate_net = 1;

} // namespace

BSG_BIDIR_TIE_OFF_MANAGER::BSG_BIDIR_TIE_OFF_MANAGER(BSG_NETLIST* netlist, BSG_VERILOG_NAME_GEN* name_gen)
    : m_netlist(netlist), m_name_gen(name_gen), m_gnd("bidir_gnd", netlist), m_vcc("bidir_vcc", netlist)
{}

void BSG_BIDIR_TIE_OFF_MANAGER::write_tie_off_assigns(BSG_VERILOG_MODULE& module)
{
    for (const std::string& net_name : m_gnd.namer.get_created_names())
        module.add_assign(verilog_name(net_name), "1'b0");
    for (const std::string& net_name : m_vcc.namer.get_created_names())
        module.add_assign(verilog_name(net_name), "1'b1");
}

std::string BSG_BIDIR_TIE_OFF_MANAGER::get_tie_off_connection(const BSG_PORT* port)
{
    const BSG_PORT::CONNECTION_TYPE type = port->get_connection_type();
    if (type != BSG_PORT::VCC && type != BSG_PORT::GND)
        return {};

    RAIL& rail = type == BSG_PORT::VCC ? m_vcc : m_gnd;
    if (port->get_properties()->has_int_key("needs_separate_net"))
        return verilog_name(rail.namer.next_name());
    return port->get_direction() == BSG_END_POINT::INOUT ? verilog_name(rail.shared_net) : std::string();
}

void BSG_BIDIR_TIE_OFF_MANAGER::replay()
{
    m_gnd.namer.replay_from(k_first_separate_net);
    m_vcc.namer.replay_from(k_first_separate_net);
}

// A name that is free among the nets may still be the Verilog name of a pin, a node or a hierarchical net.
std::string BSG_BIDIR_TIE_OFF_MANAGER::verilog_name(const std::string& net_name) const
{
    return std::string(m_name_gen->get_plain_net_name(m_netlist->lookup_net(net_name)));
}
