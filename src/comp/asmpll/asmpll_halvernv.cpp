/*
 * Fills the table that turns element names into arch-group types, then routes each atom to the
 * routines that gather its clock records. The streams are ignored here; the records of an LVDS
 * clock are filed under the gid of the atom that drives it, not of the receiver or transmitter.
 */
#include "comp/asmpll/asmpll_lvds.h"
#include "platform/netlist/cdb_atom_node.h"

using namespace asmpll;

namespace {

constexpr DB_INPUT_PORT_TYPE k_dpa_clock_port = DB_DPA_CLOCK;

} // namespace

ASMPLL_28NM_HALVERNV_MODEL::ASMPLL_28NM_HALVERNV_MODEL()
{
    // The table is full before the model is registered, so a registered model has its rows from
    // the start.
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
    const int atom_x = location_x(expect_gid(atom));
    // A receiver makes both calls, a transmitter only the second. The DPA clock needs atom_x for
    // its index; the LVDS clock takes its index from the path.
    if (atom->is_lvds_rx())
        process_lvds_clock_input(LVDS_CLOCK::HALVERNV_DPA, atom->get_input_term_by_type(k_dpa_clock_port, 0), atom_x);
    process_lvds_clock_input(LVDS_CLOCK::HALVERNV_LVDS, atom->get_input_term_by_type(k_lvds_clock_port, 0), atom_x);
}
