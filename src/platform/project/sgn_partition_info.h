// The partition information that synthesis writes for each partition, "<partition file path>.map.dpi": which levels
// of the hierarchy it holds, and which of them are partitions of their own or black boxes.
//
//     # Partition information of synthesis
//     version 1
//     partition 1 blackbox 0 counter:low
//     partition 0 blackbox 0 counter:low|adder:sum
//     end
#pragma once

#include "platform/base/file_path.h"

#include <memory>
#include <string>
#include <vector>

struct SGN_HIERARCHY_INFO {
    std::string hpath;
    bool is_partition = false; // the level is the root of a partition
    bool is_blackbox = false;  // the partition is left out, as a black box
};

class SGN_PARTITION_INFO {
public:
    std::vector<SGN_HIERARCHY_INFO>& get_hierarchies() { return m_hierarchies; }
    const std::vector<SGN_HIERARCHY_INFO>& get_hierarchies() const { return m_hierarchies; }
    void add_hierarchy(SGN_HIERARCHY_INFO info) { m_hierarchies.push_back(std::move(info)); }

    // Null when the file is missing or is not such a file.
    static std::unique_ptr<SGN_PARTITION_INFO> read_dpi(const FIO_PATH& path);
    // False when the file cannot be written.
    bool write_dpi(const FIO_PATH& path) const;

private:
    std::vector<SGN_HIERARCHY_INFO> m_hierarchies;
};
