#pragma once

#include "platform/ids/asmdb_arch_group_type.h"

#include <cstdint>
#include <string_view>

// What the factory makes for one arch-group type.
struct ASMJW_FACTORY_ENTRY {
    std::string_view class_name;
    uint32_t argument; // the parameter id or flag that the constructor takes, else 0
};

// Null for a type that is not this plug-in's.
const ASMJW_FACTORY_ENTRY* asmjw_find_factory_entry(ASMDB_ARCH_GROUP_TYPE type);
