// Questions about the blocks of a transceiver channel.
#pragma once

#include "platform/netlist/cdb_atom_type.h"
#include "platform/netlist/cdb_types.h"

class CUT_HSSI_UTIL {
public:
    static constexpr int NO_MODE = -1;

    // The mode in which the block meets the core; NO_MODE for an atom that is no such block.
    static int get_mode(const CDB_ATOM_NODE* atom);
    // The bit of the block's interface that the input uses. Buses are connected straight.
    static int get_remapped_bus_index(const CDB_ATOM_ITERM* input);

    // The first neighbour of that kind, or null.
    static const CDB_ATOM_NODE* find_driver(const CDB_ATOM_NODE* atom, CDB_ATOM_BASIC_TYPE kind);
    static const CDB_ATOM_NODE* find_driven(const CDB_ATOM_NODE* atom, CDB_ATOM_BASIC_TYPE kind);

    static const CDB_ATOM_NODE* get_rx_pll_from_rx_pma(const CDB_ATOM_NODE* pma)
    {
        return find_driver(pma, CDB_KIND_HSSI_PLL);
    }
    static const CDB_ATOM_NODE* get_rx_pcs_from_rx_pma(const CDB_ATOM_NODE* pma)
    {
        return find_driven(pma, CDB_KIND_HSSI_RX_PCS);
    }
    static const CDB_ATOM_NODE* get_clock_divider_from_tx_pma(const CDB_ATOM_NODE* pma)
    {
        return find_driver(pma, CDB_KIND_HSSI_CLOCK_DIVIDER);
    }
    static const CDB_ATOM_NODE* get_cmu_pll_from_tx_pma(const CDB_ATOM_NODE* pma)
    {
        return find_driver(get_clock_divider_from_tx_pma(pma), CDB_KIND_HSSI_PLL);
    }
    static const CDB_ATOM_NODE* get_clock_divider_from_cmu_pll(const CDB_ATOM_NODE* pll)
    {
        return find_driven(pll, CDB_KIND_HSSI_CLOCK_DIVIDER);
    }
};
