#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class BSG_ANONYMOUS_NET_NAME;
class BSG_BIDIR_TIE_OFF_MANAGER_INTERFACE;
class BSG_NET;
class BSG_NETLIST;
class BSG_NODE;
class BSG_PORT;
class BSG_VERILOG_MODULE;
class BSG_VERILOG_MODULE_INSTANCE;
class BSG_VERILOG_NAME_GEN;

// Writes a netlist as one flat module: pins become its ports, nets wires, nodes instances and parameters defparams.
class BSG_NETLIST_VERILOG_GEN {
public:
    BSG_NETLIST_VERILOG_GEN(BSG_NETLIST* netlist, BSG_VERILOG_NAME_GEN* name_gen, bool use_bidir_tie_off);
    ~BSG_NETLIST_VERILOG_GEN();

    void stream_verilog(std::ostream& stream);

private:
    struct PORT_BUS;
    class PORT_BUSES;

    BSG_VERILOG_MODULE build_module(const std::vector<BSG_NODE*>& nodes);
    void choose_names(const std::vector<BSG_NODE*>& nodes);
    void write_header(std::ostream& stream) const;
    void write_pins(BSG_VERILOG_MODULE& module);
    BSG_VERILOG_MODULE_INSTANCE build_instance(const BSG_NODE* node);
    void write_nets(std::ostream& stream);
    void write_verilog_module_instance(const BSG_NODE* node, BSG_VERILOG_MODULE_INSTANCE& instance);
    std::string get_verilog_connection_str(const BSG_PORT* port);
    std::string get_direct_connection_str(const BSG_PORT* port);
    std::string next_dummy_wire();

    BSG_NETLIST* m_netlist;
    BSG_VERILOG_NAME_GEN* m_name_gen;
    bool m_use_bidir_tie_off;
    // False in the first walk of the nodes, which only creates the auxiliary nets and leaves out the names, types,
    // parameters and comments that only the text needs.
    bool m_is_writing = false;

    // These two own the auxiliary nets, and so live only while the module is being built.
    std::unique_ptr<BSG_ANONYMOUS_NET_NAME> m_dummy_wires;
    std::unique_ptr<BSG_BIDIR_TIE_OFF_MANAGER_INTERFACE> m_tie_off_manager;
    std::unique_ptr<PORT_BUSES> m_buses; // of the node in hand
    std::vector<BSG_NET*> m_named_nets;  // the netlist's nets when their names were chosen
};
