// The part's device, made ready while the fit is read.
#pragma once

#include "platform/device/dev_types.h"

#include <exception>
#include <future>
#include <memory>

class ASMDB_DIE;
class CMP_STAGE_DATABASE;
class DEV_DEVICE;

// The device of the part that the head of the fit's netlist file names, made at once, and then readied on a thread of
// its own while the fit is read: its die prepared for the routing as the size of the file tells
// (asmdrv_prepare_die_for_netlist_file), and the assembler's data of it read. It is current to nobody until the fit,
// once read, takes it: the read goes as it would without it. A fit of another part than the head named has the
// assembler make its device as it would have anyway.
class ASMDRV_DEVICE_AHEAD {
public:
    // The device, once ready, and the assembler's die of it, or what its read threw.
    struct READY {
        std::shared_ptr<DEV_DEVICE> device;
        std::unique_ptr<ASMDB_DIE> die;
        std::exception_ptr die_fault;

        // The die, or the fault of its read thrown, as asmdb_load_die would throw it.
        std::unique_ptr<ASMDB_DIE> take_die();
    };

    // Null where the fit's netlist file is missing or names no part that is installed.
    static std::unique_ptr<ASMDRV_DEVICE_AHEAD> start(const CMP_STAGE_DATABASE& fit);

    explicit ASMDRV_DEVICE_AHEAD(std::future<READY> ready);
    ASMDRV_DEVICE_AHEAD(const ASMDRV_DEVICE_AHEAD&) = delete;
    ASMDRV_DEVICE_AHEAD& operator=(const ASMDRV_DEVICE_AHEAD&) = delete;
    // Waits for the thread where nothing took the device.
    ~ASMDRV_DEVICE_AHEAD();

    // Waits for the device; null where it is of another part than `part`. Called once.
    std::unique_ptr<READY> take(DEV_PART_ENUM part);

private:
    std::future<READY> m_ready;
};
