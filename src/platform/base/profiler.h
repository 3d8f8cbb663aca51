// Timing of named steps. With the switch `profile_file` set, the totals are written to that file when the process ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GEN_PROFILE_BIN {
    std::string module;
    std::string name;
    std::uint64_t calls = 0;
    double seconds = 0;
};

// Adds its lifetime to the bin of that module and name. It serves wherever a profile bin is opened and closed, on any
// thread.
class GEN_PROFILER {
public:
    explicit GEN_PROFILER(std::string_view name) : GEN_PROFILER({}, name) {}
    GEN_PROFILER(std::string_view module, std::string_view name);
    ~GEN_PROFILER();
    GEN_PROFILER(const GEN_PROFILER&) = delete;
    GEN_PROFILER& operator=(const GEN_PROFILER&) = delete;

    // In the order of their first use; read where no other thread opens or closes a bin.
    static const std::vector<GEN_PROFILE_BIN>& get_bins();

private:
    std::size_t m_bin;
    double m_start;
};

using ZTL_PROFILER = GEN_PROFILER;

// The most memory that the process has held so far.
double gen_get_peak_memory_mb();
// Notes the peak memory on the module's debug channel, at a moment such as "start" or "end".
void gen_meminfo_report_dll_usage(const char* module, const char* moment);
