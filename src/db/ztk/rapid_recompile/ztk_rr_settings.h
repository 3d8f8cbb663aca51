// What every stage of rapid recompile shares: the thresholds and engagement of each partition, the node tests that
// decide where a change may be bounded, and the device that locations are read from.
#pragma once

#include "platform/ids/db_input_port_type.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CDB_ATOM_NODE;
class DEV_DEVICE;
class HDB_INSTANCE_NAME;
class IDU_PARTITION;
enum DEV_PART_ENUM : int;

enum ZTK_RR_DISENGAGE_REASON : unsigned {
    RR_ENGAGED = 0,
    RR_UNABLE_TO_ISOLATE_CHANGE = 1,
    RR_SYNTH_PRESERVATION_LOW = 2,
    RR_EXPANSION_PRESERVATION_LOW = 3,
    RR_STITCH_PRESERVATION_LOW = 4,
    RR_FORCED_BY_INI = 5,
    RR_DUPLICATE_NODES = 6,
};

/// The process's one settings object. A partition stays engaged until a stage disengages it; the first reason stays.
class ZTK_RR_SETTINGS {
public:
    static ZTK_RR_SETTINGS& get_instance();

    void clear(const IDU_PARTITION* partition);
    bool is_engaged(const IDU_PARTITION* partition) const;
    void disengage(const IDU_PARTITION* partition, ZTK_RR_DISENGAGE_REASON reason);
    void disengage(const IDU_PARTITION* partition, ZTK_RR_DISENGAGE_REASON reason, int percentage);
    void disengage_unless(bool condition, const IDU_PARTITION* partition, ZTK_RR_DISENGAGE_REASON reason);
    std::string get_reason_text(const IDU_PARTITION* partition) const;
    /// A percentage that was not recorded is -1.
    std::string reason_to_text(unsigned reason, int percentage) const;

    /// Clock-like inputs, through which a change cloud does not grow.
    std::set<DB_INPUT_PORT_TYPE> m_secondary_signal_port_types;
    bool is_secondary_signal(DB_INPUT_PORT_TYPE port) const { return m_secondary_signal_port_types.contains(port); }
    /// Whole percentages of preserved nodes below which the partition disengages.
    int m_synth_diff_threshold;
    int m_expansion_threshold;

private:
    ZTK_RR_SETTINGS();

    // Keyed by partition id, so that the order of the entries does not depend on addresses.
    std::map<int, unsigned> m_reasons;
    std::map<int, int> m_percentages;
};

/// Whether the node may bound a change: a boundary at which all three netlists agree.
bool ztk_rr_is_fib_candidate(const CDB_ATOM_NODE* node);
bool ztk_rr_has_fanout(const CDB_ATOM_NODE* node);
bool ztk_rr_place_dummy_fibs_on_ram(const CDB_ATOM_NODE* node);

/// The names synthesized from each name, among its siblings and in their order; each level is read once. It holds as
/// long as no name is created or destroyed under the levels read.
class ZTK_RR_SYNTHESIS_INDEX {
public:
    const std::vector<HDB_INSTANCE_NAME*>& get_synthesized_names(const HDB_INSTANCE_NAME* source);

private:
    using BY_SOURCE = std::unordered_map<const HDB_INSTANCE_NAME*, std::vector<HDB_INSTANCE_NAME*>>;
    std::unordered_map<const HDB_INSTANCE_NAME*, BY_SOURCE> m_by_parent;
};

/// The name that a fitter-synthesized name derives from: the sibling made from the same source whose unit name is
/// the longest proper prefix of its own, or else the source itself. Null for a name that was not synthesized. An
/// index saves reading all siblings again for each name.
HDB_INSTANCE_NAME* ztk_rr_get_parent_iname(const HDB_INSTANCE_NAME* name, ZTK_RR_SYNTHESIS_INDEX* index = nullptr);

/// Makes sure that a device with its placement data is there while it lives, and undoes what it did.
class ZTK_RR_DEVICE_SCOPE {
public:
    explicit ZTK_RR_DEVICE_SCOPE(DEV_PART_ENUM part);
    ~ZTK_RR_DEVICE_SCOPE();
    ZTK_RR_DEVICE_SCOPE(const ZTK_RR_DEVICE_SCOPE&) = delete;
    ZTK_RR_DEVICE_SCOPE& operator=(const ZTK_RR_DEVICE_SCOPE&) = delete;

    DEV_DEVICE* get_device() const { return m_dev_device; }
    void get_xy(std::uint32_t global_id, int* x, int* y) const;

private:
    DEV_DEVICE* m_dev_device = nullptr;
    bool m_created_device = false;
    bool m_loaded_die_info = false;
};
