#include "platform/device/description/dev_description.h"
#include "platform/device/description/dev_description_json.h"

#include "platform/base/text.h"
#include "platform/device/dev_capacity.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/ids/cdb_atom_type.h"
#include "platform/ids/cdb_re_type.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <concepts>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace {

using dev_description_json::FAULT;
using dev_description_json::JSON;
using dev_description_json::json_fault;
using dev_description_json::parse_text;
using dev_description_json::read_text;

constexpr int k_max_grid = 500;
constexpr int k_max_per_cell = 255;
constexpr int k_max_pins = 2500;
constexpr int k_max_ball_columns = 50;
constexpr int k_max_nesting = 8; // of sites in sites
constexpr char k_hard_block_column = '.';

// Where a value lies in a tree, as "devices[0].parts[2].name"; empty for the tree itself.
std::optional<std::string> find_path(const JSON& tree, const JSON& value, const std::string& path = {})
{
    if (&tree == &value)
        return path;
    if (tree.is_object())
        for (const auto& [key, member] : tree.items())
            if (std::optional<std::string> found = find_path(member, value, path.empty() ? key : path + "." + key))
                return found;
    if (tree.is_array())
        for (std::size_t item = 0; item < tree.size(); ++item)
            if (std::optional<std::string> found = find_path(tree[item], value, fmt::format("{}[{}]", path, item)))
                return found;
    return std::nullopt;
}

// A value of the file that knows where it stands. Its place is told only in a fault, and found then: a description
// has thousands of values.
class VALUE {
public:
    // The whole file.
    explicit VALUE(const JSON& root) : m_json(root), m_root(root) {}

    [[noreturn]] void fail(std::string_view what) const
    {
        const std::string path = find_path(m_root, m_json).value_or(std::string());
        throw FAULT{path.empty() ? std::string(what) : fmt::format("{}: {}", path, what)};
    }
    void require(bool condition, std::string_view what) const
    {
        if (!condition) [[unlikely]]
            fail(what);
    }
    // A description has thousands of values, so the text of a fault is composed only when there is one.
    template <std::invocable COMPOSE>
    void require(bool condition, COMPOSE&& compose) const
    {
        if (!condition) [[unlikely]]
            fail(compose());
    }

    const JSON& json() const { return m_json; }
    const std::string& key() const { return *m_key; }
    bool has(const char* key) const { return m_json.contains(key); }

    VALUE operator[](const char* key) const
    {
        const auto found = m_json.is_object() ? m_json.find(key) : m_json.end();
        require(found != m_json.end(), [key] { return fmt::format("\"{}\" is missing", key); });
        return member(found.key(), *found);
    }

    std::vector<VALUE> members() const
    {
        require(m_json.is_object(), "expected an object");
        std::vector<VALUE> values;
        for (const auto& [key, value] : m_json.items())
            values.push_back(member(key, value));
        return values;
    }

    std::vector<VALUE> items() const
    {
        require(m_json.is_array(), "expected a list");
        std::vector<VALUE> values;
        for (const JSON& item : m_json)
            values.push_back(VALUE(item, m_root, s_no_key));
        return values;
    }

    std::vector<VALUE> optional_items(const char* key) const
    {
        return has(key) ? (*this)[key].items() : std::vector<VALUE>();
    }

    void allow_only(std::initializer_list<std::string_view> keys) const
    {
        require(m_json.is_object(), "expected an object");
        for (const auto& [key, value] : m_json.items())
            if (std::ranges::find(keys, key) == keys.end())
                member(key, value).fail("unknown key");
    }

    std::string text() const
    {
        require(m_json.is_string(), "expected a text");
        return m_json.get<std::string>();
    }

    int number(int lowest = std::numeric_limits<int>::min(), int highest = std::numeric_limits<int>::max()) const
    {
        require(m_json.is_number_integer() && m_json.get<double>() >= lowest && m_json.get<double>() <= highest,
                [=] { return fmt::format("expected a whole number from {} to {}", lowest, highest); });
        return m_json.get<int>();
    }

    int count(const char* key, int fallback, int lowest = 0) const
    {
        return has(key) ? (*this)[key].number(lowest, k_max_per_cell) : fallback;
    }

    bool flag(const char* key) const
    {
        if (!has(key))
            return false;
        (*this)[key].require(m_json.at(key).is_boolean(), "expected true or false");
        return m_json.at(key).get<bool>();
    }

    template <class ENUM>
    ENUM id_named(const std::string& name, std::string_view prefix) const
    {
        const std::optional<ENUM> id = id_from_name<ENUM>(name, prefix);
        require(id.has_value(), [&] { return fmt::format("unknown name \"{}\"", name); });
        return *id;
    }

    template <class ENUM>
    ENUM id(std::string_view prefix) const
    {
        return id_named<ENUM>(text(), prefix);
    }

    template <class ENUM>
    std::set<ENUM> ids(const char* key, std::string_view prefix) const
    {
        std::set<ENUM> result;
        for (const VALUE& item : optional_items(key))
            result.insert(item.id<ENUM>(prefix));
        return result;
    }

    template <class ENUM>
    ENUM user_name(ENUM (*look_up)(std::string_view)) const
    {
        const ENUM value = look_up(text());
        require(value != ENUM{}, [this] { return fmt::format("unknown name \"{}\"", text()); });
        return value;
    }

private:
    static inline const std::string s_no_key;

