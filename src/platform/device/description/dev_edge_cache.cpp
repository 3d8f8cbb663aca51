/*
 * Stores the edges of a routing graph in a file and replays them into a graph without edges in a
 * later run. The constructor fixes the key and the candidate paths, and no path at all means that
 * nothing is read or kept. keep_edges and add_edges_from mirror each other and must agree on the
 * layout: key, fan-out count of each node, edge total, edge targets, typed total, typed edges.
 * Values are stored as raw memory, so changing KEY or STORED_TYPED_EDGE changes the format.
 * Reading parses and checks the whole file before it touches the graph.
 */
#include "platform/device/description/dev_edge_cache.h"

#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/persist/pdb_segment.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

constexpr const char* k_cache_folder = "cache/";
constexpr const char* k_user_cache_folder = "palvor/devices/";
constexpr const char* k_extension = ".graph";
constexpr const char* k_user_cache_variable = "XDG_CACHE_HOME";
constexpr const char* k_home_variable = "HOME";
constexpr const char* k_home_cache_folder = "/.cache/";
// The bound that is_sound puts on a stored graph number before it is cast back to the enum; files
// with a type numbered above it are refused.
constexpr auto k_highest_graph_type = static_cast<std::uint32_t>(DDKN_GRAPH_TYPE::FCD);

// Present in this library alone, so that the loader can tell which file it came from.
const char s_library_anchor = 0;

// The library holds the code that deals out the edges: another build of it may deal them otherwise.
std::uint64_t library_checksum()
{
    // Reads the whole library file, so the result is computed once per process. 0 stands for
    // failure, which the constructor takes as a reason to have no cache.
    static const std::uint64_t s_checksum = [] {
        Dl_info self{};
        if (dladdr(&s_library_anchor, &self) == 0 || !self.dli_fname)
            return std::uint64_t{0};
        std::filesystem::path path(self.dli_fname);
        // The loader may report the name as it was given at load time, relative to a directory
        // that need not be the current one, so just the file name is used.
        if (path.is_relative())
            path = gen_get_library_directory() + path.filename().string();
        const std::optional<std::string> bytes = fio_read_file(path.string());
        return bytes ? std::uint64_t{pdb_checksum(*bytes)} : std::uint64_t{0};
    }();
    return s_checksum;
}

// A die's name as part of a file name: letters, digits, '-' and '_'.
std::string file_name_of(const std::string& description_path, const std::string& die_name)
{
    std::string name = FIO_PATH(description_path).base() + '.';
    // A die named "A 1/b" gives "A_1_b". Names that differ just in replaced characters share a
    // file; the die id in the key tells their contents apart. The cast matters because isalnum is
    // undefined for negative values.
    for (const char c : die_name)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return name + k_extension;
}

// The user's own cache folder, ending in '/'; empty when the environment names none.
std::string user_cache_folder()
{
    // An unset, empty or relative value falls through to the home folder: with HOME=/home/u the
    // result is "/home/u/.cache/".
    if (const char* cache = std::getenv(k_user_cache_variable); cache && cache[0] == '/')
        return std::string(cache) + '/';
    if (const char* home = std::getenv(k_home_variable); home && home[0] == '/')
        return std::string(home) + k_home_cache_folder;
    return {};
}

// Reads the contents field by field; any shortfall throws, as a damaged file.
class CURSOR {
public:
    explicit CURSOR(std::string_view bytes) : m_reader(bytes) {}

    template <class T>
    T read()
    {
        T value{};
        m_reader.loadBinary(&value, sizeof value);
        return value;
    }

    template <class T>
    std::vector<T> read_array(std::uint64_t count)
    {
        // The count comes from the file, so it is checked before memory is allocated for it, and
        // by division, because count * sizeof(T) could overflow. With 10 bytes left and a 4-byte
        // T, a count of 2 passes and 3 throws.
        pdb_require(count <= m_reader.get_bytes_left() / sizeof(T), "its contents end too early");
        std::vector<T> values(count);
        m_reader.loadBinary(values.data(), count * sizeof(T));
        return values;
    }

    bool is_at_end() const { return m_reader.is_at_end(); }

private:
    PDB_SEGMENT_READER m_reader;
};

