// What the factory of the plug-in makes of each arch-group type that it serves.
#pragma once

#include "comp/h/asmdd_export.h"

#include <map>
#include <string_view>

struct ASMDD_PLL_MAPPER_CLASS;

enum class ASMDD_WRITER_KIND {
    PLL_MAPPER, // a row of the PLL mappers
    CLAIM,      // a plain arch group, which the plug-in takes and never writes
    HARD_BLOCK, // a writer of the hard IP or the PCS
};

struct ASMDD_FACTORY_ENTRY {
    using MAKE = ASM_ARCH_GROUP* (*)(const ASMDB_ARCH_GROUP_BASE* arch_group, std::string_view class_name);

    ASMDD_WRITER_KIND kind;
    std::string_view class_name;
    const ASMDD_PLL_MAPPER_CLASS* pll_class = nullptr;
    MAKE make = nullptr; // of a hard-block writer
};

// By arch-group type, every type that the factory serves.
const std::map<int32_t, ASMDD_FACTORY_ENTRY>& asmdd_factory_entries();