    VALUE(const JSON& json, const JSON& root, const std::string& key) : m_json(json), m_root(root), m_key(&key) {}
    // The key lies in the tree, as the value does.
    VALUE member(const std::string& key, const JSON& value) const { return VALUE(value, m_root, key); }

    const JSON& m_json;
    const JSON& m_root;
    const std::string* m_key = &s_no_key;
};

DEV_ELEMENT_ENUM element_named(const VALUE& place, const std::string& name)
{
    const auto element = place.id_named<DEV_ELEMENT_ENUM>(name, "DEV_ELEMENT_");
    place.require(element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_NEUTRAL, "not a kind of element");
    return element;
}

DEV_ELEMENT_ENUM read_element(const VALUE& value)
{
    return element_named(value, value.text());
}

// The key names the datum, and the kind of the value tells in which numbering.
template <class ID>
bool read_datum(const VALUE& value, const std::string& prefix, DEV_BOOL_DATA<ID>& record)
{
    if (value.json().is_boolean())
        record.set_bool_data(value.id_named<ID>(value.key(), prefix + "BOOL_"), value.json().get<bool>());
    return value.json().is_boolean();
}

template <class ID>
bool read_number(const VALUE& value, const std::string& prefix, DEV_INT_DATA<ID>& record)
{
    if (value.json().is_number())
        record.set_int_data(value.id_named<ID>(value.key(), prefix + "INT_"), value.number());
    return value.json().is_number();
}

template <class ID>
void read_text(const VALUE& value, const std::string& prefix, DEV_STRING_DATA<ID>& record)
{
    record.set_string_data(value.id_named<ID>(value.key(), prefix + "STRING_"), value.text());
}

void read_any_datum(const VALUE& value, const std::string& prefix, auto& record)
{
    if (!read_datum(value, prefix, record) && !read_number(value, prefix, record))
        read_text(value, prefix, record);
}

DEV_INT_TABLE read_purposes(const VALUE& list)
{
    DEV_INT_TABLE rows;
    for (const VALUE& purpose : list.items()) {
        purpose.allow_only({"element", "mode"});
        rows.push_back({read_element(purpose["element"]), purpose["mode"].id<DEV_PHYS_IMPL_ENUM>("DEV_PHYS_IMPL_")});
    }
    return rows;
}

// The fitter gives the element the atoms of this type, so it must be one that netlists know.
std::string read_primitive(const VALUE& value)
{
    value.require(id_from_name<CDB_ATOM_TYPE>(value.text() + "_ENUM", "CDB_ATOM_").has_value(),
                  [&] { return fmt::format("no atom type is called \"{}\"", value.text()); });
    return value.text();
}

void read_element_kind(const VALUE& kind, DEV_FAMILY_DESCRIPTION& family)
{
    const DEV_ELEMENT_ENUM element = element_named(kind, kind.key());
    DEV_ELEMENT_DESC& description = family.basic_info.describe_element(element);
    description.set_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT, 0);
    for (const VALUE& datum : kind.members()) {
        if (datum.key() == "primitive")
            family.primitives[element] = read_primitive(datum);
        else if (datum.key() == "counted_as")
            family.counted_as[element] = read_element(datum);
        else if (datum.key() == "purposes")
            description.set_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PURPOSES, read_purposes(datum));
        else if (datum.key() == "routing_type")
            description.set_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE,
                                     datum.id_named<CDB_RE_TYPE>(datum.text() + "_ENUM", "CDB_RE_"));
        else
            read_any_datum(datum, "DEV_ELEMENT_DESC_", description);
    }
}

// The key names the datum, and the kind of the value tells in which numbering.
void read_gid_data(const VALUE& owner, DEV_DESCRIBED_DATA& data)
{
    if (!owner.has("data"))
        return;
    for (const VALUE& datum : owner["data"].members()) {
        const JSON& json = datum.json();
        if (json.is_boolean())
            data.push_back({DEV_DESCRIBED_DATUM::BOOL,
                            datum.id_named<DEV_DIE_INFO_BOOL_DATA_ENUM>(datum.key(), "DEV_DIE_INFO_BOOL_"),
                            json.get<bool>(),
                            {}});
        else if (json.is_number())
            data.push_back({DEV_DESCRIBED_DATUM::INT,
                            datum.id_named<DEV_DIE_INFO_INT_DATA_ENUM>(datum.key(), "DEV_DIE_INFO_INT_"),
                            datum.number(),
                            {}});
        else
            data.push_back({DEV_DESCRIBED_DATUM::STRING,
                            datum.id_named<DEV_DIE_INFO_STRING_DATA_ENUM>(datum.key(), "DEV_DIE_INFO_STRING_"), 0,
                            datum.text()});
    }
}

DEV_SITE_REACH read_reach(const VALUE& value)
{
    value.allow_only({"element", "first", "last", "input"});
    DEV_SITE_REACH reach{.element = read_element(value["element"]),
                         .first = value["first"].number(0, k_max_per_cell - 1),
                         .last = value["last"].number(0, k_max_per_cell - 1),
                         .input = value["input"].id<DB_INPUT_PORT_TYPE>("DB_")};
    value.require(reach.first <= reach.last, "the first site reached comes after the last");
    return reach;
}