// Written and read as a block of three 32-bit fields. The graph stays a plain number until
// is_sound has checked its range.
struct STORED_TYPED_EDGE {
    std::uint32_t from;
    std::uint32_t position;
    std::uint32_t graph;
};

// Every edge joins two elements of the graph, and the typed edges are fan-outs that exist, in ascending order.
bool is_sound(std::uint64_t nodes, const std::vector<std::uint32_t>& counts, const std::vector<DEV_GLOBAL_ID>& edges,
              const std::vector<STORED_TYPED_EDGE>& typed)
{
    // Summed in 64 bits, so that large 32-bit counts can't wrap round to the expected total.
    std::uint64_t total = 0;
    for (const std::uint32_t count : counts)
        total += count;
    if (total != edges.size() || !std::ranges::all_of(edges, [&](DEV_GLOBAL_ID to) { return to < nodes; }))
        return false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const STORED_TYPED_EDGE& edge = typed[i];
        // `from` is tested first because it indexes counts, which has one entry per node.
        if (edge.from >= nodes || edge.position >= counts[edge.from] || edge.graph == 0 ||
            edge.graph > k_highest_graph_type)
            return false;
        // Strictly ascending, so duplicates fail too. add_edges_from walks the list once beside
        // the nodes: an entry out of order would stall that walk, and a repeated (3, 1) would add
        // its edge twice.
        if (i > 0 && std::pair(typed[i - 1].from, typed[i - 1].position) >= std::pair(edge.from, edge.position))
            return false;
    }
    return true;
}

// Into a file of this process's own first, so that runs side by side never write into one file.
bool write_atomically(const std::string& path, PDB_SEGMENT_WRITER& writer)
{
    // In the same folder as the target, so that the rename stays within one file system and
    // replaces an older file in one step; a reader finds the old contents or the new, not a
    // mixture.
    const std::string own = path + '.' + std::to_string(getpid());
    try {
        pdb_write_enveloped(own, DEV_EDGE_CACHE::SEGMENT, writer.enveloped());
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return false;
    }
    if (std::rename(own.c_str(), path.c_str()) == 0)
        return true;
    FIO_FILE_SYSTEM::remove_if_exists(own);
    return false;
}

} // namespace

const PDB_SEGMENT_INFO DEV_EDGE_CACHE::SEGMENT{"device edges", k_extension, 1};

DEV_EDGE_CACHE::DEV_EDGE_CACHE(const DEV_FAMILY_DESCRIPTION& family, const DEV_DIE_DESCRIPTION& die)
{
    m_key.description_checksum = family.source_checksum;
    m_key.library_checksum = library_checksum();
    m_key.die = die.id;
    // Leaves m_paths empty, which turns the cache off: add_kept_edges then finds nothing and
    // keep_edges returns at once.
    if (family.source_path.empty() || m_key.library_checksum == 0)
        return;
    const std::string file_name = file_name_of(family.source_path, die.record.name);
    m_paths.push_back(FIO_PATH(family.source_path).full_directory() + k_cache_folder + file_name);
    if (const std::string user = user_cache_folder(); !user.empty())
        m_paths.push_back(user + k_user_cache_folder + file_name);
}

DEV_EDGE_CACHE::KEY DEV_EDGE_CACHE::key_of(const DDKN_ROUTE_INFO& graph) const
{
    KEY key = m_key;
    // Taken from the graph at each use, as the constructor has none. Since the key includes it, a
    // file made for a graph of another size doesn't match.
    key.nodes = graph.get_route_graph().size();
    return key;
}

bool DEV_EDGE_CACHE::add_kept_edges(DDKN_ROUTE_INFO& graph) const
{
    // Stops at the first file that serves. A refused file has added nothing, so the next one still
    // starts from an untouched graph.
    return std::ranges::any_of(m_paths, [&](const std::string& path) { return add_edges_from(path, graph); });
}

