#include "platform/timing/clt_merrow_timing.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <bit>

namespace {

// At the slow corner.
constexpr int k_global_clock_trunk_delay = 900;
constexpr int k_local_clock_trunk_delay = 300;
constexpr int k_clock_buffer_level_delay = 40;
constexpr int k_clock_fall_skew = 20;

int count_building_blocks(int cell_id)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_CL_INFO* library = device ? device->get_cl_info() : nullptr;
    return std::max(1, library ? library->get_building_block_count(cell_id) : 0);
}

} // namespace

CLT_MERROW_TIMING* CLT_MERROW_TIMING::get_instance(dat_timing_models model)
{
    static CLT_MERROW_TIMING s_slow(DAT_DEFAULT_MODEL);
    static CLT_MERROW_TIMING s_fast(DAT_FAST_MODEL);
    return model == DAT_DEFAULT_MODEL ? &s_slow : model == DAT_FAST_MODEL ? &s_fast : nullptr;
}

void CLT_MERROW_TIMING::load_data()
{
    constexpr COEFFICIENTS slow{
        .per_building_block = 70, .clock_to_output = 140, .per_thousand_load = 100, .per_slew = 400};
    constexpr COEFFICIENTS fast{
        .per_building_block = 35, .clock_to_output = 70, .per_thousand_load = 50, .per_slew = 200};
    m_coefficients = m_model == DAT_FAST_MODEL ? fast : slow;
}

const CLT_MERROW_TIMING::COEFFICIENTS& CLT_MERROW_TIMING::coefficients() const
{
    INTERNAL_ASSERT(is_data_loaded());
    return *m_coefficients;
}

int CLT_MERROW_TIMING::get_loaded_delay(int intrinsic, int load, float slew) const
{
    return intrinsic + load * coefficients().per_thousand_load / 1000 +
           static_cast<int>(slew * coefficients().per_slew);
}

CLT_MERROW_TIMING::DELAYS CLT_MERROW_TIMING::get_cell_delays(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm,
                                                             const CDB_ATOM_OTERM* oterm, int rise_load, int fall_load,
                                                             float slew) const
{
    DELAYS delays;
    delays.fill(CDB_ILLEGAL_TSM_DELAY);
    if (!atom->oterm_depends_on_iterm(oterm, iterm))
        return delays;
    const int intrinsic = count_building_blocks(atom->get_or(CGA_INT_CELL_ID, 0)) * coefficients().per_building_block;
    delays[iterm->is_inverted() ? FALL_TO_RISE : RISE_TO_RISE] = get_loaded_delay(intrinsic, rise_load, slew);
    delays[iterm->is_inverted() ? RISE_TO_FALL : FALL_TO_FALL] = get_loaded_delay(intrinsic, fall_load, slew);
    return delays;
}

int CLT_MERROW_TIMING::get_register_delay(int cell_id, DB_INPUT_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output, int load,
                                          float slew, TRANSITION transition) const
{
    const bool clock_rises = transition == RISE_TO_RISE || transition == RISE_TO_FALL;
    if (input != DB_CLOCK || output != DB_REG_OUT || !clock_rises)
        return CDB_ILLEGAL_TSM_DELAY;
    const int input_logic = (count_building_blocks(cell_id) - 1) * coefficients().per_building_block;
    return get_loaded_delay(coefficients().clock_to_output + input_logic, load, slew);
}

void DAT_MERROW_CLOCK_DELAY_FITTER_INTERFACE::get_merrow_clock_delay_during_fit(const CDB_ATOM_NODE* source,
                                                                                const CDB_ATOM_NODE* destination,
                                                                                const CDB_ATOM_ITERM* iterm, int* rise,
                                                                                int* fall) const
{
    INTERNAL_ASSERT(source && source == iterm->get_source_node() && destination == iterm->get_my_node());
    const auto fanout = static_cast<unsigned>(iterm->get_source()->get_number_of_fanout());
    const int delay = (iterm->is_global() ? k_global_clock_trunk_delay : k_local_clock_trunk_delay) +
                      static_cast<int>(std::bit_width(fanout)) * k_clock_buffer_level_delay;
    *rise = dtm_scale_to_corner(delay, m_model);
    *fall = dtm_scale_to_corner(delay + k_clock_fall_skew, m_model);
}
