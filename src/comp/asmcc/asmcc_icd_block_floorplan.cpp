/*
 * Registers the floorplan in s_instance while it lives, and asserts that no other is registered.
 */
#include "comp/h/asmcc_icd_block_floorplan_export.h"

#include "platform/base/internal_error.h"

ASMCC_ICD_BLOCK_FLOORPLAN::ASMCC_ICD_BLOCK_FLOORPLAN()
{
    INTERNAL_ASSERT(s_instance == NULL);
    s_instance = this;
}

ASMCC_ICD_BLOCK_FLOORPLAN::~ASMCC_ICD_BLOCK_FLOORPLAN()
{
    if (s_instance == this)
        s_instance = nullptr;
}
