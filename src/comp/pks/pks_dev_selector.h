#pragma once

#include "platform/device/dev_types.h"
#include "platform/ids/dev_io_standard.h"

#include <memory>

class CMP_FACADE;
class PKS_DEV_SELECTOR_PRIVATE;

// Decides which part the compile targets. One object serves one selection.
class PKS_DEV_SELECTOR {
public:
    explicit PKS_DEV_SELECTOR(CMP_FACADE* facade);
    ~PKS_DEV_SELECTOR();

    // The part that a switch forces, the project names, or the design needs; DEV_PART_INVALID, with errors, when there
    // is none. With `silent`, a design that fits nowhere gets the largest device. A search leaves no device current.
    DEV_PART_ENUM select_part(bool silent);
    // Makes the part's device the current one.
    bool initialize_device(DEV_PART_ENUM part_enum);

    // Both are about the current device.
    static bool is_iostd_supported(DEV_IO_STANDARD_ENUM standard);
    // The standard itself, unless the device supports only its replacement.
    static DEV_IO_STANDARD_ENUM translate_iostd_if_unsupported(DEV_IO_STANDARD_ENUM standard, bool post_warning);

private:
    std::unique_ptr<PKS_DEV_SELECTOR_PRIVATE> m_this;
};
