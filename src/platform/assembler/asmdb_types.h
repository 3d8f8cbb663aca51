// The enumerations of the assembler database and their texts.
#pragma once

#include "platform/ids/asmdb_arch_group_block_type.h"
#include "platform/ids/asmdb_arch_group_type.h"
#include "platform/ids/asmdb_dirt_type.h"

#include <string>
#include <string_view>

constexpr std::string_view ASMDB_ARCH_GROUP_TYPE_PREFIX = "ASMDB_AT_";
constexpr std::string_view ASMDB_BLOCK_TYPE_PREFIX = "BLOCK_";
constexpr std::string_view ASMDB_DIRT_TYPE_PREFIX = "ASMDB_DIRT_";

// The enumerator's name, or its number when it has none.
std::string asmdb_get_debug_string(ASMDB_ARCH_GROUP_TYPE type);
std::string asmdb_get_debug_string(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
std::string asmdb_get_debug_string(ASMDB_DIRT_TYPE type);

// The name without the prefix that all enumerators share: "MEAB" for BLOCK_MEAB.
std::string asmdb_get_user_string(ASMDB_ARCH_GROUP_TYPE type);
std::string asmdb_get_user_string(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);

// Look-ups by enumerator name. The `get` forms require a name that exists.
bool asmdb_exists_asmdb_arch_group_type_by_string(std::string_view name);
bool asmdb_exists_asmdb_arch_group_block_type_by_string(std::string_view name);
ASMDB_ARCH_GROUP_TYPE asmdb_get_asmdb_arch_group_type_by_string(std::string_view name);
ASMDB_ARCH_GROUP_BLOCK_TYPE asmdb_get_asmdb_arch_group_block_type_by_string(std::string_view name);
