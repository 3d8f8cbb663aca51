/*
 * Adds the PENDROWV differences to the shared clock buffer handling: two more names in the table
 * and the clocks that come from PLL LVDS outputs. process_atom gathers the clock inputs of a user
 * DES FIFO or PHY clock buffer, keeps those driven by such an output, and passes them on with the
 * atom's location for the side rules.
 */
#include "comp/asmpll/asmpll_lvds.h"
#include "platform/netlist/cdb_atom_node.h"

using namespace asmpll;

namespace {

constexpr DB_INPUT_PORT_TYPE k_userdes_clock_port = DB_IR_FIFO_LVDS_CLOCK;
constexpr int k_phy_clkbuf_inputs = 4;

} // namespace

ASMPLL_28NM_PENDROWV_MODEL::ASMPLL_28NM_PENDROWV_MODEL()
{
    // Must come before the registration, so that the model is registered with these rows in place.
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
        // Inputs that are unconnected, tied to VCC or ground, or driven by another kind of atom
        // are skipped without an error.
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
    // The cast undoes the one in process_atom, so the location arrives with the value that
    // location_x gave.
    process_lvds_clock_input(LVDS_CLOCK::PENDROWV_PLL_LVDS_OUTPUT, input, static_cast<int>(atom_side));
}
