#include "comp/asmpll/asmpll_lvds.h"

#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace asmpll {

const CDB_ATOM_NODE* expect_source(const CDB_ATOM_ITERM* input, bool is_expected, const char* check)
{
    INTERNAL_ASSERT_TEXT(is_expected, check);
    return input->get_source()->get_my_node();
}

const CDB_ATOM_NODE* expect_source(const CDB_ATOM_ITERM* input, bool (CDB_ATOM_NODE::*is_expected)() const,
                                   const char* check)
{
    const CDB_ATOM_OTERM* source = input->get_source();
    const bool passes = source != nullptr && (source->get_my_node()->*is_expected)();
    return expect_source(input, passes, check);
}

uint32_t expect_gid(const CDB_ATOM_NODE* atom)
{
    const uint32_t gid = atom->get_location_index();
    INTERNAL_ASSERT_TEXT(gid != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
    return gid;
}

CLOCK_WALK_END walk_to_lvds_end(const CDB_ATOM_ITERM* input, CDB_RE_TYPE end_type)
{
    RE_WALKER walker(input);
    for (;;) {
        INTERNAL_ASSERT_TEXT(walker.step_up(), "re_node->get_re_type() == re_type");
        const CDB_RE_NODE* upper = walker.node()->get_source_node();
        if (walker.at(end_type) && upper != nullptr && upper->get_re_type() == k_lvds_walk_upper_re)
            return {walker.node(), upper};
    }
}

int location_x(uint32_t gid)
{
    return ASM_MODEL::s_ddb_proxy->get_die_info()->get_location(gid)[DEV_LOCATION_X];
}

uint32_t pll_side(uint32_t pll_gid, int atom_x)
{
    const int pll_x = location_x(pll_gid);
    if (pll_x != atom_x)
        return pll_x <= atom_x ? 1 : 0;
    const uint32_t pll = ASM_MODEL::s_chip_model->get_container_device_gid(pll_gid, k_pll_block_element, -1);
    const std::string name = ASM_MODEL::s_ddb_proxy->get_die_info()->get_element_name(pll);
    return contains(name, "pll_r") ? 0 : 1;
}

LVDS_CLK_PATH find_lvds_clk_path(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index)
{
    LVDS_CLK_PATH path;
    path.through_a = asmcc_check_for_specific_re_on_input_path(atom, port, port_index, k_im_sysclk_re, "LVDS_CLKA", -1,
                                                               true, &path.index);
    path.found = path.through_a || asmcc_check_for_specific_re_on_input_path(atom, port, port_index, k_im_sysclk_re,
                                                                             "LVDS_CLKB", -1, true, &path.index);
    return path;
}

bool is_lvds_clk0_or_loaden0(const std::string& name)
{
    return name == "LVDS_CLK0" || name == "LVDS_LOADEN0";
}

std::array<ASMDB_ARCH_GROUP_TYPE, 4> lvds_clock_quadruple(uint32_t n)
{
    INTERNAL_ASSERT_TEXT(n <= 1, "Illegal value");
    const int offset = static_cast<int>(n);
    return {arch_group_type(k_lvdsclk_a + offset), arch_group_type(k_lvdsclk_b + offset),
            arch_group_type(k_lvdsclk_c + offset), arch_group_type(k_lvdsclk_d + offset)};
}

} // namespace asmpll
