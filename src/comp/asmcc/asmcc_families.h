/*
 * Shares the set of macrocell families between the constant cache and the device proxy.
 */
#pragma once

#include "platform/ids/dev_family.h"

#include <set>

using ASMCC_FAMILIES = std::set<DEV_FAMILY_ENUM>;

inline const ASMCC_FAMILIES k_asmcc_macrocell_families = {
    DEV_FAMILY_MACROCELL_A, DEV_FAMILY_MACROCELL_B, DEV_FAMILY_MACROCELL_C, DEV_FAMILY_TOLLAN, DEV_FAMILY_MACROCELL_D};
