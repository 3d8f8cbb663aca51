#include "platform/device/dev_die_info.h"

#include "platform/base/fault_in_beside.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <map>
#include <numeric>
#include <ranges>

namespace {

const std::vector<DEV_GLOBAL_ID> k_no_gids;

// A block's place within its cell, or a routing element's z.
int sub_location_of(const DDKN_ROUTE_ELEMENT& node, const DDKN_PLACE_BLOCK* block)
{
    return block ? block->get_sub_location() : node.get_z();
}

DEV_ELEMENT_ENUM element_of(const DEV_ELEMENT_DESC* description)
{
    return description ? description->get_element_enum() : DEV_ELEMENT_INVALID;
}

// Callers reuse one location for several kinds, so a coordinate counts only where both sides have it.
bool agrees(const DEV_LOCATION& instance, const DEV_LOCATION& wanted)
{
    const auto both_have = [&](DEV_LOCATION_ENUM coordinate) {
        return instance.location_exists(coordinate) && wanted.location_exists(coordinate);
    };
    const auto same = [&](DEV_LOCATION_ENUM coordinate) {
        return !both_have(coordinate) || instance[coordinate] == wanted[coordinate];
    };
    return same(both_have(DEV_LOCATION_Z) ? DEV_LOCATION_Z : DEV_LOCATION_SUB_LOC) && same(DEV_LOCATION_INDEX);
}

// The number after the last `marker`, as in "LUT_X3_Y4_N2"; -1 when there is none.
int number_after(std::string_view name, std::string_view marker)
{
    const std::size_t position = name.rfind(marker);
    return position == std::string_view::npos ? -1 : gen_atoi(name.substr(position + marker.size()));
}

// Writes `value` in decimal at `first`, which has room for any int, and answers the end.
[[gnu::noinline]] char* write_any_coordinate(char* first, char* last, int value)
{
    const std::to_chars_result written = std::to_chars(first, last, value);
    // The room holds every int.
    INTERNAL_ASSERT(written.ec == std::errc{});
    return written.ptr;
}

// The same. A place's coordinates are mostly of one or two digits, which are written here inline, as a general
// conversion would take a call and a count of the digits for each.
char* write_coordinate(char* first, char* last, int value)
{
    constexpr int k_base = 10;
    if (value < 0 || value >= k_base * k_base) [[unlikely]]
        return write_any_coordinate(first, last, value);
    if (value >= k_base)
        *first++ = static_cast<char>('0' + value / k_base);
    *first++ = static_cast<char>('0' + value % k_base);
    return first;
}

template <std::size_t SIZE>
std::array<int, SIZE> make_filled_array(int value)
{
    std::array<int, SIZE> values;
    values.fill(value);
    return values;
}

// So many numbers from `first` on. A range of iota_view would be inserted number by number, as its iterators are only
// input iterators to the containers. They are written a row of lanes at a time, each row the lanes' first numbers and
// how far the row lies on, which the compiler writes as a few vectors: a die counts millions of them, in runs of a few
// dozen.
template <typename NUMBERS>
void append_counting(NUMBERS& numbers, typename NUMBERS::value_type first, int count)
{
    using NUMBER = typename NUMBERS::value_type;
    constexpr std::size_t k_lanes = 8;
    const std::size_t start = numbers.size();
    numbers.resize(start + count);
    NUMBER* const into = numbers.data() + start;
    std::array<NUMBER, k_lanes> lanes;
    for (std::size_t lane = 0; lane < k_lanes; ++lane)
        lanes[lane] = first + static_cast<NUMBER>(lane);
    std::size_t written = 0;
    for (; written + k_lanes <= static_cast<std::size_t>(count); written += k_lanes)
        for (std::size_t lane = 0; lane < k_lanes; ++lane)
            into[written + lane] = lanes[lane] + static_cast<NUMBER>(written);
    for (; written < static_cast<std::size_t>(count); ++written)
        into[written] = first + static_cast<NUMBER>(written);
}

void widen_coordinate(DEV_LOCATION_DESC& coordinate, int value)
{
    if (value >= coordinate.get_int_data(DEV_LOCATION_DESC_INT_SIZE))
        coordinate.set_int_data(DEV_LOCATION_DESC_INT_SIZE, value + 1);
}

// What the first instance of a kind, of so many, gives its description; kept apart from the count of each instance, so
// that counting one needs no more than a few registers.
[[gnu::noinline]] void describe_first_instance(DEV_BASIC_INFO& basic_info, DEV_ELEMENT_ENUM element, int instances,
                                               bool is_block, DEV_LOCATION_ENUM last_coordinate, int last_value)
{
    DEV_ELEMENT_DESC& kind = basic_info.describe_element(element);
    kind.set_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT, instances);
    if (last_value >= 0)
        widen_coordinate(basic_info.describe_location(last_coordinate), last_value);
    if (kind.has_location_descs())
        return;

    basic_info.add_element_coordinate(element, DEV_LOCATION_X);
    basic_info.add_element_coordinate(element, DEV_LOCATION_Y);
    if (last_value >= 0)
        basic_info.add_element_coordinate(element, last_coordinate);

    const std::pair<DEV_ELEMENT_DESC_BOOL_DATA_ENUM, bool> flags[] = {
        {DEV_ELEMENT_DESC_BOOL_IS_ROUTABLE, true},
        {DEV_ELEMENT_DESC_BOOL_IS_PLACEABLE, is_block},
        {DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE, is_block && last_value < 0},
        {DEV_ELEMENT_DESC_BOOL_HAS_NO_THIRD_COORDINATE, is_block && last_value < 0}};
    for (const auto& [flag, value] : flags)
        if (!kind.is_valid_bool_enum(flag))
            kind.set_bool_data(flag, value);
    for (const auto name : {DEV_ELEMENT_DESC_STRING_MGI_NAME, DEV_ELEMENT_DESC_STRING_LOC_PREFIX})
        if (!kind.is_valid_string_enum(name))
            kind.set_string_data(name, id_text(element, "DEV_ELEMENT_"));
}

} // namespace

