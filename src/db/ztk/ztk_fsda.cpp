/*
 * Finds the partitions that belong to secured regions and works out the names a signal bears where
 * it crosses partition boundaries. The constructor walks the compiled regions once and maps
 * partition ids to region names. For names, an input climbs parent ports towards its source, while
 * an output descends child ports towards its sinks; is_fsda_routing_member matches the output's
 * names against a region's routing members. One utility exists at a time, and replacing or
 * destroying it ends the pointers handed out earlier.
 */
#include "db/ztk/ztk_fsda.h"

#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_hpath.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_util.h"

#include <map>

namespace {

// The secure partitions of the compile, and the names of its signals.
class ZTK_FSDA_UTILITY_IMPL final : public ZTK_FSDA_UTILITY {
public:
    ZTK_FSDA_UTILITY_IMPL(e_ZTK_FSDA_STORAGE_TYPE type, const BPM_BOUNDARY_PORT_MANAGER* bp_manager);
    ~ZTK_FSDA_UTILITY_IMPL() = default;
    ZTK_FSDA_UTILITY_IMPL(const ZTK_FSDA_UTILITY_IMPL&) = delete;
    ZTK_FSDA_UTILITY_IMPL& operator=(const ZTK_FSDA_UTILITY_IMPL&) = delete;

    bool is_fsda_routing_member(const CDB_ATOM_OTERM* output, const TSU_REGION* region) const override;
    void get_signal_names(const CDB_ATOM_OTERM* output, std::vector<std::string>* names) const override;
    void get_signal_names(const CDB_ATOM_ITERM* input, std::vector<std::string>* names) const override;
    HDB_INSTANCE_NAME* get_signal_iname(const CDB_ATOM_OTERM* output) const override;
    HDB_INSTANCE_NAME* get_signal_iname(const CDB_ATOM_ITERM* input) const override;
    int get_named_boundary_port(const CDB_ATOM_ITERM* input, int start) const override;

    bool has_secure_partitions() const override { return !m_secure_partition_map.empty(); }
    bool is_secure_partition(int pid) const override { return m_secure_partition_map.contains(pid); }
    TSU_REGION* get_secure_region(int pid) const override;

    HDB_INSTANCE_NAME* get_boundary_port_name(int port) const;

private:
    void find_secure_partition(const TSU_REGION& region);

    // Not owned, and may be null. Signal names then come from the atoms alone, but
    // get_boundary_port_name asserts that it is set.
    const BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    std::map<int, std::string> m_secure_partition_map; // to the name of its region
    e_ZTK_FSDA_STORAGE_TYPE m_storage_type;
};

std::unique_ptr<ZTK_FSDA_UTILITY_IMPL> s_instance;
// The storage type of s_instance; get_instance compares it to decide whether the existing utility
// can be reused.
e_ZTK_FSDA_STORAGE_TYPE s_storage_type = ZTK_FSDA_STORAGE_HDB;

/// The ports where a signal crosses from one partition into another: the source and sink ports at its ends are not.
bool is_crossing(BPM_BOUNDARY_PORT_TYPE type)
{
    return type == BPM_BOUNDARY_PORT_TYPE_INPUT || type == BPM_BOUNDARY_PORT_TYPE_OUTPUT ||
           type == BPM_BOUNDARY_PORT_TYPE_BIDIR;
}

/// The pad of an input buffer; null for any other atom.
const CDB_ATOM_NODE* get_pad_of_input_buffer(const CDB_ATOM_NODE* atom)
{
    return atom->is_io_ibuf() ? CUT_ATOM_IO::get_pad_from_buffer(atom) : nullptr;
}

} // namespace

ZTK_FSDA_UTILITY* ZTK_FSDA_UTILITY::get_instance(e_ZTK_FSDA_STORAGE_TYPE type, bool recreate)
{
    // All three conditions must hold for reuse. Otherwise the old utility is deleted, so callers
    // must not keep its pointer across a call that may recreate it.
    if (s_instance && !recreate && type == s_storage_type)
        return s_instance.get();
    s_instance.reset();
    s_storage_type = type;
    s_instance.reset(new ZTK_FSDA_UTILITY_IMPL(type, CUT_UTIL::get_boundary_port_manager()));
    return s_instance.get();
}

