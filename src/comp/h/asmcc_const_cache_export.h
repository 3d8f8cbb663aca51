#pragma once

#include "platform/assembler/asmdb_types.h"
#include "platform/ids/dev_family.h"

#include <map>
#include <string>

class ASMDB_DIE;
class ASMDB_DIRT;
class DEV_BASIC_INFO;

// The device's constants (line counts, row counts, ...) for each block type, read once from the DIRT tree.
class ASM_CONST_CACHE {
public:
    // The die, when given, names the file of a block's constants when one of them is missing.
    ASM_CONST_CACHE(const DEV_BASIC_INFO* basic_info, const ASMDB_DIRT* dirt, const ASMDB_DIE* die = nullptr);
    virtual ~ASM_CONST_CACHE() = default;

    // Constructing the cache for any other family is an internal error.
    static bool supports(DEV_FAMILY_ENUM family);

    // BLOCK_NO_TYPE means BLOCK_DEVICE. A constant that the device lacks is faulty data: ASMDB_DESCRIPTION_ERROR.
    uint32_t get_constant(ASMDB_DIRT_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE) const;
    // The same, for a count that the plug-ins lay their tables out by: one below `least` is faulty data too.
    uint32_t get_constant_of_at_least(ASMDB_DIRT_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                      uint32_t least) const;
    // The block type that a DIRT element describes; an element that describes none is an internal error.
    static ASMDB_ARCH_GROUP_BLOCK_TYPE translate_enum(ASMDB_DIRT_TYPE type);
    // The same, or BLOCK_NO_TYPE.
    static ASMDB_ARCH_GROUP_BLOCK_TYPE find_block_type(ASMDB_DIRT_TYPE type);

private:
    void populate_const_cache_from_dirt(const ASMDB_DIRT& node);
    void initialize_all_constant();
    std::string locate_constants(ASMDB_DIRT_TYPE block_dirt) const;
    std::string locate_constants_of(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;

    std::map<std::pair<ASMDB_DIRT_TYPE, ASMDB_ARCH_GROUP_BLOCK_TYPE>, uint32_t> m_constants;
    const ASMDB_DIE* m_die = nullptr;
};
