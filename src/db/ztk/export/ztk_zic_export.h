// Export of a design partition of the last compile as an exported-partition archive (".zxp"), which a parent project
// imports.
#pragma once

#include <string>

class ZTK_ZIC_EXPORT_BASE_WRITER;
class ZTK_ZIC_EXPORT_IMPL;

/// One object serves one export: construct it, call work() once, destroy it.
class ZTK_ZIC_EXPORT {
public:
    /// The project is opened by work() when none is open.
    ZTK_ZIC_EXPORT(const std::string& project_dir, const std::string& project_name, const std::string& revision);
    ~ZTK_ZIC_EXPORT();
    ZTK_ZIC_EXPORT(const ZTK_ZIC_EXPORT&) = delete;
    ZTK_ZIC_EXPORT& operator=(const ZTK_ZIC_EXPORT&) = delete;

    /// Writes the archive, and answers whether it was written; every failure has posted its message. A switch whose
    /// "given" flag is false, and an empty archive or partition name, are taken from the project's export settings;
    /// an empty partition name there too means the root partition. With `flatten`, the partitions below the exported
    /// one join its netlist; without it, the partition's own databases are exported.
    bool work(const std::string& export_file, const std::string& partition_name, bool post_synth_given, bool post_synth,
              bool post_fit_given, bool post_fit, bool routing_given, bool routing, bool flatten);

    /// The information file of a pass of the writer: what the archive holds and what its netlist uses.
    static bool write_zxp_info_file(const ZTK_ZIC_EXPORT_BASE_WRITER& writer, const std::string& path);

private:
    ZTK_ZIC_EXPORT_IMPL* m_impl;
};
