/*
 * Derives one voltage for each I/O bank from the I/O standards of the placed pads and pins and
 * writes the results to the chip entry. A first pass over the cells gathers the banks in a map and
 * stops at a conflict; a second pass writes. A failed call therefore sets no bank at all.
 */
#include "platform/periphery/cio.h"

#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/periphery/fpp_design.h"

bool CIO::set_chip_voltages(CDB_CHIP_DB_ENTRY* chip, const FPP_DESIGN* design, const FPP_DEVICE* device)
{
    INTERNAL_ASSERT(chip && design && device);
    const DEV_PAD_INFO* pads = device->get_dev_device()->get_pad_info();
    std::map<int, std::pair<DEV_VOLTAGE_ENUM, const FPP_CELL*>> banks; // each with the pin that set its voltage
    for (const FPP_CELL& cell : design->cells()) {
        // On a device without pad information this skips each cell, and the call succeeds with no
        // bank set.
        if (!pads || !cell.location || !(cell.atom->is_io_pad() || cell.atom->is_pin()))
            continue;
        const DEV_PAD* pad = pads->get_pad_by_global_id(cell.location->get_global_id());
        const DEV_IO_STANDARD_DESC* standard =
            pad ? pad->get_io_standard_desc_by_enum(cell.atom->get_io_standard()) : nullptr;
        if (!standard || !standard->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE))
            continue;

        const int bank = pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
        const auto voltage =
            static_cast<DEV_VOLTAGE_ENUM>(standard->get_int_data(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE));
        // The first pin of a bank decides its voltage, since try_emplace leaves an existing entry
        // alone. Later pins are compared with that entry, which is how the error can name both
        // pins.
        const auto [bank_voltage, first_pin] = banks.try_emplace(bank, voltage, &cell).first->second;
        if (bank_voltage != voltage) {
            msg_post_error(fmt::format("Pins \"{}\" and \"{}\" are in one I/O bank but need different voltages",
                                       first_pin->name, cell.name));
            return false;
        }
    }
    for (const auto& [bank, setting] : banks)
        chip->set_dev_voltage_at_iobank(bank, setting.first);
    return true;
}
