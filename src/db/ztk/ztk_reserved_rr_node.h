// The routing nodes that preserved logic uses, which the router must leave to it.
#pragma once

#include "platform/ids/dev_element.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// One routing node, by its element type and its four coordinates, with the net that uses it. The net is kept as a
/// name id of the current action point, so it must be known there when the record is made.
class ZTK_EMPTY_UTIL_RESERVED_RR_NODE {
public:
    ZTK_EMPTY_UTIL_RESERVED_RR_NODE(DEV_ELEMENT_ENUM type, short x, short y, short sub_loc, short ptc,
                                    const std::string& net_name);

    void get_data(DEV_ELEMENT_ENUM* type, short* x, short* y, short* sub_loc, short* ptc) const;
    DEV_ELEMENT_ENUM get_type() const { return m_type; }
    std::uint32_t get_net_name_id() const { return m_net_name; }
    /// The short path of the net's name.
    std::string get_net_name() const;

private:
    DEV_ELEMENT_ENUM m_type;
    short m_x;
    short m_y;
    short m_sub_loc;
    short m_ptc;
    std::uint32_t m_net_name;
};

using ZTK_RESERVED_RR_NODE_VEC = std::vector<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>;
/// A hop from the first node back to the one before it on the net.
using ZTK_RESERVED_RR_EDGE_VEC =
    std::vector<std::pair<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*, ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>>;
