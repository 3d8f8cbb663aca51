// The blocks of a family's description: each block's sites, named wires and edges, and the core, I/O, clock and hard
// blocks that the family gives.
#include "platform/device/description/dev_description_reader.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dev_description_reader {

namespace {

// The upper bound is checked against k_max_per_cell alone here, because sites listed later may add
// to the kind reached; read_block compares it with the real count once the sites are complete.
DEV_SITE_REACH read_reach(const VALUE& value)
{
    value.allow_only({"element", "first", "last", "input"});
    DEV_SITE_REACH reach{.element = read_element(value["element"]),
                         .first = value["first"].number(0, k_max_per_cell - 1),
                         .last = value["last"].number(0, k_max_per_cell - 1),
                         .input = value["input"].id<DB_INPUT_PORT_TYPE>("DB_")};
    // Both ends are inclusive, so first 2 and last 2 reach just the third site of the kind.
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
    // Checked before anything is read, so a deeply nested description ends the recursion at a
    // fixed depth instead of exhausting the stack.
    group.require(depth < k_max_nesting, "sites are nested too deeply");
    // Marks where this group's sites begin, so that the block's repeat below copies these and not
    // what the vector held before.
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
        // find_first_of returns the end when the lists share no port, which includes either being
        // empty. A port in both would be restricted to fixed connections and open to general
        // routing at once.
        value.require(std::ranges::find_first_of(site.fixed_inputs, site.fixed_or_routed_inputs) ==
                          site.fixed_inputs.end(),
                      "a port that fixed inputs alone serve is routed too");
        if (value.has("sites"))
            read_sites(value, site.sites, depth + 1);
        // Runs after the nested sites are read, so each copy carries its own full set of them.
        for (int repeat = value.count("repeat", 1, 1); repeat > 0; --repeat)
            sites.push_back(site);
    }
    // The "repeat" of a block repeats all its sites, which are read once; that of a site only the site. Copying stops
    // once there are too many.
    const std::size_t read = sites.size() - first;
    // Copies follow the whole group in order: a site "a" with repeat 2 and a site "b", in a block
    // with repeat 3, give a a b a a b a a b, 9 sites. That order matters, as links and driven
    // wires go by the n-th site of a kind. For a nested group the repeat belongs to the enclosing
    // site, and the caller's loop applies it. Sites are reached by index because push_back may
    // move the vector's storage and invalidate iterators.
    for (int copy = depth == 0 ? group.count("repeat", 1, 1) : 1; copy > 1 && sites.size() <= k_max_per_cell; --copy)
        for (std::size_t site = 0; site < read; ++site)
            sites.push_back(DEV_SITE_DESCRIPTION(sites[first + site]));
    // The limit holds for each level by itself: nested sites count in the site that contains them,
    // not in the block. Later code relies on the list not being empty, as where read_blocks takes
    // the front site of the I/O block.
    group.require(!sites.empty() && sites.size() <= k_max_per_cell, "a block has from 1 to 255 sites");
}

// Needs block.sites complete, as it counts them, and must run before read_edges, which looks up
// the wires' names.
void read_named_wires(const VALUE& list, DEV_BLOCK_DESCRIPTION& block)
{
    // Counts outermost sites alone, so a kind found just inside another site is refused as a
    // driver or as driven.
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
            // The key's presence is what counts: even a "select" of false is refused without
            // "drives".
            value.require(!value.has("select"), "a select drives a site");
        }
        if (value.has("driven_by")) {
            value.require(!value.has("drives"), "wires that a site drives are lines of fixed connections");
            wires.driven_by = read_element(value["driven_by"]);
            // The n-th site drives the n-th wire, so each wire needs a site. Spare sites are
            // allowed: with 4 wires and 6 sites, the last two drive none of these wires.
            value["driven_by"].require(sites_of(wires.driven_by) >= wires.count,
                                       "the block has fewer sites of that kind than wires");
        }
    }
}

