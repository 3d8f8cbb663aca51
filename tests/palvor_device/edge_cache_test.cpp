/*
 * Checks that a device's routing graph comes out the same whether it is derived from its
 * description or read from the file kept by an earlier run. The fixture writes an altered sample
 * description and derives the graph once, which leaves the kept file; it holds on to both the
 * graph and the file's bytes as references. Each test then changes the kept file, the description
 * or the place for the cache, derives again and compares the outcome with those references. Paths
 * are relative, and the kept file carries over from one derivation to the next within a test, so
 * the order of steps matters.
 */
#include "platform/device/ddkn_route_info.h"
#include "platform/device/description/dev_edge_cache.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/persist/pdb_file.h"
#include "support/base/test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

namespace {

constexpr const char* k_description = "family.json";
constexpr const char* k_part = "SR1K5Q64C6";
// Joins the stem of k_description with the first five characters of k_part, so the three constants
// have to change together; SetUp stops if no file of this name appears.
constexpr const char* k_kept = "cache/family.SR1K5.graph";

// The first Sorrel die with a hard block in place of its fourth column, whose one edge belongs to another graph too.
std::string description_with_typed_edge()
{
    std::string text = read_text_file(source_path("data/devices/sorrel.json"));
    const auto replace = [&](std::string_view from, std::string_view to) {
        // Changes the first match only. If the sample no longer holds the text, find gives npos
        // and replace throws std::out_of_range, so a stale pattern cannot pass unnoticed.
        text.replace(text.find(from), from.size(), to);
    };
    // The replacement ends with the text it replaced, so the clock block stays in place after the
    // new section. The edge with a "graph" of its own is what fills GRAPH::typed.
    replace(R"("clock_block": {)", R"("hard_blocks": {
      "fpll": {
        "element": "pll_block", "height": 2, "input_lines": 4,
        "sites": [
          {"element": "fractional_pll", "name": "pll_l", "outputs": 1},
          {"element": "fractional_pll", "name": "pll_r", "row": 1},
          {"element": "clkbuf", "outputs": 1}
        ],
        "named_wires": [{"element": "block_owned_wire", "name": "X_SEL", "count": 3, "drives": "clkbuf"}],
        "edges": [{"from": "pll_r", "to": "X_SEL[1]", "graph": "crf"}]
      }
    },
    "clock_block": {)");
    replace(R"("elements": {)", R"("elements": {
    "block_owned_wire": {"user_name": "Select", "loc_prefix": "SEL", "routing_type": "clkbuf_cluster_re"},)");
    // The dot frees the fourth column, which is where the block placed below at x 4 goes, columns
    // being counted from 1.
    replace(R"("columns": "LLLRLLLLDLLL")", R"("columns": "LLL.LLLLDLLL")");
    replace(R"("clock_regions": {"columns": 2, "rows": 2},)",
            R"("clock_regions": {"columns": 2, "rows": 2}, "placed_blocks": [{"block": "fpll", "x": 4, "y": 3}],)");
    return text;
}

// Every element's fan-outs in order, and the edges that belong to another graph as well.
struct GRAPH {
    std::vector<std::vector<DEV_GLOBAL_ID>> fanouts;
    std::vector<std::tuple<DEV_GLOBAL_ID, DEV_GLOBAL_ID, DDKN_GRAPH_TYPE>> typed;
    // Compares the vectors element by element, so the same fan-outs in another order count as a
    // different graph.
    bool operator==(const GRAPH&) const = default;
};

// Reads the description as a new run would, and walks the graph of the part's die.
GRAPH derive()
{
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(DEV_CATALOG::reset().load_file(k_description)) << messages.text();
    EXPECT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(k_part)));
    const DDKN_ROUTE_INFO& graph =
        *DMGR_UTILITY::get_current_device()->get_die_info()->get_ddkn_die_info()->get_route_info();
    GRAPH walked;
    for (DEV_GLOBAL_ID from = 0; from < graph.get_route_graph().size(); ++from) {
        const std::span<const DEV_GLOBAL_ID> fanouts = graph.get_route_element(from)->get_fanouts();
        // Copies the span, so the result does not depend on the catalog that is forgotten below.
        // Ids run from 0 without gaps, which makes the index in fanouts the element's id.
        walked.fanouts.emplace_back(fanouts.begin(), fanouts.end());
        for (const DEV_GLOBAL_ID to : fanouts)
            if (graph.get_edge_graph_type(from, to) != DDKN_GRAPH_TYPE::ALL)
                walked.typed.emplace_back(from, to, graph.get_edge_graph_type(from, to));
    }
    DEV_CATALOG::forget();
    return walked;
}