ZTK_FSDA_UTILITY* ZTK_FSDA_UTILITY::get_instance_for(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    if (bp_manager == CUT_UTIL::get_boundary_port_manager())
        return get_instance(ZTK_FSDA_STORAGE_HDB, false);
    // A manager other than the active one gets a new utility on each call, even when the same
    // manager is passed twice.
    s_instance.reset();
    s_storage_type = ZTK_FSDA_STORAGE_HDB;
    s_instance.reset(new ZTK_FSDA_UTILITY_IMPL(ZTK_FSDA_STORAGE_HDB, bp_manager));
    return s_instance.get();
}

HDB_INSTANCE_NAME* ZTK_FSDA_UTILITY::get_boundary_port_name(const ZTK_FSDA_UTILITY& utility, int port)
{
    // The cast relies on the utility having come from get_instance or get_instance_for, which
    // build this implementation.
    return static_cast<const ZTK_FSDA_UTILITY_IMPL&>(utility).get_boundary_port_name(port);
}

void ZTK_FSDA_UTILITY::destroy()
{
    s_instance.reset();
}

ZTK_FSDA_UTILITY_IMPL::ZTK_FSDA_UTILITY_IMPL(e_ZTK_FSDA_STORAGE_TYPE type, const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
    : m_bp_manager(bp_manager), m_storage_type(type)
{
    INTERNAL_ASSERT_TEXT(m_storage_type == ZTK_FSDA_STORAGE_HDB, "m_storage_type == ZTK_FSDA_STORAGE_HDB");
    // Each early return leaves the map empty, so has_secure_partitions answers false and no
    // partition counts as secure.
    if (!m_bp_manager || m_bp_manager->get_num_partitions() < 1)
        return;
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    // The partition manager is checked here because find_secure_partition uses it without a check
    // of its own.
    if (!regions || !IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED))
        return;
    for (const auto& [id, region] : regions->get_region_map()) {
        if (region && region->get_fsda_level() != TSU_FSDA_UNSECURED)
            find_secure_partition(*region);
    }
}

// Resolves a region's members in map order and stops at the first one that leads to a known
// partition, so a region adds at most one entry. Members without a partition, or whose partition
// the port manager does not know, are passed over.
void ZTK_FSDA_UTILITY_IMPL::find_secure_partition(const TSU_REGION& region)
{
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    for (const auto& [target, member] : region.get_node_member_map()) {
        const IDU_PARTITION* partition = partitions->get_partition_by_short_hpath(member.get_target());
        const int pid = partition ? m_bp_manager->get_partition_id(partition->get_name()) : BPM_OPEN;
        if (pid == BPM_OPEN)
            continue;
        ztk_debug_print("Found secure partition %d (%s) in TLR %d (%s)", pid,
                        m_bp_manager->get_partition_name(pid).c_str(), region.get_id(), region.get_name().c_str());
        // The first region to claim a partition keeps it: if region A was entered for partition 3,
        // a later region B that also resolves to 3 changes nothing, although the message above is
        // printed for both.
        m_secure_partition_map.try_emplace(pid, region.get_name());
        return;
    }
}

TSU_REGION* ZTK_FSDA_UTILITY_IMPL::get_secure_region(int pid) const
{
    const auto found = m_secure_partition_map.find(pid);
    if (found == m_secure_partition_map.end())
        return nullptr;
    INTERNAL_ASSERT_TEXT(m_storage_type == ZTK_FSDA_STORAGE_HDB, "m_storage_type == ZTK_FSDA_STORAGE_HDB");
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(regions, "rm");
    // The map holds names, so the region is looked up afresh on each call and no region pointer is
    // kept between calls.
    return regions->get_region_by_name(found->second);
}

HDB_INSTANCE_NAME* ZTK_FSDA_UTILITY_IMPL::get_boundary_port_name(int port) const
{
    INTERNAL_ASSERT_TEXT(m_bp_manager, "m_bp_manager");
    INTERNAL_ASSERT_TEXT(port != BPM_OPEN, "bpid != BPM_OPEN");
    // A port with an alias goes by the alias's name: port 7 with alias 4 uses the name id of port
    // 4. A name id of 0 means there is no name and gives null.
    const int alias = m_bp_manager->get_port(port).alias;
    const std::uint32_t name_id = m_bp_manager->get_port_name_id(alias != BPM_OPEN ? alias : port);
    return name_id == 0 ? nullptr : HDB_NAME_MGR::get_iname(name_id);
}

