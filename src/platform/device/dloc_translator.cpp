/*
 * Translates between location names and places on the die of one device. Reading goes by the form
 * of the name: pins and blocks are first turned into a global id and then into a point, while
 * cells and regions are checked against the placement grid. Failed lookups travel as illegal ids
 * or empty lists until one place turns them into a status. Writing prefers the name of a bonded
 * pin and otherwise leaves the name to the die.
 */
#include "platform/device/dloc_translator.h"

#include "platform/base/text.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"

#include <fmt/format.h>

#include <optional>

namespace {

constexpr std::string_view k_pin_prefix = "PIN_";
constexpr std::string_view k_region_prefix = "REGION_";

// The numbers of a text such as "X3_Y4", whose fields start with `letters` in that order.
std::optional<std::vector<int>> parse_coordinates(std::string_view text, std::string_view letters)
{
    // Empty fields are kept so that a doubled underscore, as in "X3__Y4", gives three fields and
    // is refused.
    const std::vector<std::string> fields = gen_split(text, "_", GEN_EMPTY_TOKENS::KEEP);
    if (fields.size() != letters.size())
        return std::nullopt;
    std::vector<int> numbers;
    for (const std::string& field : fields) {
        // The count of numbers read so far selects the expected letter; the size test above keeps
        // that index in range. "X3_Y4" with "XY" gives 3 and 4, while "Y4_X3" fails at its first
        // field.
        const std::optional<int> number =
            field.starts_with(letters[numbers.size()]) ? gen_parse_int(field.substr(1)) : std::nullopt;
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

DLOC_STATUS resolve_block(const DDKN_DIE_INFO& die, DEV_GLOBAL_ID gid, DLOC_LOCATION* location)
{
    // Also catches the illegal id that pad_block_of_pin gives for an unknown pin, so callers need
    // no test of their own.
    if (!die.get_place_info()->get_place_block(gid))
        return DLOC_NOT_ON_DEVICE;
    const DEV_LOCATION origin = die.get_location(gid);
    DEV_LOCATION corner = origin;
    // The corner is inclusive, hence the -1: a block at X3 with width 2 ends at X4.
    corner[DEV_LOCATION_X] += die.get_width(gid) - 1;
    corner[DEV_LOCATION_Y] += die.get_height(gid) - 1;
    *location = {DLOC_LOCATION_POINT, die.get_element_enum(gid), gid, origin, corner};
    return DLOC_SUCCESS;
}

DLOC_STATUS resolve_rectangle(const DDKN_PLACE_INFO& grid, int xmin, int ymin, int xmax, int ymax,
                              DLOC_LOCATION* location)
{
    // Corners in the wrong order are refused, not swapped. A single cell, with both corners equal,
    // passes.
    if (!grid.is_on_grid(xmin, ymin) || !grid.is_on_grid(xmax, ymax) || xmin > xmax || ymin > ymax)
        return DLOC_NOT_ON_DEVICE;
    *location = {DLOC_LOCATION_RECTANGLE, DEV_ELEMENT_INVALID, DEV_ILLEGAL_GLOBAL_ID, {xmin, ymin}, {xmax, ymax}};
    return DLOC_SUCCESS;
}

DEV_GLOBAL_ID pad_block_of_pin(const DEV_DEVICE& device, std::string_view pin_name)
{
    const DEV_PKG_INFO* package = device.get_pkg_info();
    if (!package)
        return DEV_ILLEGAL_GLOBAL_ID;
    // An unknown name becomes DEV_ILLEGAL_PIN_ID, for which the package gives an empty pad list.
    // For a pin with several pads the first one stands for it.
    const std::vector<int>& pads = package->get_list_of_pad_ids(package->get_pin_id_by_string(pin_name));
    return pads.empty() ? DEV_ILLEGAL_GLOBAL_ID : device.get_pad_info()->get_pad(pads.front())->get_global_id();
}

} // namespace

DLOC_STATUS DLOC_TRANSLATOR::resolve(std::string_view name, DLOC_LOCATION* location) const
{
    const DDKN_DIE_INFO* die = m_device.get_die_info() ? m_device.get_die_info()->get_ddkn_die_info() : nullptr;
    if (!die)
        return DLOC_NOT_ON_DEVICE;
    const DDKN_PLACE_INFO& grid = *die->get_place_info();
    const std::string text = gen_toupper(gen_trim(name));

    // The prefixes are tested before the general block form, because "REGION_X1_Y1_X4_Y6" also
    // contains "_X" and would otherwise be looked up as a block.
    if (text.starts_with(k_pin_prefix))
        return resolve_block(*die, pad_block_of_pin(m_device, text), location);
    if (text.starts_with(k_region_prefix)) {
        const auto corners = parse_coordinates(text.substr(k_region_prefix.size()), "XYXY");
        if (!corners)
            return DLOC_BAD_SYNTAX;
        return resolve_rectangle(grid, (*corners)[0], (*corners)[1], (*corners)[2], (*corners)[3], location);
    }
    // A bare cell such as "X3_Y4" has no "_X" and would fail the test below, so it is tried first.
    if (const auto cell = parse_coordinates(text, "XY"))
        return resolve_rectangle(grid, (*cell)[0], (*cell)[1], (*cell)[0], (*cell)[1], location);
    // Separates a malformed name from a missing block: "LAB" is bad syntax, while a well-formed
    // name without a block on this die is not on the device.
    if (text.find("_X") == std::string::npos)
        return DLOC_BAD_SYNTAX;
    return resolve_block(*die, die->find_element(text), location);
}

DLOC_STATUS DLOC_TRANSLATOR::resolve(std::string_view name, DEV_LOCATION* location) const
{
    // Resolved into a local first, so the caller's location changes only on success.
    DLOC_LOCATION resolved;
    const DLOC_STATUS status = resolve(name, &resolved);
    if (status == DLOC_SUCCESS)
        *location = resolved.first;
    return status;
}

const DEV_PIN* DLOC_TRANSLATOR::find_named_pin(DEV_GLOBAL_ID gid) const
{
    const DEV_PAD* pad = m_device.get_pad_info() ? m_device.get_pad_info()->get_pad_by_global_id(gid) : nullptr;
    // The pad must carry this very id; a pad found under another one does not lend its pin name.
    if (!pad || pad->get_global_id() != gid)
        return nullptr;
    // A pad without a pin id leads to the package's empty pin, which has no name, so an unbonded
    // pad ends as null.
    const DEV_PIN& pin = m_device.get_pkg_info()->get_pin(pad->get_int_data_or(DEV_PAD_INT_PIN_ID, DEV_ILLEGAL_PIN_ID));
    return pin.is_valid_string_enum(DEV_PIN_STRING_USER_PIN_NAME) ? &pin : nullptr;
}

std::optional<std::string> DLOC_TRANSLATOR::get_pin_name(DEV_GLOBAL_ID gid) const
{
    if (const DEV_PIN* pin = find_named_pin(gid))
        return std::string(k_pin_prefix) + pin->get_string_data(DEV_PIN_STRING_USER_PIN_NAME);
    return std::nullopt;
}

std::string DLOC_TRANSLATOR::get_location_name(DEV_GLOBAL_ID gid) const
{
    if (std::optional<std::string> pin_name = get_pin_name(gid))
        return std::move(*pin_name);
    return m_device.get_die_info() ? m_device.get_die_info()->get_location_name(gid) : std::string();
}

std::string DLOC_TRANSLATOR::get_location_name(DEV_GLOBAL_ID gid, const DEV_LOCATION& location,
                                               DEV_ELEMENT_ENUM element) const
{
    std::string name;
    append_location_name(name, gid, location, element);
    return name;
}

void DLOC_TRANSLATOR::append_location_name(std::string& text, DEV_GLOBAL_ID gid, const DEV_LOCATION& location,
                                           DEV_ELEMENT_ENUM element) const
{
    // The pin name takes precedence over the given location and element, which are used only for
    // blocks without one.
    if (const DEV_PIN* pin = find_named_pin(gid)) {
        text.append(k_pin_prefix).append(pin->get_string_data(DEV_PIN_STRING_USER_PIN_NAME));
        return;
    }
    const DEV_DIE_INFO* die = m_device.get_die_info();
    // Without a die or for an illegal id the text stays as it was.
    if (die && die->is_valid_global_id(gid))
        die->append_location_name(text, location, element);
}

std::string DLOC_TRANSLATOR::get_origin_name(int x, int y)
{
    return fmt::format("X{}_Y{}", x, y);
}

std::string DLOC_TRANSLATOR::get_rectangle_name(int xmin, int ymin, int xmax, int ymax)
{
    // Corners 1, 1 and 4, 6 give "REGION_X1_Y1_X4_Y6", the form that resolve reads back.
    return fmt::format("{}{}_{}", k_region_prefix, get_origin_name(xmin, ymin), get_origin_name(xmax, ymax));
}