// Input ports of the site's atom by their names, such as "lc_pll_input_9219"; none where the key is absent.
std::vector<DB_INPUT_PORT_TYPE> read_input_ports(const VALUE& site, const char* key)
{
    std::vector<DB_INPUT_PORT_TYPE> ports;
    for (const VALUE& port : site.optional_items(key))
        ports.push_back(port.id<DB_INPUT_PORT_TYPE>("DB_"));
    return ports;
}

// Sites nested in sites are blocks of their own, which may hold sites in turn; only the outermost have outputs.
void read_sites(const VALUE& group, std::vector<DEV_SITE_DESCRIPTION>& sites, int depth = 0)
{
    group.require(depth < k_max_nesting, "sites are nested too deeply");
    const std::size_t first = sites.size();
    for (const VALUE& value : group["sites"].items()) {
        value.allow_only({"element", "mode", "outputs", "chained", "name", "row", "data", "sites", "repeat", "reaches",
                          "fixed_inputs", "fixed_or_routed_inputs"});
        value.require(depth == 0 || !value.has("outputs"), "a nested site has no outputs");
        value.require(depth == 0 || !value.has("reaches"), "a nested site reaches no other");
        DEV_SITE_DESCRIPTION site{.element = read_element(value["element"]),
                                  .mode = value.has("mode") ? value["mode"].id<DEV_PHYS_IMPL_ENUM>("DEV_PHYS_IMPL_")
                                                            : DEV_PHYS_IMPL_DEFAULT,
                                  .outputs = value.count("outputs", 0),
                                  .is_chained = value.flag("chained"),
                                  .name = value.has("name") ? value["name"].text() : std::string(),
                                  .row = value.count("row", 0)};
        read_gid_data(value, site.data);
        if (value.has("reaches"))
            site.reaches = read_reach(value["reaches"]);
        site.fixed_inputs = read_input_ports(value, "fixed_inputs");
        site.fixed_or_routed_inputs = read_input_ports(value, "fixed_or_routed_inputs");
        value.require(std::ranges::find_first_of(site.fixed_inputs, site.fixed_or_routed_inputs) ==
                          site.fixed_inputs.end(),
                      "a port that fixed inputs alone serve is routed too");
        if (value.has("sites"))
            read_sites(value, site.sites, depth + 1);
        for (int repeat = value.count("repeat", 1, 1); repeat > 0; --repeat)
            sites.push_back(site);
    }
    // The "repeat" of a block repeats all its sites, which are read once; that of a site only the site. Copying stops
    // once there are too many.
    const std::size_t read = sites.size() - first;
    for (int copy = depth == 0 ? group.count("repeat", 1, 1) : 1; copy > 1 && sites.size() <= k_max_per_cell; --copy)
        for (std::size_t site = 0; site < read; ++site)
            sites.push_back(DEV_SITE_DESCRIPTION(sites[first + site]));
    group.require(!sites.empty() && sites.size() <= k_max_per_cell, "a block has from 1 to 255 sites");
}

void read_named_wires(const VALUE& list, DEV_BLOCK_DESCRIPTION& block)
{
    const auto sites_of = [&](DEV_ELEMENT_ENUM element) {
        return std::ranges::count(block.sites, element, &DEV_SITE_DESCRIPTION::element);
    };
    for (const VALUE& value : list.items()) {
        value.allow_only({"element", "name", "count", "drives", "select", "driven_by"});
        DEV_NAMED_WIRES& wires = block.named_wires.emplace_back(DEV_NAMED_WIRES{
            read_element(value["element"]), value["name"].text(), value["count"].number(1, k_max_per_cell)});
        if (value.has("drives")) {
            wires.drives = read_element(value["drives"]);
            value["drives"].require(sites_of(wires.drives) > 0, "the block has no site of that kind");
            wires.is_select = value.flag("select");
        } else {
            value.require(!value.has("select"), "a select drives a site");
        }
        if (value.has("driven_by")) {
            value.require(!value.has("drives"), "wires that a site drives are lines of fixed connections");
            wires.driven_by = read_element(value["driven_by"]);
            value["driven_by"].require(sites_of(wires.driven_by) >= wires.count,
                                       "the block has fewer sites of that kind than wires");
        }
    }
}

void collect_site_names(const std::vector<DEV_SITE_DESCRIPTION>& sites, std::set<std::string>& names)
{
    for (const DEV_SITE_DESCRIPTION& site : sites) {
        if (!site.name.empty())
            names.insert(site.name);
        collect_site_names(site.sites, names);
    }
}

// What an edge may name in the block: its sites' roles, its named wires' ports, and the named wires as a whole.
std::set<std::string> edge_ends_of(const DEV_BLOCK_DESCRIPTION& block)
{
    std::set<std::string> names;
    collect_site_names(block.sites, names);
    for (const DEV_NAMED_WIRES& wires : block.named_wires) {
        names.insert(wires.name);
        for (int index = 0; index < wires.count; ++index)
            names.insert(fmt::format("{}[{}]", wires.name, index));
    }
    return names;
}

constexpr std::pair<std::string_view, DDKN_GRAPH_TYPE> k_graph_names[] = {{"all", DDKN_GRAPH_TYPE::ALL},
                                                                          {"blc", DDKN_GRAPH_TYPE::BLC},
                                                                          {"crf", DDKN_GRAPH_TYPE::CRF},
                                                                          {"fcd", DDKN_GRAPH_TYPE::FCD}};

