/*
 * Answers a usage's dump text, enumerator name or quoted mask test by indexing one table,
 * generated from the same .def list as the enum.
 */
#include "comp/asmio/asmio_usage.h"

#include "platform/base/internal_error.h"

namespace {

struct USAGE_TEXTS {
    const char* name;
    const char* dump_text;
};

// The usage value is the index, so the .def entries must stand in order of value, from 0 without
// gaps.
constexpr USAGE_TEXTS k_usages[ASMIO_USAGE_END] = {
#define USAGE(name, value, dump_text) {#name, dump_text},
#include "comp/asmio/asmio_usages.def"
#undef USAGE
};

} // namespace

const char* asmio_get_dump_text(ASMIO_IO_USAGE_ENUM usage)
{
    INTERNAL_ASSERT_TEXT(usage < ASMIO_USAGE_END && k_usages[usage].dump_text, "Unknown IO Usage Enum");
    return k_usages[usage].dump_text;
}

const char* asmio_get_usage_name(ASMIO_IO_USAGE_ENUM usage)
{
    INTERNAL_ASSERT_TEXT(usage < ASMIO_USAGE_END, "Unknown IO Usage Enum");
    return k_usages[usage].name;
}

std::string asmio_quote_test(ASMIO_IO_USAGE_ENUM usage, const char* mask_name)
{
    return fmt::format("({}.test(ASMIO_MODULAR_IO_PIN_MODEL::{}))", mask_name, k_usages[usage].name);
}
