// What the pin-out file and the pin and I/O panels share.
#pragma once

#include "comp/rpt/rpt_collector.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_dev_resource_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

// The pin atom on each pad, by pad id.
class RPT_PAD_ATOMS {
public:
    // `atoms` are those of the netlist, or those of them besides its logic.
    RPT_PAD_ATOMS(std::span<const CDB_ATOM_NODE* const> atoms, const DEV_PAD_INFO& pad_info);
    // Null for an unused pad.
    const CDB_ATOM_NODE* find(int pad_id) const;

private:
    std::unordered_map<int, const CDB_ATOM_NODE*> m_atoms;
};

bool rpt_is_reportable_pin(const CDB_ATOM_NODE* atom);
bool rpt_has_location_assignment(const CDB_ATOM_NODE* pin);
// Null for an unplaced pin, and for a location that is no pad's.
const DEV_PAD* rpt_find_pad(const DEV_PAD_INFO& pad_info, const CDB_ATOM_NODE* pin);
// The pads that a package pin is bonded to.
std::vector<const DEV_PAD*> rpt_get_pads(const DEV_PAD_INFO& pad_info, const DEV_PIN& pin);
bool rpt_pad_has_any(const DEV_PAD& pad, std::initializer_list<DEV_PAD_BOOL_DATA_ENUM> data);
bool rpt_is_transceiver_pad(const DEV_PAD& pad);
// Neither zero volts nor a voltage that was never set.
bool rpt_is_powered(DEV_VOLTAGE_ENUM voltage);
// The reference voltage at a VREF pad, or at a package pin that is nothing but a VREF.
DEV_VOLTAGE_ENUM rpt_get_vref_voltage(const RPT_COLLECTOR& collector, int pin_id, int pad_id);
DEV_VOLTAGE_ENUM rpt_get_vref_pin_voltage(const RPT_COLLECTOR& collector, int pin_id);
bool rpt_has_per_pin_voltages(const RPT_COLLECTOR& collector);
bool rpt_is_dedicated_vref_pin(const DEV_PAD_INFO& pad_info, const DEV_PIN& pin);
// The data input of an output: that of its buffer, for a pad. Null when there is none.
const CDB_ATOM_ITERM* rpt_get_pin_data_input(const CDB_ATOM_NODE* pin);
