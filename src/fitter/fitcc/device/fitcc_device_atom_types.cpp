// Which element holds which atom type, and the numbering of each type's pins.
#include "fitter/fitcc/device/fitcc_device.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dstr_text.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_locked_constraint.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

// Builds one record for each atom type that the device has, holding its element, the elements that
// accept it, the blocks that contain it and the numbering of its pins, and answers questions from
// these records. Loading first makes the records from the named block types, then adds
// multi-purpose elements to them, then works out the containers, and each step relies on the
// records made before. A type that the device lacks keeps a null record, and an element without an
// atom type maps to CDB_MAXIMUM_WYSIWYG_TYPE_ENUM. Some queries report such absence, while those
// that go through info_of treat it as an internal error.
void check_atom_type(CDB_WYSIWYG_TYPE atom_type)
{
    INTERNAL_ASSERT(atom_type >= 0 && atom_type < CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
}

// The element serves as an unchecked index into a table of DEV_ELEMENT_MAX entries, so it has to
// be tested first.
void check_element(DEV_ELEMENT_ENUM element_enum)
{
    INTERNAL_ASSERT(element_enum >= 0 && element_enum < DEV_ELEMENT_MAX);
}

// The block type and the netlist must agree on where an atom of the type goes.
void check_against_netlist(CDB_WYSIWYG_TYPE atom_type, DEV_ELEMENT_ENUM element, const DEV_ELEMENT_DESC* element_desc)
{
    const CDB_ATOM_NODE* prototype = CDB_ATOM_FACTORY_SINGLETON_POOL::get_atom(atom_type);
    const DEV_ELEMENT_ENUM default_element = prototype->get_default_dev_element();
    const std::string type_name = DBS_TRANSLATOR::get_debug_string_name(atom_type);
    // The severity differs by case: an undefined default element is only reported, a different one
    // is an internal error, and a mismatch of the CDB_RE type below is again only reported.
    if (default_element == DEV_ELEMENT_INVALID) {
        DEBUG_PRINTF("\t\tWarning: get_default_dev_element() for atom type %s is not defined", type_name.c_str());
    } else if (default_element != element) {
        DEBUG_PRINTF("BLK_TYPE enum = %s, CDB_ATOM_TYPE = %s, get_default_dev_element() = %s",
                     dstr_get_debug_string(element).c_str(), type_name.c_str(),
                     dstr_get_debug_string(default_element).c_str());
        INTERNAL_ERROR("Mismatch between BLK type file and CDB_ATOM_NODE::get_default_dev_element()");
    }
    if (element_desc->is_valid_int_enum(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE) &&
        element_desc->get_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE) != prototype->get_cdb_re_type())
        DEBUG_PRINTF(
            "\t\tCritical Warning: get_cdb_re_type() for atom type %s does not match the INT_CDB_RE_TYPE mapping!",
            type_name.c_str());
}

using CONTAINMENT = std::map<DEV_ELEMENT_ENUM, std::set<DEV_ELEMENT_ENUM>>;

// Collects direct and indirect containers with a list of elements still to visit. If A lies in B
// and B lies in C, the walk from A finds B, then C from B, and returns both. An element is queued
// only when it is first inserted, so shared containers are visited once and even a cycle would
// end. The result is sorted by enum value, not by nesting depth.
std::vector<DEV_ELEMENT_ENUM> find_all_containers(const CONTAINMENT& direct_parents, DEV_ELEMENT_ENUM element)
{
    std::set<DEV_ELEMENT_ENUM> containers;
    std::vector<DEV_ELEMENT_ENUM> pending{element};
    while (!pending.empty()) {
        const auto parents = direct_parents.find(pending.back());
        pending.pop_back();
        if (parents == direct_parents.end())
            continue;
        for (const DEV_ELEMENT_ENUM parent : parents->second)
            if (containers.insert(parent).second)
                pending.push_back(parent);
    }
    return {containers.begin(), containers.end()};
}

} // namespace

