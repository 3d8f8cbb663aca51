// Groups the placed logic by LAB.
#include "comp/rpt/routing/rpt_lab_signals.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/base/debug_print.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_locations.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

constexpr int k_no_labs = -1;
constexpr int k_no_lab = -1;
constexpr int k_no_extent = -1;

using ATOM = const CDB_ATOM_NODE*;

// How a kind of family builds its LABs.
struct LAB_MODEL {
    DEV_ELEMENT_ENUM logic_element;
    // Whether there is a grouping at all depends on the first set of atoms; it holds the second.
    bool (*must_be_placed)(ATOM);
    bool (*is_member)(ATOM);
};

bool is_whole_lcell(ATOM atom)
{
    return atom->is_lcell();
}

bool is_half_of_lcell(ATOM atom)
{
    return atom->is_lcell_comb() || atom->is_lcell_ff();
}

bool is_lut_or_any_ff(ATOM atom)
{
    return atom->is_lcell_comb() || atom->is_ff();
}

// A register of the LAB, not of an I/O.
bool is_lab_ff(ATOM atom)
{
    return atom->is_ff() && (atom->get_mode() == DEV_PHYS_IMPL_LAB_FF || atom->get_mode() == DEV_PHYS_IMPL_UNPACKED_FF);
}

bool is_lut_or_core_ff(ATOM atom)
{
    return atom->is_lcell() || atom->is_lcell_comb() || is_lab_ff(atom);
}

LAB_MODEL get_lab_model(const RPT_DEVICE_INFO& info)
{
    if (info.is_lowbeck() || info.is_pendrowii())
        return {DEV_ELEMENT_LCELL_COMB, is_half_of_lcell, is_half_of_lcell};
    if (info.is_sorrel())
        return {DEV_ELEMENT_LCELL_COMB, is_lut_or_any_ff, is_lut_or_core_ff};
    if (info.is_borell())
        return {DEV_ELEMENT_LAB_COMB, [](ATOM atom) { return is_lut_or_any_ff(atom) || atom->is_lutram(); },
                [](ATOM atom) { return is_lut_or_core_ff(atom) || atom->is_lutram(); }};
    return {DEV_ELEMENT_LE, is_whole_lcell, is_whole_lcell};
}

bool is_wholly_placed(const CDB_ATOM_NETLIST* netlist, const LAB_MODEL& model)
{
    bool any_placed = false;
    for (ATOM atom : netlist->nodes()) {
        if (model.must_be_placed(atom) && !atom->is_placed())
            return false;
        any_placed |= model.must_be_placed(atom);
    }
    return any_placed;
}

int get_total(const DEV_ELEMENT_DESC* element)
{
    return element ? element->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT) : 0;
}

int get_max_le_per_lab(const DEV_BASIC_INFO* basic_info, const DEV_ELEMENT_DESC& lab, const DEV_ELEMENT_DESC& le)
{
    if (le.get_element_enum() != DEV_ELEMENT_LE) {
        INTERNAL_ASSERT(basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_ALES_PER_LAB));
        return basic_info->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);
    }
    if (le.is_valid_int_enum(DEV_ELEMENT_DESC_INT_LOCAL_COUNT))
        return le.get_int_data(DEV_ELEMENT_DESC_INT_LOCAL_COUNT);
    INTERNAL_ASSERT_TEXT(get_total(&le) % get_total(&lab) == 0, "Inconsistent LE vs LAB count!");
    return get_total(&le) / get_total(&lab);
}

