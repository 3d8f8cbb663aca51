// The kind of compile, and what a full compile saves for a later Brackwen compile.
#include "fitter/fitcc/incremental/fitcc_brackwen.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_brackwen_impl.h"
#include "fitter/fitcc/incremental/fitcc_family_setting.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_option.h"
#include "platform/project/hdb_section.h"

#include <algorithm>
#include <array>
#include <cstdarg>

namespace {

// The required information has been saved, for the next compile to read.
constexpr int k_flow_status_information_saved = 2;

// Standards whose pins a Brackwen compile cannot add: references, differential and current-mode standards.
constexpr std::array k_io_standards_refused_for_debug_pins = {1,  47, 55, 59, 60, 61, 62, 63,
                                                              64, 65, 70, 72, 73, 74, 81, 105};

} // namespace

// ---- The front

FITCC_BRACKWEN::FITCC_BRACKWEN(FITCC_ENV* env) : m_impl(std::make_unique<FITCC_BRACKWEN_IMPL>(env))
{
    INTERNAL_ASSERT(m_impl != 0);
}

FITCC_BRACKWEN::~FITCC_BRACKWEN()
{
    INTERNAL_ASSERT(m_impl != 0);
}

bool FITCC_BRACKWEN::is_save_to_database() const
{
    return m_impl->is_save_to_database();
}

bool FITCC_BRACKWEN::is_verbose_debug_msg() const
{
    return m_impl->is_verbose_debug_msg();
}

bool FITCC_BRACKWEN::is_debug_msg() const
{
    return m_impl->is_debug_msg();
}

bool FITCC_BRACKWEN::is_device_family_supported() const
{
    return m_impl->is_device_family_supported();
}

void FITCC_BRACKWEN::turn_brackwen_info_saving_off()
{
    m_impl->turn_brackwen_info_saving_off();
}

void FITCC_BRACKWEN::update_oterm_hdb_instance_tappable_flags() const
{
    m_impl->update_oterm_hdb_instance_tappable_flags();
}

bool FITCC_BRACKWEN::save_brackwen_required_info()
{
    return m_impl->save_brackwen_required_info();
}

std::vector<std::string>* FITCC_BRACKWEN::get_io_manager_refused_pin_list()
{
    return m_impl->get_io_manager_refused_pin_list();
}

void FITCC_BRACKWEN::build_unused_pin_list(bool post_fitting)
{
    m_impl->build_unused_pin_list(post_fitting);
}

bool FITCC_BRACKWEN::io_standard_ok_for_incremental_debug_pin(DEV_IO_STANDARD_ENUM io_standard) const
{
    return m_impl->io_standard_ok_for_incremental_debug_pin(io_standard);
}

void FITCC_BRACKWEN::add_to_unconnected_design_pins_list(std::string first, std::string second)
{
    m_impl->add_to_unconnected_design_pins_list(std::move(first), std::move(second));
}

// ---- Construction

FITCC_BRACKWEN_IMPL::FITCC_BRACKWEN_IMPL(FITCC_ENV* env) : m_env(env), m_msgr(env)
{
    m_incremental_utility = m_env->get_netlist_reuse_utility();
    INTERNAL_ASSERT_TEXT(m_incremental_utility, "m_incremental_utility != NULL");
    cfg_settings_on_ini_variables();
    m_cmp = m_env->get_cmp();
    INTERNAL_ASSERT_TEXT(m_cmp, "m_cmp != NULL");
    m_cmp_action_pt = m_cmp->get_cap_instance();
    INTERNAL_ASSERT_TEXT(m_cmp_action_pt, "m_cmp_action_pt != NULL");
    set_is_device_family_supported();
    m_chip_db_entry = m_env->get_chip_db_entry();
    INTERNAL_ASSERT_TEXT(m_chip_db_entry, "m_chip_db_entry != NULL");
    m_hdb_chip = m_chip_db_entry->get_chip();
    INTERNAL_ASSERT_TEXT(m_hdb_chip, "m_hdb_chip != NULL");
    m_atom_netlist = m_chip_db_entry->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(m_atom_netlist, "m_atom_netlist != NULL");
    if (m_is_device_family_supported)
        initialization();
}

