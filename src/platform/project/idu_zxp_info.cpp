/*
 * Keeps an ordered list of key and value pairs together with one preservation level, and turns
 * them into text lines and back. Saving writes a fixed header, the level, then the entries in the
 * order they were added. Loading demands the same sequence and builds a second object, which
 * replaces this one only when the whole text has been accepted.
 */
#include "platform/project/idu_zxp_info.h"

#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"

#include <sstream>

namespace {

// The first line names the kind of file, the second gives the level; the entries follow in their order.
constexpr std::string_view k_header = "# Exported partition information";
constexpr std::string_view k_level_key = "PRESERVATION_LEVEL";

} // namespace

void IDU_ZXP_INFO::push_back_entry(const std::string& key, const std::string& value)
{
    // Loading splits a line at its first '=' and ends it at the line break, so either of them in a
    // key would shift the boundary between key and value. A value may hold '=': "a=b=c" comes back
    // as key "a" and value "b=c".
    INTERNAL_ASSERT(!key.empty() && key.find_first_of("=\n") == std::string::npos);
    INTERNAL_ASSERT(value.find('\n') == std::string::npos);
    m_entries.emplace_back(key, value);
}

const std::string* IDU_ZXP_INFO::find_entry(const std::string& key) const
{
    for (const auto& [entry_key, value] : m_entries)
        if (entry_key == key)
            return &value;
    return nullptr;
}

bool IDU_ZXP_INFO::save_to_file(const FIO_PATH& path) const
{
    std::string text = fmt::format("{}\n{}={}\n", k_header, k_level_key,
                                   IDU_PARTITION::get_preservation_level_ui_str(m_preservation_level));
    for (const auto& [key, value] : m_entries)
        text += fmt::format("{}={}\n", key, value);
    return fio_write_file(path.fullpath(), text);
}

bool IDU_ZXP_INFO::load_from_file(const FIO_PATH& path)
{
    const std::optional<std::string> text = fio_read_file(path.fullpath());
    if (!text)
        return false;
    std::istringstream lines(*text);
    std::string line;
    if (!std::getline(lines, line) || line != k_header)
        return false;
    IDU_ZXP_INFO loaded;
    bool has_level = false;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        // An empty line, a line without '=' and a line such as "=x" each fail the whole load.
        if (equals == 0 || equals == std::string::npos)
            return false;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (!has_level) {
            if (key != k_level_key)
                return false;
            loaded.m_preservation_level = IDU_PARTITION::get_preservation_level_enum(value);
            has_level = true;
        } else {
            loaded.m_entries.emplace_back(std::move(key), std::move(value));
        }
    }
    if (!has_level)
        return false;
    *this = std::move(loaded);
    return true;
}
