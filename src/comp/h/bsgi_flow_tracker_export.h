// What a host of the block netlist importer calls. It opens a project whose design is fitted, then:
//
//     bsgi_init_project();
//     bsgi_import_atom_netlist(&netlist);               // an empty BSG_NETLIST
//     BSGI_FLOW_TRACKER::get_instance().add_flow("la_lab");
//     bsgi_run_listed_flows(&netlist);
//     netlist.commit_recipes_to_netlist();              // the flows only record their edits
//     bsgi_optimize_bsg_netlist(&netlist);
//     bsgi_rename_pins_to_icd_names(&netlist);
//     netlist.write_verilog(stream);                    // or dump_json_obj
//     bsgi_unload_project();
#pragma once

#include <map>
#include <string>
#include <vector>

class BSG_NETLIST;

// The block types to configure, each with how: "bcm" writes a block's configuration attributes as parameters,
// "bits" its assembled configuration bits. One tracker lives from its first use to the end of the process.
class BSGI_FLOW_TRACKER {
public:
    static BSGI_FLOW_TRACKER& get_instance();
    ~BSGI_FLOW_TRACKER() = default;
    BSGI_FLOW_TRACKER(const BSGI_FLOW_TRACKER&) = delete;
    BSGI_FLOW_TRACKER& operator=(const BSGI_FLOW_TRACKER&) = delete;

    // A "bcm" flow, or a "bits" flow once force_all_flows_to_bits was called. A name that is tracked already is an
    // internal error.
    void add_flow(std::string name);
    // An internal error for a name that is not tracked.
    std::string get_flow_type(std::string name) const;
    // In ascending byte order.
    std::vector<std::string> get_all_flows() const;
    // Flows added from now on are "bits" flows; those added before keep their type.
    void force_all_flows_to_bits() { m_force_bits = true; }
    // Back to no flows and no forcing. The importer never calls it: flows are only ever added. A test program runs many
    // tests in one process, and each of them starts from a tracker as the process first made it.
    void forget();

private:
    BSGI_FLOW_TRACKER() = default;
    void add_flow(std::string name, std::string type);

    std::map<std::string, std::string> m_flows;
    bool m_force_bits = false;
};

// Opens the importer on the current project, whose design must be fitted, and its current device; closes it again.
void bsgi_init_project();
void bsgi_unload_project();
// Fills an empty netlist with the fitted atoms, the pins and their nets.
void bsgi_import_atom_netlist(BSG_NETLIST* netlist);
// Runs the tracked flows, which record their edits in the netlist's recipes. Nothing happens while the compile has no
// block-configuration data.
void bsgi_run_listed_flows(BSG_NETLIST* netlist);
// Removes unused ground cells and bypasses buffers; the switches "bsgi_report_unconnected_input_ports" and
// "bsgi_remove_tied_off_io_buffers" print every open input and remove buffers that have one connection left.
void bsgi_optimize_bsg_netlist(BSG_NETLIST* netlist);
// Names every pin after its pad, in lower case, and makes it bidirectional.
void bsgi_rename_pins_to_icd_names(BSG_NETLIST* netlist);
// Prints the fan-in and fan-out counts of the ports of the named block instances, for developers.
void bsgi_dump_ddkn_fcd_block_info(const std::vector<const char*>& instance_names);
