#pragma once

#include "platform/periphery/fpp_design.h"
#include "platform/placement/pflow_pr_utility.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fitter/fitcc/placement/fitcc_flow_orders.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class TSU_POLYGON;
class ZTK_EMPTY_UTIL_RESERVED_RR_NODE;

struct FITCC_LOCATION_TRIPLE {
    int x = 0;
    int y = 0;
    int sub_location = 0;
};

// Names an output terminal without holding it, so that it can be found again after the netlist was rebuilt.
struct FITCC_PR_OTERM_DESCRIPTOR {
    int m_atom_id = -1;
    int m_port_type = -1;
    std::uint16_t m_literal_index = 0;

    auto operator<=>(const FITCC_PR_OTERM_DESCRIPTOR&) const = default;
};

// What is known of one global clock network: the terminal that drives it, the row-clock boxes below which its sinks
// lie, the network that feeds it, and whether it also feeds static logic.
struct FITCC_PR_GLOBAL_GID_INFO {
    CDB_ATOM_OTERM* m_oterm = nullptr;
    std::set<FPP_BBOX, MY_LESS_FPP_BBOX> m_boxes;
    std::uint32_t m_from_gid = 0xFFFFFFFF;
    bool m_static_fanout = false;
};

using FITCC_PR_LOCATION_TO_GLOBAL_OTERM_MAP = std::map<std::pair<int, int>, std::set<int>>;

// Partial reconfiguration: design partitions that live in reconfigurable placement regions (PR partitions) and those
// that are loaded through the configuration port (CVP partitions). The rest of the device is the static region. The
// utility finds these partitions, inserts boundary atoms where signals cross into and out of them, keeps records of
// the global signals, checks the region assignments and has the region bit masks made at the end of the fit.
//
// One instance per fit. The periphery flow reaches it through PFLOW_PR_UTILITY; the fitter's post-fit operations
// call create_pr_bitmasks() and then destroy().
class FITCC_PR_UTILITY : public PFLOW_PR_UTILITY {
public:
    using LOCATION_ITERATOR = FITCC_PR_LOCATION_TO_GLOBAL_OTERM_MAP::const_iterator;

    // Never null; the first call of a fit builds and initialises the instance.
    static FITCC_PR_UTILITY* get_instance();
    // The next get_instance() builds a new one.
    static void destroy();

    bool is_pr_compile() const override = 0;
    virtual bool has_pr_partitions() const = 0;
    virtual bool has_cvp_partitions() const = 0;
    virtual bool has_pr_or_cvp_partitions() const = 0;
    virtual bool is_pr_partition(int pid) const = 0;
    virtual bool is_cvp_partition(int pid) const = 0;
    virtual bool is_pr_or_cvp_partition(int pid) const = 0;
    virtual CDB_ATOM_OTERM* get_boundary_port_driver(int port) const = 0;
    virtual int get_tsu_id_for_pid(int pid) const = 0;
    virtual bool has_atom_locations() const = 0;
    virtual void get_atom_location(int atom_id, int& x, int& y, int& sub_location) const = 0;
    virtual std::uint32_t get_cached_postfit_gid(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool is_pr_atom(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool is_cvp_atom(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool is_pr_or_cvp_atom(const CDB_ATOM_NODE* atom) const = 0;
    virtual int get_pr_tsu_id_for_node(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool is_pr_excluded_iterm(const CDB_ATOM_ITERM* input) const = 0;
    virtual bool use_gnd_lut_and_or_gate() const = 0;
    virtual bool is_pr_partition_input_wirelut(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool is_pr_partition_output_wirelut(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool is_modifiable_iterm(const CDB_ATOM_ITERM* input) const = 0;
    virtual bool is_modifiable_oterm(const CDB_ATOM_OTERM* output) const = 0;
    virtual bool is_global_wire_element(int element) const = 0;
    virtual void add_global_oterm_at_location(int x, int y, const CDB_ATOM_OTERM* output) = 0;
    virtual void clear_location_to_global_oterm() = 0;
    // Fills an empty vector; the caller owns the nodes.
    virtual void get_global_signal_rr_nodes(std::vector<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>* nodes) = 0;
    virtual void add_region_for_gid(std::uint32_t gid, std::uint32_t from_gid, CDB_ATOM_OTERM* output,
                                    const FPP_BBOX* box, bool static_fanout) = 0;
    virtual void reset() = 0;
    void create_pr_bitmasks() override = 0;
    virtual bool check_pr_assignments() = 0;
    virtual void reserved_operation() = 0;
    virtual bool insert_pr_boundary_port_atoms(int port_type) = 0;
    virtual void set_hslp_region_ids() = 0;
    virtual void attribute_pr_bits() = 0;
    virtual bool is_pr_bitmask_creation_enabled() const = 0;
    virtual void set_scrub_enabled(bool enabled) = 0;
    virtual bool is_pr_region(int region_id) const = 0;
    virtual int get_num_pr_regions() const = 0;
    virtual const FITCC_PR_GLOBAL_GID_INFO& get_region_for_gid(std::uint32_t gid) const = 0;
    virtual void dump_region_for_gid(const char* file_name) const = 0;
    virtual void add_polygon_for_tsu_id(const TSU_POLYGON& polygon, int region_id) = 0;
    virtual const TSU_POLYGON* get_polygon_for_tsu_id(int region_id) const = 0;
    virtual void set_atom_location(int atom_id, int x, int y, int sub_location) = 0;
    virtual void clear_atom_locations() = 0;
    virtual bool reserved_query() const = 0;
    virtual const std::set<int>* get_global_signal_ids_at_location(int x, int y) const = 0;
    virtual LOCATION_ITERATOR location_to_global_oterm_begin() const = 0;
    virtual LOCATION_ITERATOR location_to_global_oterm_end() const = 0;
    virtual bool has_location_to_global_oterm() const = 0;
    virtual CDB_ATOM_OTERM* get_global_oterm(int id) const = 0;
};