DEV_DIE_INFO::DEV_DIE_INFO(std::shared_ptr<DEV_BASIC_INFO> basic_info, int nx, int ny)
    : m_basic_info(std::move(basic_info)), m_instances(DEV_ELEMENT_MAX),
      m_cell_first(static_cast<std::size_t>(nx) * ny + 1)
{}

DEV_DIE_INFO::~DEV_DIE_INFO() = default;

bool DEV_DIE_INFO::load_data(DEV_DIE_INFO_TYPE kind)
{
    m_loaded_kinds |= kind;
    return true;
}

const DDKN_DIE_INFO* DEV_DIE_INFO::get_ddkn_die_info() const
{
    return m_has_graphs ? static_cast<const DDKN_DIE_INFO*>(this) : nullptr;
}

DDKN_DIE_INFO* DEV_DIE_INFO::get_ddkn_die_info()
{
    return m_has_graphs ? static_cast<DDKN_DIE_INFO*>(this) : nullptr;
}

const std::vector<DEV_GLOBAL_ID>& DEV_DIE_INFO::get_global_ids(DEV_ELEMENT_ENUM element) const
{
    if (m_route_info->is_deferred_kind(element))
        m_route_info->add_deferred_elements();
    if (element < 0 || element >= DEV_ELEMENT_MAX)
        return k_no_gids;
    list_repeated(element);
    return m_instances[element];
}

// As the list would hold them, without listing them.
int DEV_DIE_INFO::get_num_elements(DEV_ELEMENT_ENUM element) const
{
    if (m_route_info->is_deferred_kind(element))
        m_route_info->add_deferred_elements();
    if (element < 0 || element >= DEV_ELEMENT_MAX)
        return 0;
    return static_cast<int>(m_instances[element].size()) +
           (m_unlisted_of_kind.empty() ? 0 : m_unlisted_of_kind[element]);
}

int DEV_DIE_INFO::get_num_elements(const DEV_ELEMENT_DESC* element) const
{
    return get_num_elements(element_of(element));
}

DEV_GLOBAL_ID DEV_DIE_INFO::get_global_id(DEV_ELEMENT_ENUM element, int index) const
{
    const std::vector<DEV_GLOBAL_ID>& gids = get_global_ids(element);
    return index >= 0 && index < std::ssize(gids) ? gids[index] : DEV_ILLEGAL_GLOBAL_ID;
}

DEV_GLOBAL_ID DEV_DIE_INFO::get_global_id(const DEV_ELEMENT_DESC* element, int index) const
{
    return get_global_id(element_of(element), index);
}

// The blocks of a cell come before its routing elements, so a block is found before they are added.
DEV_GLOBAL_ID DEV_DIE_INFO::get_global_id(DEV_ELEMENT_ENUM element, const DEV_LOCATION& location) const
{
    if (m_route_info->is_deferred_kind(element))
        m_route_info->add_deferred_elements();
    for (const DEV_GLOBAL_ID gid : kind_at(element, location[DEV_LOCATION_X], location[DEV_LOCATION_Y]))
        if (agrees(get_location(gid), location))
            return gid;
    return DEV_ILLEGAL_GLOBAL_ID;
}

DEV_GLOBAL_ID DEV_DIE_INFO::get_global_id(const DEV_ELEMENT_DESC* element, const DEV_LOCATION& location) const
{
    return get_global_id(element_of(element), location);
}

int DEV_DIE_INFO::get_internal_index(DEV_GLOBAL_ID gid) const
{
    if (!is_valid_global_id(gid))
        return -1;
    if (gid >= m_internal_indexes.size())
        return m_route_info->planned_internal_index(gid);
    // Only a copy may be still to list or to index, and the routing elements lie after the copies. A kind with copies
    // still to list has copies without an index.
    if (!m_unlisted_of_kind.empty() && gid >= m_block_repeats.front().to && gid < m_repeated_end) {
        const DEV_ELEMENT_ENUM element = get_element_enum(gid);
        if (m_unindexed_from[element] != k_all_indexed) [[unlikely]] {
            list_repeated(element);
            return unindexed_internal_index(element, gid);
        }
    }
    return m_internal_indexes[gid];
}

bool DEV_DIE_INFO::is_global_id_enabled(DEV_GLOBAL_ID gid) const
{
    return is_valid_global_id(gid) && !data_of(gid).get_bool_data(DEV_DIE_INFO_BOOL_IS_DISABLED);
}

void DEV_DIE_INFO::mark_blocks(DEV_GLOBAL_ID first, std::size_t count)
{
    const std::size_t end = std::size_t{first} + count;
    if (m_block_bits.size() * k_bits_per_word < end)
        m_block_bits.resize((end + k_bits_per_word - 1) / k_bits_per_word);
    // A word at a time, as a large die repeats a block a million times.
    for (std::size_t gid = first; gid < end;) {
        const std::size_t bit = gid % k_bits_per_word;
        const std::size_t bits = std::min(k_bits_per_word - bit, end - gid);
        const std::uint64_t ones = bits == k_bits_per_word ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        m_block_bits[gid / k_bits_per_word] |= ones << bit;
        gid += bits;
    }
}

const DDKN_PLACE_BLOCK* DEV_DIE_INFO::get_place_block(DEV_GLOBAL_ID gid) const
{
    return m_place_info->get_place_block(gid);
}

bool DEV_DIE_INFO::has_every_element_made() const
{
    return m_route_info->has_every_element() && m_place_info->has_every_block();
}

