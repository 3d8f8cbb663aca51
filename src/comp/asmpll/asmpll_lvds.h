// The LVDS, DPA and leveling clock procedures of the families. One body runs them all, from a row per procedure that
// gives what sets it apart from the others.
#pragma once

#include "comp/asmpll/asmpll_util.h"

namespace asmpll {

constexpr DB_INPUT_PORT_TYPE k_lvds_clock_port = DB_CLOCK0;

// The procedures, for ASMPLL_28NM_MODEL_BASE::process_lvds_clock_input.
enum class LVDS_CLOCK {
    HALVERNV_DPA,
    HALVERNV_LVDS,
    OBRELV_DPA,
    OBRELV_LVDS,
    OBRELV_LEVELING,
    PENDROWV_PLL_LVDS_OUTPUT,
};

// The atom's global id (DEV_ILLEGAL_GLOBAL_ID is an internal error) and its location component that the side rules
// compare.
uint32_t expect_gid(const CDB_ATOM_NODE* atom);
int location_x(uint32_t gid);

} // namespace asmpll