bool DEV_EDGE_CACHE::add_edges_from(const std::string& path, DDKN_ROUTE_INFO& graph) const
{
    std::vector<std::uint32_t> counts;
    std::vector<DEV_GLOBAL_ID> edges;
    std::vector<STORED_TYPED_EDGE> typed;
    try {
        if (!FIO_FILE_SYSTEM::exists(path))
            return false;
        const std::string contents = pdb_read_file(path, SEGMENT);
        CURSOR cursor(contents);
        const KEY stored = cursor.read<KEY>();
        // Compared before the rest is read. From here on stored.nodes equals the size of the
        // graph, so counts gets one entry for each of its elements.
        if (stored != key_of(graph))
            return false;
        counts = cursor.read_array<std::uint32_t>(stored.nodes);
        edges = cursor.read_array<DEV_GLOBAL_ID>(cursor.read<std::uint64_t>());
        typed = cursor.read_array<STORED_TYPED_EDGE>(cursor.read<std::uint64_t>());
        // Bytes left over count as damage, just as missing ones do.
        if (!cursor.is_at_end() || !is_sound(stored.nodes, counts, edges, typed))
            return false;
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return false;
    } catch (const cereal::Exception&) {
        return false;
    }

    // Node by node, each typed edge at its place among the fan-outs, as the derivation added them.
    const std::span<const DEV_GLOBAL_ID> all(edges);
    std::size_t first = 0;
    auto next_typed = typed.begin();
    // `first` is where the node's fan-outs start in the flat array, and `added` how many of them
    // are in the graph. With four fan-outs and a typed edge at position 1, fan-out 0 goes in as a
    // plain run, 1 with its type, then 2 and 3 as the last run.
    for (DEV_GLOBAL_ID from = 0; from < counts.size(); ++from) {
        const std::span<const DEV_GLOBAL_ID> fanouts = all.subspan(first, counts[from]);
        first += fanouts.size();
        std::size_t added = 0;
        for (; next_typed != typed.end() && next_typed->from == from; ++next_typed) {
            // Equal when typed edges are adjacent or the first is at position 0; there is no plain
            // run to add then.
            if (next_typed->position > added)
                graph.add_edges(from, fanouts.subspan(added, next_typed->position - added));
            graph.add_edge(from, fanouts[next_typed->position], static_cast<DDKN_GRAPH_TYPE>(next_typed->graph));
            added = next_typed->position + 1;
        }
        if (added < fanouts.size())
            graph.add_edges(from, fanouts.subspan(added));
    }
    return true;
}

void DEV_EDGE_CACHE::keep_edges(const DDKN_ROUTE_INFO& graph, std::span<const DEV_TYPED_EDGE> typed) const
{
    if (m_paths.empty())
        return;
    const KEY key = key_of(graph);
    const std::vector<DDKN_ROUTE_ELEMENT>& nodes = graph.get_route_graph();
    PDB_SEGMENT_WRITER writer;
    writer.saveBinary(&key, sizeof key);
    std::uint64_t edge_count = 0;
    for (const DDKN_ROUTE_ELEMENT& node : nodes) {
        const auto count = static_cast<std::uint32_t>(node.get_fanouts().size());
        writer.saveBinary(&count, sizeof count);
        edge_count += count;
    }
    writer.saveBinary(&edge_count, sizeof edge_count);
    // Targets follow each other without separators; the counts written above are what divides them
    // among the nodes again.
    for (const DDKN_ROUTE_ELEMENT& node : nodes)
        writer.saveBinary(node.get_fanouts().data(), node.get_fanouts().size_bytes());

    std::vector<STORED_TYPED_EDGE> stored;
    for (const DEV_TYPED_EDGE& edge : typed)
        stored.push_back({edge.from, edge.position, static_cast<std::uint32_t>(edge.graph)});
    // The caller's order is not relied on: is_sound refuses a file whose typed edges don't ascend
    // by source and position.
    std::ranges::sort(stored, {}, [](const STORED_TYPED_EDGE& edge) { return std::pair(edge.from, edge.position); });
    const std::uint64_t typed_count = stored.size();
    writer.saveBinary(&typed_count, sizeof typed_count);
    writer.saveBinary(stored.data(), stored.size() * sizeof(STORED_TYPED_EDGE));

    // Stops at the first success. An outdated file may remain in a folder that can't be written,
    // but its key doesn't match, so reading goes on to the next path.
    for (const std::string& path : m_paths)
        if (write_atomically(path, writer))
            return;
}