DEV_LOCATION DEV_DIE_INFO::get_location(DEV_GLOBAL_ID gid) const
{
    const DDKN_ROUTE_ELEMENT* node = m_route_info->get_route_element(gid);
    if (!node)
        return {};
    const DDKN_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
    DEV_LOCATION location(node->get_x(), node->get_y());
    location[DEV_LOCATION_INDEX] = node->get_index();
    location[DEV_LOCATION_Z] = node->get_z();
    location[DEV_LOCATION_SUB_LOC] = sub_location_of(*node, block);
    // The numbered LABs of a macrocell device stand in a row.
    if (m_basic_info->get_location_by_enum(DEV_LOCATION_LAB_NUMBER))
        location[DEV_LOCATION_LAB_NUMBER] = node->get_x();
    return location;
}

int DEV_DIE_INFO::get_sub_location(DEV_GLOBAL_ID gid) const
{
    const DDKN_ROUTE_ELEMENT* node = m_route_info->get_route_element(gid);
    return node ? sub_location_of(*node, m_place_info->get_place_block(gid)) : DEV_LOCATION::BAD_LOCATION_VALUE;
}

bool DEV_DIE_INFO::get_location(DEV_GLOBAL_ID gid, DEV_LOCATION* location) const
{
    *location = get_location(gid);
    return is_valid_global_id(gid);
}

int DEV_DIE_INFO::get_width(DEV_GLOBAL_ID gid) const
{
    if (const DDKN_PLACE_BLOCK* block = m_place_info->get_place_block(gid))
        return block->get_width();
    const DDKN_ROUTE_ELEMENT* wire = m_route_info->get_route_element(gid);
    if (!wire)
        return 0;
    const DEV_DIRECTION_ENUM direction = wire->get_direction();
    return direction == DEV_DIRECTION_LEFT || direction == DEV_DIRECTION_RIGHT ? wire->get_length() : 1;
}

int DEV_DIE_INFO::get_height(DEV_GLOBAL_ID gid) const
{
    if (const DDKN_PLACE_BLOCK* block = m_place_info->get_place_block(gid))
        return block->get_height();
    const DDKN_ROUTE_ELEMENT* wire = m_route_info->get_route_element(gid);
    if (!wire)
        return 0;
    const DEV_DIRECTION_ENUM direction = wire->get_direction();
    return direction == DEV_DIRECTION_UP || direction == DEV_DIRECTION_DOWN ? wire->get_length() : 1;
}

DEV_GLOBAL_ID DEV_DIE_INFO::get_enclosing_block(DEV_GLOBAL_ID gid) const
{
    return m_place_info->get_hierarchy_info()->get_top_level_parent(gid);
}

int DEV_DIE_INFO::get_quad_size(DEV_ELEMENT_ENUM element) const
{
    const auto size = m_quad_sizes.find(element);
    return size == m_quad_sizes.end() ? 0 : size->second;
}

DEV_QUAD_PLACE DEV_DIE_INFO::get_quad_place(DEV_GLOBAL_ID gid) const
{
    const auto place = m_quad_places.find(gid);
    return place == m_quad_places.end() ? DEV_QUAD_PLACE{} : place->second;
}

std::span<const DEV_GLOBAL_ID> DEV_DIE_INFO::get_fanouts(DEV_GLOBAL_ID gid) const
{
    return m_route_info->get_fanouts(gid);
}

std::string DEV_DIE_INFO::get_location_name(DEV_GLOBAL_ID gid) const
{
    if (!is_valid_global_id(gid))
        return {};
    return get_location_name(get_location(gid), get_element_enum(gid));
}

std::string DEV_DIE_INFO::get_location_name(const DEV_LOCATION& location, DEV_ELEMENT_ENUM element) const
{
    std::string name;
    append_location_name(name, location, element);
    return name;
}

void DEV_DIE_INFO::append_location_name(std::string& text, const DEV_LOCATION& location, DEV_ELEMENT_ENUM element) const
{
    // Reports and the equation file name most atoms' places, so the coordinates are converted in place, each after
    // its label, without parsing a format or copying pieces, and the name is made in one piece.
    constexpr std::size_t k_coordinate_room = 3 + std::numeric_limits<int>::digits10 + 1; // "_X", a sign and digits
    constexpr std::size_t k_coordinates = 4;
    std::array<char, k_coordinates * k_coordinate_room> coordinates;
    char* end = coordinates.data();
    const auto append_coordinate = [&](char label, int value) {
        *end++ = '_';
        *end++ = label;
        end = write_coordinate(end, coordinates.data() + coordinates.size(), value);
    };
    append_coordinate('X', location[DEV_LOCATION_X]);
    append_coordinate('Y', location[DEV_LOCATION_Y]);
    if (location.location_exists(DEV_LOCATION_SUB_LOC))
        append_coordinate('N', location[DEV_LOCATION_SUB_LOC]);
    if (location.location_exists(DEV_LOCATION_INDEX))
        append_coordinate('I', location[DEV_LOCATION_INDEX]);
    const std::string& prefix =
        m_basic_info->get_element_by_enum(element)->get_string_data(DEV_ELEMENT_DESC_STRING_LOC_PREFIX);
    // A text with room to spare, as the equation file's is, is not asked to make room.
    if (const std::size_t needed = text.size() + prefix.size() + static_cast<std::size_t>(end - coordinates.data());
        needed > text.capacity())
        text.reserve(needed);
    text.append(prefix).append(coordinates.data(), end);
}

std::string DEV_DIE_INFO::get_element_name(DEV_GLOBAL_ID gid) const
{
    plan_deferred_elements_beyond(gid);
    if (const auto found = m_names.find(gid); found != m_names.end())
        return found->second;
    const DDKN_BLK_SUBBLOCK_INFO* role = m_place_info->get_subblock_info(gid);
    return role && !role->get_name().empty() ? role->get_name() : get_location_name(gid);
}

