/*
 * Stores the partition information as lines of text and reads it back strictly. A wrong header, a
 * malformed record or a missing closing line rejects the whole file, so a caller gets either the
 * full list or null. The writer and parse_record must agree on the words and their order.
 */
#include "platform/project/sgn_partition_info.h"

#include "platform/base/file_system.h"

#include <sstream>

namespace {

constexpr std::string_view k_header = "# Partition information of synthesis";
constexpr std::string_view k_version_line = "version 1";
constexpr std::string_view k_closing_line = "end";

std::optional<SGN_HIERARCHY_INFO> parse_record(const std::string& line)
{
    std::istringstream words(line);
    std::string partition_word, blackbox_word;
    int is_partition = -1, is_blackbox = -1;
    if (!(words >> partition_word >> is_partition >> blackbox_word >> is_blackbox))
        return std::nullopt;
    std::string hpath;
    // The path is the rest of the line, so it may contain spaces: "partition 1 blackbox 0
    // counter:low" yields "counter:low".
    std::getline(words >> std::ws, hpath);
    // Other numbers, such as 2, reject the record instead of counting as true.
    const auto is_flag = [](int value) { return value == 0 || value == 1; };
    if (partition_word != "partition" || blackbox_word != "blackbox" || !is_flag(is_partition) ||
        !is_flag(is_blackbox) || hpath.empty())
        return std::nullopt;
    return SGN_HIERARCHY_INFO{hpath, is_partition == 1, is_blackbox == 1};
}

} // namespace

std::unique_ptr<SGN_PARTITION_INFO> SGN_PARTITION_INFO::read_dpi(const FIO_PATH& path)
{
    const std::optional<std::string> text = fio_read_file(path.fullpath());
    if (!text)
        return nullptr;
    std::istringstream lines(*text);
    std::string line;
    if (!std::getline(lines, line) || line != k_header || !std::getline(lines, line) || line != k_version_line)
        return nullptr;
    auto info = std::make_unique<SGN_PARTITION_INFO>();
    while (std::getline(lines, line)) {
        // Whatever follows the closing line is not read.
        if (line == k_closing_line)
            return info;
        std::optional<SGN_HIERARCHY_INFO> record = parse_record(line);
        if (!record)
            return nullptr;
        info->add_hierarchy(std::move(*record));
    }
    return nullptr; // without its closing line the file was cut short
}

bool SGN_PARTITION_INFO::write_dpi(const FIO_PATH& path) const
{
    std::string text = fmt::format("{}\n{}\n", k_header, k_version_line);
    // The flags are printed as 0 or 1, the form that parse_record accepts.
    for (const SGN_HIERARCHY_INFO& record : m_hierarchies)
        text += fmt::format("partition {:d} blackbox {:d} {}\n", record.is_partition, record.is_blackbox, record.hpath);
    text += fmt::format("{}\n", k_closing_line);
    return fio_write_file(path.fullpath(), text);
}
