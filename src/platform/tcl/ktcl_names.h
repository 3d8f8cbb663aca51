#pragma once

// The names of a library's option and value ids, which its command definitions give through their
// `..._enum_to_name` functions.

#include "platform/base/internal_error.h"

#include <iterator>
#include <span>
#include <string_view>

/// The name of `id` among ids numbered from 1 in the order of `names`, as the help options and a library's own ones
/// are. Any other id is the calling function's fault, told with the name of its enumeration. Inline, so that the fault
/// is told as the calling library's.
inline const char* ktcl_name_of_id(std::span<const char* const> names, int id, std::string_view enumeration)
{
    if (id < 1 || id > std::ssize(names))
        INTERNAL_ERROR_FMT("The calling function has passed an illegal {}", enumeration);
    return names[id - 1];
}
