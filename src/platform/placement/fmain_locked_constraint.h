#pragma once

#include "platform/ids/dev_element.h"

#include <string>

// An area of the device grid: everywhere (no constraint), a rectangle with inclusive corners, or one exact site.
class FMAIN_LOCKED_CONSTRAINT {
public:
    // The bounds of an unconstrained area. A rectangle with these corners is no constraint either.
    static constexpr int UNBOUNDED_MIN = -1;
    static constexpr int UNBOUNDED_MAX = 32767;
    static constexpr int NO_SUB_LOCATION = -1;

    FMAIN_LOCKED_CONSTRAINT() = default;
    // A site, whose element is looked up on the current device; without a sub-location, the one-cell rectangle.
    FMAIN_LOCKED_CONSTRAINT(int x, int y, int sub_location);
    FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_ENUM element, int x, int y, int sub_location);
    FMAIN_LOCKED_CONSTRAINT(int xmin, int ymin, int xmax, int ymax);

    bool has_constraint() const { return *this != FMAIN_LOCKED_CONSTRAINT(); }
    bool is_specified_exactly() const { return m_sub_location != NO_SUB_LOCATION; }
    // Everything that is not one site, the unconstrained area included.
    bool is_region() const { return !is_specified_exactly(); }
    // A site at which the device has a block.
    bool specifies_block() const { return m_element != DEV_ELEMENT_INVALID; }

    int get_xmin() const { return m_xmin; }
    int get_ymin() const { return m_ymin; }
    int get_xmax() const { return m_xmax; }
    int get_ymax() const { return m_ymax; }
    int get_x() const { return m_xmin; }
    int get_y() const { return m_ymin; }
    int get_sub_location() const { return m_sub_location; }
    DEV_ELEMENT_ENUM get_element() const { return m_element; }

    bool does_contain(int x, int y) const { return m_xmin <= x && x <= m_xmax && m_ymin <= y && y <= m_ymax; }
    bool does_contain(const FMAIN_LOCKED_CONSTRAINT& other) const;
    // True when the two areas have a site in common.
    bool check_constraint(const FMAIN_LOCKED_CONSTRAINT& other) const;
    // Narrows this area to the common part. Without one, the new area takes over and the answer is false.
    bool add_constraint(const FMAIN_LOCKED_CONSTRAINT& other);
    // Turns a site into its one-cell rectangle.
    void clear_sub_location();
    void clear() { *this = FMAIN_LOCKED_CONSTRAINT(); }

    std::string get_descriptive_location_string() const;

    friend bool operator==(const FMAIN_LOCKED_CONSTRAINT&, const FMAIN_LOCKED_CONSTRAINT&) = default;

private:
    int m_xmin = UNBOUNDED_MIN;
    int m_ymin = UNBOUNDED_MIN;
    int m_xmax = UNBOUNDED_MAX;
    int m_ymax = UNBOUNDED_MAX;
    int m_sub_location = NO_SUB_LOCATION;
    DEV_ELEMENT_ENUM m_element = DEV_ELEMENT_INVALID;
};

// Widens an area so that it cuts through no block of some kind.
class FMAIN_LOCKED_CONSTRAINT_EXPANDER_UTIL {
public:
    virtual ~FMAIN_LOCKED_CONSTRAINT_EXPANDER_UTIL() = default;
    // Input and output may be one object. True when the result differs from the input.
    virtual bool expand(const FMAIN_LOCKED_CONSTRAINT* constraint,
                        FMAIN_LOCKED_CONSTRAINT* returned_constraint) const = 0;
};
