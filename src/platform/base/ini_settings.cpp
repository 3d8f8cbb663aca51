#include "platform/base/ini_settings.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/base/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace {

struct SWITCH {
    std::string value;
    bool is_on = false;
    // Readers share the table's lock, so each counts its read with an atomic.
    mutable std::atomic<std::uint64_t> read_count = 0;
};

// The switches of the run, read from any thread. A read shares the lock with other reads and takes it alone only to
// add a name that it does not know; a setting takes it alone. The nodes of the map stay where they are as names are
// added, so a read that holds the lock may keep its switch while it counts.
class SWITCH_TABLE {
public:
    // `read` is given the switch as it stands, under the lock, and its answer is the read's.
    template <class READ>
    auto read(std::string_view name, READ read)
    {
        load_unless_loaded();
        {
            const std::shared_lock shared(m_lock);
            if (const auto found = m_switches.find(name); found != m_switches.end())
                return count_and_read(found->second, read);
        }
        const std::unique_lock alone(m_lock);
        return count_and_read(m_switches.try_emplace(std::string(name)).first->second, read);
    }

    // Without loading the file first: the loader sets the file's switches with it.
    void set(std::string_view name, std::string_view value)
    {
        const std::unique_lock alone(m_lock);
        SWITCH& entry = m_switches.try_emplace(std::string(name)).first->second;
        entry.value = value;
        entry.is_on = gen_stricmp(value, "on") == 0;
    }

    CFG_ACCESS_COUNT most_read() const
    {
        const std::shared_lock shared(m_lock);
        CFG_ACCESS_COUNT most;
        for (const auto& [name, entry] : m_switches) {
            const std::uint64_t count = entry.read_count.load(std::memory_order_relaxed);
            if (count > most.count || (count == most.count && name < most.name))
                most = {name, count};
        }
        return most;
    }

    // The first look-up of a run that loaded no file reads the one in the current directory. A look-up on another
    // thread waits for a load under way; one on the loading thread, as a message that the load posts may make, reads
    // the switches loaded so far.
    void load_unless_loaded()
    {
        if (m_is_loaded.load(std::memory_order_acquire))
            return;
        const std::lock_guard loading(m_loading);
        if (!m_is_loaded.load(std::memory_order_relaxed) && !m_is_loading)
            cfg_load_settings();
    }

    template <class LOAD>
    bool load(LOAD load)
    {
        const std::lock_guard loading(m_loading);
        m_is_loading = true;
        const bool is_sound = load();
        m_is_loading = false;
        m_is_loaded.store(true, std::memory_order_release);
        return is_sound;
    }

private:
    template <class READ>
    static auto count_and_read(const SWITCH& entry, READ read)
    {
        entry.read_count.fetch_add(1, std::memory_order_relaxed);
        return read(entry);
    }

    mutable std::shared_mutex m_lock;
    GEN_STRING_MAP<SWITCH> m_switches;
    std::recursive_mutex m_loading;
    bool m_is_loading = false; // while m_loading is held
    std::atomic<bool> m_is_loaded = false;
};

SWITCH_TABLE& switch_table()
{
    static SWITCH_TABLE& table = *new SWITCH_TABLE; // outlives the exit-time destructors, which may read switches
    return table;
}

bool load_line(std::string_view line)
{
    line = gen_trim(line);
    if (line.empty() || line.starts_with('#') || line.starts_with(';'))
        return true;
    const std::size_t equals = line.find('=');
    const std::string_view name = gen_trim(line.substr(0, equals));
    const auto is_printable = [](char c) { return c > ' ' && c <= '~'; };
    if (equals == line.npos || name.empty() || !std::ranges::all_of(name, is_printable))
        return false;
    switch_table().set(name, gen_trim(line.substr(equals + 1)));
    return true;
}

bool load_file(const std::string& path)
{
    if (!FIO_FILE_SYSTEM::exists(path))
        return true;
    std::string error;
    const std::optional<std::string> text = fio_read_file(path, &error);
    if (!text) {
        msg_post_error(error);
        return false;
    }
    bool is_sound = true;
    int line_number = 0;
    for (const std::string& line : gen_split(*text, "\n", GEN_EMPTY_TOKENS::KEEP)) {
        ++line_number;
        if (!load_line(line)) {
            msg_post_error(fmt::format("{}:{}: expected a line of the form name=value", path, line_number));
            is_sound = false;
        }
    }
    return is_sound;
}

} // namespace

bool cfg_load_settings(const std::string& path)
{
    return switch_table().load([&path] { return load_file(path); });
}

bool cfg_is_on(std::string_view name, bool default_value)
{
    return switch_table().read(
        name, [default_value](const SWITCH& entry) { return entry.value.empty() ? default_value : entry.is_on; });
}

int cfg_get_int_value(std::string_view name, int default_value)
{
    return switch_table().read(
        name, [default_value](const SWITCH& entry) { return gen_parse_int(entry.value).value_or(default_value); });
}

std::string cfg_get_value(std::string_view name)
{
    return switch_table().read(name, [](const SWITCH& entry) { return entry.value; });
}

void cfg_set_value(std::string_view name, std::string_view value)
{
    SWITCH_TABLE& table = switch_table();
    table.load_unless_loaded();
    table.set(name, value);
}

namespace {

// Starts at 1, so that a CFG_READ_ONCE that was never read differs from it.
std::atomic<std::uint64_t> s_read_once_generation = 1;

} // namespace

std::uint64_t cfg_read_once_generation()
{
    return s_read_once_generation.load(std::memory_order_acquire);
}

void cfg_forget_switches_read_once()
{
    s_read_once_generation.fetch_add(1, std::memory_order_acq_rel);
}

CFG_ACCESS_COUNT cfg_get_single_most_accessed_ini()
{
    return switch_table().most_read();
}
