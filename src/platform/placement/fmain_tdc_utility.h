#pragma once

#include "platform/ids/db_input_port_type.h"

#include <vector>

class TDB_EDGE;

// An input of an atom. The default is no connection.
struct FMAIN_CONNECTION {
    int atom_id = -1;
    DB_INPUT_PORT_TYPE port_type = DB_MAX_INPUT_PORT_TYPE;
    int bus_index = 0;

    auto operator<=>(const FMAIN_CONNECTION&) const = default;
};

class FMAIN_TDB_EDGE_UTILITY {
public:
    virtual ~FMAIN_TDB_EDGE_UTILITY() = default;
    virtual FMAIN_CONNECTION get_cell_and_port_info(const TDB_EDGE* edge) const = 0;
};

// The timing netlist as placement sees it: in connections.
class FMAIN_TDC_UTILITY {
public:
    explicit FMAIN_TDC_UTILITY(const FMAIN_TDB_EDGE_UTILITY* edge_utility) : m_edge_utility(edge_utility) {}

    // Those with the worst slack of the last analysis, in ascending order.
    std::vector<FMAIN_CONNECTION> get_critical_connections() const;

private:
    const FMAIN_TDB_EDGE_UTILITY* m_edge_utility;
};
