// Questions about the atoms of clock-data-recovery channels. Like the other utilities it has no state and serves every
// family.
#pragma once

#include "platform/ids/db_output_port_type.h"
#include "platform/netlist/cdb_types.h"

#include <string>

// Periods are picoseconds, and 0 when they are not known. A serial clock carries two bits in each period.
class CUT_CDR_UTIL {
public:
    static int rx_get_serclk_period(const CDB_ATOM_NODE* receiver);
    // The reference clock of the clock recovery unit.
    static int rx_get_cruclk_period(const CDB_ATOM_NODE* receiver);
    static int rx_get_clkout_period(const CDB_ATOM_NODE* receiver);
    static int tx_get_serclk_period(const CDB_ATOM_NODE* transmitter);
    static int tx_get_coreclk_period(const CDB_ATOM_NODE* transmitter);

    // The first clock of an ordinary PLL, which is the serial clock of the oldest transmitters.
    static int tx_pll_get_output_period(const CDB_ATOM_NODE* pll);
    static int cmu_pll_get_input_period(const CDB_ATOM_NODE* pll);
    static int cmu_pll_get_output_period(const CDB_ATOM_NODE* pll);
    // The port is DB_DIGITAL_REF_CLOCK_OUT or DB_CORE_CLOCK_OUT.
    static int cmuclk_div_get_output_period(const CDB_ATOM_NODE* divider, DB_OUTPUT_PORT_TYPE port);

    // The voltage that a common-mode setting gives; any other text stays as it is.
    static std::string rx_atom_vcm_to_true_vcm(const std::string& setting);
    static std::string tx_atom_vcm_to_true_vcm(const std::string& setting);
};
