// The way of a strobe from the last stage of its DQS group, over a DQS bus, to the groups that it clocks.
#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <optional>
#include <span>

enum ASM_DDR_DQS_BUS_MODE : uint32_t {
    ASM_DDR_DQS_BUS_MODE_X4 = 0,
    ASM_DDR_DQS_BUS_MODE_X8 = 1,
    ASM_DDR_DQS_BUS_MODE_X16 = 2,
    ASM_DDR_DQS_BUS_MODE_X32 = 3,
    ASM_DDR_DQS_BUS_MODE_X48 = 4,
};

// One element before the bus, which has a single fan-out.
struct ASMIO_STROBE_STEP {
    std::vector<CDB_RE_TYPE> types; // any of these
    const char* wrong_type;
};

struct ASMIO_STROBE_BUS_KIND {
    CDB_RE_TYPE type;
    bool is_ndqs;
    uint32_t mode;
};

struct ASMIO_STROBE_BUS {
    const CDB_RE_NODE* node;
    bool is_ndqs;
    uint32_t mode;
    std::vector<const CDB_RE_NODE*> muxes; // the local-bus multiplexers, each with a global id
};

// From the output of a fifth-generation DQS group's delay chain through its logic to its local bus.
extern const ASMIO_STROBE_STEP k_asmio_steps_to_local_bus[4];

// Follows the output through the steps to a bus of one of the kinds. Nothing when the output is not connected; any
// other routing is an internal error.
std::optional<ASMIO_STROBE_BUS> asmio_trace_strobe(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output_port,
                                                   std::span<const ASMIO_STROBE_STEP> steps,
                                                   std::span<const ASMIO_STROBE_BUS_KIND> kinds,
                                                   const char* unknown_bus = "unknown DQSBUS fanout");

// The nodes that a routing output, which must exist, drives.
std::vector<const CDB_RE_NODE*> asmio_get_fanout_nodes(const CDB_RE_OBJECT* re_oterm);
