#pragma once

#include "comp/bsg/bsg_anonymous_net_name.h"

#include <string>

class BSG_PORT;
class BSG_VERILOG_MODULE;
class BSG_VERILOG_NAME_GEN;

// Verilog does not allow a constant on an inout port; a tie-off manager supplies a constantly driven net instead.
class BSG_BIDIR_TIE_OFF_MANAGER_INTERFACE {
public:
    virtual ~BSG_BIDIR_TIE_OFF_MANAGER_INTERFACE() = default;

    // Drives all tie-off nets; to be called after the last get_tie_off_connection.
    virtual void write_tie_off_assigns(BSG_VERILOG_MODULE& module) = 0;
    // The net to connect in place of the port's constant; empty for a port that needs none.
    virtual std::string get_tie_off_connection(const BSG_PORT* port) = 0;
    // From here on, the ports get the nets that they got from the first call on, in the same order.
    virtual void replay() = 0;
};

class BSG_NULL_BIDIR_TIE_OFF_MANAGER final : public BSG_BIDIR_TIE_OFF_MANAGER_INTERFACE {
public:
    void write_tie_off_assigns(BSG_VERILOG_MODULE&) override {}
    std::string get_tie_off_connection(const BSG_PORT*) override { return {}; }
    void replay() override {}
};

// Tied inout ports share one power and one ground net; a tied port with the integer property "needs_separate_net" gets
// a net of its own, whatever its direction. The nets are in the netlist for as long as the manager lives.
class BSG_BIDIR_TIE_OFF_MANAGER final : public BSG_BIDIR_TIE_OFF_MANAGER_INTERFACE {
public:
    BSG_BIDIR_TIE_OFF_MANAGER(BSG_NETLIST* netlist, BSG_VERILOG_NAME_GEN* name_gen);

    void write_tie_off_assigns(BSG_VERILOG_MODULE& module) override;
    std::string get_tie_off_connection(const BSG_PORT* port) override;
    void replay() override;

private:
    struct RAIL {
        RAIL(const char* prefix, BSG_NETLIST* netlist) : namer(prefix, netlist), shared_net(namer.next_name()) {}

        BSG_ANONYMOUS_NET_NAME namer;
        std::string shared_net;
    };

    std::string verilog_name(const std::string& net_name) const;

    BSG_NETLIST* m_netlist;
    BSG_VERILOG_NAME_GEN* m_name_gen;
    RAIL m_gnd;
    RAIL m_vcc;
};
