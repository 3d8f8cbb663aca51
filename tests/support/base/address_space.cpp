#include "support/base/address_space.h"

#include <algorithm>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

void limit_address_space(std::size_t more_bytes)
{
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto held = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = std::min<rlim_t>(held + more_bytes, limit.rlim_max);
    setrlimit(RLIMIT_AS, &limit);
}
