/*
 * Most answers are one field of the family's record, which is looked up in the device catalog on
 * each call, so nothing is kept between calls. Whether a family is installed is found by searching
 * the catalog's parts instead.
 */
#include "platform/device/dev_family_manager.h"

#include "platform/device/dev_catalog.h"

#include <algorithm>

namespace {

const DEV_FAMILY_RECORD& record_of(DEV_FAMILY_ENUM family)
{
    return DEV_CATALOG::get().get_family(family);
}

} // namespace

bool DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) const
{
    return record_of(family).traits.contains(trait);
}

bool DEV_FAMILY_MANAGER::has_new_ddb_support(DEV_FAMILY_ENUM family) const
{
    return record_of(family).has_new_ddb_support;
}

DEV_FAMILY_ENUM DEV_FAMILY_MANAGER::get_base_family_enum(DEV_FAMILY_ENUM family) const
{
    // A base family's record names no base, and the family itself then stands in for it.
    const DEV_FAMILY_ENUM base_family = record_of(family).base_family;
    return base_family == DEV_FAMILY_INVALID ? family : base_family;
}

unsigned DEV_FAMILY_MANAGER::get_encryption_id_of(DEV_FAMILY_ENUM family) const
{
    return record_of(family).generation;
}

DEV_PART_ENUM DEV_FAMILY_MANAGER::get_auto_default_part_of(DEV_FAMILY_ENUM family) const
{
    return record_of(family).auto_default_part;
}

DEV_FAMILY_ENUM DEV_FAMILY_MANAGER::get_cl_library_family_of(DEV_FAMILY_ENUM family) const
{
    return record_of(family).cl_library_family;
}

// Replaces whatever the caller's list held, so the list is left empty when the answer is false.
bool DEV_FAMILY_MANAGER::get_tech_migration_families_of(DEV_FAMILY_ENUM family,
                                                        std::vector<DEV_FAMILY_ENUM>* families) const
{
    *families = record_of(family).tech_migration_families;
    return !families->empty();
}

bool DEV_FAMILY_MANAGER::family_is_installed(DEV_FAMILY_ENUM family) const
{
    const DEV_CATALOG& catalog = DEV_CATALOG::get();
    // A part counts only with make_device set, which is tested first so that other parts need no
    // device lookup. The search stops at the first match.
    return std::ranges::any_of(catalog.get_parts(), [&](const auto& entry) {
        return entry.second.make_device && catalog.get_device(entry.second.device).family == family;
    });
}
