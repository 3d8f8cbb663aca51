// How a writer gets into the factories. Each source file ends with the rows of its own writers:
//
//   const ASMIO_WRITER_TABLE k_writers = {
//       {"ASMIO_MIO_PIN_MODE", ASMIO_MIO, {ASMDB_AT_IO_PIN_MODE}, asmio_new<ASMIO_MIO_PIN_MODE>()},
//       {"ASMIO_MIO_OUTPUT_ENABLE", ASMIO_MIO, {ASMDB_AT_IO_OUTPUT_ENABLE}, asmio_ask(enable_output)},
//   };
#pragma once

#include "comp/asmio/asmio_writer.h"

#include <functional>
#include <memory>

// A row names one factory or several.
enum ASMIO_FACTORY : unsigned {
    ASMIO_MIO = 1 << 0,
    ASMIO_DQS = 1 << 1,
    ASMIO_H5_DQS = 1 << 2,
    ASMIO_OBRELV_MIO = 1 << 3,
    ASMIO_OBRELV_DQS = 1 << 4,
    ASMIO_EVERY_MIO = ASMIO_MIO | ASMIO_OBRELV_MIO,
};

// `is_user_family_8` tells Obrel V from Pendrow V, and is false in the factories of the other families.
using ASMIO_MAKER =
    std::function<std::unique_ptr<ASM_ARCH_GROUP>(const ASMDB_ARCH_GROUP_BASE* group, bool is_user_family_8)>;

struct ASMIO_WRITER_ROW {
    const char* name;
    unsigned factories;
    std::vector<ASMDB_ARCH_GROUP_TYPE> types;
    ASMIO_MAKER make;
};

// Enters its rows when the library is loaded. Two rows for one type of one factory are an internal error.
struct ASMIO_WRITER_TABLE {
    ASMIO_WRITER_TABLE(std::initializer_list<ASMIO_WRITER_ROW> rows);
};

// Null when the factory does not know the type.
const ASMIO_WRITER_ROW* asmio_find_writer_row(ASMIO_FACTORY factory, ASMDB_ARCH_GROUP_TYPE type);

// A class, whose constructor takes the arch group and these arguments. ASM_ARCH_GROUP itself writes nothing.
template <class WRITER, class... ARGUMENTS>
ASMIO_MAKER asmio_new(ARGUMENTS... arguments)
{
    return [=](const ASMDB_ARCH_GROUP_BASE* group, bool) { return std::make_unique<WRITER>(group, arguments...); };
}

// A class that takes the arch group and `is_user_family_8`.
template <class WRITER>
ASMIO_MAKER asmio_new_for_user_family()
{
    return [](const ASMDB_ARCH_GROUP_BASE* group, bool flag) { return std::make_unique<WRITER>(group, flag); };
}

// An ASMIO_WRITER without state, whose get_setting is this function. `check`, when given, runs as the writer is made.
using ASMIO_RULE = std::function<ASMIO_SETTING(const ASMIO_SITE&)>;
ASMIO_MAKER asmio_ask(ASMIO_RULE rule, void (*check)() = nullptr);
// The same for a rule that only concerns atoms of one kind.
ASMIO_MAKER asmio_ask(CDB_ATOM_BASIC_TYPE kind, ASMIO_RULE rule, void (*check)() = nullptr);
// The property-copy writer: the setting is that property of each atom of the kind.
ASMIO_MAKER asmio_copy(CDB_ATOM_BASIC_TYPE kind, ASMIO_PROPERTY property, void (*check)() = nullptr);

// The types from first to last of each range, for rows that serve many.
std::vector<ASMDB_ARCH_GROUP_TYPE> asmio_list_types(std::initializer_list<std::pair<int, int>> ranges);
