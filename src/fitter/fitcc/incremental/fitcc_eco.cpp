/*
 * Settles, when the object is built, whether this compile applies an engineering change in a
 * family that supports one, and keeps that verdict for later queries. FITCC_ECO only forwards to
 * FITCC_ECO_IMPL, whose constructor asks the facade about the compile only after family support is
 * established. eco_preparation then recomputes the parameters of post-fit PLLs and stores the
 * outcome, and post_vpr_eco_checks clears the netlist flag that eco_skip_vpr consults. Both assert
 * running_eco_is_valid, so a caller has to ask that first.
 */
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
    // The legality test comes first, so the bit is read only on atoms for which it is defined.
    return atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT) && atom->test_bit(CDB_ATOM_BITS_POST_FIT) && atom->is_pll();
}

} // namespace

// The implementation behind the exported front: the compile's parts that it needs, and what it settled about the
// compile when it was made.
class FITCC_ECO_IMPL {
public:
    explicit FITCC_ECO_IMPL(FITCC_ENV* env);

    bool is_device_family_supported() const { return m_is_device_family_supported; }
    bool is_eco_compile() const { return m_is_eco_compile; }
    // m_is_eco_compile is set only inside initialization, which runs for supported families alone,
    // so the two flags cannot disagree in the unsafe direction.
    bool running_eco_is_valid() const { return m_is_eco_compile && m_is_device_family_supported; }
    // Stays false until eco_preparation has run, so false means either a failed check or one not
    // made yet.
    bool is_eco_initial_check_ok() const { return m_is_initial_check_ok; }
    bool is_eco_routing_modification_allowed() const { return m_routing_modification_allowed; }
    bool is_debug_msg() const { return m_debug_messages; }
    bool eco_skip_vpr() const;
    bool eco_preparation();
    bool post_vpr_eco_checks();

private:
    void cfg_settings_on_ini_variables();
    void cfg_settings_on_acf_variables();
    void set_is_device_family_supported();
    void initialization();
    bool check_eco_required_info();
    // The format string is argument 2 for the attribute because the implicit object pointer counts
    // as argument 1.
    [[gnu::format(printf, 2, 3)]] void eco_msg_vdebug(const char* format, ...) const;

    FITCC_ENV* m_env;
    FITCC_INCREMENTAL_UTILITY* m_incremental_utility;
    CMP_FACADE* m_cmp;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    CDB_CHIP_DB_ENTRY* m_chip_db_entry;
    HDB_CMP_ACTION_PT_INSTANCE* m_cmp_action_pt = nullptr;
    bool m_is_eco_compile = false;
    bool m_is_device_family_supported = false;
    bool m_is_initial_check_ok = false;
    bool m_routing_modification_allowed = false;
    bool m_debug_messages = false;
};

// The environment is dereferenced in the initializer list, before any assertion, so it must not be
// null and must already hold the netlist, the facade and the chip entry.
FITCC_ECO_IMPL::FITCC_ECO_IMPL(FITCC_ENV* env)
    : m_env(env), m_incremental_utility(env->get_netlist_reuse_utility()), m_cmp(env->get_cmp()),
      m_chip_db_entry(env->get_chip_db_entry())
{
    INTERNAL_ASSERT(m_incremental_utility != 0);
    INTERNAL_ASSERT(m_cmp != NULL);
    INTERNAL_ASSERT(m_chip_db_entry != NULL);
    m_atom_netlist = env->get_atom_netlist();
    INTERNAL_ASSERT(m_atom_netlist != NULL);
    m_cmp_action_pt = m_cmp->get_cap_instance();
    INTERNAL_ASSERT(m_cmp_action_pt != NULL);
    // The debug switch is read for every family, while the assignment settings are read later and
    // only for an actual engineering-change compile.
    cfg_settings_on_ini_variables();
    set_is_device_family_supported();
    if (m_is_device_family_supported)
        initialization();
}

void FITCC_ECO_IMPL::cfg_settings_on_ini_variables()
{
    m_debug_messages = cfg_is_on("fitter_eco_debug_msg");
}

void FITCC_ECO_IMPL::cfg_settings_on_acf_variables()
{
    m_routing_modification_allowed = HDB_BOOL_OPTION::is_on(m_cmp_action_pt, ACF_ECO_ALLOW_ROUTING_CHANGES);
    if (m_routing_modification_allowed)
        DEBUG_PRINTF("ECO: Changes to the current routing will be allowed");
}

void FITCC_ECO_IMPL::set_is_device_family_supported()
{
    // An unrecognised family string ends as unsupported. The validity test stands first, so
    // neither the trait lookup nor the override setting can turn an invalid family into a
    // supported one.
    const DEV_FAMILY_ENUM family = dstr_get_dev_family_enum_by_string(fitcc_get_family_setting(m_env));
    m_is_device_family_supported =
        family != DEV_FAMILY_INVALID &&
        (DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_FITTER_ECO_SUPPORT) ||
         cfg_is_on("has_fitter_eco_support_override"));
}

