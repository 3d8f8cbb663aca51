// Location names, as users write them:
//   PIN_A3               the pad of a package pin
//   LAB_X3_Y4            a block, by the location prefix of its kind
//   LUT_X3_Y4_N2         a block that shares its cell with others
//   X3_Y4                one cell, as a rectangle; the origin of a placement region
//   REGION_X1_Y1_X4_Y6   a rectangle, from its lower left to its upper right corner
#pragma once

#include "platform/device/dev_location.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_element.h"

#include <optional>
#include <string>
#include <string_view>

class DEV_DEVICE;
struct DEV_PIN;

enum DLOC_LOCATION_TYPE { DLOC_LOCATION_INVALID = 0, DLOC_LOCATION_POINT = 1, DLOC_LOCATION_RECTANGLE = 2 };

struct DLOC_LOCATION {
    DLOC_LOCATION_TYPE type = DLOC_LOCATION_INVALID;
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID; // of a point
    DEV_LOCATION first;
    DEV_LOCATION second; // the upper right corner
};

enum DLOC_STATUS { DLOC_SUCCESS = 0, DLOC_BAD_SYNTAX, DLOC_NOT_ON_DEVICE };

class DLOC_TRANSLATOR {
public:
    explicit DLOC_TRANSLATOR(const DEV_DEVICE& device) : m_device(device) {}

    // Case does not matter. The output is left alone on failure.
    DLOC_STATUS resolve(std::string_view name, DLOC_LOCATION* location) const;
    // The point, or the lower left corner of the rectangle.
    DLOC_STATUS resolve(std::string_view name, DEV_LOCATION* location) const;

    // The name of a block; a bonded pad is named by its pin. Empty for an illegal global id.
    std::string get_location_name(DEV_GLOBAL_ID gid) const;
    // The same, from the global id's location and kind of element where the caller has them at hand.
    std::string get_location_name(DEV_GLOBAL_ID gid, const DEV_LOCATION& location, DEV_ELEMENT_ENUM element) const;
    // The same, appended to the text, where a file that names the places of many atoms would make a string for each.
    void append_location_name(std::string& text, DEV_GLOBAL_ID gid, const DEV_LOCATION& location,
                              DEV_ELEMENT_ENUM element) const;
    static std::string get_origin_name(int x, int y);
    static std::string get_rectangle_name(int xmin, int ymin, int xmax, int ymax);

private:
    // "PIN_" and the name of the pin of a bonded pad at the global id; none for any other.
    std::optional<std::string> get_pin_name(DEV_GLOBAL_ID gid) const;
    // The pin of a bonded pad at the global id that has a name; null for any other.
    const DEV_PIN* find_named_pin(DEV_GLOBAL_ID gid) const;

    const DEV_DEVICE& m_device;
};

// The translator of the current device when that is the part, else one that lasts until the next such request for
// another part. Null when the part is not installed.
const DLOC_TRANSLATOR* dloc_get_translator(DEV_PART_ENUM part);
