// Developer switches. "palvor.ini" holds lines `name=value`, and comments that start with '#' or ';'. Unless the host
// has loaded a file before, the first look-up reads the one in the current directory.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

inline constexpr const char* CFG_SETTINGS_FILE = "palvor.ini";

// Adds the file's switches to those in force; a missing file has none. An unreadable file or a malformed line is
// posted as an error with file and line, and gives false.
bool cfg_load_settings(const std::string& path = CFG_SETTINGS_FILE);

// A look-up costs one hash probe, and is counted. Switches may be read and set from any thread.
bool cfg_is_on(std::string_view name, bool default_value = false);
int cfg_get_int_value(std::string_view name, int default_value = 0); // the default too when it is no integer
std::string cfg_get_value(std::string_view name);                    // empty when unset

// For the rest of the run. An empty value unsets the switch.
void cfg_set_value(std::string_view name, std::string_view value);

// How many times the switches read once have been forgotten; a new count makes each read again at its next use.
std::uint64_t cfg_read_once_generation();
// Makes every CFG_READ_ONCE read its switch again, as a new run would. For tests, which run many in one process.
void cfg_forget_switches_read_once();

// A switch that is read at its first use and then kept for the run, as `static const bool s_x = cfg_is_on(...)`
// would, except that cfg_forget_switches_read_once() reaches it. Declare it `static const`; it converts to its value.
// Threads may read it at once: the first to find it stale reads the switch, and any other that does so meanwhile reads
// the same value.
template <class VALUE>
class CFG_READ_ONCE {
public:
    constexpr explicit CFG_READ_ONCE(const char* name, VALUE default_value = {})
        : m_name(name), m_default(default_value)
    {}

    operator VALUE() const { return value(); }
    VALUE value() const
    {
        const std::uint64_t generation = cfg_read_once_generation();
        if (m_generation.load(std::memory_order_acquire) == generation)
            return m_value.load(std::memory_order_relaxed);
        const VALUE value = read();
        m_value.store(value, std::memory_order_relaxed);
        m_generation.store(generation, std::memory_order_release);
        return value;
    }

private:
    VALUE read() const
    {
        if constexpr (std::is_same_v<VALUE, bool>)
            return cfg_is_on(m_name, m_default);
        else
            return cfg_get_int_value(m_name, m_default);
    }

    const char* m_name;
    VALUE m_default;
    mutable std::atomic<VALUE> m_value{};
    mutable std::atomic<std::uint64_t> m_generation = 0;
};

struct CFG_ACCESS_COUNT {
    std::string name;
    std::uint64_t count = 0;
};

// The switch that was read most often; of several, the first by name.
CFG_ACCESS_COUNT cfg_get_single_most_accessed_ini();
