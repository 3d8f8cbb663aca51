/*
 * Maps a programming mode to supply voltages: the three active serial modes get 3.0 V and 3.3 V,
 * and any other value gets 1.8 V and 2.5 V as well.
 */
#include "platform/toolbox/cut_dev_resource_util.h"

#include "platform/netlist/cdb_chip_db_entry.h"

std::set<DEV_VOLTAGE_ENUM>
CUT_DEV_RESOURCE_UTIL::find_configuration_device_support_voltage(CDB_MGR_PROGRAMMING_MODE_ENUM mode)
{
    const bool reads_serial_flash = mode == CDB_PROGRAMMING_ACTIVE_SERIAL || mode == CDB_PROGRAMMING_ACTIVE_SERIAL_X1 ||
                                    mode == CDB_PROGRAMMING_ACTIVE_SERIAL_X4;
    if (reads_serial_flash)
        return {DEV_VOLTAGE_3_0_V, DEV_VOLTAGE_3_3_V};
    return {DEV_VOLTAGE_1_8_V, DEV_VOLTAGE_2_5_V, DEV_VOLTAGE_3_0_V, DEV_VOLTAGE_3_3_V};
}
