// The kind of compile, and the spare pins.
#include "fitter/fitcc/incremental/fitcc_brackwen.h"

#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/incremental/fitcc_family_setting.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <cstdarg>

namespace {

constexpr int k_flow_status_information_saved = 2;

// A location name, such as "Pin_A3"; empty for a pad without a user name.
std::string get_pin_name(const DEV_PAD* pad)
{
    constexpr std::string_view k_location_prefix = "PIN_";
    const std::string& name = pad->get_string_data(DEV_PAD_STRING_USER_NAME);
    return name.empty() ? name
                        : "Pin_" + name.substr(name.starts_with(k_location_prefix) ? k_location_prefix.size() : 0);
}

bool has_signal_input(const CDB_ATOM_NODE* atom)
{
    return std::any_of(atom->iterms().begin(), atom->iterms().end(), cdb_is_driven);
}

// An output that carries no signal may be taken over for a tap.
bool is_idle_output(const CDB_ATOM_NODE* pin, const DEV_PAD* pad)
{
    if (!pin->is_output() || pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_OUTPUT))
        return false;
    const CDB_ATOM_NODE* buffer = pin->is_io_pad() ? pin->get_source_node(DB_PAD_IN) : nullptr;
    return !has_signal_input(buffer ? buffer : pin);
}

} // namespace

FITCC_BRACKWEN::FITCC_BRACKWEN(FITCC_ENV* env)
    : m_env(env), m_verbose_debug(cfg_is_on("brackwen_verbose_debug_msg")),
      m_debug(m_verbose_debug || cfg_is_on("brackwen_debug_msg")),
      m_allow_probing_all_signals(cfg_is_on("brackwen_allow_probing_all_signal"))
{
    set_is_device_family_supported();
    if (m_is_device_family_supported)
        initialization();
}

FITCC_BRACKWEN::~FITCC_BRACKWEN()
{
    m_env->get_chip_db_entry()->clear_brackwen_info();
}

