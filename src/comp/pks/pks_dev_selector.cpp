/*
 * Hands part selection to a private object and manages the current device, which the device
 * toolkit holds for the whole process. A search leaves no device current, so initialize_device has
 * to follow it before the two queries about I/O standards can be used: they read the pads of the
 * current device.
 */
#include "comp/pks/pks_dev_selector.h"

#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/device/dev_pad_info.h"

namespace {

// Each pair leads from a standard to its replacement in one step. No replacement stands on the
// left of another pair, so nothing chains.
constexpr std::pair<DEV_IO_STANDARD_ENUM, DEV_IO_STANDARD_ENUM> k_replacement_standards[] = {
    {DEV_IO_STANDARD_LVTTL, DEV_IO_STANDARD_3_0_LVTTL},
    {DEV_IO_STANDARD_LVCMOS, DEV_IO_STANDARD_3_0_LVCMOS},
    {DEV_IO_STANDARD_PCI, DEV_IO_STANDARD_PCI_X},
    {DEV_IO_STANDARD_3_0_PCI, DEV_IO_STANDARD_3_0_PCI_X},
};

// Destroys a current device that is another part's.
bool keep_current_device(DEV_PART_ENUM part)
{
    // After a false result no device is current, and the caller can create one.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!device)
        return false;
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    INTERNAL_ASSERT(basic_info != NULL);
    if (basic_info->get_part_enum() == part) {
        DEBUG_PRINTF("Yo, found a nice device! Viva creators! I'll use it.");
        return true;
    }
    // The name comes from the device's own data, so the message has to precede the destruction.
    DEBUG_PRINTF("WARNING: Some God-pretender created unauthorized device %s. Replacing by PKS choice",
                 dstr_get_user_string(basic_info->get_part_enum()).c_str());
    DMGR_UTILITY::destroy_device();
    return false;
}

} // namespace

PKS_DEV_SELECTOR::PKS_DEV_SELECTOR(CMP_FACADE* facade) : m_this(std::make_unique<PKS_DEV_SELECTOR_PRIVATE>(facade))
{
    INTERNAL_ASSERT(facade != NULL);
}

// Defined here because unique_ptr needs the complete private type to destroy it, and the header
// only declares that type.
PKS_DEV_SELECTOR::~PKS_DEV_SELECTOR() = default;

DEV_PART_ENUM PKS_DEV_SELECTOR::select_part(bool silent)
{
    return m_this->select_part(silent);
}

bool PKS_DEV_SELECTOR::initialize_device(DEV_PART_ENUM part_enum)
{
    INTERNAL_ASSERT((part_enum > DEV_PART_INVALID) && (part_enum < DEV_PART_GENERIC));
    const DEV_PART_MANAGER part_mgr;
    DEBUG_PRINTF("Creating DEV_DEVICE for %s", dstr_get_user_string(part_enum).c_str());
    if (cfg_is_on(k_pks_profile_switch))
        DEBUG_PRINTF("Initialize_device started at %s", gen_get_current_date_and_time().c_str());
    // Tested before the current device is touched, since the next step may destroy it.
    INTERNAL_ASSERT_TEXT(part_mgr.device_is_installed(part_mgr.get_device_of(part_enum), part_enum),
                         "Requested device is not installed! Assign only installed devices.");

    // A device that is kept counts as success and skips the creation.
    const bool result = keep_current_device(part_enum) || DMGR_UTILITY::create_device(part_enum);
    INTERNAL_ASSERT_TEXT(DMGR_UTILITY::get_current_device(), "Failed to create the chosen device!");
    const DEV_FAMILY_MANAGER family_mgr;
    const DEV_FAMILY_ENUM family_enum = part_mgr.get_family_of(part_enum);
    INTERNAL_ASSERT(family_mgr.has_new_ddb_support(family_enum));
    if (cfg_is_on(k_pks_profile_switch))
        DEBUG_PRINTF("Initialize_device done at %s", gen_get_current_date_and_time().c_str());
    return result;
}

bool PKS_DEV_SELECTOR::is_iostd_supported(DEV_IO_STANDARD_ENUM standard)
{
    return pks_get_pad_info().get_default_desc_for_io_standard(standard) != nullptr;
}

// If LVTTL is unsupported but 3.0 LVTTL is supported, the result is 3.0 LVTTL. If neither is,
// LVTTL comes back unchanged and without a warning, so a caller cannot take the result to be
// supported.
DEV_IO_STANDARD_ENUM PKS_DEV_SELECTOR::translate_iostd_if_unsupported(DEV_IO_STANDARD_ENUM standard, bool post_warning)
{
    if (is_iostd_supported(standard))
        return standard;
    for (const auto& [unsupported, replacement] : k_replacement_standards) {
        if (unsupported != standard || !is_iostd_supported(replacement))
            continue;
        if (post_warning)
            WPKS_AUTO_CONVERT_IOSTD.post(dstr_get_user_string(standard), dstr_get_user_string(replacement));
        return replacement;
    }
    return standard;
}
