#include "platform/base/tracked_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>

namespace {

std::set<std::string, std::less<>>& registered_tags()
{
    static std::set<std::string, std::less<>> tags;
    return tags;
}

} // namespace

MEM_INITIALIZER::MEM_INITIALIZER(std::string_view tag)
{
    registered_tags().emplace(tag);
    std::set_new_handler(mem_out_of_memory);
}

bool MEM_INITIALIZER::is_registered(std::string_view tag)
{
    return registered_tags().contains(tag);
}

void mem_out_of_memory()
{
    std::fflush(stdout);
    std::fputs("Error: Out of memory\n", stderr);
    std::_Exit(EXIT_FAILURE);
}
