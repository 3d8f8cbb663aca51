// The steps that the LVDS, DPA and leveling clock procedures of the families share.
#pragma once

#include "comp/asmpll/asmpll_util.h"

namespace asmpll {

constexpr DB_INPUT_PORT_TYPE k_lvds_clock_port = input_port(33); // DB_CLOCK0
constexpr ASMDB_ARCH_GROUP_TYPE k_lvds_vcoph = arch_group_type(2758);
constexpr ASMDB_ARCH_GROUP_TYPE k_lvds_vcoph_dpa = arch_group_type(2768);
constexpr int k_lvdsclk_a = 2760, k_lvdsclk_b = 2762, k_lvdsclk_c = 2764, k_lvdsclk_d = 2766;
constexpr uint32_t k_lvds_clock_count = 4;

// The atom that drives the input, which must pass `is_expected` (else the internal error `check`).
const CDB_ATOM_NODE* expect_source(const CDB_ATOM_ITERM* input, bool (CDB_ATOM_NODE::*is_expected)() const,
                                   const char* check);
const CDB_ATOM_NODE* expect_source(const CDB_ATOM_ITERM* input, bool is_expected, const char* check);
// The source's location gid; DEV_ILLEGAL_GLOBAL_ID is an internal error.
uint32_t expect_gid(const CDB_ATOM_NODE* atom);

// The element D of the first pair on the way up whose upper element U has type 635 and D the end type.
struct CLOCK_WALK_END {
    const CDB_RE_NODE* lower;
    const CDB_RE_NODE* upper;
};
CLOCK_WALK_END walk_to_lvds_end(const CDB_ATOM_ITERM* input, CDB_RE_TYPE end_type);

// Which of the two PLL sides the PLL output `pll_gid` serves for an atom at x `atom_x`.
uint32_t pll_side(uint32_t pll_gid, int atom_x);
int location_x(uint32_t gid);

// Whether the path into the input passes an IM_SYSCLK element "LVDS_CLKA" or "LVDS_CLKB"; which one and its index.
struct LVDS_CLK_PATH {
    bool found = false;
    bool through_a = false;
    uint32_t index = k_no_index;
};
LVDS_CLK_PATH find_lvds_clk_path(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index);

bool is_lvds_clk0_or_loaden0(const std::string& name);
// The four LVDS clock types A to D of clock n (0 or 1); another n is the internal error "Illegal value".
std::array<ASMDB_ARCH_GROUP_TYPE, 4> lvds_clock_quadruple(uint32_t n);

} // namespace asmpll
