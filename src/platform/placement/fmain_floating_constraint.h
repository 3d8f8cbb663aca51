#pragma once

#include <string>

// The region id that stands for no region.
inline constexpr int FMAIN_XACTO_OPEN = -1;

// Membership of a placement region, possibly at a fixed offset from the region's origin, wherever that comes to lie.
class FMAIN_FLOATING_CONSTRAINT {
public:
    static constexpr int NO_OFFSET = -32768;
    static constexpr int NO_SUB_LOCATION = -1;

    FMAIN_FLOATING_CONSTRAINT() = default;
    explicit FMAIN_FLOATING_CONSTRAINT(int tessel_id, int x_offset = NO_OFFSET, int y_offset = NO_OFFSET,
                                       int sub_location = NO_SUB_LOCATION)
        : m_tessel_id(tessel_id), m_x_offset(x_offset), m_y_offset(y_offset), m_sub_location(sub_location)
    {}

    bool has_constraint() const { return m_tessel_id != FMAIN_XACTO_OPEN; }
    bool has_relloc() const { return has_constraint() && m_x_offset != NO_OFFSET && m_y_offset != NO_OFFSET; }
    int get_tessel_id() const { return m_tessel_id; }
    int get_x_offset() const { return m_x_offset; }
    int get_y_offset() const { return m_y_offset; }
    int get_sub_location() const { return m_sub_location; }

    void set_tessel_id(int tessel_id) { m_tessel_id = tessel_id; }
    void clear_sub_location() { m_sub_location = NO_SUB_LOCATION; }
    void clear() { *this = FMAIN_FLOATING_CONSTRAINT(); }

    // True when one atom can satisfy both: the regions are nested and the offsets do not contradict each other.
    bool check_constraint(const FMAIN_FLOATING_CONSTRAINT& other) const;
    // Keeps the stricter of the two. When they contradict each other, the new one takes over and the answer is false.
    bool add_constraint(const FMAIN_FLOATING_CONSTRAINT& other);

    std::string get_descriptive_location_string() const;

    friend bool operator==(const FMAIN_FLOATING_CONSTRAINT&, const FMAIN_FLOATING_CONSTRAINT&) = default;

private:
    int m_tessel_id = FMAIN_XACTO_OPEN;
    int m_x_offset = NO_OFFSET;
    int m_y_offset = NO_OFFSET;
    int m_sub_location = NO_SUB_LOCATION;
};
