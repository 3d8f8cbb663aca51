// Reading the tables of the registered DIRT tree. `missing` is the text of the internal error.
#pragma once

#include "comp/h/asmcc_model_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/internal_error.h"

inline const ASMDB_DIRT& asmcc_get_dirt_element(const ASMDB_DIRT& parent, ASMDB_DIRT_TYPE type,
                                                const char* missing = "dirt_entry != NULL")
{
    const ASMDB_DIRT* element = parent.get_element(type);
    INTERNAL_ASSERT_TEXT(element != nullptr, missing);
    return *element;
}

inline const ASMDB_DIRT& asmcc_get_dirt_table(ASMDB_DIRT_TYPE type, const char* missing)
{
    const ASMDB_DIRT* dirt = ASM_MODEL::s_dirt;
    INTERNAL_ASSERT(dirt != NULL);
    return asmcc_get_dirt_element(*dirt, type, missing);
}