// Climbs from the input towards the source and returns the named crossing port nearest the source,
// or BPM_OPEN when there is none. For example, from sink port 12 through 9 (named), 5 (unnamed)
// and 2 (named) to source port 1, the answer is 2, provided that 9 and 2 have partitions.
int ZTK_FSDA_UTILITY_IMPL::get_named_boundary_port(const CDB_ATOM_ITERM* input, int start) const
{
    INTERNAL_ASSERT_TEXT(input, "iterm");
    if (!m_bp_manager)
        return BPM_OPEN;
    // A given start is itself excluded, because the climb begins at its parent. Passing an earlier
    // result therefore continues beyond it.
    int port = start == BPM_OPEN ? m_bp_manager->get_iterm_boundary_port(input)
                                 : m_bp_manager->get_parent_boundary_port(start);
    if (port == BPM_OPEN)
        return BPM_OPEN;
    // Steps over a single port that is not a crossing, such as the sink port at the input. The
    // parent may be BPM_OPEN, which the loop condition handles.
    if (!is_crossing(m_bp_manager->get_boundary_port_type(port)))
        port = m_bp_manager->get_parent_boundary_port(port);
    int nearest_source = BPM_OPEN;
    for (; port != BPM_OPEN && is_crossing(m_bp_manager->get_boundary_port_type(port));
         port = m_bp_manager->get_parent_boundary_port(port)) {
        // Ports without a partition or a name are not remembered, but the climb goes on through
        // them. Each later match overwrites the earlier one, which leaves the one nearest the
        // source.
        if (m_bp_manager->get_boundary_port_partition(port) != BPM_OPEN && get_boundary_port_name(port))
            nearest_source = port;
    }
    return nearest_source;
}

// Gives the output's own name unless its atom is an input buffer with a pad. Such a signal bears
// the pin's name or, when pad and buffer are in different partitions, the name of the boundary
// port found above the buffer's input.
HDB_INSTANCE_NAME* ZTK_FSDA_UTILITY_IMPL::get_signal_iname(const CDB_ATOM_OTERM* output) const
{
    INTERNAL_ASSERT_TEXT(output, "oterm");
    HDB_INSTANCE_NAME* own = output->get_instance_name();
    INTERNAL_ASSERT_TEXT(own, "oterm_iname");
    const CDB_ATOM_NODE* buffer = output->get_my_node();
    const CDB_ATOM_NODE* pad = get_pad_of_input_buffer(buffer);
    if (!pad)
        return own;
    HDB_INSTANCE_NAME* pin = pad->get_instance_name();
    // Without partitions the pin and its buffer are in one design, and the signal bears the pin's name.
    if (!m_bp_manager || m_bp_manager->get_node_partition(pad) == m_bp_manager->get_node_partition(buffer))
        return pin;
    const CDB_ATOM_ITERM* buffer_input = buffer->get_input_term_by_type(DB_BUFFER_IN);
    if (!buffer_input)
        buffer_input = buffer->get_input_term_by_type(DB_BUFFER_IN_BAR);
    if (!buffer_input)
        return pin;
    const int port = get_named_boundary_port(buffer_input, BPM_OPEN);
    HDB_INSTANCE_NAME* port_name = port == BPM_OPEN ? nullptr : get_boundary_port_name(port);
    // A crossing without a named port still gets a name, that of the pin.
    return port_name ? port_name : pin;
}

// A named boundary port takes precedence over the driver's name; an input with neither a named
// port nor a source gives null.
HDB_INSTANCE_NAME* ZTK_FSDA_UTILITY_IMPL::get_signal_iname(const CDB_ATOM_ITERM* input) const
{
    INTERNAL_ASSERT_TEXT(input, "iterm");
    if (const int port = get_named_boundary_port(input, BPM_OPEN); port != BPM_OPEN) {
        if (HDB_INSTANCE_NAME* name = get_boundary_port_name(port))
            return name;
    }
    return input->get_source() ? get_signal_iname(input->get_source()) : nullptr;
}

