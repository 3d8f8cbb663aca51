/*
 * Sums the wall-clock seconds and calls of named steps in one process-wide table. The constructor
 * finds or makes the step's bin under the lock and notes the time; the destructor adds the time
 * since then to the same bin. A static object writes the table out as the process ends, if there
 * are bins and a path is set.
 */
#include "platform/base/profiler.h"

#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/message.h"

#include <fmt/format.h>

#include <mutex>

#include <sys/resource.h>

namespace {

// A bin may be opened or closed on any thread: the lock keeps the bins and their totals whole.
struct PROFILE {
    std::mutex lock;
    std::vector<GEN_PROFILE_BIN> bins;
    // The key is module, tab, name; the value is an index into `bins`. Bins are only appended, so
    // an index stays good when the vector moves its elements, as a pointer would not.
    std::unordered_map<std::string, std::size_t> bin_of_key;
};

PROFILE& profile()
{
    static PROFILE& profile = *new PROFILE; // outlives the exit-time destructors, which may be profiled
    return profile;
}

// One line for each bin, with tabs between seconds, calls, module and name.
struct PROFILE_WRITER {
    ~PROFILE_WRITER()
    {
        const std::string path = profile().bins.empty() ? "" : cfg_get_value("profile_file");
        if (path.empty())
            return;
        std::string text;
        for (const GEN_PROFILE_BIN& bin : profile().bins)
            text += fmt::format("{:.6f}\t{}\t{}\t{}\n", bin.seconds, bin.calls, bin.module, bin.name);
        if (gen_is_project_input_or_database(path))
            msg_post_warning(fmt::format("The profile is not written: \"{}\" is a file of the project", path));
        else if (std::string error; !fio_write_file(path, text, &error))
            msg_post_warning(error);
    }
} s_profile_writer;

} // namespace

GEN_PROFILER::GEN_PROFILER(std::string_view module, std::string_view name)
{
    auto& [lock, bins, bin_of_key] = profile();
    const std::scoped_lock locked(lock);
    // The current size is the index that a new bin gets: the third distinct key gets 2. For a
    // known key it is ignored and the stored index comes back.
    const auto [entry, is_new] = bin_of_key.try_emplace(fmt::format("{}\t{}", module, name), bins.size());
    if (is_new)
        bins.push_back({std::string(module), std::string(name)});
    m_bin = entry->second;
    m_start = gen_get_sec_wallclock();
}

GEN_PROFILER::~GEN_PROFILER()
{
    // Read before the lock is taken, so that waiting for other threads is not counted as the
    // step's time.
    const double seconds = gen_get_sec_wallclock() - m_start;
    const std::scoped_lock locked(profile().lock);
    GEN_PROFILE_BIN& bin = profile().bins[m_bin];
    ++bin.calls;
    bin.seconds += seconds;
}

const std::vector<GEN_PROFILE_BIN>& GEN_PROFILER::get_bins()
{
    return profile().bins;
}

double gen_get_peak_memory_mb()
{
    constexpr double kilobytes_per_megabyte = 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives `ru_maxrss` in kilobytes.
    return static_cast<double>(usage.ru_maxrss) / kilobytes_per_megabyte;
}

void gen_meminfo_report_dll_usage(const char* module, const char* moment)
{
    msg_local_debug(module, MSG_DEFAULT_DEBUG_LEVEL, "Peak memory at %s: %.0f MB", moment, gen_get_peak_memory_mb());
}
