#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"

class CDB_ATOM_NODE;
class HDB_INSTANCE_NAME;

// What timing-driven algorithms ask of the fitter that runs them. A connection is one input of an atom.
class TDC_UTILITY {
public:
    virtual ~TDC_UTILITY() = default;

    virtual void perform_timing_analysis(bool quiet) = 0;
    virtual int get_figure_of_merit_from_tan() const = 0;
    virtual int get_slack_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                        int bus_index) const = 0;
    virtual double get_slack_ratio_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                                 int bus_index) const = 0;
    virtual double get_slack_ratio_of_connection_from_oterm_type(const CDB_ATOM_NODE* atom_node,
                                                                 DB_INPUT_PORT_TYPE input_port_type, int bus_index,
                                                                 DB_OUTPUT_PORT_TYPE output_port_type) const = 0;
    virtual void set_deletion_of_tan_timing_assignments_during_rebuild(bool delete_assignments) = 0;
    virtual bool get_reset_tdb_netlist_on_deletion() const = 0;
    virtual void set_reset_tdb_netlist_on_deletion(bool reset) = 0;
    virtual void copy_tan_timing_assignments(HDB_INSTANCE_NAME* from, HDB_INSTANCE_NAME* to) = 0;
};