// The two coordinates that tell LABs apart, and their extents.
struct LAB_GRID {
    LAB_GRID(const DEV_ELEMENT_DESC& lab, const RPT_DEVICE_INFO& info)
    {
        const std::vector<const DEV_LOCATION_DESC*> lab_locs = lab.get_location_descs();
        INTERNAL_ASSERT(lab_locs.size() >= 2);
        for (const DEV_LOCATION_DESC* coordinate : lab_locs) {
            const DEV_LOCATION_ENUM lab_loc_enum = coordinate->get_location_enum();
            INTERNAL_ASSERT(lab_loc_enum != DEV_LOCATION_SUB_LOC);
            if (coordinates.size() >= 2) {
                INTERNAL_ASSERT_TEXT(info.is_borell() || info.is_sorrel(), "borell_family || sorrel_family");
                INTERNAL_ASSERT(lab_loc_enum == DEV_LOCATION_Z);
            }
            coordinates.push_back(lab_loc_enum);
            if (!coordinate->is_valid_int_enum(DEV_LOCATION_DESC_INT_SIZE))
                rpt_debug_message("WARNING: location size unavailable guessing by the # LABs - not reliable!");
            if (const int size = coordinate->get_int_data_or(DEV_LOCATION_DESC_INT_SIZE, get_total(&lab));
                size != k_no_extent)
                xy_size.push_back(size);
        }
        INTERNAL_ASSERT(xy_size.size() == 2);
    }

    std::pair<int, int> lab_at(const DEV_LOCATION& location) const
    {
        const int x = location[coordinates[0]];
        const int y = location[coordinates[1]];
        INTERNAL_ASSERT(x <= xy_size[0]);
        INTERNAL_ASSERT(y <= xy_size[1]);
        return {x, y};
    }

    std::vector<DEV_LOCATION_ENUM> coordinates;
    std::vector<int> xy_size;
};

// The number of each LAB, as its first atom comes. A large design's atoms reach every LAB of the die in no order, so
// the numbers are kept in a table of the grid's places; a grid far larger than the design, as one whose extents are
// guessed from the count of LABs can be, keeps them in a tree.
class LAB_NUMBERS {
public:
    static constexpr std::size_t UNNUMBERED = SIZE_MAX;

    LAB_NUMBERS(const LAB_GRID& grid, std::size_t atom_count)
        : m_columns(static_cast<std::size_t>(std::max(grid.xy_size[0], 0)) + 1)
    {
        const std::size_t places = m_columns * (static_cast<std::size_t>(std::max(grid.xy_size[1], 0)) + 1);
        if (places <= k_places_per_atom * atom_count + k_places_at_least)
            m_by_place.assign(places, UNNUMBERED);
    }

    std::size_t& operator[](std::pair<int, int> place)
    {
        const auto [x, y] = place;
        if (!m_by_place.empty() && x >= 0 && y >= 0)
            return m_by_place[static_cast<std::size_t>(y) * m_columns + static_cast<std::size_t>(x)];
        return m_by_tree.try_emplace(place, UNNUMBERED).first->second;
    }

private:
    static constexpr std::size_t k_places_per_atom = 4;
    static constexpr std::size_t k_places_at_least = 1 << 16;

    std::size_t m_columns;
    std::vector<std::size_t> m_by_place;
    std::map<std::pair<int, int>, std::size_t> m_by_tree;
};

DEV_LOCATION_ENUM get_third_coordinate_enum(const DEV_BASIC_INFO* basic_info)
{
    const DEV_LOCATION_ENUM third_coord_enum = basic_info->get_third_coordinate_enum();
    INTERNAL_ASSERT(third_coord_enum == DEV_LOCATION_SUB_LOC || third_coord_enum == DEV_LOCATION_Z);
    return third_coord_enum;
}

// A logic atom as the walk over the netlist finds it: its LAB's number and its position there.
struct LAB_MEMBER {
    ATOM atom;
    std::size_t lab;
    int position;
};

