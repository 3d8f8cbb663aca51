/*
 * Makes the device that the head of the netlist names and loads its assembler data on another
 * thread. The job's result travels through one future: start launches the job, take empties the
 * future and compares the part, and take_die then yields the die or its stored fault.
 */
#include "host/asmdrv/asmdrv_device_ahead.h"

#include "host/asmdrv/asmdrv_fit_check.h"
#include "platform/assembler/asmdb_builder.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/base/internal_error.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_stage_database.h"

#include <optional>
#include <utility>

std::unique_ptr<ASMDB_DIE> ASMDRV_DEVICE_AHEAD::READY::take_die()
{
    if (die_fault)
        std::rethrow_exception(die_fault);
    // The die moves out to the caller, so a second call returns null.
    return std::move(die);
}

// The device is made on the caller's thread, which may post that the part's description can't be read after all, in
// the order of the caller's messages; readying it posts nothing.
std::unique_ptr<ASMDRV_DEVICE_AHEAD> ASMDRV_DEVICE_AHEAD::start(const CMP_STAGE_DATABASE& fit)
{
    const std::optional<CMP_STAGE_DATABASE::NETLIST_HEAD> head = fit.read_netlist_head();
    if (!head || head->part == DEV_PART_INVALID)
        return nullptr;
    std::shared_ptr<DEV_DEVICE> device = DMGR_UTILITY::make_device(head->part);
    if (!device || !device->get_die_info())
        return nullptr;
    const std::uint64_t file_bytes = head->file_bytes;
    // The job holds its own share of the device and a copy of the size, so it needs neither this
    // frame nor the fit.
    return std::make_unique<ASMDRV_DEVICE_AHEAD>(gen_start_beside([device, file_bytes] {
        READY ready{device, nullptr, nullptr};
        asmdrv_prepare_die_for_netlist_file(*device->get_die_info(), file_bytes);
        // A description error is kept beside the device, so take still returns the device and the
        // fault surfaces only at take_die.
        try {
            ready.die = asmdb_load_die(*device);
        } catch (const ASMDB_DESCRIPTION_ERROR&) {
            ready.die_fault = std::current_exception();
        }
        return ready;
    }));
}

ASMDRV_DEVICE_AHEAD::ASMDRV_DEVICE_AHEAD(std::future<READY> ready) : m_ready(std::move(ready)) {}

ASMDRV_DEVICE_AHEAD::~ASMDRV_DEVICE_AHEAD()
{
    // Once take has called get, the future is no longer valid and there is nothing to wait for.
    if (m_ready.valid())
        m_ready.wait();
}

std::unique_ptr<ASMDRV_DEVICE_AHEAD::READY> ASMDRV_DEVICE_AHEAD::take(DEV_PART_ENUM part)
{
    INTERNAL_ASSERT(m_ready.valid());
    auto ready = std::make_unique<READY>(m_ready.get());
    if (ready->device->get_basic_info()->get_part_enum() != part)
        return nullptr;
    return ready;
}