// Goes down through nested sites too, so an edge may end at one. Repeated sites share a role,
// which the set holds once; a site without a name can't be an edge's end.
void collect_site_names(const std::vector<DEV_SITE_DESCRIPTION>& sites, std::set<std::string>& names)
{
    for (const DEV_SITE_DESCRIPTION& site : sites) {
        if (!site.name.empty())
            names.insert(site.name);
        collect_site_names(site.sites, names);
    }
}

} // namespace

// What an edge may name in the block: its sites' roles, its named wires' ports, and the named wires as a whole.
std::set<std::string> edge_ends_of(const DEV_BLOCK_DESCRIPTION& block)
{
    std::set<std::string> names;
    collect_site_names(block.sites, names);
    for (const DEV_NAMED_WIRES& wires : block.named_wires) {
        names.insert(wires.name);
        // Wires "A" with a count of 2 give "A", "A[0]" and "A[1]".
        for (int index = 0; index < wires.count; ++index)
            names.insert(fmt::format("{}[{}]", wires.name, index));
    }
    return names;
}

namespace {

// Names are matched exactly. The message in read_edge lists them again, so a name added here
// belongs there as well.
constexpr std::pair<std::string_view, DDKN_GRAPH_TYPE> k_graph_names[] = {{"all", DDKN_GRAPH_TYPE::ALL},
                                                                          {"blc", DDKN_GRAPH_TYPE::BLC},
                                                                          {"crf", DDKN_GRAPH_TYPE::CRF},
                                                                          {"fcd", DDKN_GRAPH_TYPE::FCD}};

} // namespace

// Checks the form of the edge but not its ends, as it doesn't know the block. The caller must
// check that the names exist and then call require_pairs. Without a "graph" the edge keeps the
// default, ALL.
DEV_EXPLICIT_EDGE read_edge(const VALUE& value)
{
    value.allow_only({"from", "to", "graph", "pairwise"});
    DEV_EXPLICIT_EDGE edge{value["from"].text(), value["to"].text()};
    edge.is_pairwise = value.flag("pairwise");
    if (value.has("graph")) {
        const std::string graph = value["graph"].text();
        const auto found =
            std::ranges::find(k_graph_names, graph, &std::pair<std::string_view, DDKN_GRAPH_TYPE>::first);
        // Must come before found is dereferenced, as an unknown name leaves it at the end of the
        // table.
        value["graph"].require(found != std::end(k_graph_names), "is none of all, blc, crf and fcd");
        edge.graph = found->second;
    }
    return edge;
}

// How many elements an end of an edge names: all wires of a named chain, or one.
int count_of_end(const DEV_BLOCK_DESCRIPTION& block, std::string_view name)
{
    // Just the bare name of a chain matches: for "A" with 4 wires, "A" gives 4 and "A[2]" gives 1.
    // A name that the block lacks also gives 1, so names must be checked first.
    const auto wires = std::ranges::find(block.named_wires, name, &DEV_NAMED_WIRES::name);
    return wires != block.named_wires.end() ? wires->count : 1;
}

// The ends of a pairwise edge name as many elements each, the n-th of one driving the n-th of the other.
void require_pairs(const VALUE& value, const DEV_EXPLICIT_EDGE& edge, int from_count, int to_count)
{
    // Pairwise, 4 and 4 pass while 4 and 1 are refused; otherwise any counts will do, as each
    // element drives each. The counts are passed in because the ends may lie in different blocks.
    if (edge.is_pairwise)
        value["pairwise"].require(from_count == to_count, "its ends name chains of different lengths");
}