// The blocks of a cell come before its routing elements, so a block is found by its location name before the planned
// elements are added.
DEV_GLOBAL_ID DEV_DIE_INFO::find_element(std::string_view name) const
{
    m_route_info->plan_deferred_elements();
    if (const auto found = m_gid_of_name.find(name); found != m_gid_of_name.end())
        return found->second;
    const std::string upper = gen_toupper(name);
    const int x = number_after(upper, "_X"), y = number_after(upper, "_Y"), sub_location = number_after(upper, "_N");
    const auto find_at_cell = [&] {
        for (const DEV_GLOBAL_ID gid : gids_at(x, y)) {
            // Comparing the numbers first saves composing the names of a whole cell.
            const DDKN_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
            if (block && block->get_sub_location() >= 0 && block->get_sub_location() != sub_location)
                continue;
            if (gen_stricmp(get_location_name(gid), upper) == 0)
                return gid;
        }
        return DEV_ILLEGAL_GLOBAL_ID;
    };
    if (const DEV_GLOBAL_ID gid = find_at_cell();
        gid != DEV_ILLEGAL_GLOBAL_ID || !m_route_info->has_deferred_elements())
        return gid;
    m_route_info->add_deferred_elements();
    return find_at_cell();
}

bool DEV_DIE_INFO::get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM id, int* value) const
{
    if (const DEV_GID_DATA& data = data_of(gid); data.is_valid_int_enum(id)) {
        *value = data.get_int_data(id);
        return true;
    }
    const DDKN_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
    if (!block || (id != DEV_DIE_INFO_INT_PHYS_IMPL_ENUM && id != DEV_DIE_INFO_INT_SUBTYPE))
        return false;
    *value = block->get_phys_impl_enum();
    return true;
}

int DEV_DIE_INFO::get_int_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_INT_DATA_ENUM id) const
{
    int value = -1;
    get_int_data(gid, id, &value);
    return value;
}

bool DEV_DIE_INFO::get_bool_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_BOOL_DATA_ENUM id, bool* value) const
{
    const DEV_GID_DATA& data = data_of(gid);
    if (!data.is_valid_bool_enum(id))
        return false;
    *value = data.get_bool_data(id);
    return true;
}

bool DEV_DIE_INFO::get_string_data(DEV_GLOBAL_ID gid, DEV_DIE_INFO_STRING_DATA_ENUM id, std::string* value) const
{
    const DEV_GID_DATA& data = data_of(gid);
    if (!data.is_valid_string_enum(id))
        return false;
    *value = data.get_string_data(id);
    return true;
}

int DEV_DIE_INFO::count_instances(DEV_ELEMENT_ENUM element) const
{
    const std::vector<int>& planned = m_route_info->m_planned_of_kind;
    return static_cast<int>(m_instances[element].size()) + (planned.empty() ? 0 : planned[element]) +
           (m_unlisted_of_kind.empty() ? 0 : m_unlisted_of_kind[element]);
}

// The copies come in the order of their global ids, after every instance that the list holds; their internal indexes
// are given when one is first asked for. The offsets of the kind among each run's kinds are found once for the run,
// before the repeats; the list has room for all, which are written in place, as a large die repeats a kind of block
// 50,000 times.
void DEV_DIE_INFO::list_repeated_now(DEV_ELEMENT_ENUM element) const
{
    std::vector<DEV_GLOBAL_ID>& instances = m_instances[element];
    std::size_t next = instances.size();
    const std::size_t listed = next + m_unlisted_of_kind[element];
    if (instances.capacity() < listed)
        instances.reserve(std::max(listed, 2 * instances.capacity()));
    instances.resize(listed);
    m_unindexed_from[element] = std::min(m_unindexed_from[element], static_cast<std::uint32_t>(next));
    m_index_searches_left[element] = listed / k_listed_per_search;
    DEV_GLOBAL_ID* const list = instances.data();
    std::vector<std::span<const DEV_GLOBAL_ID>> offsets_of_run(m_repeated_kinds.size()); // empty without the kind
    for (std::size_t run = 0; run < m_repeated_kinds.size(); ++run) {
        const REPEATED_KINDS& repeated = m_repeated_kinds[run];
        if (const auto kind = std::ranges::find(repeated.kinds, element); kind != repeated.kinds.end())
            offsets_of_run[run] = repeated.offsets[kind - repeated.kinds.begin()];
    }
    const std::size_t repeats = m_block_repeats.size();
    for (std::size_t repeat = m_listed_repeats[element]; repeat < repeats; ++repeat) {
        const BLOCK_REPEAT copy = m_block_repeats[repeat];
        const std::span<const DEV_GLOBAL_ID> offsets = offsets_of_run[copy.kinds];
        if (offsets.empty())
            continue;
        INTERNAL_ASSERT(offsets.size() <= listed - next);
        for (const DEV_GLOBAL_ID offset : offsets)
            list[next++] = copy.to + offset;
    }
    m_listed_repeats[element] = static_cast<std::uint32_t>(repeats);
    INTERNAL_ASSERT(next == listed);
    m_unlisted_of_kind[element] = 0;
}

// A list that does not ascend, which no derivation makes, has its indexes written at once.
int DEV_DIE_INFO::unindexed_internal_index(DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID gid) const
{
    const std::vector<DEV_GLOBAL_ID>& instances = m_instances[element];
    if (m_index_searches_left[element] > 0) {
        --m_index_searches_left[element];
        if (const auto place = std::ranges::lower_bound(instances, gid); place != instances.end() && *place == gid)
            return static_cast<int>(place - instances.begin());
    }
    index_listed_now(element);
    return m_internal_indexes[gid];
}

// An instance's internal index is its place in the list, which the originals after the copies have already.
void DEV_DIE_INFO::index_listed_now(DEV_ELEMENT_ENUM element) const
{
    const std::vector<DEV_GLOBAL_ID>& instances = m_instances[element];
    int* const internal_indexes = m_internal_indexes.data();
    for (std::size_t place = m_unindexed_from[element]; place < instances.size(); ++place)
        internal_indexes[instances[place]] = static_cast<int>(place);
    m_unindexed_from[element] = k_all_indexed;
}

