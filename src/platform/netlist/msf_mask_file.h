// Region bit masks: which blocks and routing elements of the die belong to which region of a design, for the assembler
// of a design with reconfigurable or error-detection regions. A scribe gathers them while the fitter attributes the
// die; it then copies them into a masks object that the chip entry keeps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using MSF_REGION_ID = std::uint32_t;
inline constexpr MSF_REGION_ID MSF_STATIC_REGION_ID = 0;
inline constexpr MSF_REGION_ID MSF_ILLEGAL_REGION_ID = 0xFFFFFFFF;

enum MSF_BLOCK_MASK_KIND : int {
    MSF_BLOCK_REGION_OWNERSHIP = 0,
    MSF_BLOCK_INVARIANT = 1,       // blocks that no reconfiguration changes; no region
    MSF_BLOCK_INITIALIZED_RAM = 3, // memory blocks whose contents a reconfiguration loads; no region
};

// What a scribe holds; the masks objects hold the same, read-only.
struct MSF_MASK_DATA {
    std::uint32_t num_regions = 0;
    // The name or number by which each flow region, from 1, was registered.
    std::vector<std::string> region_names;
    std::map<std::pair<MSF_REGION_ID, MSF_BLOCK_MASK_KIND>, std::set<std::uint32_t>> block_gids;
    std::map<MSF_REGION_ID, std::set<std::uint32_t>> routing_gids;
    // A global clock wire kept static, with the gid that drives it (all ones when none).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> global_routing_edges;
    std::map<MSF_REGION_ID, std::set<int>> power_tiles;
    bool revision_flag = false;
    bool scrub = false;

    bool operator==(const MSF_MASK_DATA&) const = default;
};

class MSF_MASKS_BASE {
public:
    explicit MSF_MASKS_BASE(std::uint32_t num_regions) { m_data.num_regions = num_regions; }
    virtual ~MSF_MASKS_BASE() = default;

    const MSF_MASK_DATA& get_data() const { return m_data; }
    std::uint32_t get_num_regions() const { return m_data.num_regions; }
    bool has_block_gid(std::uint32_t gid, MSF_REGION_ID region, MSF_BLOCK_MASK_KIND kind) const;
    bool has_routing_gid(std::uint32_t gid, MSF_REGION_ID region) const;
    // The first region, from the static one up, that holds the routing element; MSF_ILLEGAL_REGION_ID when none.
    MSF_REGION_ID get_routing_region(std::uint32_t gid) const;

private:
    friend class MSF_SCRIBE_INTERFACE;
    friend class CDB_ARCHIVER;
    MSF_MASK_DATA m_data;
};

// The masks of partial reconfiguration, and those of error-detection regions.
class MSF_PR_MASKS : public MSF_MASKS_BASE {
public:
    using MSF_MASKS_BASE::MSF_MASKS_BASE;
};
class MSF_MASKS : public MSF_MASKS_BASE {
public:
    using MSF_MASKS_BASE::MSF_MASKS_BASE;
};

class MSF_SCRIBE_INTERFACE {
public:
    // Once, before any region is registered.
    void set_num_regions(std::uint32_t num_regions);
    // The new region's id: 1 for the first, then one more for each. More regions than were announced is a
    // programming fault.
    MSF_REGION_ID register_region_name(const std::string& name);
    MSF_REGION_ID register_region_id(int region_number);

    // A block of kind 1 or 3 takes MSF_ILLEGAL_REGION_ID as its region; one of kind 0 a registered region.
    void set_block_gid(std::uint32_t gid, MSF_REGION_ID region, MSF_BLOCK_MASK_KIND kind);
    bool test_block_gid(std::uint32_t gid, MSF_REGION_ID region, MSF_BLOCK_MASK_KIND kind) const;
    // `kind` is always 0 for routing.
    void set_routing_gid(std::uint32_t gid, MSF_REGION_ID region, int kind);
    void clear_routing_gid(std::uint32_t gid, MSF_REGION_ID region, int kind);
    bool test_routing_gid(std::uint32_t gid, MSF_REGION_ID region, int kind) const;
    void add_global_routing_edge(std::uint32_t wire_gid, std::uint32_t driver_gid);
    void set_region_power_tiles(const std::set<int>& tiles, MSF_REGION_ID region);
    void set_revision_flag(bool value) { m_data.revision_flag = value; }
    void set_scrub(bool value) { m_data.scrub = value; }

    // The masks must be made for as many regions as the scribe was told of.
    void write_pr_masks(MSF_PR_MASKS* masks) const { write(masks); }
    void write_masks(MSF_MASKS* masks) const { write(masks); }

    const MSF_MASK_DATA& get_data() const { return m_data; }

private:
    void check_region(MSF_REGION_ID region) const;
    void write(MSF_MASKS_BASE* masks) const;

    MSF_MASK_DATA m_data;
    bool m_num_regions_set = false;
};

class MSF_SCRIBE_MGR {
public:
    static MSF_SCRIBE_INTERFACE* create_msf_scribe() { return new MSF_SCRIBE_INTERFACE; }
    static void destroy_msf_scribe(MSF_SCRIBE_INTERFACE* scribe) { delete scribe; }
};

class MSF_MASKS_MGR {
public:
    static MSF_PR_MASKS* create_msf_pr_masks(std::uint32_t num_regions) { return new MSF_PR_MASKS(num_regions); }
    static MSF_MASKS* create_msf_masks(std::uint32_t num_regions) { return new MSF_MASKS(num_regions); }
};