FITCC_BRACKWEN_IMPL::~FITCC_BRACKWEN_IMPL()
{
    INTERNAL_ASSERT_TEXT(m_chip_db_entry, "m_chip_db_entry != 0");
    m_chip_db_entry->clear_brackwen_info();
    // The assignments belong to the family fitter.
    m_assignments.clear();
}

void FITCC_BRACKWEN_IMPL::cfg_settings_on_ini_variables()
{
    m_verbose_debug = cfg_is_on("brackwen_verbose_debug_msg");
    m_debug = m_verbose_debug || cfg_is_on("brackwen_debug_msg");
    m_post_syn_netlist_used = cfg_is_on("brackwen_use_post_syn_netlist");
    m_allow_probing_all_signals = cfg_is_on("brackwen_allow_probing_all_signal");
}

void FITCC_BRACKWEN_IMPL::set_is_device_family_supported()
{
    const std::string& name = fitcc_get_family_setting(m_env);
    // A name that the device database does not know is family 0, DEV_FAMILY_INVALID, which has no traits.
    const DEV_FAMILY_ENUM family = dstr_get_dev_family_enum_by_string(name);
    const auto has_trait = [family](DEV_FAMILY_TRAIT_ENUM trait) {
        return DEV_FAMILY_MANAGER().test_trait_of(family, trait);
    };
    m_is_device_family_supported = true;
    if (has_trait(DEV_FAMILY_TRAIT_HAS_BRACKWEN_SUPPORT)) {
        bw_msg_vdebug("device family %s is supported by Brackwen.", name.c_str());
    } else if (has_trait(DEV_FAMILY_TRAIT_RESERVES_BRACKWEN_PINS)) {
        bw_msg_vdebug("device family %s will reserve Brackwen pins.", name.c_str());
    } else if (cfg_is_on("zfit_force_brackwen")) {
        bw_msg_vdebug("Forcing Brackwen Support for %s", name.c_str());
    } else {
        bw_msg_vdebug("device family %s is not supported by Brackwen.", name.c_str());
        m_is_device_family_supported = false;
    }
}

void FITCC_BRACKWEN_IMPL::initialization()
{
    INTERNAL_ASSERT(m_is_device_family_supported);
    CDB_BRACKWEN_INFO* info = m_chip_db_entry->get_brackwen_info();
    m_design = m_env->get_design();
    INTERNAL_ASSERT(m_design != 0);
    if (info && m_post_syn_netlist_used)
        info->clear_brackwen_status_info();

    if (m_cmp->is_brackwen()) {
        m_brackwen_compile = true;
        DEBUG_PRINTF("Brackwen: Brackwen Compilation");
    }
    if (m_cmp->is_incremental_tapwell()) {
        m_incremental_compile = true;
        DEBUG_PRINTF("Brackwen: Incremental Compilation");
    }
    if (m_brackwen_compile || m_incremental_compile)
        initialize_brackwen_compilation();
    else
        initialize_full_compilation();
}

void FITCC_BRACKWEN_IMPL::initialize_brackwen_compilation()
{
    post_fitcc_message(IFITCC_FITCC_BRACKWEN_COMPILATION_ON());
    CDB_BRACKWEN_INFO* brackwen_info = m_chip_db_entry->get_brackwen_info();
    INTERNAL_ASSERT(brackwen_info != 0);
    m_output_to_bidir_names = &brackwen_info->output_to_bidir_names;
    if (m_post_syn_netlist_used)
        DEBUG_PRINTF("Old flow: use post synthesis netlists and retrieve placement and routing information from CDB");
    m_brackwen_compilation = true;
    m_save_to_database = false;

    const HDB_BOOL_OPTION* overuse = HDB_BOOL_OPTION::get_bool_option(m_cmp_action_pt, ACF_BRACKWEN_ALLOW_OVERUSE);
    m_overuse_allowed = (overuse && overuse->get_value()) ||
                        (m_incremental_compile && m_hdb_chip->find_assignment(ACF_BRACKWEN_INCREMENTAL_OVERUSE));
    if (m_overuse_allowed)
        DEBUG_PRINTF("Brackwen: Brackwen Allow Overuse");
}

