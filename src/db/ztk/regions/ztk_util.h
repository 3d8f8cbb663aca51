// Two answers about Tessel regions for hosts: the region that a node is a member of, and how many resources of one
// kind a region offers its own logic, that is, those inside it less those of its reserved, locked children.
#pragma once

#include "platform/ids/dev_element.h"

#include <set>
#include <string_view>

class HDB_CMP_ACTION_PT_INSTANCE;
struct TSU_CHIP_RESOURCE;
struct TSU_RECT;

class ZTK_UTIL {
public:
    /// Names resolve in the action point, or without one in the compile's.
    explicit ZTK_UTIL(HDB_CMP_ACTION_PT_INSTANCE* cap_inst = nullptr) : m_cap_inst(cap_inst) {}

    /// -1 when the node is a member of no region, 0 for the root region, else the id of its region.
    int get_tessel_region_for_node(std::string_view node_name, DEV_ELEMENT_ENUM element) const;
    /// Both receive the same count: -1 for a part that is not known yet, and for a floating region without a locked,
    /// rectangular ancestor.
    void get_max_and_min_resources_in_tessel_region_of_type(int region_id, DEV_ELEMENT_ENUM element, int& max_count,
                                                            int& min_count) const;
    int get_max_resources_in_tessel_region_of_type(int region_id, DEV_ELEMENT_ENUM element) const;
    int get_min_resources_in_tessel_region_of_type(int region_id, DEV_ELEMENT_ENUM element) const;

private:
    using SEEN_SET = std::set<const TSU_CHIP_RESOURCE*>;

    /// The resources of the kind in the box; -1 when the box leaves the chip map. A resource of several locations
    /// counts once, and unless `count_partial` is set only when it lies wholly inside.
    static int get_resource_count_in_bounding_box(const TSU_RECT* bbox, DEV_ELEMENT_ENUM element, bool count_partial,
                                                  SEEN_SET* seen);

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst;
};