DEV_EXPLICIT_EDGE read_edge(const VALUE& value)
{
    value.allow_only({"from", "to", "graph", "pairwise"});
    DEV_EXPLICIT_EDGE edge{value["from"].text(), value["to"].text()};
    edge.is_pairwise = value.flag("pairwise");
    if (value.has("graph")) {
        const std::string graph = value["graph"].text();
        const auto found =
            std::ranges::find(k_graph_names, graph, &std::pair<std::string_view, DDKN_GRAPH_TYPE>::first);
        value["graph"].require(found != std::end(k_graph_names), "is none of all, blc, crf and fcd");
        edge.graph = found->second;
    }
    return edge;
}

// How many elements an end of an edge names: all wires of a named chain, or one.
int count_of_end(const DEV_BLOCK_DESCRIPTION& block, std::string_view name)
{
    const auto wires = std::ranges::find(block.named_wires, name, &DEV_NAMED_WIRES::name);
    return wires != block.named_wires.end() ? wires->count : 1;
}

// The ends of a pairwise edge name as many elements each, the n-th of one driving the n-th of the other.
void require_pairs(const VALUE& value, const DEV_EXPLICIT_EDGE& edge, int from_count, int to_count)
{
    if (edge.is_pairwise)
        value["pairwise"].require(from_count == to_count, "its ends name chains of different lengths");
}

// Both ends must name an element of the block.
void read_edges(const VALUE& list, DEV_BLOCK_DESCRIPTION& block)
{
    const std::set<std::string> names = edge_ends_of(block);
    for (const VALUE& value : list.items()) {
        const DEV_EXPLICIT_EDGE& edge = block.edges.emplace_back(read_edge(value));
        for (const char* end : {"from", "to"})
            value[end].require(names.contains(value[end].text()), "names no site or named wire of the block");
        require_pairs(value, edge, count_of_end(block, edge.from), count_of_end(block, edge.to));
    }
}

DEV_BLOCK_DESCRIPTION read_block(const VALUE& value)
{
    value.allow_only({"element", "height", "sites", "repeat", "links", "input_lines", "control_lines", "local_lines",
                      "output_element", "clock_element", "global_line", "named_wires", "edges", "data", "quad_size"});
    DEV_BLOCK_DESCRIPTION block;
    for (auto [key, element] : {std::pair("element", &block.element),
                                {"output_element", &block.output_element},
                                {"clock_element", &block.clock_element},
                                {"global_line", &block.global_line}})
        if (value.has(key))
            *element = read_element(value[key]);
    block.height = value.count("height", 1, 1);
    block.input_lines = value["input_lines"].number(1, k_max_per_cell);
    block.control_lines = value.count("control_lines", 0);
    block.has_local_lines = value.flag("local_lines");
    read_sites(value, block.sites);
    for (const VALUE& link : value.optional_items("links")) {
        link.allow_only({"from", "to"});
        block.links.emplace_back(read_element(link["from"]), read_element(link["to"]));
    }
    if (value.has("named_wires"))
        read_named_wires(value["named_wires"], block);
    if (value.has("edges"))
        read_edges(value["edges"], block);
    read_gid_data(value, block.data);
    value.require(block.data.empty() || block.element != DEV_ELEMENT_INVALID,
                  "only a block with an element of its own has data");
    for (const DEV_SITE_DESCRIPTION& site : block.sites) {
        value.require(site.row < block.height, "a site lies below the block's last row");
        if (site.reaches)
            value.require(site.reaches->last <
                              std::ranges::count(block.sites, site.reaches->element, &DEV_SITE_DESCRIPTION::element),
                          "a site reaches more sites of a kind than the block has");
    }
    block.quad_size = value.count("quad_size", 0, 1);
    return block;
}

void read_blocks(const VALUE& root, DEV_FAMILY_DESCRIPTION& family)
{
    const auto without_global_lines = [](const VALUE& value) {
        value.require(!value.has("global_line"), "only the clock block and hard blocks drive global lines");
        value.require(!value.has("quad_size"), "only hard blocks make up quads");
        return read_block(value);
    };
    for (const VALUE& block : root["core_blocks"].members()) {
        block.require(block.key().size() == 1, "a core block is named by one letter");
        family.core_blocks[block.key()[0]] = without_global_lines(block);
    }
    family.io_block = without_global_lines(root["io_block"]);
    root["io_block"].require(family.io_block.element == DEV_ELEMENT_IO && family.io_block.height == 1 &&
                                 family.io_block.sites.front().element == DEV_ELEMENT_IO_PAD,
                             "must be an \"io\" of one cell whose first site is the \"io_pad\"");
    family.clock_block = read_block(root["clock_block"]);
    root["clock_block"].require(family.clock_block.height == 1 && family.clock_block.quad_size == 0,
                                "must be one cell high and make up no quads");
    if (family.clock_block.global_line == DEV_ELEMENT_INVALID)
        family.clock_block.global_line = DEV_ELEMENT_GLOBAL_CLOCK;
    family.clock_capacity = root["clock_capacity"].number(1, k_max_per_cell);
    if (root.has("hard_blocks"))
        for (const VALUE& block : root["hard_blocks"].members()) {
            family.hard_blocks[block.key()] = read_block(block);
            const DEV_BLOCK_DESCRIPTION& hard_block = family.hard_blocks[block.key()];
            block.require(hard_block.element != DEV_ELEMENT_INVALID || hard_block.sites.size() == 1,
                          "a hard block has an element of its own or a single site");
            block.require(hard_block.quad_size == 0 || hard_block.element != DEV_ELEMENT_INVALID,
                          "only a hard block with an element of its own makes up quads");
        }
}

