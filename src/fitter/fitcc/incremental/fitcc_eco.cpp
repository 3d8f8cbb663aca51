#include "fitter/fitcc/incremental/fitcc_eco.h"

#include "fitter/fitcc/incremental/fitcc_family_setting.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/toolbox/cut_pll_computation_util.h"

#include <cstdarg>

namespace {

// Families whose PLLs neither computation checks: their parameters stand as the previous fit left them.
constexpr DEV_FAMILY_ENUM k_families_with_unchecked_plls[] = {DEV_FAMILY_HALVERNV_LITE, DEV_FAMILY_FLASH_LOGIC,
                                                              DEV_FAMILY_HALVERNV, DEV_FAMILY_FLASH_LOGIC_II};

bool is_post_fit_pll(const CDB_ATOM_NODE* atom)
{
    return atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT) && atom->test_bit(CDB_ATOM_BITS_POST_FIT) && atom->is_pll();
}

} // namespace

FITCC_ECO::FITCC_ECO(FITCC_ENV* env) : m_env(env)
{
    INTERNAL_ASSERT(env->get_netlist_reuse_utility() != 0);
    INTERNAL_ASSERT(env->get_cmp() != NULL);
    INTERNAL_ASSERT(env->get_chip_db_entry() != NULL);
    m_atom_netlist = env->get_atom_netlist();
    INTERNAL_ASSERT(m_atom_netlist != NULL);
    m_debug_messages = cfg_is_on("fitter_eco_debug_msg");

    const DEV_FAMILY_ENUM family = dstr_get_dev_family_enum_by_string(fitcc_get_family_setting(env));
    m_is_device_family_supported =
        family != DEV_FAMILY_INVALID &&
        (DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT) ||
         cfg_is_on("has_fitter_eco_support_override"));
    if (m_is_device_family_supported)
        initialization();
}

void FITCC_ECO::initialization()
{
    INTERNAL_ASSERT(m_is_device_family_supported);
    m_is_eco_compile = m_env->get_cmp()->is_fitter_eco();
    if (!m_is_eco_compile)
        return;
    IFITCC_FITCC_ECO_COMPILATION_ON.post();
    m_routing_modification_allowed = HDB_BOOL_OPTION::is_on(m_env->get_cap(), ACF_ECO_ALLOW_ROUTING_CHANGES);
    if (m_routing_modification_allowed)
        DEBUG_PRINTF("ECO: Changes to the current routing will be allowed");
    m_env->get_cmp()->set_eco_skip_vpr(eco_skip_vpr());
}

bool FITCC_ECO::eco_skip_vpr() const
{
    DEBUG_PRINTF("checking eco skip");
    bool skips = false;
    if (m_atom_netlist && m_is_eco_compile) {
        static const CFG_READ_ONCE<bool> s_force_engine("eco_force_vpr");
        static const CFG_READ_ONCE<bool> s_skip_engine("eco_skip_vpr");
        if (s_force_engine)
            skips = false;
        else if (s_skip_engine)
            skips = true;
        else
            m_atom_netlist->get_bool_data(CDB_NETLIST_FROM_RAPID_RECOMPILE, &skips);
    }
    DEBUG_PRINTF("done checking eco skip, %s", skips ? "true" : "false");
    return skips;
}

bool FITCC_ECO::eco_preparation()
{
    INTERNAL_ASSERT(running_eco_is_valid());
    eco_msg_vdebug("Beginning ECO preparation...");
    const bool ok = check_eco_required_info();
    eco_msg_vdebug("Finished ECO preparation.");
    return ok;
}

bool FITCC_ECO::check_eco_required_info()
{
    INTERNAL_ASSERT_TEXT(running_eco_is_valid(), "this->running_eco_is_valid()");
    eco_msg_vdebug("Validating ECO required information...");
    const DEV_FAMILY_ENUM family = m_env->get_cmp()->get_chip_entry()->get_internal_family_enum();
    const bool computes = CUT_PLL_COMPUTATION_UTIL::is_family_supported(family);
    if (!computes &&
        std::ranges::find(k_families_with_unchecked_plls, family) != std::end(k_families_with_unchecked_plls)) {
        m_is_initial_check_ok = true;
        eco_msg_vdebug("End of validating ECO required information...");
        return true;
    }

    // Every PLL is computed, also after one has failed, so that the user hears of each.
    bool ok = true;
    for (CDB_ATOM_NODE* atom : m_atom_netlist->nodes()) {
        if (!is_post_fit_pll(atom))
            continue;
        const bool computed = computes ? CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters(atom)
                                       : CUT_ATOM_DKN_PLL::calculate_real_parameters(atom);
        ok = computed && ok;
    }
    m_is_initial_check_ok = ok;
    eco_msg_vdebug("End of validating ECO required information...");
    return ok;
}

bool FITCC_ECO::post_vpr_eco_checks()
{
    INTERNAL_ASSERT(running_eco_is_valid());
    eco_msg_vdebug("Post-place and route ECO checks...");
    DEBUG_PRINTF("resetting eco_skip_vpr flag");
    m_atom_netlist->set_bool_data(CDB_NETLIST_FROM_RAPID_RECOMPILE, false);
    eco_msg_vdebug("End of post-place and route ECO checks...");
    return true;
}

void FITCC_ECO::eco_msg_vdebug(const char* format, ...) const
{
    if (!m_debug_messages)
        return;
    va_list args;
    va_start(args, format);
    const std::string line = stl_vsprintf(format, args);
    va_end(args);
    DEBUG_PRINTF("FITCC_ECO: %s", line.c_str());
}
