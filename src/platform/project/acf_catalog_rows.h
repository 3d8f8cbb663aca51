// The table behind the assignment catalogue. A new variable is a line in ids/acf_variable_type.def and a row here.
#pragma once

#include "platform/project/acf_catalog.h"

/// Where and how a kind of variable is assigned.
struct ACF_PLACE {
    enum TRAIT : unsigned { INHERITED = 1, TAKES_SOURCE = 2, MULTI_VALUED = 4 };

    ACF_FILE_CATEGORY_ENUM category;
    ACF_SECTION_TYPE_ENUM section_without_target;
    ACF_SECTION_TYPE_ENUM section_with_target;
    unsigned traits = 0;
};

enum class ACF_FAMILIES {
    ALL,
    RECENT,    ///< the 28-nm families and later
    OLDER,     ///< the FPGAs before them
    MACROCELL, ///< the product-term families
};

struct ACF_CATALOG_ROW {
    ACF_VARIABLE_TYPE_ENUM variable;
    ACF_VALUE_KIND kind;
    ACF_PLACE place;
    const char* label;
    ACF_FAMILIES families = ACF_FAMILIES::ALL;
    std::vector<ACF_ENUM_VALUE_ENUM> values = {};
    const char* default_value = nullptr;
};

/// In any order.
const std::vector<ACF_CATALOG_ROW>& acf_get_catalog_rows();
/// A variable without a row is an internal error.
const ACF_CATALOG_ROW& acf_get_catalog_row(ACF_VARIABLE_TYPE_ENUM variable);