// The logic atoms of the netlist, in its order, each with its LAB numbered as the LAB's first atom comes. Each atom's
// LAB is kept by its id as the atom comes, in the netlist's order, where the atoms of the LABs in turn lie in no order.
std::vector<LAB_MEMBER> number_labs(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE* device, const LAB_MODEL& model,
                                    const LAB_GRID& grid, std::vector<std::size_t>& lab_sizes,
                                    CDB_ATOM_MAP<std::pair<const CDB_ATOM_NODE*, int>>& lab_by_atom_id)
{
    // The locations in the atoms' order, which the post-fit checks have mostly read already, where the die's answers
    // by global id lie in no order.
    const CDB_ATOM_LOCATIONS& locations = cdb_get_atom_locations(*netlist, *device);
    // Each atom's position is taken from the location that places it in its LAB, rather than found again for the
    // sort. The device must name its third coordinate rightly, which is checked at the first atom.
    std::optional<DEV_LOCATION_ENUM> third;
    LAB_NUMBERS index_of_lab(grid, static_cast<std::size_t>(netlist->size()));
    std::vector<LAB_MEMBER> members;
    members.reserve(static_cast<std::size_t>(netlist->size()));
    for (ATOM atom : netlist->nodes()) {
        if (!model.is_member(atom))
            continue;
        const DEV_LOCATION location = locations.get_location(*atom);
        std::size_t& index = index_of_lab[grid.lab_at(location)];
        if (!third)
            third = get_third_coordinate_enum(device->get_basic_info());
        if (index == LAB_NUMBERS::UNNUMBERED) {
            index = lab_sizes.size();
            lab_sizes.push_back(0);
        }
        ++lab_sizes[index];
        members.push_back({atom, index, location[*third]});
        lab_by_atom_id[atom->get_id()] = {atom, static_cast<int>(index)};
    }
    return members;
}

// The logic atoms of each LAB, in the netlist's order; where a logic element is several atoms, from the highest
// position down, with their positions. The LABs of a large design are thousands, so each list is made once at its
// size, where growing them atom by atom took several blocks of the heap for each.
std::vector<RPT_LAB> group_by_lab(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE* device, const LAB_MODEL& model,
                                  const LAB_GRID& grid, bool sort_by_position, std::vector<std::vector<int>>& positions,
                                  CDB_ATOM_MAP<std::pair<const CDB_ATOM_NODE*, int>>& lab_by_atom_id)
{
    std::vector<std::size_t> lab_sizes;
    const std::vector<LAB_MEMBER> members = number_labs(netlist, device, model, grid, lab_sizes, lab_by_atom_id);
    std::vector<RPT_LAB> labs(lab_sizes.size());
    std::vector<std::vector<int>> positions_as_listed(sort_by_position ? lab_sizes.size() : 0);
    for (std::size_t lab = 0; lab < lab_sizes.size(); ++lab) {
        labs[lab].reserve(lab_sizes[lab]);
        if (sort_by_position)
            positions_as_listed[lab].reserve(lab_sizes[lab]);
    }
    for (const LAB_MEMBER& member : members) {
        labs[member.lab].push_back(member.atom);
        if (sort_by_position)
            positions_as_listed[member.lab].push_back(member.position);
    }

    positions.clear();
    if (!sort_by_position)
        return labs;
    // The sort compares as rpt_compare_lab_atoms_by_third_coordinate does, so atoms of one position keep the order
    // that it gives them.
    positions.reserve(labs.size());
    std::vector<std::pair<int, ATOM>> by_position;
    for (std::size_t lab_index = 0; lab_index < labs.size(); ++lab_index) {
        RPT_LAB& lab = labs[lab_index];
        by_position.clear();
        for (std::size_t place = 0; place < lab.size(); ++place)
            by_position.emplace_back(positions_as_listed[lab_index][place], lab[place]);
        std::ranges::sort(by_position, std::greater<>(), &std::pair<int, ATOM>::first);
        std::vector<int>& lab_positions = positions.emplace_back();
        lab_positions.reserve(lab.size());
        for (std::size_t place = 0; place < lab.size(); ++place) {
            lab[place] = by_position[place].second;
            lab_positions.push_back(by_position[place].first);
        }
    }
    return labs;
}

