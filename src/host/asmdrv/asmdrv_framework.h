#pragma once

#include "platform/frame/zcu_framework.h"

#include <memory>
#include <vector>

class ASMDB_DIE;
class ASMDRV_DEVICE_AHEAD;
struct ASMH_ROUTING_IN_USE;
class PGMIO_BITFIELD;
struct PGMIO_SECTION;

// The assembler: turns the fitted database of a revision into its programming file, "<revision>.sof".
class ASMDRV_FRAMEWORK : public ZCU_FRAMEWORK {
public:
    ASMDRV_FRAMEWORK();
    ~ASMDRV_FRAMEWORK() override;

    bool initialize_databases() override;
    bool execute() override;
    bool write_databases() override;

protected:
    // The assembler reads the fit, and writes only the programming file, beside the databases: linking every file of
    // a large project's databases aside at the start of each assembly, only to let the links go at its end, cost a
    // few milliseconds for nothing.
    bool changes_databases() const override { return false; }

private:
    bool load_fit();
    bool check_fit_suits_settings() const;
    bool load_device();
    bool assemble();

    std::unique_ptr<ASMDRV_DEVICE_AHEAD> m_device_ahead; // until the fit takes the device
    std::unique_ptr<ASMDB_DIE> m_die;
    std::unique_ptr<ASMH_ROUTING_IN_USE> m_routing_in_use; // as the check of the fit found it, until the assembly
    std::unique_ptr<PGMIO_BITFIELD> m_image;
    std::vector<PGMIO_SECTION> m_sections; // beside the chip's image
};
