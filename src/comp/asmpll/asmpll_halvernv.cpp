#include "comp/asmpll/asmpll_lvds.h"
#include "platform/netlist/cdb_atom_node.h"

using namespace asmpll;

namespace {

constexpr DB_INPUT_PORT_TYPE k_dpa_clock_port = input_port(227);
constexpr CDB_RE_TYPE k_dpa_walk_end = re_type(732);

} // namespace

ASMPLL_28NM_HALVERNV_MODEL::ASMPLL_28NM_HALVERNV_MODEL()
{
    ASMPLL_28NM_HALVERNV_MODEL::build_blc_to_archgroup_type_map();
    register_asmpll_model(this);
}

ASMPLL_28NM_HALVERNV_MODEL::~ASMPLL_28NM_HALVERNV_MODEL() = default;

void ASMPLL_28NM_HALVERNV_MODEL::build_blc_to_archgroup_type_map()
{
    static const std::pair<const char*, int> rows[] = {
        {"MUXSEL", 2718},           {"PREMUXSELCLKPIN", 2719},
        {"PREMUXSELNCLKPIN", 2720}, {"PREMUXSELORPHANPLLC", 2721},
        {"SWITCHMUXSEL", 2734},     {"GMUXFDBKENA", 2731},
        {"QMUXFDBKENA", 2732},      {"GMUXFDBKSEL", 2729},
        {"QMUXFDBKSEL", 2730},      {"FDBKOUTSEL", 2727},
        {"ORPHANFDBKOUTSEL", 2728}, {"IQCLKMUXSEL", 2722},
        {"TOPIQCLKMUXSEL", 2723},   {"BOTTOMIQCLKMUXSEL", 2724},
    };
    for (const auto& [key, type] : rows)
        m_blc_to_archgroup_type_map[key] = arch_group_type(type);
}

void ASMPLL_28NM_HALVERNV_MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    process_clock_buffer_or_select(atom);
    if (atom->is_lvds_rx() || atom->is_lvds_tx())
        process_lvds_rxtx_atom(atom);
    else if (atom->is_fractional_pll())
        process_fractional_pll_atom(atom);
}

void ASMPLL_28NM_HALVERNV_MODEL::process_lvds_rxtx_atom(const CDB_ATOM_NODE* atom)
{
    expect_gid(atom);
    if (atom->is_lvds_rx())
        process_dpa_clock(atom, k_dpa_clock_port, k_dpa_walk_end);
    process_lvds_clock(atom);
}

void ASMPLL_28NM_HALVERNV_MODEL::process_lvds_clock(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_lvds_clock_port, 0);
    if (!is_routed(input))
        return;
    const CDB_ATOM_OTERM* source = input->get_source();
    const bool from_pll = source != nullptr && source->get_my_node()->is_pll_lvds_output();
    const CDB_ATOM_NODE* driver =
        expect_source(input, from_pll || (source != nullptr && source->get_my_node()->is_io_ibuf()),
                      "atom_oterm->get_my_node()->is_pll_lvds_output() || atom_oterm->get_my_node()->is_io_ibuf()");
    const LVDS_CLK_PATH path = find_lvds_clk_path(atom, k_lvds_clock_port, 0);
    INTERNAL_ASSERT_TEXT(path.found, "asmcc_check_for_specific_re_on_input_path(atom, DB_CLOCK0, 0, "
                                     "CDB_RE_IM_SYSCLK_RE_ENUM, \"LVDS_CLKA\", -1, true, &blc_index) || "
                                     "asmcc_check_for_specific_re_on_input_path(atom, DB_CLOCK0, 0, "
                                     "CDB_RE_IM_SYSCLK_RE_ENUM, \"LVDS_CLKB\", -1, true, &blc_index)");
    INTERNAL_ASSERT_TEXT(path.index < k_lvds_clock_count, "Illegal value");

    bool is_new = false;
    ASMPLL_CLKBUF_ATOM_INFO* info = find_or_create_info(driver->get_location_index(), is_new);
    const uint32_t side = path.through_a ? 0 : 1;
    const int k = static_cast<int>(path.index);
    info->add(arch_group_type(k_lvdsclk_a + k), from_pll ? 0 : 1, side, ASMPLL_AG_INDEX_AND_SETTING::LVDS_RECORD);
    info->add(arch_group_type(k_lvdsclk_c + k), 1, side, ASMPLL_AG_INDEX_AND_SETTING::LVDS_RECORD);
    if (is_new)
        store_info(info);
}