void read_io(const VALUE& root, DEV_FAMILY_DESCRIPTION& family)
{
    for (const VALUE& standard : root["io_standards"].items()) {
        DEV_IO_STANDARD_DESC& description =
            family.io_standards.emplace_back(standard["name"].user_name(dstr_get_dev_io_standard_enum_by_string));
        description.set_int_data(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE,
                                 standard["vccio"].user_name(dstr_get_dev_voltage_enum_by_string));
        for (const VALUE& datum : standard.members())
            if (datum.key() != "name" && datum.key() != "vccio")
                datum.require(read_datum(datum, "DEV_IO_STANDARD_DESC_", description) ||
                                  read_number(datum, "DEV_IO_STANDARD_DESC_", description),
                              "expected a number, true or false");
    }
    const VALUE default_standard = root["default_io_standard"];
    family.default_io_standard = default_standard.user_name(dstr_get_dev_io_standard_enum_by_string);
    default_standard.require(std::ranges::count(family.io_standards, family.default_io_standard,
                                                &DEV_IO_STANDARD_DESC::get_io_standard_enum),
                             "is not among the I/O standards");

    for (const VALUE& function : root.optional_items("pad_functions")) {
        function.allow_only({"bank", "position", "name", "flags"});
        const auto flags = function.ids<DEV_PAD_BOOL_DATA_ENUM>("flags", "DEV_PAD_BOOL_");
        family.pad_functions.push_back({function["bank"].number(1, DEV_NUM_SIDES) - 1,
                                        function["position"].number(0, k_max_pins),
                                        function["name"].text(),
                                        {flags.begin(), flags.end()}});
    }
    for (const VALUE& name : root.optional_items("configuration_pins"))
        family.configuration_pins.push_back(name.text());
}

// Each enumeration gives the texts of its values: {"CDB_PLL_EXTCLK_CNT_SRC_ENUM": {"0": "c_0_cnt"}}.
void read_enumeration_texts(const VALUE& enumerations, DEV_FAMILY_DESCRIPTION& family)
{
    constexpr int k_max_enumeration_value = 1 << 20;
    for (const VALUE& enumeration : enumerations.members()) {
        std::map<int, std::string>& texts = family.enumeration_texts[enumeration.key()];
        for (const VALUE& text : enumeration.members()) {
            int value = -1;
            const auto [end, fault] = std::from_chars(text.key().data(), text.key().data() + text.key().size(), value);
            text.require(fault == std::errc() && end == text.key().data() + text.key().size() && value >= 0 &&
                             value <= k_max_enumeration_value,
                         "an enumeration's values are whole numbers from 0");
            texts[value] = text.text();
        }
    }
}

DEV_PART_DESCRIPTION read_part(const VALUE& value, const DEV_FAMILY_DESCRIPTION& family, const DEV_DIE_DESCRIPTION& die)
{
    value.allow_only({"id", "name", "package", "pins", "ball_columns", "speed", "temperature", "traits"});
    DEV_PART_DESCRIPTION part{static_cast<DEV_PART_ENUM>(value["id"].number(1, DEV_PART_GENERIC - 1)),
                              {.name = value["name"].text(), .device = die.id},
                              {value["package"].text(), value["pins"].number(DEV_NUM_SIDES, k_max_pins)}};
    value["pins"].require(part.package.pin_count % DEV_NUM_SIDES == 0, "must be a multiple of 4");
    if (value.has("ball_columns"))
        part.package.ball_columns = value["ball_columns"].number(k_max_pins / 400 + 1, k_max_ball_columns);

    DEV_PART_RECORD& record = part.record;
    record.package = part.package.kind;
    record.pin_count = part.package.pin_count;
    record.io_count = dev_count_user_ios(family, die, part.package);
    record.speed = static_cast<DEV_SPEED_ENUM>(value["speed"].number(1, 99));
    if (value.has("temperature"))
        record.temperature_grade = value["temperature"].id<DEV_TEMPERATURE_ENUM>("DEV_TEMPERATURE_");
    record.core_millivolts = family.core_millivolts;
    record.traits = value.ids<DEV_PART_TRAIT_ENUM>("traits", "DEV_PART_TRAIT_");
    return part;
}

void read_columns(const VALUE& value, const DEV_FAMILY_DESCRIPTION& family, DEV_DIE_DESCRIPTION& die)
{
    die.columns = value.text();
    value.require(!die.columns.empty() && die.columns.size() <= k_max_grid, "a die has from 1 to 500 columns");
    for (const char letter : die.columns) {
        if (letter == k_hard_block_column)
            continue;
        value.require(family.core_blocks.contains(letter),
                      [letter] { return fmt::format("there is no core block \"{}\"", letter); });
        const DEV_BLOCK_DESCRIPTION& block = family.core_blocks.at(letter);
        const auto lcells = std::ranges::count(block.sites, DEV_ELEMENT_LCELL_COMB, &DEV_SITE_DESCRIPTION::element);
        die.record.lcell_count += static_cast<int>(lcells) * (die.rows / block.height);
    }
}