std::span<const DEV_GLOBAL_ID> DEV_DIE_INFO::gids_at(int x, int y) const
{
    if (!m_place_info->is_on_grid(x, y))
        return {};
    if (m_cell_gids.size() != m_internal_indexes.size())
        index_cells();
    const std::size_t cell = static_cast<std::size_t>(x) * m_place_info->get_ny() + y;
    return std::span(m_cell_gids).subspan(m_cell_first[cell], m_cell_first[cell + 1] - m_cell_first[cell]);
}

// Counts the elements of each cell, then deals the global ids out in ascending order.
void DEV_DIE_INFO::index_cells() const
{
    m_route_info->make_repeated_nodes();
    const auto& nodes = m_route_info->m_nodes;
    const auto cell_of = [ny = m_place_info->get_ny()](const DDKN_ROUTE_ELEMENT& node) {
        return static_cast<std::size_t>(node.get_x()) * ny + node.get_y();
    };
    std::ranges::fill(m_cell_first, 0);
    for (const DDKN_ROUTE_ELEMENT& node : nodes)
        ++m_cell_first[cell_of(node) + 1];
    std::partial_sum(m_cell_first.begin(), m_cell_first.end(), m_cell_first.begin());
    std::vector<std::uint32_t> next(m_cell_first.begin(), m_cell_first.end() - 1);
    m_cell_gids.resize(nodes.size());
    for (DEV_GLOBAL_ID gid = 0; gid < nodes.size(); ++gid)
        m_cell_gids[next[cell_of(nodes[gid])]++] = gid;
}

std::span<const DEV_GLOBAL_ID> DEV_DIE_INFO::kind_at(DEV_ELEMENT_ENUM element, int x, int y) const
{
    if (element < 0 || element >= DEV_ELEMENT_MAX || !m_place_info->is_on_grid(x, y))
        return {};
    if (m_kinds_by_cell.empty())
        m_kinds_by_cell.resize(DEV_ELEMENT_MAX);
    const KIND_BY_CELL& kind = m_kinds_by_cell[element];
    if (kind.first.empty() || kind.gids.size() != get_global_ids(element).size())
        index_kind_by_cell(element);
    const std::size_t cell = static_cast<std::size_t>(x) * m_place_info->get_ny() + y;
    return std::span(kind.gids).subspan(kind.first[cell], kind.first[cell + 1] - kind.first[cell]);
}

// As index_cells deals every element, from the kind's list, which need not ascend: each cell's share is put in order.
void DEV_DIE_INFO::index_kind_by_cell(DEV_ELEMENT_ENUM element) const
{
    const std::vector<DEV_GLOBAL_ID>& instances = get_global_ids(element);
    KIND_BY_CELL& kind = m_kinds_by_cell[element];
    const int ny = m_place_info->get_ny();
    std::vector<std::uint32_t> cells(instances.size());
    for (std::size_t place = 0; place < instances.size(); ++place) {
        const DDKN_ROUTE_ELEMENT& node = *m_route_info->get_route_element(instances[place]);
        cells[place] = static_cast<std::uint32_t>(static_cast<std::size_t>(node.get_x()) * ny + node.get_y());
    }
    kind.first.assign(m_cell_first.size(), 0);
    for (const std::uint32_t cell : cells)
        ++kind.first[cell + 1];
    std::partial_sum(kind.first.begin(), kind.first.end(), kind.first.begin());
    std::vector<std::uint32_t> next(kind.first.begin(), kind.first.end() - 1);
    kind.gids.resize(instances.size());
    for (std::size_t place = 0; place < instances.size(); ++place)
        kind.gids[next[cells[place]]++] = instances[place];
    if (std::ranges::is_sorted(instances))
        return;
    for (std::size_t cell = 0; cell + 1 < kind.first.size(); ++cell)
        std::sort(kind.gids.begin() + kind.first[cell], kind.gids.begin() + kind.first[cell + 1]);
}

const DEV_GID_DATA& DEV_DIE_INFO::data_of(DEV_GLOBAL_ID gid) const
{
    static const DEV_GID_DATA s_none;
    plan_deferred_elements_beyond(gid);
    const auto found = m_data.find(gid);
    return found == m_data.end() ? s_none : found->second;
}

bool DDKN_COMPLEX_INTERFACE_LOCATOR::has_complex_interface(const DDKN_DIE_INFO* die)
{
    return die && !die->m_interfaces.empty();
}

std::pair<int, int> DDKN_COMPLEX_INTERFACE_LOCATOR::get_input_interface(DEV_ELEMENT_ENUM element, int mode,
                                                                        int port_type, int bus_index,
                                                                        const DEV_LOCATION& location) const
{
    const auto found = m_die->m_interfaces.find({m_die->get_global_id(element, location), mode, port_type, bus_index});
    return found == m_die->m_interfaces.end() ? std::pair(-1, -1) : found->second;
}

DDKN_DIE_INFO::DDKN_DIE_INFO(std::shared_ptr<DEV_BASIC_INFO> basic_info, int nx, int ny)
    : DEV_DIE_INFO(std::move(basic_info), nx, ny), m_third_coordinate(m_basic_info->get_third_coordinate_enum())
{
    m_place_info = std::make_unique<DDKN_PLACE_INFO>(*this, nx, ny);
    m_route_info = std::make_unique<DDKN_ROUTE_INFO>(*this);
    m_route_asm_info = std::make_unique<DDKN_ROUTE_ASM_INFO>(*this);

    const DEV_LOCATION_ENUM third = m_third_coordinate;
    m_basic_info->set_int_data(DEV_BASIC_INFO_INT_THIRD_DIMENSION_ENUM, third);
    const struct {
        DEV_LOCATION_ENUM coordinate;
        const char* name;
        int size;
    } coordinates[] = {{DEV_LOCATION_X, "X coordinate", nx},
                       {DEV_LOCATION_Y, "Y coordinate", ny},
                       {third, third == DEV_LOCATION_Z ? "Z coordinate" : "Cell number", 0}};
    for (const auto& [coordinate, name, size] : coordinates) {
        DEV_LOCATION_DESC& description = m_basic_info->describe_location(coordinate);
        description.set_string_data(DEV_LOCATION_DESC_STRING_USER_NAME, name);
        description.set_int_data(DEV_LOCATION_DESC_INT_SIZE, size);
    }
}

