/*
 * Keeps a single list of debug instances for the whole process, which the static methods look up,
 * edit and store. Opening a revision fills the list from its file; edits then touch memory alone,
 * and only write_current_database puts them back, so closing drops whatever was not written.
 * Instances are addressed by their position, and clearing one moves the later ones down, so an
 * index kept across that call may name another instance. Loading and storing run through the same
 * transfer routine, which keeps the two layouts in step.
 */
#include "platform/project/sci_instance_builder.h"

#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/persist/pdb_segment.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>

namespace {

// Passed for the revision's database and for discovery databases alike, on reading and on writing,
// so a change here affects both kinds of file.
constexpr PDB_SEGMENT_INFO k_builder_segment{"debug instances", ".sci", 1};

struct BUILDER_STATE {
    // Kept from the opening so that a later write goes to the same revision's file.
    std::string revision;
    // Permits writing. It stays false when no file was found and none was to be created, although
    // opening then still succeeds.
    bool is_open = false;
    std::vector<SCI_INSTANCE_BUILDER::NODE_INSTANCE> instances;
};

BUILDER_STATE& state()
{
    // Built on the first call, so it does not depend on the order in which the program's static
    // objects are initialised.
    static BUILDER_STATE s_state;
    return s_state;
}

std::string database_file(const std::string& revision)
{
    return gen_generate_pdb_filename(revision, "") + fio_get_extension_string(FIO_TYPE_DEBUG_INSTANCES);
}

// Serves both directions, with ARCHIVE::is_loading choosing between them at compile time. The
// order of the archive calls is the order of the data in the file, so it cannot change without
// making existing files unreadable.
template <class ARCHIVE>
void transfer(ARCHIVE& archive, std::vector<SCI_INSTANCE_BUILDER::NODE_INSTANCE>& instances)
{
    std::uint64_t count = instances.size();
    archive(count);
    if constexpr (ARCHIVE::is_loading::value)
        instances.clear();
    for (std::uint64_t position = 0; position < count; ++position) {
        if constexpr (ARCHIVE::is_loading::value)
            instances.emplace_back();
        SCI_INSTANCE_BUILDER::NODE_INSTANCE& instance = instances[position];
        std::uint64_t connection_count = instance.connections.size();
        archive(instance.short_hpath, instance.is_incremental, connection_count);
        // When storing, the size already equals the count and nothing changes; when loading, this
        // makes the elements that the loop below fills.
        instance.connections.resize(connection_count);
        for (SCI_INSTANCE_BUILDER::CONNECTION& connection : instance.connections) {
            // The direction travels as a plain int so that a loaded value is checked before it
            // becomes a PORT_TYPE: 0 and 1 pass, 2 does not.
            int type = connection.type;
            archive(connection.name, connection.hub_name, type);
            pdb_require(type == SCI_INSTANCE_BUILDER::HUB_DRIVES_NODE || type == SCI_INSTANCE_BUILDER::NODE_DRIVES_HUB,
                        "a connection has no direction");
            connection.type = static_cast<SCI_INSTANCE_BUILDER::PORT_TYPE>(type);
        }
    }
}

// The path relative to the root, or nothing when the instance does not lie below it.
std::optional<std::string> relative_path(const std::string& path, const std::string& root)
{
    if (root.empty())
        return path;
    // With the root "top|a", "top|a|b" becomes "b". "top|ab" fails the separator test and "top|a"
    // itself the size test, which also keeps the index within the string.
    if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '|')
        return path.substr(root.size() + 1);
    return std::nullopt;
}

} // namespace

bool SCI_INSTANCE_BUILDER::open_current_database(const std::string& revision, bool create)
{
    BUILDER_STATE& builder = state();
    // The previous session is replaced before the file is looked at, so its instances are gone
    // even when this opening fails.
    builder = {revision, false, {}};
    const std::string file = database_file(revision);
    if (!FIO_FILE_SYSTEM::exists(file)) {
        builder.is_open = create;
        return true;
    }
    try {
        pdb_read_segment(file, k_builder_segment, [&](PDB_SEGMENT_READER& in) { transfer(in, builder.instances); });
    } catch (const PDB_DATABASE_EXCEPTION&) {
        // An exception in mid-read can leave some instances in the list. The session was already
        // marked as not open above.
        builder.instances.clear();
        return false;
    }
    builder.is_open = true;
    return true;
}

