#include "comp/asmpll/asmpll_lvds.h"
#include "platform/netlist/cdb_atom_node.h"

using namespace asmpll;

namespace {

constexpr DB_INPUT_PORT_TYPE k_userdes_clock_port = input_port(6864);
constexpr int k_phy_clkbuf_inputs = 4;

} // namespace

ASMPLL_28NM_PENDROWV_MODEL::ASMPLL_28NM_PENDROWV_MODEL()
{
    ASMPLL_28NM_PENDROWV_MODEL::build_blc_to_archgroup_type_map();
    register_asmpll_model(this);
}

ASMPLL_28NM_PENDROWV_MODEL::~ASMPLL_28NM_PENDROWV_MODEL() = default;

void ASMPLL_28NM_PENDROWV_MODEL::build_blc_to_archgroup_type_map()
{
    // Added to the rows of the base family, which the base constructor has filled.
    m_blc_to_archgroup_type_map["SWITCHMUXSEL"] = arch_group_type(2734);
    m_blc_to_archgroup_type_map["QCLKMUXFDBK_SEL"] = arch_group_type(2730);
}

void ASMPLL_28NM_PENDROWV_MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    process_clock_buffer_or_select(atom);
    if (atom->is_ir_fifo_userdes() || atom->is_phy_clkbuf()) {
        const uint32_t atom_side = static_cast<uint32_t>(location_x(expect_gid(atom)));
        std::vector<const CDB_ATOM_ITERM*> inputs;
        if (atom->is_ir_fifo_userdes())
            inputs.push_back(atom->get_input_term_by_type(k_userdes_clock_port, 0));
        else
            for (int index = 0; index < k_phy_clkbuf_inputs; ++index)
                inputs.push_back(atom->get_input_term_by_type(k_clock_port, index));
        for (const CDB_ATOM_ITERM* input : inputs)
            if (is_driven(input) && input->get_source() != nullptr &&
                input->get_source()->get_my_node()->is_pll_lvds_output())
                process_pll_lvds_output(input, atom_side);
    } else if (atom->is_fractional_pll()) {
        process_fractional_pll_atom(atom);
    }
}

void ASMPLL_28NM_PENDROWV_MODEL::process_pll_lvds_output(const CDB_ATOM_ITERM* input, uint32_t atom_side)
{
    const CDB_ATOM_NODE* pll_output =
        expect_source(input, &CDB_ATOM_NODE::is_pll_lvds_output, "atom_oterm->get_my_node()->is_pll_lvds_output()");
    bool is_new = false;
    ASMPLL_CLKBUF_ATOM_INFO* info = find_or_create_info(expect_gid(pll_output), is_new);
    const BLC_NAME blc = read_blc_name(walk_to_lvds_end(input, k_im_sysclk_re).lower);
    INTERNAL_ASSERT_TEXT(is_lvds_clk0_or_loaden0(blc.name),
                         "!gen_strcmp(blc_name.c_str(), \"LVDS_CLK0\") || !gen_strcmp(blc_name.c_str(), "
                         "\"LVDS_LOADEN0\")");
    const auto types = lvds_clock_quadruple(blc.index);

    // On the atom's own side the writer converts the index once more.
    const int pll_x = location_x(info->gid);
    const bool same_side = pll_x == static_cast<int>(atom_side);
    const uint32_t side = same_side ? 0 : (pll_x <= static_cast<int>(atom_side) ? 1 : 0);
    const uint32_t kind =
        same_side ? ASMPLL_AG_INDEX_AND_SETTING::CONVERTED_LVDS_RECORD : ASMPLL_AG_INDEX_AND_SETTING::LVDS_RECORD;
    for (const auto& [type, setting] :
         {std::pair{types[0], 0U}, std::pair{types[1], 0U}, std::pair{types[2], 1U}, std::pair{types[3], 1U}})
        info->add(type, setting, side, kind);
    if (is_new)
        store_info(info);
}
