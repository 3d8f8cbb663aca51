#pragma once

#include "comp/h/asmcc_model_export.h"

// The floorplan of the device's ICD blocks, supplied by a driver that has one. At most one exists at a time.
class ASMCC_ICD_BLOCK_FLOORPLAN : public ASM_MODEL {
public:
    ASMCC_ICD_BLOCK_FLOORPLAN();
    // A copy does not register itself.
    ASMCC_ICD_BLOCK_FLOORPLAN(const ASMCC_ICD_BLOCK_FLOORPLAN&) = default;
    ~ASMCC_ICD_BLOCK_FLOORPLAN() override;

    // Null when there is none.
    static ASMCC_ICD_BLOCK_FLOORPLAN* get_instance() { return s_instance; }

    // The name that a block instance has in the floorplan.
    virtual std::string get_icd_instance_name(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t index) const = 0;

private:
    static inline ASMCC_ICD_BLOCK_FLOORPLAN* s_instance = nullptr;
};