void FITCC_DEVICE::load_atom_type_information()
{
    DEBUG_PRINTF("Loading atom type information...");
    // Null entries mark the types that the device does not have. Only add_atom_type fills them.
    m_atom_type_info.resize(CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    m_corresponding_atom_type.assign(DEV_ELEMENT_MAX, CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);

    const auto block_types = m_ddkn_place_info->get_blk_type_info_list();
    for (const DDKN_BLK_TYPE_INFO* block_type : block_types)
        if (!block_type->get_associated_block_type_name().empty())
            add_atom_type(block_type);
    // This needs a second pass because a multi-purpose block type may be listed before the types
    // it can serve as, and their records must exist by now. An element that can serve as either of
    // two purposes is added to the accepted elements of both atom types.
    for (const DDKN_BLK_TYPE_INFO* block_type : block_types) {
        if (!block_type->is_multi_purpose())
            continue;
        for (const auto& [purpose, mode] : get_purposes(block_type->get_element_enum()))
            m_atom_type_info[get_atom_type_of_purpose(purpose)]->acceptable_element_types.push_back(
                block_type->get_element_enum());
    }
    load_parent_element_types();

    // The dump has to follow the passes above: it asks for site counts, which are kept from the
    // first request on, so an earlier call would fix counts made from incomplete lists.
    if (cfg_is_on("fitcc_dump_atom_type_info"))
        dump_atom_type_information();
    DEBUG_PRINTF("Finished loading atom type information.");
}

void FITCC_DEVICE::add_atom_type(const DDKN_BLK_TYPE_INFO* blk_type_info)
{
    const std::string& name = blk_type_info->get_associated_block_type_name();
    DEBUG_PRINTF("   Processing information for atom type: %s...", name.c_str());
    INTERNAL_ASSERT(!blk_type_info->is_multi_purpose());
    const DEV_ELEMENT_ENUM dev_element_enum = blk_type_info->get_element_enum();
    const CDB_WYSIWYG_TYPE wysiwyg_type = WYS_INFO::get_wysiwyg_type_for_string(name);
    INTERNAL_ASSERT(wysiwyg_type >= 0 && wysiwyg_type < CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    const DEV_ELEMENT_DESC* element_desc = m_dev_device->get_basic_info()->get_element_by_enum(dev_element_enum);
    INTERNAL_ASSERT(element_desc != 0);
    check_against_netlist(wysiwyg_type, dev_element_enum, element_desc);

    // Atom types and elements pair off one to one here. A second block type for the same atom type
    // or the same element stops the load instead of replacing the first.
    INTERNAL_ASSERT(m_atom_type_info[wysiwyg_type] == 0);
    INTERNAL_ASSERT(m_corresponding_atom_type[dev_element_enum] == CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    m_corresponding_atom_type[dev_element_enum] = wysiwyg_type;
    // The record is stored in the table before it is filled, because number_pins looks it up there
    // by atom type.
    auto& info = m_atom_type_info[wysiwyg_type] = std::make_unique<ATOM_TYPE_INFO>();
    info->element = dev_element_enum;
    // A type whose element names a building block is accepted by that building block in place of
    // its own element. The element field still holds the type's own element, so the two can
    // differ.
    info->acceptable_element_types.push_back(
        element_desc->is_valid_int_enum(DEV_ELEMENT_DESC_INT_BUILDING_BLOCK_ELEMENT)
            ? static_cast<DEV_ELEMENT_ENUM>(element_desc->get_int_data(DEV_ELEMENT_DESC_INT_BUILDING_BLOCK_ELEMENT))
            : dev_element_enum);
    number_pins(wysiwyg_type);
}

// Gives the pins of each direction consecutive ids from 0, in the order of the port map. Input
// ports of widths 4, 1 and 2 start at ids 0, 4 and 5 and bring the input count to 7. Outputs are
// counted separately, so an id is unique only together with its direction.
void FITCC_DEVICE::number_pins(CDB_WYSIWYG_TYPE atom_type)
{
    ATOM_TYPE_INFO& info = *m_atom_type_info[atom_type];
    for (const WYS_PORT& port : WYS_INFO::get_port_map(atom_type)) {
        const int port_width = port.width;
        INTERNAL_ASSERT(port_width >= 1);
        const PORT_PIN_DIRECTION direction = port.is_input() ? RECEIVER : DRIVER;
        // The running pin count is the first id of this port, so it must be read before the width
        // is added to it below.
        const bool insert_result =
            info.port_info[direction].insert({port.type, {port_width, info.num_pins[direction]}}).second;
        // A port type may occur only once in a direction. A repeated one would leave the map with
        // the first entry while the pin count still grew.
        INTERNAL_ASSERT(insert_result);
        info.num_pins[direction] += port_width;
        // Copies the entry into a vector that is indexed by port type, which spares later lookups
        // the hash. A first port of type 7 makes 8 entries, and 0 to 6 keep width 0, which readers
        // take as no such port. Negative port types stay in the map alone.
        if (std::vector<PORT_TYPE_INFO>& by_type = info.port_info_by_type[direction]; port.type >= 0) {
            if (std::cmp_greater_equal(port.type, by_type.size()))
                by_type.resize(static_cast<std::size_t>(port.type) + 1);
            by_type[static_cast<std::size_t>(port.type)] = info.port_info[direction].at(port.type);
        }
    }
}

// Gathers which composite elements directly contain which elements, then gives each atom type all
// its containers, direct and indirect.
void FITCC_DEVICE::load_parent_element_types()
{
    CONTAINMENT direct_parents;
    for (const DDKN_BLK_TYPE_INFO* block_type : m_ddkn_place_info->get_blk_type_info_list()) {
        const DEV_ELEMENT_ENUM parent = block_type->get_element_enum();
        const DEV_ELEMENT_DESC* parent_desc = m_dev_device->get_basic_info()->get_element_by_enum(parent);
        if (!parent_desc || !parent_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE))
            continue;
        // The same kind of subblock can appear many times, within one implementation and across
        // several, and the set reduces this to one entry.
        std::set<DEV_ELEMENT_ENUM> children;
        for (const auto& implementation : block_type->get_physical_implementation_list())
            for (const DDKN_BLK_SUBBLOCK_INFO* subblock : implementation.get_subblock_list())
                children.insert(subblock->get_element_enum());
        for (const DEV_ELEMENT_ENUM child : children) {
            // A multi-purpose child is replaced by the elements it can serve as, since atom types
            // are tied to those. A composite P that holds such a child with purposes A and B
            // becomes a parent of A and of B.
            if (!m_ddkn_place_info->get_block_type(child)->is_multi_purpose()) {
                direct_parents[child].insert(parent);
                continue;
            }
            for (const auto& [purpose, mode] : get_purposes(child))
                direct_parents[purpose].insert(parent);
        }
    }
    for (const auto& info : m_atom_type_info)
        if (info)
            info->parent_element_types = find_all_containers(direct_parents, info->element);
}

void FITCC_DEVICE::dump_atom_type_information() const
{
    for (int type = 0; type < CDB_MAXIMUM_WYSIWYG_TYPE_ENUM; ++type) {
        const ATOM_TYPE_INFO* info = m_atom_type_info[type].get();
        if (!info)
            continue;
        const auto atom_type = static_cast<CDB_WYSIWYG_TYPE>(type);
        DEBUG_PRINTF("  atom type %3d %-20s ", type, WYS_INFO::get_wysiwyg_string_name(atom_type));
        DEBUG_PRINTF("       elem %3d %-20s ", info->element, dstr_get_debug_string(info->element).c_str());
        for (const DEV_ELEMENT_ENUM element : info->acceptable_element_types)
            DEBUG_PRINTF("          acceptable elem %3d %-20s ", element, dstr_get_debug_string(element).c_str());
        for (const DEV_ELEMENT_ENUM element : info->parent_element_types)
            DEBUG_PRINTF("          parent elem %3d %-20s ", element, dstr_get_debug_string(element).c_str());
        // Asking for the count also stores it in the record, so the dump is not purely a reading
        // of the table.
        DEBUG_PRINTF("       num locations %7d", get_num_sub_locations_which_accept_atoms_of_type(atom_type));
    }
}

// For callers that need the type to exist on this device: a type out of range or without a record
// is an internal error. Use get_element_enum to ask whether the device has the type.
const FITCC_DEVICE::ATOM_TYPE_INFO& FITCC_DEVICE::info_of(CDB_WYSIWYG_TYPE atom_type) const
{
    check_atom_type(atom_type);
    INTERNAL_ASSERT(m_atom_type_info[atom_type] != 0);
    return *m_atom_type_info[atom_type];
}

std::vector<std::pair<DEV_ELEMENT_ENUM, DEV_PHYS_IMPL_ENUM>> FITCC_DEVICE::get_purposes(DEV_ELEMENT_ENUM element) const
{
    std::vector<std::pair<DEV_ELEMENT_ENUM, DEV_PHYS_IMPL_ENUM>> purposes;
    if (const DEV_ELEMENT_DESC* element_desc = m_dev_device->get_basic_info()->get_element_by_enum(element)) {
        // Each row is a pair of an element and the mode in which the multi-purpose element acts as
        // it.
        for (const std::vector<int>& row : element_desc->get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PURPOSES)) {
            INTERNAL_ASSERT(row.size() == 2);
            purposes.emplace_back(static_cast<DEV_ELEMENT_ENUM>(row[0]), static_cast<DEV_PHYS_IMPL_ENUM>(row[1]));
        }
    }
    return purposes;
}

// A purpose without an atom type is an internal error, so callers can use the result as an index
// without testing for CDB_MAXIMUM_WYSIWYG_TYPE_ENUM.
CDB_WYSIWYG_TYPE FITCC_DEVICE::get_atom_type_of_purpose(DEV_ELEMENT_ENUM element) const
{
    const CDB_WYSIWYG_TYPE atom_type = get_corresponding_atom_type(element);
    INTERNAL_ASSERT(atom_type != CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    return atom_type;
}

// Returns DEV_ELEMENT_INVALID for a type that the device lacks, which makes this the way to test
// for its presence.
DEV_ELEMENT_ENUM FITCC_DEVICE::get_element_enum(CDB_WYSIWYG_TYPE atom_type) const
{
    check_atom_type(atom_type);
    return m_atom_type_info[atom_type] ? m_atom_type_info[atom_type]->element : DEV_ELEMENT_INVALID;
}

CDB_WYSIWYG_TYPE FITCC_DEVICE::get_corresponding_atom_type(DEV_ELEMENT_ENUM element_enum) const
{
    check_element(element_enum);
    return m_corresponding_atom_type[element_enum];
}

CDB_WYSIWYG_TYPE FITCC_DEVICE::get_legal_atom_type(DEV_ELEMENT_ENUM element_enum) const
{
    const CDB_WYSIWYG_TYPE atom_type = get_corresponding_atom_type(element_enum);
    // The value for no type is returned as it is. Passing it to the compatibility check would fail
    // there, since it lies outside the range of atom types.
    if (atom_type != CDB_MAXIMUM_WYSIWYG_TYPE_ENUM)
        INTERNAL_ASSERT(this->is_atom_type_compatible_with_element_enum(atom_type, element_enum));
    return atom_type;
}

CDB_WYSIWYG_TYPE FITCC_DEVICE::get_legal_atom_type(int x, int y, int z) const
{
    const DEV_ELEMENT_ENUM element = get_element_enum(x, y, z);
    return element == DEV_ELEMENT_INVALID ? CDB_MAXIMUM_WYSIWYG_TYPE_ENUM : get_legal_atom_type(element);
}

// Lists what the site can hold. A multi-purpose site gives one entry for each purpose with that
// purpose's mode, any other site a single entry with the mode of the site itself, and a location
// without a block an empty list.
void FITCC_DEVICE::get_legal_atom_types_and_phys_impl(int x, int y, int z, std::vector<ATOM_TYPE_AND_MODE>* types) const
{
    types->clear();
    const DEV_ELEMENT_ENUM element = get_element_enum(x, y, z);
    if (element == DEV_ELEMENT_INVALID)
        return;
    for (const auto& [purpose, mode] : get_purposes(element))
        types->emplace_back(get_atom_type_of_purpose(purpose), mode);
    // The atom type of this entry is CDB_MAXIMUM_WYSIWYG_TYPE_ENUM when the element has none, so a
    // list that is not empty does not yet mean that an atom fits.
    if (types->empty())
        types->emplace_back(get_legal_atom_type(element), get_phys_impl_enum(x, y, z));
}

bool FITCC_DEVICE::is_atom_type_compatible_with_element_enum(CDB_WYSIWYG_TYPE atom_type,
                                                             DEV_ELEMENT_ENUM element_enum) const
{
    check_element(element_enum);
    const auto& acceptable = info_of(atom_type).acceptable_element_types;
    return std::ranges::find(acceptable, element_enum) != acceptable.end();
}

// Does the work of info_of itself so that the failure can name the atom type and the setting that
// is probably absent. The reference points into the device's record and lasts as long as the
// device.
const std::vector<DEV_ELEMENT_ENUM>& FITCC_DEVICE::get_compatible_element_enums(CDB_WYSIWYG_TYPE atom_type) const
{
    check_atom_type(atom_type);
    INTERNAL_ASSERT_TEXT(m_atom_type_info[atom_type], DBS_TRANSLATOR::get_debug_string_name(atom_type) +
                                                          " is not in m_atom_type_info.  Is ASSOCIATED_BLOCK_TYPE_NAME "
                                                          "set for it in the device .blk_type file?");
    return m_atom_type_info[atom_type]->acceptable_element_types;
}

DEV_ELEMENT_ENUM FITCC_DEVICE::get_physical_location_type_which_can_accept_atom_type(CDB_WYSIWYG_TYPE atom_type) const
{
    const auto& acceptable = info_of(atom_type).acceptable_element_types;
    // The question has one answer only while a single element accepts the type. Types that a
    // multi-purpose element accepts as well must use get_compatible_element_enums.
    INTERNAL_ASSERT(m_atom_type_info[atom_type]->acceptable_element_types.size() == 1);
    return acceptable.front();
}

// Includes indirect containers, in order of enum value, and is empty for a type that no composite
// element holds.
const std::vector<DEV_ELEMENT_ENUM>& FITCC_DEVICE::get_parent_block_types(CDB_WYSIWYG_TYPE atom_type) const
{
    return info_of(atom_type).parent_element_types;
}

int FITCC_DEVICE::get_num_sub_locations_which_accept_atoms_of_type(CDB_WYSIWYG_TYPE atom_type) const
{
    // The value for no type is tested first because get_element_enum asserts that its argument is
    // below it.
    if (atom_type == CDB_MAXIMUM_WYSIWYG_TYPE_ENUM || get_element_enum(atom_type) == DEV_ELEMENT_INVALID)
        return 0;
    const ATOM_TYPE_INFO& info = info_of(atom_type);
    // The stored count is optional, so a count of 0 is also remembered and not worked out again.
    if (info.site_count)
        return *info.site_count;
    int count = 0;
    // Adds up the device's totals for each accepting element: 100 sites of one and 20 of another
    // give 120. A multi-purpose site counts for each type it accepts, so the counts of different
    // types must not be added to get a number of sites.
    for (const DEV_ELEMENT_ENUM element : info.acceptable_element_types) {
        const DEV_ELEMENT_DESC* element_desc = m_dev_device->get_basic_info()->get_element_by_enum(element);
        INTERNAL_ASSERT(element_desc != 0);
        count += element_desc->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT);
    }
    info.site_count = count;
    return count;
}

// Counts by visiting the cells of the region, with its bounds first cut to the grid, and testing
// each block for the type in any mode. A region outside the grid gives 0.
int FITCC_DEVICE::get_num_of_atom_type_in_region(CDB_WYSIWYG_TYPE cdb_wysiwyg_type,
                                                 const FMAIN_LOCKED_CONSTRAINT* region) const
{
    INTERNAL_ASSERT(cdb_wysiwyg_type >= 0 && cdb_wysiwyg_type < CDB_MAXIMUM_WYSIWYG_TYPE_ENUM);
    INTERNAL_ASSERT(region != 0);
    const GRID_RECT rect = clamp_to_grid(*region);
    std::set<DEV_GLOBAL_ID> blocks; // a large block covers several cells
    for (int x = rect.xmin; x <= rect.xmax; ++x)
        for (int y = rect.ymin; y <= rect.ymax; ++y)
            for (const DEV_GLOBAL_ID gid : m_ddkn_place_info->get_blocks_at_coordinate(SITE_LEVEL, x, y))
                if (can_atom_type_be_placed_at_gid(cdb_wysiwyg_type, gid))
                    blocks.insert(gid);
    return static_cast<int>(blocks.size());
}

// This is the sum of the port widths in the direction, and so one more than the highest pin id
// when there are any pins.
int FITCC_DEVICE::get_num_physical_pins_driving_in_this_direction(CDB_WYSIWYG_TYPE atom_type,
                                                                  PORT_PIN_DIRECTION direction) const
{
    INTERNAL_ASSERT(direction >= 0 && direction < NUM_PORT_PIN_DIRECTIONS);
    return info_of(atom_type).num_pins[direction];
}

bool FITCC_DEVICE::numbers_port_of_atom_type(CDB_WYSIWYG_TYPE atom_type, PORT_PIN_DIRECTION direction,
                                             int port_type) const
{
    return get_port_numbering(atom_type, direction).numbers(port_type);
}

// The result points into the type's record instead of copying it, so it is cheap to make for each
// atom but must not outlive the device.
FITCC_DEVICE::PORT_NUMBERING FITCC_DEVICE::get_port_numbering(CDB_WYSIWYG_TYPE atom_type,
                                                              PORT_PIN_DIRECTION direction) const
{
    INTERNAL_ASSERT(direction >= 0 && direction < NUM_PORT_PIN_DIRECTIONS);
    const ATOM_TYPE_INFO& info = info_of(atom_type);
    return {info.port_info[direction], info.port_info_by_type[direction]};
}

// Adds the bit's index to the first id of its port: for a port that starts at id 5 with width 2,
// bus index 1 gives pin 6. The id lies between 0 and the type's pin count for the direction, and
// so can index an array of that size.
int FITCC_DEVICE::get_unique_pin_id_for_pin_on_atom_type(CDB_WYSIWYG_TYPE atom_type, PORT_PIN_DIRECTION direction,
                                                         int port_type, int bus_index) const
{
    const ATOM_TYPE_INFO& info = info_of(atom_type);
    if (direction == DRIVER)
        INTERNAL_ASSERT(port_type >= 0 && port_type < DB_MAX_OUTPUT_PORT_TYPE);
    else if (direction == RECEIVER)
        INTERNAL_ASSERT(port_type >= 0 && port_type < DB_MAX_INPUT_PORT_TYPE);
    else
        INTERNAL_ERROR("Invalid port pin direction.");

    PORT_TYPE_INFO port_type_info;
    if (const std::vector<PORT_TYPE_INFO>& by_type = info.port_info_by_type[direction]; port_type >= 0) {
        if (std::cmp_less(port_type, by_type.size()))
            port_type_info = by_type[static_cast<std::size_t>(port_type)];
    } else if (const auto found = info.port_info[direction].find(port_type); found != info.port_info[direction].end()) {
        port_type_info = found->second;
    }
    // A port that the type lacks leaves the default width of 0, so every bus index fails here and
    // the default first id of -1 never enters a result.
    INTERNAL_ASSERT(bus_index >= 0 && bus_index < port_type_info.width);
    return port_type_info.first_pin_id + bus_index;
}