void FITCC_BRACKWEN_IMPL::initialize_full_compilation()
{
    CDB_BRACKWEN_INFO* info = m_chip_db_entry->get_brackwen_info();
    if (!info) {
        bw_msg_vdebug("Created database storage");
        info = m_chip_db_entry->initialize_brackwen_info();
    } else {
        info->set_unused_pins_saved(false);
    }
    m_output_to_bidir_names = &info->output_to_bidir_names;
    INTERNAL_ASSERT(m_output_to_bidir_names != 0);
    m_output_to_bidir_names->clear();
    m_brackwen_compilation = false;
    bw_msg_vdebug("Full re-fit in progress");

    if (cfg_is_on("brackwen_dont_save_required_info")) {
        DEBUG_PRINTF("Brackwen: brackwen_dont_save_required_info is specified in palvor.ini.");
        DEBUG_PRINTF("So Information required for Brackwen will NOT be saved to database.");
        m_save_to_database = false;
    } else {
        DEBUG_PRINTF("Brackwen: Smart Compilation ON: Information required for Brackwen will be saved to database.");
        m_save_to_database = true;
    }
}

// ---- What a full compile saves, and a Brackwen compile reads

bool FITCC_BRACKWEN_IMPL::save_brackwen_required_info()
{
    INTERNAL_ASSERT(m_save_to_database && m_is_device_family_supported);
    CDB_BRACKWEN_INFO* brackwen_info = m_chip_db_entry->get_brackwen_info();
    INTERNAL_ASSERT(brackwen_info != 0);
    bw_msg_vdebug("Saving Brackwen required information...");
    if (m_post_syn_netlist_used)
        m_incremental_utility->re_to_rcf();
    save_usable_pin_list();
    bw_msg_vdebug("Information required has been saved successfully.");
    brackwen_info->flow_status = k_flow_status_information_saved;

    const DEV_PART_ENUM part_enum = m_chip_db_entry->get_part_enum();
    INTERNAL_ASSERT(part_enum != DEV_PART_INVALID && part_enum != DEV_PART_GENERIC);
    brackwen_info->part = part_enum;
    bw_msg_vdebug("End of saving Brackwen required information...");
    return true;
}

// The saved information itself is read where it is used: the spare pins by build_unused_pin_list.
bool FITCC_BRACKWEN_IMPL::load_brackwen_required_info() const
{
    INTERNAL_ASSERT(m_brackwen_compilation || m_brackwen_as_part_of_normal || m_tapwell_in_operation);
    bw_msg_vdebug("Loading Brackwen required information...");
    bw_msg_vdebug("End of loading Brackwen required information...");
    return true;
}

bool FITCC_BRACKWEN_IMPL::io_standard_ok_for_incremental_debug_pin(DEV_IO_STANDARD_ENUM io_standard) const
{
    return std::ranges::find(k_io_standards_refused_for_debug_pins, static_cast<int>(io_standard)) ==
           k_io_standards_refused_for_debug_pins.end();
}

void FITCC_BRACKWEN_IMPL::add_to_unconnected_design_pins_list(std::string first, std::string second)
{
    bw_msg_vdebug("\tInserted (%s,%s) into unconnected design pins map", first.c_str(), second.c_str());
    m_unconnected_design_pins.try_emplace(std::move(first), std::move(second));
}

// ---- Messages

void FITCC_BRACKWEN_IMPL::post_fitcc_message(MSG_PTR msg)
{
    m_msgr.add_msg(std::move(msg));
    m_msgr.post();
    m_msgr.clear();
}

void FITCC_BRACKWEN_IMPL::bw_msg_vdebug(const char* format, ...) const
{
    if (!m_debug)
        return;
    va_list args;
    va_start(args, format);
    DEBUG_PRINTF("FITCC_BRACKWEN: %s", stl_vsprintf(format, args).c_str());
    va_end(args);
}

void FITCC_BRACKWEN_IMPL::bw_verbose_msg_vdebug(const char* format, ...) const
{
    if (!m_verbose_debug)
        return;
    va_list args;
    va_start(args, format);
    DEBUG_PRINTF("FITCC_BRACKWEN: %s", stl_vsprintf(format, args).c_str());
    va_end(args);
}
