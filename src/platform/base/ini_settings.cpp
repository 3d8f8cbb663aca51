#include "platform/base/ini_settings.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/base/text.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

struct SWITCH {
    std::string value;
    bool is_on = false;
    std::uint64_t read_count = 0;
};

struct SWITCH_TABLE {
    GEN_STRING_MAP<SWITCH> switches;
    bool is_loaded = false;
};

SWITCH_TABLE& switch_table()
{
    static SWITCH_TABLE& table = *new SWITCH_TABLE; // outlives the exit-time destructors, which may read switches
    return table;
}

SWITCH& find_switch(std::string_view name)
{
    SWITCH_TABLE& table = switch_table();
    if (!table.is_loaded)
        cfg_load_settings();
    const auto found = table.switches.find(name);
    return found != table.switches.end() ? found->second : table.switches[std::string(name)];
}

const SWITCH& read_switch(std::string_view name)
{
    SWITCH& entry = find_switch(name);
    ++entry.read_count;
    return entry;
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
    cfg_set_value(name, gen_trim(line.substr(equals + 1)));
    return true;
}

} // namespace

bool cfg_load_settings(const std::string& path)
{
    switch_table().is_loaded = true;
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

bool cfg_is_on(std::string_view name, bool default_value)
{
    const SWITCH& entry = read_switch(name);
    return entry.value.empty() ? default_value : entry.is_on;
}

int cfg_get_int_value(std::string_view name, int default_value)
{
    return gen_parse_int(read_switch(name).value).value_or(default_value);
}

std::string cfg_get_value(std::string_view name)
{
    return read_switch(name).value;
}

void cfg_set_value(std::string_view name, std::string_view value)
{
    SWITCH& entry = find_switch(name);
    entry.value = value;
    entry.is_on = gen_stricmp(value, "on") == 0;
}

namespace {

// Starts at 1, so that a CFG_READ_ONCE that was never read differs from it.
std::uint64_t s_read_once_generation = 1;

} // namespace

std::uint64_t cfg_read_once_generation()
{
    return s_read_once_generation;
}

void cfg_forget_switches_read_once()
{
    ++s_read_once_generation;
}

CFG_ACCESS_COUNT cfg_get_single_most_accessed_ini()
{
    CFG_ACCESS_COUNT most;
    for (const auto& [name, entry] : switch_table().switches)
        if (entry.read_count > most.count || (entry.read_count == most.count && name < most.name))
            most = {name, entry.read_count};
    return most;
}