void SCI_INSTANCE_BUILDER::close_current_database()
{
    state() = {};
}

int SCI_INSTANCE_BUILDER::get_current_node_instance_count()
{
    return static_cast<int>(state().instances.size());
}

int SCI_INSTANCE_BUILDER::get_incrmental_node_instance_count()
{
    return static_cast<int>(std::ranges::count_if(state().instances, &NODE_INSTANCE::is_incremental));
}

bool SCI_INSTANCE_BUILDER::get_short_hpath(int index, std::string& short_hpath)
{
    // An index out of range leaves the caller's string as it was.
    if (index < 0 || index >= get_current_node_instance_count())
        return false;
    short_hpath = state().instances[index].short_hpath;
    return true;
}

int SCI_INSTANCE_BUILDER::get_instance_id(const std::string& short_hpath)
{
    const auto& instances = state().instances;
    const auto found = std::ranges::find(instances, short_hpath, &NODE_INSTANCE::short_hpath);
    return found == instances.end() ? -1 : static_cast<int>(found - instances.begin());
}

int SCI_INSTANCE_BUILDER::clear_instance_by_short_hpath(const std::string& short_hpath)
{
    const int index = get_instance_id(short_hpath);
    if (index < 0)
        return -1;
    auto& instances = state().instances;
    instances.erase(instances.begin() + index);
    // With instances a, b and c, clearing b gives 1, where c now stands; clearing the last one
    // gives -1, since nothing follows it.
    return index < static_cast<int>(instances.size()) ? index : -1;
}

// The reference points into the builder's list, so adding or clearing an instance, or closing, can
// invalidate it. Unlike in get_short_hpath, an index out of range is an internal error.
const std::vector<SCI_INSTANCE_BUILDER::CONNECTION>& SCI_INSTANCE_BUILDER::get_full_node_to_hub_connections(int index)
{
    INTERNAL_ASSERT(index >= 0 && index < get_current_node_instance_count());
    return state().instances[index].connections;
}

void SCI_INSTANCE_BUILDER::add_node_instance(NODE_INSTANCE instance)
{
    // Paths must be unique, because lookup by path stops at the first match and would not reach a
    // second instance.
    INTERNAL_ASSERT(get_instance_id(instance.short_hpath) < 0);
    state().instances.push_back(std::move(instance));
}

bool SCI_INSTANCE_BUILDER::export_discovery_db(const std::string&, const std::string& path,
                                               const HDB_INSTANCE_NAME* root, const HDB_INSTANCE_NAME* export_root,
                                               bool)
{
    INTERNAL_ASSERT(root != nullptr);
    // When both pointers name the same object, the export covers the whole design and the paths
    // stay unchanged.
    const std::string prefix = export_root && export_root != root ? export_root->get_short_hpath() : "";
    std::vector<NODE_INSTANCE> exported;
    for (const NODE_INSTANCE& instance : state().instances)
        if (const std::optional<std::string> relative = relative_path(instance.short_hpath, prefix)) {
            // A copy gets the shortened path, so the builder keeps its full ones.
            exported.push_back(instance);
            exported.back().short_hpath = *relative;
        }
    return pdb_try(
        [&] { pdb_write_segment(path, k_builder_segment, [&](PDB_SEGMENT_WRITER& out) { transfer(out, exported); }); });
}

bool SCI_INSTANCE_BUILDER::complete_builder_no_pdb_write()
{
    // Must be read before closing, which resets it.
    const bool was_open = state().is_open;
    close_current_database();
    return was_open;
}

bool SCI_INSTANCE_BUILDER::write_current_database()
{
    BUILDER_STATE& builder = state();
    // A failed opening leaves an empty list and a closed session; this condition keeps such a list
    // from being stored over the damaged file.
    INTERNAL_ASSERT(builder.is_open);
    return pdb_try([&] {
        pdb_write_segment(database_file(builder.revision), k_builder_segment,
                          [&](PDB_SEGMENT_WRITER& out) { transfer(out, builder.instances); });
    });
}