// The most logic elements that a LAB holds, where the design is wholly placed and the device has such LABs.
std::optional<int> find_lab_capacity(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE& device, const LAB_MODEL& model)
{
    const DEV_BASIC_INFO* basic_info = device.get_basic_info();
    const DEV_ELEMENT_DESC* lab = basic_info->get_element_by_enum(DEV_ELEMENT_LAB);
    const DEV_ELEMENT_DESC* logic_element = basic_info->get_element_by_enum(model.logic_element);
    if (!is_wholly_placed(netlist, model) || get_total(lab) <= 0 || get_total(logic_element) <= 0)
        return std::nullopt;
    return get_max_le_per_lab(basic_info, *lab, *logic_element);
}

// The logic of a design that the capacity found wholly placed, grouped from the places of the die's blocks, which must
// be loaded.
RPT_LAB_GROUPING group_placed_logic(const CDB_ATOM_NETLIST* netlist, const DEV_DEVICE& device,
                                    const RPT_DEVICE_INFO& info, const LAB_MODEL& model, int capacity)
{
    const DEV_ELEMENT_DESC& lab = *device.get_basic_info()->get_element_by_enum(DEV_ELEMENT_LAB);
    RPT_LAB_GROUPING grouping{.capacity = capacity};
    grouping.lab_by_atom_id.reserve(static_cast<std::size_t>(netlist->size()));
    grouping.labs = group_by_lab(netlist, &device, model, LAB_GRID(lab, info), info.has_split_logic_elements(),
                                 grouping.positions, grouping.lab_by_atom_id);
    return grouping;
}

// A design of fewer atoms is grouped where it is asked for, as a thread would take longer to start than the work.
constexpr int k_least_atoms_grouped_beside = 8'192;

} // namespace

int rpt_get_third_coordinate(const DEV_DEVICE* device, const CDB_ATOM_NODE* atom)
{
    return device->get_die_info()->get_location(
        atom->get_location_index())[get_third_coordinate_enum(device->get_basic_info())];
}

// On a family whose LABs also hold whole logic cells (`is_lcell`), such an atom fails the kind test; none of those
// families' devices has an element that could hold one.
bool rpt_compare_lab_atoms_by_third_coordinate(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    INTERNAL_ASSERT(a != NULL);
    INTERNAL_ASSERT(b != NULL);
    INTERNAL_ASSERT((a->is_lcell_comb()) || (a->is_lcell_ff()) || (a->is_ff()) || (a->is_lutram()));
    INTERNAL_ASSERT((b->is_lcell_comb()) || (b->is_lcell_ff()) || (b->is_ff()) || (b->is_lutram()));
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(dev_device != 0);
    const DEV_DIE_INFO* dev_die_info = dev_device->get_die_info();
    INTERNAL_ASSERT(dev_die_info != 0);
    const DEV_BASIC_INFO* basic_info = dev_device->get_basic_info();
    INTERNAL_ASSERT(basic_info != 0);

    const DEV_LOCATION_ENUM third = get_third_coordinate_enum(basic_info);
    const DEV_LOCATION location_a = dev_die_info->get_location(a->get_location_index());
    const DEV_LOCATION location_b = dev_die_info->get_location(b->get_location_index());
    const int x1 = location_a[DEV_LOCATION_X], y1 = location_a[DEV_LOCATION_Y];
    const int x2 = location_b[DEV_LOCATION_X], y2 = location_b[DEV_LOCATION_Y];
    INTERNAL_ASSERT((x1 == x2) && (y1 == y2));
    return location_a[third] > location_b[third];
}

int RPT_COLLECTOR::build_lab_vector()
{
    if (!m_max_le_per_lab) {
        m_max_le_per_lab = group_logic_by_lab();
        // The LABs' signals are found beside the panels that come before the charts that count them: the panels read
        // the atoms and their connections as the walks do and edit none, and the LABs stay as they are grouped.
        if (!m_lab_vector.empty())
            m_lab_signals_ahead = gen_start_beside([labs = &m_lab_vector] { return rpt_find_lab_signals(*labs); });
    }
    return *m_max_le_per_lab;
}