// The contents of a kept file: a key of four numbers, the count of each element's fan-outs, the count of edges and
// the edges, and the typed edges.
struct LAYOUT {
    static constexpr std::size_t key = 4 * sizeof(std::uint64_t);
};

std::uint32_t read_number(const std::string& contents, std::size_t offset)
{
    std::uint32_t value;
    // Copies bytes instead of casting the pointer, since an offset into a string need not be
    // aligned for a 32-bit number.
    std::memcpy(&value, contents.data() + offset, sizeof value);
    return value;
}

void write_number(std::string& contents, std::size_t offset, std::uint32_t value)
{
    std::memcpy(contents.data() + offset, &value, sizeof value);
}

// The offset of the first edge, and the element with two fan-outs or more whose fan-outs come first.
std::pair<std::size_t, std::size_t> first_fanouts_of_two(const std::string& contents, std::size_t nodes)
{
    // With 3 elements the edges start at 32 + 12 + 8 = 52. If their counts are 1, 0 and 2, the
    // loop moves on by 4 bytes and returns {56, 2}.
    std::size_t edge = LAYOUT::key + nodes * sizeof(std::uint32_t) + sizeof(std::uint64_t);
    for (std::size_t node = 0; node < nodes; ++node) {
        const std::uint32_t count = read_number(contents, LAYOUT::key + node * sizeof(std::uint32_t));
        if (count >= 2)
            return {edge, node};
        edge += count * sizeof(std::uint32_t);
    }
    // Zero can stand for "none found" because the key comes before the first edge.
    return {0, 0};
}

class EdgeCache : public testing::Test {
protected:
    void SetUp() override
    {
        write_text_file(k_description, description_with_typed_edge());
        m_derived = derive();
        // Without a typed edge the comparisons would say nothing about that part of the file, and
        // the case that overwrites the last typed edge would hit something else. A failed
        // assertion here keeps the test body from running.
        ASSERT_FALSE(m_derived.typed.empty());
        ASSERT_TRUE(std::filesystem::exists(k_kept));
        m_kept = read_text_file(k_kept);
    }

    TEMP_FOLDER m_folder;
    GRAPH m_derived;
    std::string m_kept;
};

TEST_F(EdgeCache, GivesTheNextRunTheEdgesThatItKept)
{
    EXPECT_EQ(derive(), m_derived);
    // Equal graphs alone would not tell a read from a fresh derivation, which is why the swap
    // below follows.
    EXPECT_EQ(read_text_file(k_kept), m_kept);

    // A kept file that is sound is read as it stands: one whose first two fan-outs were swapped gives them swapped.
    std::string contents = pdb_read_file(k_kept, DEV_EDGE_CACHE::SEGMENT);
    const auto [edge, node] = first_fanouts_of_two(contents, m_derived.fanouts.size());
    ASSERT_GT(edge, 0U);
    const std::uint32_t first = read_number(contents, edge);
    write_number(contents, edge, read_number(contents, edge + sizeof first));
    write_number(contents, edge + sizeof first, first);
    pdb_write_file(k_kept, DEV_EDGE_CACHE::SEGMENT, contents);
    GRAPH swapped = m_derived;
    std::swap(swapped.fanouts[node][0], swapped.fanouts[node][1]);
    EXPECT_EQ(derive().fanouts, swapped.fanouts);
}

