#pragma once

#include "platform/device/dev_types.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_family_trait.h"

#include <vector>

// Questions about families. It has no state of its own, so callers make one where they need it.
class DEV_FAMILY_MANAGER {
public:
    bool test_trait_of(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) const;
    bool has_new_ddb_support(DEV_FAMILY_ENUM family) const;
    // The family whose architecture this one shares; itself for a base family.
    DEV_FAMILY_ENUM get_base_family_enum(DEV_FAMILY_ENUM family) const;
    // Orders the families by age: newer ones have higher ids.
    unsigned get_encryption_id_of(DEV_FAMILY_ENUM family) const;
    // The part that stands for automatic selection; DEV_PART_INVALID when the selector has to search.
    DEV_PART_ENUM get_auto_default_part_of(DEV_FAMILY_ENUM family) const;
    // The structured-ASIC companion; DEV_FAMILY_INVALID when there is none.
    DEV_FAMILY_ENUM get_cl_library_family_of(DEV_FAMILY_ENUM family) const;
    // False when the family allows no technology migration.
    bool get_tech_migration_families_of(DEV_FAMILY_ENUM family, std::vector<DEV_FAMILY_ENUM>* families) const;
    // True when at least one part of the family is installed.
    bool family_is_installed(DEV_FAMILY_ENUM family) const;
};