// The places of the die's blocks are loaded once the design is found wholly placed, before its logic is grouped; a
// grouping made beside only reads them, which the die has whether or not they count as loaded.
int RPT_COLLECTOR::group_logic_by_lab()
{
    DEV_DIE_INFO* die = m_dev_device ? m_dev_device->get_die_info() : nullptr;
    if (!die)
        return k_no_labs;
    const LAB_MODEL model = get_lab_model(*m_device_info);
    std::optional<RPT_LAB_GROUPING> grouping; // made ahead, or here once the places are loaded
    std::optional<int> capacity;
    if (m_lab_grouping_ahead.valid()) {
        grouping = m_lab_grouping_ahead.get();
        if (grouping)
            capacity = grouping->capacity;
    } else {
        capacity = find_lab_capacity(get_netlist(), *m_dev_device, model);
    }
    if (!capacity)
        return k_no_labs;
    if (!die->is_data_loaded(DEV_DIE_INFO_TYPE_PLACE)) {
        rpt_debug_message("Loading PLACE_INFO data...");
        die->load_data(DEV_DIE_INFO_TYPE_PLACE);
    }
    if (!grouping)
        grouping = group_placed_logic(m_atom_netlist, *m_dev_device, *m_device_info, model, *capacity);
    m_lab_vector = std::move(grouping->labs);
    m_lab_positions = std::move(grouping->positions);
    m_lab_by_atom_id = std::move(grouping->lab_by_atom_id);
    return m_lab_vector.empty() ? k_no_labs : *capacity;
}

// Only reading is left to the thread: the die has made every element, and the atoms' table of locations is made here.
// Debug lines would come out of order, so with debug on the grouping is made in its turn.
void RPT_COLLECTOR::group_logic_by_lab_beside()
{
    const DEV_DIE_INFO* die = m_dev_device ? m_dev_device->get_die_info() : nullptr;
    if (m_max_le_per_lab || m_lab_grouping_ahead.valid() || !die || !m_atom_netlist ||
        m_atom_netlist->size() < k_least_atoms_grouped_beside || !die->has_every_element_made() ||
        msg_is_debug_enabled(PALVOR_MODULE_TAG))
        return;
    cdb_get_atom_locations(*m_atom_netlist, *m_dev_device);
    m_lab_grouping_ahead = gen_start_beside([netlist = m_atom_netlist, device = m_dev_device, info = m_device_info] {
        const LAB_MODEL model = get_lab_model(*info);
        const std::optional<int> capacity = find_lab_capacity(netlist, *device, model);
        return capacity ? std::optional(group_placed_logic(netlist, *device, *info, model, *capacity)) : std::nullopt;
    });
}

int RPT_COLLECTOR::get_lab_index(const CDB_ATOM_NODE* atom) const
{
    // An atom of another netlist may have the same id.
    const auto [listed, lab] = m_lab_by_atom_id.at(atom->get_id());
    return listed == atom ? lab : k_no_lab;
}

std::span<const CDB_ATOM_ITERM* const> RPT_COLLECTOR::get_lab_input_signals(std::size_t lab)
{
    const RPT_LAB_SIGNALS& signals = get_lab_signals();
    const std::size_t begin = lab == 0 ? 0 : signals.input_ends[lab - 1];
    return std::span(signals.inputs).subspan(begin, signals.input_ends[lab] - begin);
}

std::span<const CDB_ATOM_ITERM* const> RPT_COLLECTOR::get_all_lab_input_signals()
{
    return get_lab_signals().inputs;
}

const RPT_LAB_SIGNALS& RPT_COLLECTOR::get_lab_signals()
{
    if (!m_lab_signals) {
        build_lab_vector();
        m_lab_signals = m_lab_signals_ahead.valid() ? m_lab_signals_ahead.get() : rpt_find_lab_signals(m_lab_vector);
    }
    return *m_lab_signals;
}
