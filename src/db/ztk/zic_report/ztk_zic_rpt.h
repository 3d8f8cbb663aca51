// The incremental-compilation section of a fit's report: how much of the earlier netlist, placement and routing the
// fit was asked to keep, how much it kept, and where it put the user's regions.
//
// One report exists at a time. The fitter creates it when a fit processes partitions, records into it through
// get_zic_report() during the fit, and flushes it at the end, which writes the section's tables and destroys it:
//
//     if (ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report())
//         report->set_preserved_stats(requested, achieved, total);
//     ...
//     ZTK_ZIC_RPT::flush_zic_report();
#pragma once

#include <memory>
#include <string>
#include <vector>

class CMP_FACADE;
class RDB_OBJECT;
class RDB_TABLE_OBJECT;
class ZTK_ZIC_RPT_IMPL;

/// One instance of the hierarchy: the atoms beneath it, and how many of those kept their location.
struct ZTK_ZIC_RPT_NETLIST_DATUM {
    std::string hierarchy_path;
    int num_nodes = 0;
    int num_preserved = 0;
};

/// Counts of each pair of partitions, [i][j]. Only the lower triangle with the diagonal is read (j <= i), so row i
/// needs at least i + 1 entries.
using ZTK_ZIC_RPT_PARTITION_MATRIX = std::vector<std::vector<int>>;

class ZTK_ZIC_RPT {
public:
    /// Replaces a report that was never flushed.
    static ZTK_ZIC_RPT* create_zic_report(CMP_FACADE* facade);
    /// Null when there is no report: record nothing then.
    static ZTK_ZIC_RPT* get_zic_report();
    /// Writes the tables, in a compile with partitions, and destroys the report. Nothing without a report.
    static void flush_zic_report();
    /// Destroys the report without writing it, for a fit that ends before the post operations that flush it: the
    /// report must not outlive the facade that it writes into. Nothing without a report.
    static void discard_zic_report();

    /// Fills a table that the caller made and titled with one row for each partition: its kind, the netlist type
    /// used and requested, and its contents. Needs no report; leaves the table alone in a compile without partitions.
    static void populate_merger_netlist_type_settings_report(RDB_TABLE_OBJECT* table_object);

    // The recording operations answer true, except where they say otherwise.

    /// Counts the placement that each partition kept, once for the report. The fitter has marked the ground cell of
    /// each partition with CDB_NODE_FLAG_MARKED.
    virtual bool collect_placement_data() = 0;
    /// A user region as the fit placed it: -1 as `origin_x` for a floating origin, -1 as `width` for an automatic size.
    virtual bool add_tessel_region(const std::string& name, const std::vector<int>& partitions, int origin_x,
                                   int origin_y, int width, int height) = 0;
    /// Once for each report.
    virtual bool set_netlist_data(const std::vector<ZTK_ZIC_RPT_NETLIST_DATUM>& data) = 0;
    virtual bool set_preserved_stats(int requested, int achieved, int total) = 0;
    /// The three vectors are indexed by partition id.
    virtual bool set_preserved_placement_stats(int requested, int achieved, int total,
                                               const std::vector<int>& requested_by_partition,
                                               const std::vector<int>& achieved_by_partition,
                                               const std::vector<int>& total_by_partition) = 0;
    /// Before routing with the counts of connections; after routing with -1 and -1, when the requested matrix holds
    /// the connections that kept their routing.
    virtual bool set_partition_constrained_route_stats(int requested, int total,
                                                       const ZTK_ZIC_RPT_PARTITION_MATRIX& requested_matrix,
                                                       const ZTK_ZIC_RPT_PARTITION_MATRIX& total_matrix) = 0;
    virtual bool set_constrained_route_stats(int achieved, int total) = 0;
    /// The routing of this fit keeps nothing of the earlier one.
    virtual void set_routing_not_preserved() = 0;
    virtual bool set_preserved_tile_stats(int num_tiles) = 0;
    /// The section's folder in the report's current folder; created when absent and `create` is set, else null.
    virtual RDB_OBJECT* get_section_folder(bool create) = 0;

protected:
    ZTK_ZIC_RPT() = default;
    ZTK_ZIC_RPT(const ZTK_ZIC_RPT&) = default;
    ZTK_ZIC_RPT& operator=(const ZTK_ZIC_RPT&) { return *this; }
    /// Only flush_zic_report() ends a report.
    ~ZTK_ZIC_RPT() = default;

private:
    friend class ZTK_ZIC_RPT_IMPL;
    static ZTK_ZIC_RPT_IMPL* m_impl;
};