// The names that each kind of hard block offers to the ends of edges, found when first needed: its named wires can
// make them hundreds.
using EDGE_ENDS = std::map<const DEV_BLOCK_DESCRIPTION*, std::set<std::string>>;

// An edge ends in the placed block and starts there or in another that it names: "pll_r0/FFPLL_CLK".
void read_placed_edges(const VALUE& list, const DEV_DIE_DESCRIPTION& die, DEV_PLACED_BLOCK& placed,
                       EDGE_ENDS& ends_of_block)
{
    const auto require_end = [&](const VALUE& end, const DEV_PLACED_BLOCK& block, std::string_view name) {
        auto ends = ends_of_block.find(block.block);
        if (ends == ends_of_block.end())
            ends = ends_of_block.emplace(block.block, edge_ends_of(*block.block)).first;
        end.require(ends->second.contains(std::string(name)), "names no site or named wire of the block");
    };
    for (const VALUE& value : list.items()) {
        const DEV_EXPLICIT_EDGE& edge = placed.edges.emplace_back(read_edge(value));
        require_end(value["to"], placed, edge.to);
        const int to_count = count_of_end(*placed.block, edge.to);
        const std::size_t slash = edge.from.find('/');
        if (slash == std::string::npos) {
            require_end(value["from"], placed, edge.from);
            require_pairs(value, edge, count_of_end(*placed.block, edge.from), to_count);
            continue;
        }
        const std::string_view block_name = std::string_view(edge.from).substr(0, slash);
        const auto source = std::ranges::find(die.placed_blocks, block_name, &DEV_PLACED_BLOCK::name);
        value["from"].require(!block_name.empty() && source != die.placed_blocks.end(),
                              [&] { return fmt::format("the die places no block \"{}\"", block_name); });
        const std::string_view from = std::string_view(edge.from).substr(slash + 1);
        require_end(value["from"], *source, from);
        require_pairs(value, edge, count_of_end(*source->block, from), to_count);
    }
}

// A hard block lies in a column without core blocks, inside the I/O ring, and covers no cell of another.
void read_placed_blocks(const VALUE& list, const DEV_FAMILY_DESCRIPTION& family, DEV_DIE_DESCRIPTION& die)
{
    std::set<std::pair<int, int>> covered;
    const std::vector<VALUE> items = list.items();
    for (const VALUE& value : items) {
        value.allow_only({"block", "x", "y", "name", "role", "data", "edges"});
        const std::string kind = value["block"].text();
        value["block"].require(family.hard_blocks.contains(kind),
                               [&] { return fmt::format("there is no hard block \"{}\"", kind); });
        DEV_PLACED_BLOCK& placed = die.placed_blocks.emplace_back(DEV_PLACED_BLOCK{
            &family.hard_blocks.at(kind), value["x"].number(1, die.get_nx() - 2), value["y"].number(1, die.rows)});
        value["x"].require(die.columns[placed.x - 1] == k_hard_block_column, "is no column of hard blocks");
        value["y"].require(placed.y + placed.block->height <= die.rows + 1, "the block reaches beyond the last row");
        for (int y = placed.y; y < placed.y + placed.block->height; ++y)
            value.require(covered.emplace(placed.x, y).second, "covers a cell of another hard block");
        placed.name = value.has("name") ? value["name"].text() : std::string();
        placed.role = value.has("role") ? value["role"].text() : std::string();
        read_gid_data(value, placed.data);
    }
    // Once all are placed, so that an edge may come from a block placed later.
    EDGE_ENDS ends_of_block;
    for (std::size_t placed = 0; placed < items.size(); ++placed)
        if (items[placed].has("edges"))
            read_placed_edges(items[placed]["edges"], die, die.placed_blocks[placed], ends_of_block);
}

// What the derived device's element descriptions will make of the die's blocks, for the catalogue to give without
// deriving it.
void count_capacity(const DEV_FAMILY_DESCRIPTION& family, DEV_DIE_DESCRIPTION& die)
{
    const DEV_ELEMENT_COUNTS counts = dev_count_blocks(family, die);
    die.record.memory_bits = dev_count_memory_bits(family.basic_info, counts);
    die.record.dsp_element_count = dev_count_dsp_elements(family.basic_info, counts);
}

DEV_DIE_DESCRIPTION read_die(const VALUE& value, const DEV_FAMILY_DESCRIPTION& family)
{
    value.allow_only(
        {"id", "name", "traits", "columns", "rows", "clock_regions", "power_tiles", "wires", "placed_blocks", "parts"});
    DEV_DIE_DESCRIPTION die;
    die.id = static_cast<DEV_DEVICE_ENUM>(value["id"].number(1, DEV_DEVICE_GENERIC - 1));
    die.record = {.name = value["name"].text(), .family = family.family};
    die.record.traits = value.ids<DEV_DEVICE_TRAIT_ENUM>("traits", "DEV_DEVICE_TRAIT_");
    die.rows = value["rows"].number(1, k_max_grid);
    read_columns(value["columns"], family, die);

    const VALUE regions = value["clock_regions"];
    regions.allow_only({"columns", "rows"});
    die.clock_region_columns = regions["columns"].number(1, die.get_nx());
    die.clock_region_rows = regions["rows"].number(1, die.get_ny());
    if (value.has("power_tiles")) {
        const VALUE tiles = value["power_tiles"];
        tiles.allow_only({"columns", "rows"});
        die.power_tile_columns = tiles["columns"].number(1, die.get_nx());
        die.power_tile_rows = tiles["rows"].number(1, die.get_ny());
    }

    for (const VALUE& wire : value["wires"].items()) {
        wire.allow_only({"row_element", "column_element", "length", "count"});
        die.wires.push_back({read_element(wire["row_element"]), read_element(wire["column_element"]),
                             wire["length"].number(1, k_max_grid), wire["count"].number(1, k_max_per_cell)});
    }
    value["wires"].require(!die.wires.empty(), "a die needs wires");
    if (value.has("placed_blocks"))
        read_placed_blocks(value["placed_blocks"], family, die);
    count_capacity(family, die);
    for (const VALUE& part : value["parts"].items())
        die.parts.push_back(read_part(part, family, die));
    return die;
}

