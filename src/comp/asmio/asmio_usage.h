#pragma once

#include "platform/base/ztl_enum.h"

#include <string>

enum ASMIO_IO_USAGE_ENUM : int {
#define USAGE(name, value, dump_text) name = value,
#include "comp/asmio/asmio_usages.def"
#undef USAGE
    ASMIO_USAGE_END, // an atom that no rule classifies
};

// The usages of all atoms of one block.
using ASMIO_USAGE_MASK = ZTL_ENUM_FLAG<ASMIO_IO_USAGE_ENUM, ASMIO_USAGE_END>;

// A usage without a text is an internal error.
const char* asmio_get_dump_text(ASMIO_IO_USAGE_ENUM usage);
// The enumerator, such as "ASMIO_DQS_FF_RTENA".
const char* asmio_get_usage_name(ASMIO_IO_USAGE_ENUM usage);
// "(mask.test(...))", as internal errors quote the test of a usage.
std::string asmio_quote_test(ASMIO_IO_USAGE_ENUM usage, const char* mask_name = "mask");