TEST_F(EdgeCache, DerivesTheEdgesAgainAndReplacesAFileThatIsDamagedOrOfAnotherKey)
{
    const std::size_t nodes = m_derived.fanouts.size();
    const std::size_t edges = LAYOUT::key + nodes * sizeof(std::uint32_t) + sizeof(std::uint64_t);
    // Goes through the database functions, so the change lies in the segment's contents and not in
    // the file around them.
    const auto rewrite = [](const std::function<void(std::string&)>& change) {
        std::string contents = pdb_read_file(k_kept, DEV_EDGE_CACHE::SEGMENT);
        change(contents);
        pdb_write_file(k_kept, DEV_EDGE_CACHE::SEGMENT, contents);
    };
    // Each case starts from the file that the one before it left, which is m_kept again after a
    // replacement. The changed description comes last because from then on the key differs and
    // m_kept is no longer what a run writes.
    const struct {
        const char* fault;
        std::function<void()> make;
        bool is_replaced_as_it_was; // false where the key of the new file is another
    } cases[] = {
        {"a byte changed",
         [&] {
             std::string damaged = m_kept;
             // XOR with a non-zero value is certain to change the byte, while the file keeps its
             // length.
             damaged[damaged.size() / 2] ^= 0x5A;
             write_text_file(k_kept, damaged);
         },
         true},
        {"cut short", [&] { write_text_file(k_kept, m_kept.substr(0, m_kept.size() / 2)); }, true},
        {"no database", [] { write_text_file(k_kept, "edges"); }, true},
        {"an edge to no element", [&] { rewrite([&](std::string& c) { write_number(c, edges, nodes + 5); }); }, true},
        {"four bytes too many", [&] { rewrite([&](std::string& c) { c.insert(edges, sizeof(std::uint32_t), '\0'); }); },
         true},
        {"a typed edge beyond the fan-outs",
         [&] { rewrite([&](std::string& c) { write_number(c, c.size() - 2 * sizeof(std::uint32_t), 1000); }); }, true},
        {"another graph of another die",
         [&] { rewrite([&](std::string& c) { write_number(c, 3 * sizeof(std::uint64_t), nodes - 1); }); }, true},
        {"another description", [] { write_text_file(k_description, read_text_file(k_description) + "\n"); }, false},
    };
    for (const auto& c : cases) {
        c.make();
        // Holds for the changed description too: a trailing newline alters its text but not its
        // JSON, so the graph stays equal while the kept file differs.
        EXPECT_EQ(derive(), m_derived) << c.fault;
        if (c.is_replaced_as_it_was)
            EXPECT_EQ(read_text_file(k_kept), m_kept) << c.fault;
        else
            EXPECT_NE(read_text_file(k_kept), m_kept) << c.fault;
        EXPECT_NO_THROW(pdb_check_file(k_kept)) << c.fault;
    }
}

TEST_F(EdgeCache, KeepsTheEdgesInTheUsersCacheWhereTheDescriptionsFolderCannotBeWritten)
{
    // The folder has to go before a plain file can take its name. A file in the way stops the
    // folder from being created even for a user whom permission bits would not stop.
    std::filesystem::remove_all("cache");
    write_text_file("cache", "a file where the folder would be");
    const std::string user = m_folder.path() + "/user";
    ASSERT_EQ(setenv("XDG_CACHE_HOME", user.c_str(), 1), 0);
    EXPECT_EQ(derive(), m_derived);
    EXPECT_EQ(read_text_file(user + "/palvor/devices/family.SR1K5.graph"), m_kept);
    // The first run had to write the file in the user's cache; this one starts with it already
    // there.
    EXPECT_EQ(derive(), m_derived);
    // The environment belongs to the whole process, so the variable would otherwise reach the
    // tests that run afterwards.
    unsetenv("XDG_CACHE_HOME");
}

} // namespace
