#include "fitter/fitcc/incremental/fitcc_eco.h"

#include "fitter/fitcc/incremental/fitcc_family_setting.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"

FITCC_ECO::FITCC_ECO(FITCC_ENV* env) : m_env(env)
{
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
    if (m_is_eco_compile) {
        static const CFG_READ_ONCE<bool> s_force_engine("eco_force_vpr");
        static const CFG_READ_ONCE<bool> s_skip_engine("eco_skip_vpr");
        m_env->get_atom_netlist()->get_bool_data(CDB_NETLIST_FROM_RAPID_RECOMPILE, &skips);
        skips = !s_force_engine && (s_skip_engine || skips);
    }
    DEBUG_PRINTF("done checking eco skip, %s", skips ? "true" : "false");
    return skips;
}

bool FITCC_ECO::eco_preparation() const
{
    INTERNAL_ASSERT(running_eco_is_valid());
    not_yet_supported("engineering-change compiles");
}