// The lines that a block's sites are reached from; the graph has no edges from them into the block.
struct UNLISTED_LINES {
    DEV_ELEMENT_ENUM element;
    bool (*used)(const DEV_BLOCK_DESCRIPTION&);
};

constexpr UNLISTED_LINES k_unlisted_lines[] = {
    {DEV_ELEMENT_BLOCK_INPUT_LINE, [](const DEV_BLOCK_DESCRIPTION& block) { return block.input_lines > 0; }},
    {DEV_ELEMENT_BLOCK_CONTROL_LINE, [](const DEV_BLOCK_DESCRIPTION& block) { return block.control_lines > 0; }},
    {DEV_ELEMENT_LOCAL_LINE, [](const DEV_BLOCK_DESCRIPTION& block) { return block.has_local_lines; }},
};

std::vector<const DEV_BLOCK_DESCRIPTION*> all_blocks(const DEV_FAMILY_DESCRIPTION& family)
{
    std::vector<const DEV_BLOCK_DESCRIPTION*> blocks{&family.io_block, &family.clock_block};
    for (const auto& [letter, block] : family.core_blocks)
        blocks.push_back(&block);
    for (const auto& [name, block] : family.hard_blocks)
        blocks.push_back(&block);
    return blocks;
}

// The kinds of element that the die's routing is made of, each of which the router and the assembler know by its
// routing type.
std::set<DEV_ELEMENT_ENUM> routing_elements(const DEV_FAMILY_DESCRIPTION& family)
{
    std::set<DEV_ELEMENT_ENUM> elements{DEV_ELEMENT_ROW_CLOCK};
    for (const DEV_BLOCK_DESCRIPTION* block : all_blocks(family)) {
        for (const UNLISTED_LINES& lines : k_unlisted_lines)
            if (lines.used(*block))
                elements.insert(lines.element);
        for (const DEV_ELEMENT_ENUM element : {block->output_element, block->clock_element, block->global_line})
            if (element != DEV_ELEMENT_INVALID)
                elements.insert(element);
        for (const DEV_NAMED_WIRES& wires : block->named_wires)
            elements.insert(wires.element);
    }
    for (const DEV_DIE_DESCRIPTION& die : family.dies)
        for (const DEV_WIRE_DESCRIPTION& wire : die.wires)
            elements.insert({wire.row_element, wire.column_element});
    return elements;
}

// What the derived die and the tools that use it take for granted of the element kinds.
void check_routing_elements(const VALUE& elements, const DEV_FAMILY_DESCRIPTION& family)
{
    const auto described = [&](DEV_ELEMENT_ENUM element) { return family.basic_info.get_element_by_enum(element); };
    const auto place_of = [&](DEV_ELEMENT_ENUM element) {
        const std::string name = gen_tolower(id_text(element, "DEV_ELEMENT_"));
        return elements.has(name.c_str()) ? elements[name.c_str()] : elements;
    };
    for (const DEV_ELEMENT_ENUM element : routing_elements(family)) {
        const DEV_ELEMENT_DESC* description = described(element);
        if (description && description->is_valid_int_enum(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE))
            continue;
        place_of(element).fail(fmt::format("the routing element {} has no \"routing_type\"",
                                           gen_tolower(id_text(element, "DEV_ELEMENT_"))));
    }
    for (const UNLISTED_LINES& lines : k_unlisted_lines) {
        if (std::ranges::none_of(all_blocks(family),
                                 [&](const DEV_BLOCK_DESCRIPTION* block) { return lines.used(*block); }))
            continue;
        const DEV_ELEMENT_DESC* description = described(lines.element);
        place_of(lines.element)
            .require(description->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS),
                     "a block's lines reach its sites without edges, so they need \"has_unlisted_fanouts\": true");
    }
}

