// Which assignment variables a family has.
#include "platform/device/dev_family_manager.h"
#include "platform/project/acf_catalog_rows.h"

namespace {

// A family that is not listed counts as OLDER, so a new one has to be added here to get the
// variables of the other groups. ACF_FAMILIES::ALL is a mark for rows and is never the answer.
ACF_FAMILIES group_of(DEV_FAMILY_ENUM family)
{
    // Variants are reduced to their base family first, so the cases need to name base families
    // only.
    switch (DEV_FAMILY_MANAGER().get_base_family_enum(family)) {
    case DEV_FAMILY_OBRELV:
    case DEV_FAMILY_HALVERNV:
    case DEV_FAMILY_HALVERNV_LITE:
    case DEV_FAMILY_PENDROWV:
    case DEV_FAMILY_BRINDLE:
    case DEV_FAMILY_BRINDLE_II:
    case DEV_FAMILY_BRINDLE_III:
    case DEV_FAMILY_BRINDLE_LITE:
    case DEV_FAMILY_BRINDLE_SOC: return ACF_FAMILIES::RECENT;
    case DEV_FAMILY_TOLLAN:
    case DEV_FAMILY_MACROCELL_A:
    case DEV_FAMILY_MACROCELL_B:
    case DEV_FAMILY_MACROCELL_C:
    case DEV_FAMILY_MACROCELL_D: return ACF_FAMILIES::MACROCELL;
    default: return ACF_FAMILIES::OLDER;
    }
}

ACF_VARIABLE_TYPE_ENUM choose(DEV_FAMILY_ENUM family, ACF_VARIABLE_TYPE_ENUM for_fpgas,
                              ACF_VARIABLE_TYPE_ENUM for_macrocells)
{
    // RECENT and OLDER families both get the FPGA variable.
    return group_of(family) == ACF_FAMILIES::MACROCELL ? for_macrocells : for_fpgas;
}

} // namespace

bool acf_variable_includes_family(ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family)
{
    const ACF_FAMILIES families = acf_get_catalog_row(variable).families;
    // A row for RECENT holds for DEV_FAMILY_BRINDLE but not for DEV_FAMILY_TOLLAN, which is in the
    // MACROCELL group.
    return families == ACF_FAMILIES::ALL || families == group_of(family);
}

ACF_VARIABLE_TYPE_ENUM acf_get_register_packing_variable(DEV_FAMILY_ENUM family)
{
    // Macrocell families have no such variable, so callers must expect ACF_VARIABLE_INVALID.
    return choose(family, ACF_REGISTER_PACKING, ACF_VARIABLE_INVALID);
}

ACF_VARIABLE_TYPE_ENUM acf_get_reserve_all_unused_pins_variable(DEV_FAMILY_ENUM)
{
    // The same for every family, hence the unnamed parameter.
    return ACF_RESERVE_UNUSED_PINS;
}

ACF_VARIABLE_TYPE_ENUM acf_get_programming_mode_variable(DEV_FAMILY_ENUM family)
{
    return choose(family, ACF_PROGRAMMING_MODE, ACF_VARIABLE_INVALID);
}

ACF_VARIABLE_TYPE_ENUM acf_get_jtag_bst_support_variable(DEV_FAMILY_ENUM family)
{
    return choose(family, ACF_JTAG_BOUNDARY_SCAN, ACF_MACROCELL_JTAG_BOUNDARY_SCAN);
}

ACF_VARIABLE_TYPE_ENUM acf_get_jtag_user_code_variable(DEV_FAMILY_ENUM)
{
    return ACF_JTAG_USER_CODE;
}

ACF_VARIABLE_TYPE_ENUM acf_get_default_io_standard_variable(DEV_FAMILY_ENUM family)
{
    return choose(family, ACF_DEFAULT_IO_STANDARD, ACF_MACROCELL_DEFAULT_IO_STANDARD);
}
