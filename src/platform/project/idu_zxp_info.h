// What an exported partition's archive holds, for the project that imports it: named entries and the preservation
// level of its netlist, as a text file of "<key>=<value>" lines.
#pragma once

#include "platform/base/file_path.h"
#include "platform/project/idu_partition.h"

#include <string>
#include <utility>
#include <vector>

class IDU_ZXP_INFO {
public:
    using ENTRY = std::pair<std::string, std::string>;

    // A key holds no '=' and neither holds a line break; both are programming faults.
    void push_back_entry(const std::string& key, const std::string& value);
    const std::vector<ENTRY>& get_entries() const { return m_entries; }
    // The first entry of the key, or null.
    const std::string* find_entry(const std::string& key) const;

    void set_preservation_level(e_IDU_PRESERVATION_LEVEL level) { m_preservation_level = level; }
    e_IDU_PRESERVATION_LEVEL get_preservation_level() const { return m_preservation_level; }

    // False when the file cannot be written, or read, or is not such a file; a load replaces what was held.
    bool save_to_file(const FIO_PATH& path) const;
    bool load_from_file(const FIO_PATH& path);

private:
    std::vector<ENTRY> m_entries;
    e_IDU_PRESERVATION_LEVEL m_preservation_level = IDU_PRESERVE_INVALID;
};