DEV_FAMILY_DESCRIPTION read_family(const VALUE& root, const std::string& path)
{
    root.allow_only({"family", "traits", "assembler", "core_millivolts", "data", "elements", "core_blocks",
                     "hard_blocks", "io_block", "clock_block", "clock_capacity", "io_standards", "default_io_standard",
                     "pad_functions", "configuration_pins", "enumerations", "devices"});
    DEV_FAMILY_DESCRIPTION family;
    family.family = root["family"].user_name(dstr_get_dev_family_enum_by_string);
    family.traits = root.ids<DEV_FAMILY_TRAIT_ENUM>("traits", "DEV_FAMILY_TRAIT_");
    if (root.has("assembler"))
        family.assembler_data_path = std::filesystem::absolute(path).replace_filename(root["assembler"].text());
    family.core_millivolts = root["core_millivolts"].number(1);
    root["core_millivolts"].require(DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(family.core_millivolts),
                                    "is no known voltage");

    family.basic_info = DEV_BASIC_INFO(family.family, DEV_DEVICE_INVALID);
    for (const VALUE& datum : root["data"].members())
        read_any_datum(datum, "DEV_BASIC_INFO_", family.basic_info);
    root["data"].require(family.basic_info.get_third_coordinate_enum() == DEV_LOCATION_SUB_LOC,
                         "the third coordinate of a described die is the sub-location");
    for (const VALUE& kind : root["elements"].members())
        read_element_kind(kind, family);
    read_blocks(root, family);
    read_io(root, family);
    if (root.has("enumerations"))
        read_enumeration_texts(root["enumerations"], family);
    for (const VALUE& die : root["devices"].items())
        family.dies.push_back(read_die(die, family));
    check_routing_elements(root["elements"], family);
    return family;
}

} // namespace

namespace {

// The descriptions of families of their own that were read without a fault, by absolute path, with their text: a
// family derived from one of them takes its tree from here rather than parsing and checking the file again, as long as
// the file still holds that text. Every tool reads every description, and the catalogue reads a family before those
// derived from it, which each read it again.
class SOUND_DESCRIPTIONS {
public:
    static SOUND_DESCRIPTIONS& get()
    {
        static SOUND_DESCRIPTIONS s_descriptions;
        return s_descriptions;
    }

    void keep(const std::string& path, std::string text, JSON tree)
    {
        const std::scoped_lock lock(m_mutex);
        m_descriptions.insert_or_assign(std::filesystem::absolute(path).string(),
                                        DESCRIPTION{std::move(text), std::move(tree)});
    }

    // A copy of the tree, which the caller changes.
    std::optional<JSON> find(const std::string& absolute_path, const std::string& text) const
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_descriptions.find(absolute_path);
        if (found == m_descriptions.end() || found->second.text != text)
            return std::nullopt;
        return found->second.tree;
    }

private:
    struct DESCRIPTION {
        std::string text;
        JSON tree;
    };

    mutable std::mutex m_mutex;
    std::map<std::string, DESCRIPTION> m_descriptions;
};

// What a derived file gives replaces the base's, but an object that both give takes the derived one's members in
// turn, so that a family can change one key of one block.
void merge_description(JSON& base, const JSON& derived)
{
    if (!base.is_object() || !derived.is_object()) {
        base = derived;
        return;
    }
    for (const auto& [key, value] : derived.items())
        merge_description(base[key], value);
}

// A family of the same generation as another is described by what differs: what its file gives replaces the other's,
// and it takes the rest from the file that it names. The assembler data, whose settings belong to the other
// family, it has only where it names them itself.
JSON take_base_description(const VALUE& root, const std::string& path, std::optional<DEV_DESCRIPTION_SOURCE>& source)
{
    const VALUE base_name = root["derived_from"];
    const std::string base_path = std::filesystem::absolute(path).replace_filename(base_name.text());
    JSON base;
    try {
        const std::string text = read_text(base_path);
        source = DEV_DESCRIPTION_SOURCE{base_path, dev_digest_description(text)};
        if (std::optional<JSON> sound = SOUND_DESCRIPTIONS::get().find(base_path, text)) {
            base = std::move(*sound);
        } else {
            base = parse_text(text);
            VALUE(base).require(base.is_object() && !base.contains("derived_from"),
                                "names no description of its own family");
            // A fault of the other file is told as its own, not as one of the keys that this file takes from it.
            read_family(VALUE(base), base_path);
        }
    } catch (const JSON::exception& exception) {
        base_name.fail(json_fault(exception));
    } catch (const FAULT& fault) {
        base_name.fail(fault.text);
    }
    base.erase("assembler");
    for (const auto& [key, value] : root.json().items())
        if (key != "derived_from")
            merge_description(base[key], value);
    return base;
}

} // namespace

std::optional<DEV_FAMILY_DESCRIPTION> dev_read_description(const std::string& path, std::string* error,
                                                           std::string* family_name)
{
    try {
        return dev_read_description_text(path, read_text(path), error, family_name);
    } catch (const FAULT& fault) {
        *error = fault.text;
    }
    return std::nullopt;
}

std::optional<DEV_FAMILY_DESCRIPTION> dev_read_description_text(const std::string& path, const std::string& text,
                                                                std::string* error, std::string* family_name)
{
    try {
        JSON root = parse_text(text);
        if (const auto name = root.find("family");
            family_name && root.is_object() && name != root.end() && name->is_string())
            *family_name = name->get<std::string>();
        if (root.is_object() && root.contains("derived_from")) {
            std::optional<DEV_DESCRIPTION_SOURCE> base;
            DEV_FAMILY_DESCRIPTION family = read_family(VALUE(take_base_description(VALUE(root), path, base)), path);
            family.base = std::move(base);
            return family;
        }
        DEV_FAMILY_DESCRIPTION family = read_family(VALUE(root), path);
        SOUND_DESCRIPTIONS::get().keep(path, text, std::move(root));
        return family;
    } catch (const JSON::exception& exception) {
        *error = json_fault(exception);
    } catch (const FAULT& fault) {
        *error = fault.text;
    }
    return std::nullopt;
}