// The kinds whose first instance has been counted, those known to be composite, the widest value of each coordinate
// since `begin_bulk`, and the runs of originals repeated since then.
struct DDKN_DIE_INFO::BULK_COUNTS {
    // Bytes rather than bits, as each element asks.
    std::vector<std::uint8_t> is_described = std::vector<std::uint8_t>(DEV_ELEMENT_MAX);
    std::vector<std::uint8_t> is_composite = std::vector<std::uint8_t>(DEV_ELEMENT_MAX);
    std::array<int, DEV_LOCATION_SUB_LOC + 1> widest = make_filled_array<DEV_LOCATION_SUB_LOC + 1>(-1);
    std::map<std::pair<DEV_GLOBAL_ID, int>, std::uint32_t> repeated; // by the first original and the count
    // The run repeated last, which a column of the core repeats row after row.
    std::pair<DEV_GLOBAL_ID, int> last_repeated{DEV_ILLEGAL_GLOBAL_ID, 0};
    std::uint32_t last_kinds = 0;
};

// The description may outlive the die.
DDKN_DIE_INFO::~DDKN_DIE_INFO()
{
    if (m_route_info->has_deferred_elements())
        undefer_kinds();
}

void DDKN_DIE_INFO::begin_bulk()
{
    m_bulk = std::make_unique<BULK_COUNTS>();
}

void DDKN_DIE_INFO::end_bulk()
{
    const std::unique_ptr<BULK_COUNTS> bulk = std::move(m_bulk);
    for (int element = 0; element < DEV_ELEMENT_MAX; ++element)
        if (bulk->is_described[element])
            m_basic_info->describe_element(static_cast<DEV_ELEMENT_ENUM>(element))
                .set_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT,
                              count_instances(static_cast<DEV_ELEMENT_ENUM>(element)));
    for (std::size_t coordinate = 0; coordinate < bulk->widest.size(); ++coordinate)
        if (bulk->widest[coordinate] >= 0)
            widen_coordinate(m_basic_info->describe_location(static_cast<DEV_LOCATION_ENUM>(coordinate)),
                             bulk->widest[coordinate]);
}

DEV_GLOBAL_ID DDKN_DIE_INFO::add_block(const DDKN_BLOCK_SPEC& spec)
{
    const DEV_GLOBAL_ID gid = add_node({spec.element, spec.x, spec.y, spec.z >= 0 ? spec.z : spec.sub_location});
    m_place_info->add_block(gid, spec);
    mark_blocks(gid, 1);
    count_instance(spec.element, true, m_third_coordinate, spec.sub_location);
    if (spec.parent != DEV_ILLEGAL_GLOBAL_ID)
        mark_composite(get_element_enum(spec.parent));
    return gid;
}

// A kind with blocks inside is composite; in bulk, the flag is set once for each kind.
void DDKN_DIE_INFO::mark_composite(DEV_ELEMENT_ENUM element)
{
    if (m_bulk) {
        if (m_bulk->is_composite[element])
            return;
        m_bulk->is_composite[element] = true;
    }
    m_basic_info->describe_element(element).set_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE);
}

DEV_GLOBAL_ID DDKN_DIE_INFO::add_route_element(const DDKN_ROUTE_SPEC& spec)
{
    const DEV_GLOBAL_ID gid = add_node(spec);
    count_instance(spec.element, false, DEV_LOCATION_INDEX, spec.index);
    return gid;
}

// As add_node and count_instance do for each element, in a few steps for them all: a die has millions of elements, most
// of them in runs of one kind in one place.
DEV_GLOBAL_ID DDKN_DIE_INFO::add_route_elements(const DDKN_ROUTE_SPEC& first, int count)
{
    INTERNAL_ASSERT(count > 0 && first.index >= 0);
    m_route_info->add_deferred_elements();
    INTERNAL_ASSERT(first.element > DEV_ELEMENT_INVALID && first.element < DEV_ELEMENT_MAX);
    INTERNAL_ASSERT(m_place_info->is_on_grid(first.x, first.y));
    const auto gid = static_cast<DEV_GLOBAL_ID>(m_internal_indexes.size());
    list_repeated(first.element);
    std::vector<DEV_GLOBAL_ID>& instances = m_instances[first.element];
    const auto first_internal_index = static_cast<int>(instances.size());
    append_counting(instances, gid, count);
    append_counting(m_internal_indexes, first_internal_index, count);
    m_route_info->add_nodes(first, count);
    count_instance(first.element, false, DEV_LOCATION_INDEX, first.index + count - 1);
    return gid;
}

DEV_GLOBAL_ID DDKN_DIE_INFO::add_route_elements(std::span<const DDKN_ROUTE_SPEC> round, int rounds)
{
    INTERNAL_ASSERT(!round.empty() && rounds > 0);
    if (round.size() == 1)
        return add_route_elements(round.front(), rounds);
    m_route_info->add_deferred_elements();
    for (const DDKN_ROUTE_SPEC& spec : round) {
        INTERNAL_ASSERT(spec.index >= 0 && spec.element > DEV_ELEMENT_INVALID && spec.element < DEV_ELEMENT_MAX);
        INTERNAL_ASSERT(m_place_info->is_on_grid(spec.x, spec.y));
        list_repeated(spec.element);
    }
    const auto first_gid = static_cast<DEV_GLOBAL_ID>(m_internal_indexes.size());
    const std::size_t kinds = round.size();
    m_internal_indexes.resize(first_gid + kinds * rounds);
    for (std::size_t kind = 0; kind < kinds; ++kind)
        list_round_instances(round, kind, first_gid, rounds);
    m_route_info->add_node_rounds(round, rounds);
    for (const DDKN_ROUTE_SPEC& spec : round)
        count_instance(spec.element, false, DEV_LOCATION_INDEX, spec.index + rounds - 1);
    return first_gid;
}