namespace {

// Both ends must name an element of the block.
void read_edges(const VALUE& list, DEV_BLOCK_DESCRIPTION& block)
{
    // Built once for the whole list, as adding edges changes no names; the sites and named wires
    // must already be in the block.
    const std::set<std::string> names = edge_ends_of(block);
    for (const VALUE& value : list.items()) {
        const DEV_EXPLICIT_EDGE& edge = block.edges.emplace_back(read_edge(value));
        for (const char* end : {"from", "to"})
            value[end].require(names.contains(value[end].text()), "names no site or named wire of the block");
        require_pairs(value, edge, count_of_end(block, edge.from), count_of_end(block, edge.to));
    }
}

// The order of reading matters: named wires are checked against the sites, edges against both, and
// rows and reaches against the sites after repeats are expanded.
DEV_BLOCK_DESCRIPTION read_block(const VALUE& value)
{
    value.allow_only({"element", "height", "sites", "repeat", "links", "input_lines", "control_lines", "local_lines",
                      "output_element", "clock_element", "global_line", "named_wires", "edges", "data", "quad_size"});
    DEV_BLOCK_DESCRIPTION block;
    // A key that is absent leaves the member's default: the block output buffer for
    // "output_element", invalid for the others.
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
    // Data describes the enclosing element, so a block whose sites stand alone has nothing to
    // carry it.
    value.require(block.data.empty() || block.element != DEV_ELEMENT_INVALID,
                  "only a block with an element of its own has data");
    for (const DEV_SITE_DESCRIPTION& site : block.sites) {
        // Rows count from 0, so a block of height 2 takes rows 0 and 1.
        value.require(site.row < block.height, "a site lies below the block's last row");
        // With 4 sites of the kind, last may be 3 at most. A kind that the block lacks has a count
        // of 0 and is refused by the same test.
        if (site.reaches)
            value.require(site.reaches->last <
                              std::ranges::count(block.sites, site.reaches->element, &DEV_SITE_DESCRIPTION::element),
                          "a site reaches more sites of a kind than the block has");
    }
    block.quad_size = value.count("quad_size", 0, 1);
    return block;
}

} // namespace

void read_blocks(const VALUE& root, DEV_FAMILY_DESCRIPTION& family)
{
    // read_block accepts these keys for every sort of block, so core and I/O blocks must be read
    // through this wrapper to have them refused.
    const auto without_global_lines = [](const VALUE& value) {
        value.require(!value.has("global_line"), "only the clock block and hard blocks drive global lines");
        value.require(!value.has("quad_size"), "only hard blocks make up quads");
        return read_block(value);
    };
    for (const VALUE& block : root["core_blocks"].members()) {
        // Must precede key()[0], which keeps just the first character; the letter is the one that
        // a die's columns use for the block.
        block.require(block.key().size() == 1, "a core block is named by one letter");
        family.core_blocks[block.key()[0]] = without_global_lines(block);
    }
    family.io_block = without_global_lines(root["io_block"]);
    // Taking the front site relies on read_sites having refused an empty block.
    root["io_block"].require(family.io_block.element == DEV_ELEMENT_IO && family.io_block.height == 1 &&
                                 family.io_block.sites.front().element == DEV_ELEMENT_IO_PAD,
                             "must be an \"io\" of one cell whose first site is the \"io_pad\"");
    family.clock_block = read_block(root["clock_block"]);
    root["clock_block"].require(family.clock_block.height == 1 && family.clock_block.quad_size == 0,
                                "must be one cell high and make up no quads");
    // The clock block drives global clock lines unless it names another kind. Hard blocks get no
    // such default: for them, invalid means that their sites drive no global line.
    if (family.clock_block.global_line == DEV_ELEMENT_INVALID)
        family.clock_block.global_line = DEV_ELEMENT_GLOBAL_CLOCK;
    family.clock_capacity = root["clock_capacity"].number(1, k_max_per_cell);
    if (root.has("hard_blocks"))
        for (const VALUE& block : root["hard_blocks"].members()) {
            // Placed blocks point to blocks of the family. A std::map keeps its entries in place
            // when others are added or the map is moved, but a copied family's pointers would
            // still lead to the original.
            family.hard_blocks[block.key()] = read_block(block);
            const DEV_BLOCK_DESCRIPTION& hard_block = family.hard_blocks[block.key()];
            // The sites are counted after repeats, so a single entry with a repeat of 2 still
            // needs an enclosing element.
            block.require(hard_block.element != DEV_ELEMENT_INVALID || hard_block.sites.size() == 1,
                          "a hard block has an element of its own or a single site");
            block.require(hard_block.quad_size == 0 || hard_block.element != DEV_ELEMENT_INVALID,
                          "only a hard block with an element of its own makes up quads");
        }
}

} // namespace dev_description_reader
