// Developer switches. "palvor.ini" holds lines `name=value`, and comments that start with '#' or ';'. Unless the host
// has loaded a file before, the first look-up reads the one in the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* CFG_SETTINGS_FILE = "palvor.ini";

// Adds the file's switches to those in force; a missing file has none. An unreadable file or a malformed line is
// posted as an error with file and line, and gives false.
bool cfg_load_settings(const std::string& path = CFG_SETTINGS_FILE);

// A look-up costs one hash probe, and is counted.
bool cfg_is_on(std::string_view name, bool default_value = false);
int cfg_get_int_value(std::string_view name, int default_value = 0); // the default too when it is no integer
std::string cfg_get_value(std::string_view name);                    // empty when unset

// For the rest of the run. An empty value unsets the switch.
void cfg_set_value(std::string_view name, std::string_view value);

struct CFG_ACCESS_COUNT {
    std::string name;
    std::uint64_t count = 0;
};

// The switch that was read most often; of several, the first by name.
CFG_ACCESS_COUNT cfg_get_single_most_accessed_ini();