// The instances of a round's kind, as elements added one by one would list them: round by round, each after those of
// the kinds before it in the round that are of its element.
void DDKN_DIE_INFO::list_round_instances(std::span<const DDKN_ROUTE_SPEC> round, std::size_t kind,
                                         DEV_GLOBAL_ID first_gid, int rounds)
{
    const DEV_ELEMENT_ENUM element = round[kind].element;
    const auto is_of_element = [&](const DDKN_ROUTE_SPEC& spec) { return spec.element == element; };
    const auto sharing = static_cast<std::size_t>(std::ranges::count_if(round, is_of_element));
    const auto before = static_cast<std::size_t>(std::ranges::count_if(round.first(kind), is_of_element));
    std::vector<DEV_GLOBAL_ID>& instances = m_instances[element];
    if (before == 0)
        instances.resize(instances.size() + sharing * rounds);
    const std::size_t first_instance = instances.size() - sharing * rounds + before;
    for (std::size_t number = 0; number < static_cast<std::size_t>(rounds); ++number) {
        const std::size_t instance = first_instance + number * sharing;
        const std::size_t gid = first_gid + number * round.size() + kind;
        instances[instance] = static_cast<DEV_GLOBAL_ID>(gid);
        m_internal_indexes[gid] = static_cast<int>(instance);
    }
}

// As add_route_elements would number and count them, with each kind's instances counted on from those planned before;
// while the graph adds every element without a plan, it adds them at once.
DEV_GLOBAL_ID DDKN_DIE_INFO::plan_route_elements(std::span<const DDKN_ROUTE_SPEC> round, int rounds)
{
    DDKN_ROUTE_INFO& graph = *m_route_info;
    INTERNAL_ASSERT(graph.m_elements_planned);
    if (!graph.m_elements_deferred)
        return round.size() == 1 && rounds == 1 ? add_route_element(round.front()) : add_route_elements(round, rounds);
    INTERNAL_ASSERT(!round.empty() && round.size() <= DDKN_ROUTE_INFO::k_most_planned_kinds && rounds > 0);
    DDKN_ROUTE_INFO::PLANNED_RUN run{.first = static_cast<DEV_GLOBAL_ID>(graph.count_elements()),
                                     .rounds = rounds,
                                     .kinds = static_cast<std::uint8_t>(round.size())};
    for (std::size_t kind = 0; kind < round.size(); ++kind) {
        const DDKN_ROUTE_SPEC& spec = round[kind];
        INTERNAL_ASSERT(spec.index >= 0 && spec.element > DEV_ELEMENT_INVALID && spec.element < DEV_ELEMENT_MAX);
        INTERNAL_ASSERT(m_place_info->is_on_grid(spec.x, spec.y));
        INTERNAL_ASSERT(kind == 0 || spec.element != round.front().element); // each counts on its own
        run.round[kind] = DDKN_ROUTE_INFO::pack(spec);
        run.first_indexes[kind] = count_instances(spec.element);
        graph.m_planned_of_kind[spec.element] += rounds;
    }
    graph.m_planned_elements += round.size() * rounds;
    graph.add_planned_run(run);
    for (const DDKN_ROUTE_SPEC& spec : round)
        count_instance(spec.element, false, DEV_LOCATION_INDEX, spec.index + rounds - 1);
    return run.first;
}

// As the plan's counting of each element describes its kind (count_instance), from the counts alone: the first of each
// kind describes it, in the order of the plan, and the kind's count and the widest index come at the end.
void DDKN_DIE_INFO::describe_kinds_to_come(std::span<const DDKN_KIND_TO_COME> kinds)
{
    for (const DDKN_KIND_TO_COME& kind : kinds)
        describe_first_instance(*m_basic_info, kind.element, count_instances(kind.element), false, DEV_LOCATION_INDEX,
                                kind.widest_index);
    for (const DDKN_KIND_TO_COME& kind : kinds)
        m_basic_info->describe_element(kind.element)
            .set_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT,
                          count_instances(kind.element) + static_cast<int>(kind.count));
}

// The elements come run by run, and a kind's list would otherwise grow by doubling, copying what it holds each time, as
// millions of them are added. A kind that the die has no list for is left to the adding, which refuses it.
void DDKN_DIE_INFO::reserve_instances(std::span<const DDKN_KIND_TO_COME> kinds)
{
    for (const DDKN_KIND_TO_COME& kind : kinds) {
        if (kind.element <= DEV_ELEMENT_INVALID || kind.element >= DEV_ELEMENT_MAX)
            continue;
        const std::size_t unlisted =
            m_unlisted_of_kind.empty() ? 0 : static_cast<std::size_t>(m_unlisted_of_kind[kind.element]);
        std::vector<DEV_GLOBAL_ID>& instances = m_instances[kind.element];
        instances.reserve(instances.size() + kind.count + unlisted);
    }
}