void FITCC_BRACKWEN::set_is_device_family_supported()
{
    const std::string& name = fitcc_get_family_setting(m_env);
    const auto has_trait = [&](DEV_FAMILY_TRAIT_ENUM trait) {
        return DEV_FAMILY_MANAGER().test_trait_of(dstr_get_dev_family_enum_by_string(name), trait);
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

void FITCC_BRACKWEN::initialization()
{
    if (m_env->get_cmp()->is_brackwen() || m_env->get_cmp()->is_incremental_tapwell())
        not_yet_supported("Brackwen compiles");

    CDB_CHIP_DB_ENTRY* chip = m_env->get_chip_db_entry();
    if (!chip->get_brackwen_info())
        bw_msg_vdebug("Created database storage");
    CDB_BRACKWEN_INFO* info = chip->initialize_brackwen_info();
    info->unused_pins.reset();
    info->output_to_bidir_names.clear();
    bw_msg_vdebug("Full re-fit in progress");

    m_save_to_database = !cfg_is_on("brackwen_dont_save_required_info");
    if (m_save_to_database) {
        DEBUG_PRINTF("Brackwen: Smart Compilation ON: Information required for Brackwen will be saved to database.");
    } else {
        DEBUG_PRINTF("Brackwen: brackwen_dont_save_required_info is specified in palvor.ini.");
        DEBUG_PRINTF("So Information required for Brackwen will NOT be saved to database.");
    }
}

bool FITCC_BRACKWEN::save_brackwen_required_info()
{
    INTERNAL_ASSERT(m_save_to_database && m_is_device_family_supported);
    CDB_BRACKWEN_INFO* brackwen_info = m_env->get_chip_db_entry()->initialize_brackwen_info();
    bw_msg_vdebug("Saving Brackwen required information...");
    if (cfg_is_on("brackwen_use_post_syn_netlist"))
        not_yet_supported("saving a routing as routing constraints");

    brackwen_info->unused_pins = find_spare_pins();
    if (brackwen_info->unused_pins->empty())
        bw_msg_vdebug("All Pins used!");
    bw_msg_vdebug("%d pins saved to database in usable pin list", brackwen_info->get_num_unused_pins());
    bw_msg_vdebug("Information required has been saved successfully.");
    brackwen_info->flow_status = k_flow_status_information_saved;

    const DEV_PART_ENUM part_enum = m_env->get_chip_db_entry()->get_part_enum();
    INTERNAL_ASSERT(part_enum != DEV_PART_INVALID && part_enum != DEV_PART_GENERIC);
    brackwen_info->part = part_enum;
    bw_msg_vdebug("End of saving Brackwen required information...");
    return true;
}

// Sorted.
std::vector<std::string> FITCC_BRACKWEN::find_spare_pins() const
{
    const DEV_PAD_INFO* pad_info = m_env->get_device()->get_dev_device()->get_pad_info();
    INTERNAL_ASSERT_TEXT(pad_info, "pad_info != 0 && die_info != 0");
    bw_msg_vdebug("Begin to build unused pin list ...");
    bw_msg_vdebug("Constructing initial unused pin list");

    std::vector<std::string> pins;
    for (int pad_id = 0; pad_id < pad_info->get_number_of_pads(); ++pad_id) {
        const DEV_PAD* pad = pad_info->get_pad(pad_id);
        const std::string name = get_pin_name(pad);
        if (name.empty() || pad->get_global_id() == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        if (const std::string reason = find_reason_to_refuse(pad, name); reason.empty())
            pins.push_back(name);
        else
            bw_verbose_msg_vdebug("Brackwen Pin List: %s is invalid for Brackwen: (%s not included as it %s).",
                                  name.c_str(), name.c_str(), reason.c_str());
    }
    remove_used_pins(&pins);
    std::ranges::sort(pins);
    bw_msg_vdebug("End of building unused pin list. Pin list contains %d unused pins and pre-reserved Brackwen pins.",
                  static_cast<int>(pins.size()));
    return pins;
}

// Empty for a pad that can take a tap.
std::string FITCC_BRACKWEN::find_reason_to_refuse(const DEV_PAD* pad, const std::string& name) const
{
    if (pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED) && pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_USER_IO) &&
        !pad->get_bool_data(DEV_PAD_BOOL_IS_USER_IO))
        return "is not usable as regular IO";
    const DEV_ELEMENT_ENUM element =
        m_env->get_device()->get_dev_device()->get_die_info()->get_element_enum(pad->get_global_id());
    if (element != DEV_ELEMENT_IO && element != DEV_ELEMENT_IO_PAD)
        return "is not a supported sink type";
    if (std::string use = m_env->get_netlist_reuse_utility()->is_pin_needed_for_programming(pad);
        use != FITCC_INCREMENTAL_UTILITY::USABLE_PIN)
        return use;
    return std::ranges::binary_search(m_refused_pins, name) ? "has been rejected by the IO manager" : "";
}

void FITCC_BRACKWEN::remove_used_pins(std::vector<std::string>* pins) const
{
    bw_verbose_msg_vdebug("Post-Fitting: removing used pins from list.");
    const DEV_PAD_INFO* pad_info = m_env->get_device()->get_dev_device()->get_pad_info();
    const bool may_hijack = !cfg_is_on("brackwen_no_hijack");
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        if (!atom->is_pin() || atom->test_bit(CDB_ATOM_BITS_TAP) || !atom->get_instance_name())
            continue;
        const std::string atom_name = atom->get_string_hpath();
        const DEV_PAD* pad = pad_info->get_pad_by_global_id(atom->get_location_index());
        if (!pad)
            bw_msg_vdebug("atom %s is a pin atom without a pad", atom_name.c_str());
        else if (const std::string pin = get_pin_name(pad); pin.empty())
            bw_msg_vdebug("No user name for pad with atom %s", atom_name.c_str());
        else if (!(may_hijack && is_idle_output(atom, pad)) && std::erase(*pins, pin) > 0)
            bw_verbose_msg_vdebug("%s is non-Brackwen and used by %s", pin.c_str(), atom_name.c_str());
    }
}

void FITCC_BRACKWEN::bw_msg_vdebug(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    if (m_debug)
        DEBUG_PRINTF("FITCC_BRACKWEN: %s", stl_vsprintf(format, args).c_str());
    va_end(args);
}

void FITCC_BRACKWEN::bw_verbose_msg_vdebug(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    if (m_verbose_debug)
        bw_msg_vdebug("%s", stl_vsprintf(format, args).c_str());
    va_end(args);
}