// The first entry is the name from get_signal_iname; the names of ports still within the source
// partition follow. Without a port manager the first entry is the only one.
void ZTK_FSDA_UTILITY_IMPL::get_signal_names(const CDB_ATOM_OTERM* output, std::vector<std::string>* names) const
{
    INTERNAL_ASSERT_TEXT(output, "oterm");
    INTERNAL_ASSERT_TEXT(names, "names");
    names->clear();
    const HDB_INSTANCE_NAME* own = get_signal_iname(output);
    INTERNAL_ASSERT_TEXT(own, "oterm_iname");
    names->push_back(own->get_short_hpath());
    if (!m_bp_manager)
        return;

    const CDB_ATOM_NODE* node = output->get_my_node();
    int source_partition = m_bp_manager->get_node_partition(node);
    std::vector<int> stack;
    if (const int port = m_bp_manager->get_oterm_boundary_port(output); port != BPM_OPEN)
        stack.push_back(port);
    // An input buffer's signal leaves from its pin.
    if (const CDB_ATOM_NODE* pad = get_pad_of_input_buffer(node)) {
        const CDB_ATOM_OTERM* pin_output = pad->get_preferred_oterm();
        const int port = pin_output ? m_bp_manager->get_oterm_boundary_port(pin_output) : BPM_OPEN;
        if (port != BPM_OPEN) {
            source_partition = m_bp_manager->get_node_partition(pad);
            // Replaces the buffer's port instead of adding to it, and the source partition moves
            // to the pad's with it. If the pin has no port, the walk starts from the buffer's port
            // and partition.
            stack = {port};
        }
    }
    // With source partition 1, a port named "a" in partition 1 is recorded and its children are
    // visited. An unnamed child in partition 2 is passed through, and a child of that one named
    // "b" in partition 2 is neither recorded nor followed.
    while (!stack.empty()) {
        const int port = stack.back();
        stack.pop_back();
        if (const HDB_INSTANCE_NAME* name = get_boundary_port_name(port)) {
            // Past a named port in another partition, the signal has entered that partition.
            if (m_bp_manager->get_boundary_port_partition(port) != source_partition)
                continue;
            // Compares name pointers, and only with the first entry; two ports that share another
            // name would both be listed.
            if (name != own)
                names->push_back(name->get_short_hpath());
        }
        // No visited set is kept, so the walk ends only because child links form no cycle. The
        // last child pushed is taken first, so the order of the names says nothing about distance
        // from the source.
        stack.insert(stack.end(), m_bp_manager->child_ports_begin(port), m_bp_manager->child_ports_end(port));
    }
}

void ZTK_FSDA_UTILITY_IMPL::get_signal_names(const CDB_ATOM_ITERM* input, std::vector<std::string>* names) const
{
    INTERNAL_ASSERT_TEXT(input, "iterm");
    INTERNAL_ASSERT_TEXT(names, "names");
    // Cleared first, so an undriven input without a named port leaves an empty list and not the
    // caller's old entries.
    names->clear();
    if (const HDB_INSTANCE_NAME* name = get_signal_iname(input))
        names->push_back(name->get_short_hpath());
    else if (input->get_source())
        get_signal_names(input->get_source(), names);
}

bool ZTK_FSDA_UTILITY_IMPL::is_fsda_routing_member(const CDB_ATOM_OTERM* output, const TSU_REGION* region) const
{
    INTERNAL_ASSERT_TEXT(output, "oterm");
    INTERNAL_ASSERT_TEXT(region, "r");
    const std::set<std::string>& members = region->get_fsda_routing_members();
    // A region without routing members is answered before the costlier walk over the ports.
    if (members.empty())
        return false;
    std::vector<std::string> names;
    get_signal_names(output, &names);
    // One matching name is enough: names "a" and "b" against members holding only "b" give true.
    // Only the signal's names are canonicalized here, so the members must already be in that form
    // to match.
    return std::ranges::any_of(names,
                               [&](const std::string& name) { return members.contains(hdb_canonicalize_hpath(name)); });
}