// The counts and coordinates of the copies are those of their originals, which the bulk has counted already.
DEV_GLOBAL_ID DDKN_DIE_INFO::repeat_blocks(DEV_GLOBAL_ID first, int count, int dx, int dy, int times, int step)
{
    m_route_info->add_deferred_elements();
    INTERNAL_ASSERT(m_bulk && count > 0 && times > 0 && first + count <= m_internal_indexes.size());
    const auto gid = static_cast<DEV_GLOBAL_ID>(m_internal_indexes.size());
    const std::uint32_t kinds = describe_repeated_kinds(first, count);
    if (m_unlisted_of_kind.empty()) {
        m_unlisted_of_kind.resize(DEV_ELEMENT_MAX);
        m_listed_repeats.resize(DEV_ELEMENT_MAX);
        m_unindexed_from.resize(DEV_ELEMENT_MAX, k_all_indexed);
        m_index_searches_left.resize(DEV_ELEMENT_MAX);
    }
    const REPEATED_KINDS& repeated = m_repeated_kinds[kinds];
    for (std::size_t kind = 0; kind < repeated.kinds.size(); ++kind) {
        const DEV_ELEMENT_ENUM element = repeated.kinds[kind];
        m_unlisted_of_kind[element] += static_cast<int>(repeated.offsets[kind].size()) * times;
        // The copies will be listed after the instances that the list holds now.
        m_unindexed_from[element] =
            std::min(m_unindexed_from[element], static_cast<std::uint32_t>(m_instances[element].size()));
    }
    for (int time = 0; time < times; ++time)
        m_block_repeats.push_back({.to = gid + static_cast<DEV_GLOBAL_ID>(time * count), .kinds = kinds});
    const auto total = static_cast<std::size_t>(count) * times;
    m_repeated_end = gid + static_cast<DEV_GLOBAL_ID>(total);
    m_internal_indexes.resize(m_internal_indexes.size() + total); // left zeroed until listed
    m_route_info->repeat_nodes(first, count, dx, dy, times, step);
    m_place_info->repeat_blocks(first, gid, count, dx, dy, times, step);
    mark_blocks(gid, total);
    return gid;
}

// Once for each run of originals: a die repeats a few runs many times.
std::uint32_t DDKN_DIE_INFO::describe_repeated_kinds(DEV_GLOBAL_ID first, int count)
{
    if (m_bulk->last_repeated == std::pair(first, count))
        return m_bulk->last_kinds;
    m_bulk->last_repeated = {first, count};
    const auto [found, is_new] =
        m_bulk->repeated.try_emplace({first, count}, static_cast<std::uint32_t>(m_repeated_kinds.size()));
    m_bulk->last_kinds = found->second;
    if (!is_new)
        return found->second;
    REPEATED_KINDS& repeated = m_repeated_kinds.emplace_back();
    for (int offset = 0; offset < count; ++offset) {
        const DEV_ELEMENT_ENUM element = get_element_enum(first + offset);
        const auto kind = static_cast<std::size_t>(std::ranges::find(repeated.kinds, element) - repeated.kinds.begin());
        if (kind == repeated.kinds.size()) {
            repeated.kinds.push_back(element);
            repeated.offsets.emplace_back();
        }
        repeated.offsets[kind].push_back(static_cast<DEV_GLOBAL_ID>(offset));
    }
    return found->second;
}

void DDKN_DIE_INFO::reserve_elements(std::size_t count)
{
    m_route_info->m_faulting_in.reset(); // the room that it faults in may move
    m_internal_indexes.reserve(m_internal_indexes.size() + count);
    m_route_info->m_nodes.reserve(m_route_info->m_nodes.size() + count);
}

// A name that is given later than the deferred elements' names must not come first; the plan gives those.
void DDKN_DIE_INFO::set_element_name(DEV_GLOBAL_ID gid, const std::string& name)
{
    m_route_info->plan_deferred_elements();
    m_names[gid] = name;
    m_gid_of_name.try_emplace(name, gid);
}

void DDKN_DIE_INFO::add_quads(DEV_ELEMENT_ENUM element, int size)
{
    INTERNAL_ASSERT(size > 0);
    m_quad_sizes[element] = size;
    std::map<int, std::map<int, DEV_GLOBAL_ID>> columns; // x, y, the block there
    for (const DEV_GLOBAL_ID gid : get_global_ids(element)) {
        const DEV_LOCATION location = get_location(gid);
        columns[location[DEV_LOCATION_X]][location[DEV_LOCATION_Y]] = gid;
    }
    for (const auto& [x, column] : columns) {
        int rank = 0;
        for (const auto& [y, gid] : column) {
            m_quad_places[gid] = {.quad = rank / size, .position = rank % size};
            ++rank;
        }
    }
}

// Elements added later follow those deferred.
DEV_GLOBAL_ID DDKN_DIE_INFO::add_node(const DDKN_ROUTE_SPEC& spec)
{
    m_route_info->add_deferred_elements();
    INTERNAL_ASSERT(spec.element > DEV_ELEMENT_INVALID && spec.element < DEV_ELEMENT_MAX);
    INTERNAL_ASSERT(m_place_info->is_on_grid(spec.x, spec.y));
    const auto gid = static_cast<DEV_GLOBAL_ID>(m_internal_indexes.size());
    list_repeated(spec.element);
    std::vector<DEV_GLOBAL_ID>& instances = m_instances[spec.element];
    m_internal_indexes.push_back(static_cast<int>(instances.size()));
    instances.push_back(gid);
    m_route_info->m_nodes.emplace_back(spec);
    return gid;
}

// The first instance of a kind gives its description whatever that still lacks; in bulk, the instances after it only
// widen their coordinate, which the steps that add millions of elements ask for at every run, from this file alone.
inline void DDKN_DIE_INFO::count_instance(DEV_ELEMENT_ENUM element, bool is_block, DEV_LOCATION_ENUM last_coordinate,
                                          int last_value)
{
    if (m_bulk) {
        int& widest = m_bulk->widest.at(last_coordinate);
        widest = std::max(widest, last_value);
        if (m_bulk->is_described[element])
            return;
        m_bulk->is_described[element] = true;
    }
    describe_first_instance(*m_basic_info, element, count_instances(element), is_block, last_coordinate, last_value);
}

std::span<const DEV_GLOBAL_ID> DEV_DIE_INFO::get_fanins(DEV_GLOBAL_ID gid) const
{
    return m_route_info->get_fanins(gid);
}
