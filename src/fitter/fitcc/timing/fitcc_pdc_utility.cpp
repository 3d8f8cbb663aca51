/*
 * Answers queries for clock limits, toggle rates, static probabilities and clock domains with the
 * help of the power analyser. The constructor reads the effort from a project option, and that
 * decides which of the two loaders does any work. A loader sets up the analyser, takes over its
 * data and marks them as matching the netlist. A netlist change clears just the mark, so the old
 * values stay readable until a load replaces them.
 */
#include "fitter/fitcc/timing/fitcc_pdc_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"
#include "platform/power_analyser/pan_utility.h"
#include "platform/project/hdb_action_point.h"

namespace {

constexpr const char* k_use_cdc_switch = "fitcc_use_cdc";

CMP_FACADE* get_facade()
{
    CMP_FACADE* cmp_facade = FITCC_ENV::get_env() ? FITCC_ENV::get_env()->get_cmp() : nullptr;
    INTERNAL_ASSERT(cmp_facade != 0);
    return cmp_facade;
}

// The analyser takes the clock requirements from the timing netlist.
void require_timing_netlist()
{
    FITCC_ENV::get_env()->get_tdc_utility_or_create_if_necessary(MUST_REFLECT_NETLIST, TAPI_INVOKE_POST_SYNTHESIS,
                                                                 DAT_CURRENT_MODEL);
}

} // namespace

FITCC_PDC_UTILITY::FITCC_PDC_UTILITY()
{
    // An unset option counts as normal effort. A value other than the two tested below leaves the
    // mode at OFF, and both loaders then return at once.
    const ACF_ENUM_VALUE_ENUM effort = HDB_ENUM_OPTION::get_value_or(
        get_facade()->get_cap_instance(), ACF_POWER_OPTIMIZATION, ACF_VALUE_NORMAL_COMPILATION);
    if (effort == ACF_VALUE_NORMAL_COMPILATION)
        m_mode = MODE::NORMAL;
    else if (effort == ACF_VALUE_EXTRA_EFFORT)
        m_mode = MODE::EXTRA_EFFORT;
}

FITCC_PDC_UTILITY::~FITCC_PDC_UTILITY()
{
    FITCC_PDC_UTILITY::destroy_data();
}

void FITCC_PDC_UTILITY::destroy_data()
{
    // The pointer is nulled as it is tested, so a second call, such as the destructor's after an
    // explicit one, does not destroy the analyser again.
    if (std::exchange(m_pan_util, nullptr))
        PAN_UTILITY::destroy_instance();
    m_sa_data.reset();
    m_reflects_netlist = false;
}

void FITCC_PDC_UTILITY::take_sa_data()
{
    m_sa_data = m_pan_util->get_sa_data();
    m_reflects_netlist = true;
}

void FITCC_PDC_UTILITY::load_clock_domain_data()
{
    if (!normal_pdc_is_on() || !cfg_is_on(k_use_cdc_switch, true) || (m_sa_data && m_reflects_netlist))
        return;
    require_timing_netlist();
    m_pan_util = PAN_UTILITY::get_instance();
    m_pan_util->initialize_clock_domain_calculator_for_pdc(get_facade());
    take_sa_data();
}

void FITCC_PDC_UTILITY::load_signal_activity_data()
{
    if (!extra_effort_pdc_is_on())
        return;
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "PDC Load Signal Activity");
    if (m_sa_data && m_reflects_netlist)
        return;

    // Must be read before take_sa_data fills the member. A reload after a netlist change writes no
    // second panel, but a load after destroy_data counts as a first one again.
    const bool is_first_load = !m_sa_data;
    m_pan_util = PAN_UTILITY::get_instance();
    m_pan_util->initialize_for_pdc(get_facade());
    require_timing_netlist();
    m_pan_util->load_sa_data();
    take_sa_data();
    if (is_first_load)
        m_pan_util->create_and_store_files_read_panel();
}

float FITCC_PDC_UTILITY::get_clock_fmax_requirement(const CDB_ATOM_OTERM* oterm)
{
    static const CFG_READ_ONCE<bool> s_use_cdc(k_use_cdc_switch, true);
    // Zero stands for no requirement known. No loader has to run first, because the analyser is
    // fetched here.
    if (!oterm || !s_use_cdc)
        return 0;
    m_pan_util = PAN_UTILITY::get_instance();
    return m_pan_util->get_clock_fmax_requirement(oterm);
}

const PUTIL_OUTPUT_SIGNAL_DATA& FITCC_PDC_UTILITY::get_signal_data(const CDB_ATOM_OTERM* oterm) const
{
    INTERNAL_ASSERT(oterm);
    // The mark is not looked at, so the values may be older than the netlist. Having loaded
    // nothing, or asking for an output without data, is an internal error and gives no default.
    const PUTIL_OUTPUT_SIGNAL_DATA* out_signal_data = m_sa_data ? m_sa_data->get_output_signal_data(oterm) : nullptr;
    INTERNAL_ASSERT(out_signal_data);
    return *out_signal_data;
}

float FITCC_PDC_UTILITY::get_toggle_rate(const CDB_ATOM_OTERM* oterm) const
{
    return get_signal_data(oterm).toggle_rate;
}

float FITCC_PDC_UTILITY::get_static_probability(const CDB_ATOM_OTERM* oterm) const
{
    return get_signal_data(oterm).static_probability;
}

int FITCC_PDC_UTILITY::get_clock_domain_id(const CDB_ATOM_OTERM* oterm) const
{
    INTERNAL_ASSERT(oterm);
    INTERNAL_ASSERT(m_pan_util);
    return m_pan_util->get_clock_domain_id_for_oterm(oterm);
}