void FITCC_ECO_IMPL::initialization()
{
    INTERNAL_ASSERT(m_is_device_family_supported);
    // This must be set before eco_skip_vpr is called below, which answers false as long as the
    // flag is false.
    m_is_eco_compile = m_cmp->is_fitter_eco();
    if (!m_is_eco_compile)
        return;
    IFITCC_FITCC_ECO_COMPILATION_ON.post();
    cfg_settings_on_acf_variables();
    // The facade receives the answer as it stands now; clearing the netlist flag in
    // post_vpr_eco_checks does not pass a new one on.
    m_cmp->set_eco_skip_vpr(eco_skip_vpr());
}

// The force setting beats the skip setting, and both beat the flag stored in the netlist. With
// both settings on, the answer is therefore false and the engine runs. The settings are held in
// function statics, so they are shared by all objects.
bool FITCC_ECO_IMPL::eco_skip_vpr() const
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

bool FITCC_ECO_IMPL::eco_preparation()
{
    INTERNAL_ASSERT(running_eco_is_valid());
    eco_msg_vdebug("Beginning ECO preparation...");
    const bool ok = check_eco_required_info();
    eco_msg_vdebug("Finished ECO preparation.");
    return ok;
}

bool FITCC_ECO_IMPL::check_eco_required_info()
{
    INTERNAL_ASSERT_TEXT(running_eco_is_valid(), "this->running_eco_is_valid()");
    eco_msg_vdebug("Validating ECO required information...");
    const DEV_FAMILY_ENUM family = m_cmp->get_chip_entry()->get_internal_family_enum();
    const bool computes = CUT_PLL_COMPUTATION_UTIL::is_family_supported(family);
    // The family list counts only when the toolbox cannot compute the family's PLLs. A listed
    // family that the toolbox does support still goes through the loop below.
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
        // The family decides which of the two computations runs, so one compile uses the same one
        // for all its PLLs. The call stands in its own statement because writing it behind "ok &&"
        // would skip it after the first failure.
        const bool computed = computes ? CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters(atom)
                                       : CUT_ATOM_DKN_PLL::calculate_real_parameters(atom);
        ok = computed && ok;
    }
    // A netlist without post-fit PLLs passes, since the loop then leaves the result at true.
    m_is_initial_check_ok = ok;
    eco_msg_vdebug("End of validating ECO required information...");
    return ok;
}

bool FITCC_ECO_IMPL::post_vpr_eco_checks()
{
    INTERNAL_ASSERT(running_eco_is_valid());
    eco_msg_vdebug("Post-place and route ECO checks...");
    DEBUG_PRINTF("resetting eco_skip_vpr flag");
    // The flag describes one run only. Once it is cleared, eco_skip_vpr answers true only if the
    // skip setting asks for it and the force setting does not.
    m_atom_netlist->set_bool_data(CDB_NETLIST_FROM_RAPID_RECOMPILE, false);
    eco_msg_vdebug("End of post-place and route ECO checks...");
    return true;
}

void FITCC_ECO_IMPL::eco_msg_vdebug(const char* format, ...) const
{
    // Leaving early spares the formatting when debug messages are off; the arguments have been
    // evaluated by the caller all the same.
    if (!m_debug_messages)
        return;
    va_list args;
    va_start(args, format);
    const std::string line = stl_vsprintf(format, args);
    va_end(args);
    DEBUG_PRINTF("FITCC_ECO: %s", line.c_str());
}

// ---- The exported front.

FITCC_ECO::FITCC_ECO(FITCC_ENV* env) : m_impl(std::make_unique<FITCC_ECO_IMPL>(env))
{
    INTERNAL_ASSERT(m_impl != 0);
}

// The destructor is defined here because the header only declares FITCC_ECO_IMPL, and unique_ptr
// needs the complete type to delete it.
FITCC_ECO::~FITCC_ECO()
{
    INTERNAL_ASSERT(m_impl != 0);
}

bool FITCC_ECO::is_device_family_supported() const
{
    return m_impl->is_device_family_supported();
}
bool FITCC_ECO::is_eco_compile() const
{
    return m_impl->is_eco_compile();
}
bool FITCC_ECO::running_eco_is_valid() const
{
    return m_impl->running_eco_is_valid();
}
bool FITCC_ECO::is_eco_initial_check_ok() const
{
    return m_impl->is_eco_initial_check_ok();
}
bool FITCC_ECO::is_eco_routing_modification_allowed() const
{
    return m_impl->is_eco_routing_modification_allowed();
}
bool FITCC_ECO::is_debug_msg() const
{
    return m_impl->is_debug_msg();
}
bool FITCC_ECO::eco_skip_vpr() const
{
    return m_impl->eco_skip_vpr();
}
bool FITCC_ECO::eco_preparation()
{
    return m_impl->eco_preparation();
}
bool FITCC_ECO::post_vpr_eco_checks()
{
    return m_impl->post_vpr_eco_checks();
}
