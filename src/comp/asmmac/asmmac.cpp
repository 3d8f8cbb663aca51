/*
 * Turns the type of an architecture group into a new object that handles it. Two of the types
 * share one class and differ in the enumerator passed, two more have a class each and take the
 * model, and the rest depend on a settings look-up.
 */
#include "comp/asmmac/groups/asmmac_arch_group.h"
#include "comp/asmmac/groups/asmmac_h5.h"

ASM_ARCH_GROUP* asmmac_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY*,
                                              const FIO_PATH*, const ASM_MAC_MODEL* mac_model)
{
    switch (arch_group->get_type()) {
    case ASMDB_AT_H5_DSP_ROWCLK:
        return new ASMMAC_H5_INPUT_GROUP(arch_group, ASMMAC_H5_INPUT_GROUP::ASMMAC_H5_DSP_ROWCLK);
    case ASMDB_AT_H5_DSP_LEIM: return new ASMMAC_H5_INPUT_GROUP(arch_group, ASMMAC_H5_INPUT_GROUP::ASMMAC_H5_DSP_LEIM);
    case ASMDB_AT_MAC_CASCADE_DELAY: return new ASM_MAC_CASCADE_DELAY(arch_group, mac_model);
    case ASMDB_AT_MAC_HIGH_SPEED_LOW_POWER: return new ASM_MAC_HIGH_SPEED_LOW_POWER(arch_group, mac_model);
    default:
        // A type without a setting gives null, not an error, so the result needs a test before
        // use.
        const MAC_SETTING* setting = asmmac_find_setting(arch_group->get_type());
        return setting ? new ASM_MAC_SETTING_GROUP(arch_group, mac_model, *setting) : nullptr;
    }
}
