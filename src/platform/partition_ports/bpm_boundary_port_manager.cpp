#include "platform/partition_ports/bpm_boundary_port_manager.h"

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/partition_ports/bpm_port_graph.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_segment.h"

#include "platform/project/idu_partition.h"
#include <cereal/types/tuple.hpp>

#include <algorithm>
#include <filesystem>
#include <type_traits>

namespace {

// A partition's databases are stored by their path within the incremental database folder, so that the same compile
// gives the same bytes in any folder, and a project that was moved, or files that came from another project in an
// archive or a persona, name the databases of the project that reads them. A path from outside that folder, and one
// that an older file stored in full, stand as they are.
std::string stored_db_path(const std::string& path)
{
    const std::string folder = gen_get_incr_db_dir_path_string();
    return !folder.empty() && path.starts_with(folder) ? path.substr(folder.size()) : path;
}

std::string resolved_db_path(const std::string& path)
{
    return path.empty() || std::filesystem::path(path).is_absolute() ? path : gen_get_incr_db_dir_path_string() + path;
}

} // namespace

template <class ARCHIVE>
void save(ARCHIVE& archive, const BPM_PARTITION& partition)
{
    archive(partition.name, partition.parent, partition.root_name_ids, partition.kind, partition.source,
            partition.level, partition.post_fit_device, partition.tiles.num_tiles, partition.tiles.locked_to_high_speed,
            stored_db_path(partition.db_path), partition.is_reused);
}

template <class ARCHIVE>
void load(ARCHIVE& archive, BPM_PARTITION& partition)
{
    archive(partition.name, partition.parent, partition.root_name_ids, partition.kind, partition.source,
            partition.level, partition.post_fit_device, partition.tiles.num_tiles, partition.tiles.locked_to_high_speed,
            partition.db_path, partition.is_reused);
    partition.db_path = resolved_db_path(partition.db_path);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, BPM_TERMINAL& terminal)
{
    archive(terminal.atom_id, terminal.port_type, terminal.index);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, BPM_PORT& port)
{
    archive(port.partition, port.type, port.name_id, port.parent, port.fanouts, port.alias, port.is_excluded,
            port.outer_partition, port.is_virtual, port.counterpart, port.status, port.mapping);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, BPM_COMPARISON_INFO& info)
{
    archive(info.placer_slack, info.tiles_by_partition, info.pwr_tile_settings, info.pwr_tile_used);
}

namespace {

// Version 2 keeps the ports, with the edits made by hand, and the comparison information; version 3 also the power
// setting and the use of every tile.
constexpr PDB_SEGMENT_INFO k_segment = {"partition boundaries", ".bpm", 3};
constexpr std::uint64_t k_wire_lut_mask_inputs = 4;

BPM_BOUNDARY_PORT_MANAGER* s_active_manager = nullptr;

std::string file_of(const std::string& name, std::string_view type)
{
    return dbm_get_segment_file(name, type, DBM_SEGMENT::BOUNDARY_PORTS);
}

const IDU_PARTITION_MANAGER& assigned_partitions()
{
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(manager != nullptr);
    return *manager;
}

/// An imported partition comes from its archive, as a fit when its netlist is kept as fitted; a strict one ignores
/// what changed in the design's files since.
BPM_PARTITION_SOURCE source_of(const IDU_PARTITION& partition)
{
    const e_IDU_NETLIST_TYPE type = partition.get_effective_netlist_type();
    if (partition.get_is_imported())
        return type == IDU_NETLIST_TYPE_POST_FIT ? BPM_PARTITION_SOURCE_IMPORTED_POST_FIT
                                                 : BPM_PARTITION_SOURCE_IMPORTED;
    switch (type) {
    case IDU_NETLIST_TYPE_POST_FIT:
        return partition.get_strict_mode() ? BPM_PARTITION_SOURCE_POST_FIT_STRICT : BPM_PARTITION_SOURCE_POST_FIT;
    case IDU_NETLIST_TYPE_EMPTY: return BPM_PARTITION_SOURCE_EMPTY;
    case IDU_NETLIST_TYPE_POST_SYNTHESIS: return BPM_PARTITION_SOURCE_POST_SYNTHESIS;
    default: return BPM_PARTITION_SOURCE_DESIGN_FILES;
    }
}

/// A fitted partition keeps the level that its settings give.
BPM_PRESERVATION_LEVEL level_of(const IDU_PARTITION& partition)
{
    if (partition.get_effective_netlist_type() != IDU_NETLIST_TYPE_POST_FIT)
        return BPM_PRESERVE_NETLIST;
    switch (partition.get_preservation_level()) {
    case IDU_PRESERVE_ROUTING:
        return partition.get_preserve_tiles() ? BPM_PRESERVE_ROUTING_AND_TILES : BPM_PRESERVE_ROUTING;
    case IDU_PRESERVE_PLACEMENT: return BPM_PRESERVE_PLACEMENT;
    default: return BPM_PRESERVE_NETLIST;
    }
}

class BPM_BOUNDARY_PORT_MANAGER_IMPL final : public BPM_BOUNDARY_PORT_MANAGER {
public:
    void set_cap_inst(HDB_CMP_ACTION_PT_INSTANCE* cap_inst) override
    {
        m_cap_inst = cap_inst;
        m_state.ports.forget_derivation(); // the names of the atoms tell their partitions through it
    }
    void set_netlist(CDB_ATOM_NETLIST* netlist) override { m_netlist = netlist; }

    void initialize() override
    {
        adopt({.partitions = read_assignments()});
        for (const auto& [id, partition] : assigned_partitions().get_partition_map()) {
            for (const std::string& path : partition->get_short_hpaths()) {
                if (!find_name(path))
                    msg_post_warning(fmt::format("The design has no instance \"{}\" for partition \"{}\"", path,
                                                 partition->get_name()));
            }
        }
    }

    void update_ports() override
    {
        INTERNAL_ASSERT(m_netlist != nullptr && m_cap_inst != nullptr);
        // The table of the nets' partitions comes from what the ports come from.
        if (m_state.ports.update(*m_netlist, *this, *m_cap_inst))
            m_partition_of_net.reset();
    }

    bool is_zid_flow() const override { return !m_state.partitions.empty(); }

    bool load_bp_info(const std::string& name, std::string_view type) override
    {
        m_loaded.reset();
        const std::string path = file_of(name, type);
        if (!FIO_FILE_SYSTEM::exists(path))
            return false;
        return pdb_try([&] {
            STATE state;
            pdb_read_segment(path, k_segment, [&](PDB_SEGMENT_READER& in) { in(state); });
            m_loaded = {path, std::move(state)};
        });
    }

    void apply_bp_info(const std::string& name, std::string_view type) override
    {
        INTERNAL_ASSERT(m_loaded && m_loaded->first == file_of(name, type));
        adopt(std::move(std::exchange(m_loaded, std::nullopt)->second));
    }

    bool save_bp_info() override
    {
        if (!m_netlist || !is_zid_flow())
            return false;
        // Each atom is given the partition that it is answered already, which leaves the ports as they stand.
        m_state.partition_of_atom.reserve(m_netlist->get_id_bound());
        for (const CDB_ATOM_NODE* atom : *m_netlist) {
            if (const int partition = get_node_partition(atom); partition != BPM_OPEN)
                record_node_partition(atom->get_id(), partition);
        }
        return true;
    }

    void write_bp_info(const std::string& name, std::string_view type) const override
    {
        pdb_write_segment(file_of(name, type), k_segment, [this](PDB_SEGMENT_WRITER& out) { out(m_state); });
    }

    bool delete_bp_info(const std::string& name, std::string_view type) const override
    {
        return FIO_FILE_SYSTEM::remove_if_exists(file_of(name, type));
    }

    bool partition_assignments_unchanged(bool settings_were_read) const override
    {
        const auto same = [](const BPM_PARTITION& a, const BPM_PARTITION& b) {
            return a.name == b.name && a.root_name_ids == b.root_name_ids;
        };
        if (!settings_were_read || std::ranges::equal(read_assignments(), m_state.partitions, same))
            return true;
        msg_post_error("The partitions have changed since the design was synthesized -- run palvor_map again");
        return false;
    }

    bool safe_to_split() const override
    {
        return m_netlist && std::none_of(m_netlist->begin(), m_netlist->end(), [this](const CDB_ATOM_NODE* atom) {
                   return get_node_partition(atom) == BPM_OPEN;
               });
    }

    bool check_bp_info() const override
    {
        const std::vector<BPM_PORT>& ports = m_state.ports.get_ports();
        const auto is_port = [&](int port) { return port >= 0 && port < std::ssize(ports); };
        const auto is_partition = [&](int partition) { return partition >= 0 && partition < get_num_partitions(); };
        for (int port = 0; port < std::ssize(ports); ++port) {
            const BPM_PORT& record = ports[port];
            if (!is_partition(record.partition) || (record.parent != BPM_OPEN && !is_port(record.parent)))
                return false;
            const std::vector<int>* siblings = record.parent == BPM_OPEN ? nullptr : &ports[record.parent].fanouts;
            if (siblings && std::ranges::find(*siblings, port) == siblings->end())
                return false;
            for (const int fanout : record.fanouts)
                if (!is_port(fanout) || ports[fanout].parent != port)
                    return false;
            // The way to the driver ends.
            int steps = 0;
            for (int parent = record.parent; parent != BPM_OPEN; parent = ports[parent].parent)
                if (++steps > std::ssize(ports))
                    return false;
        }
        return safe_to_split();
    }

    int get_num_partitions() const override { return static_cast<int>(m_state.partitions.size()); }
    const BPM_PARTITION& get_partition(int partition) const override { return m_state.partitions[checked(partition)]; }
    // An edit may give the partition another parent, from which the ports come: the ports' update compares the
    // parents with those that it derived them from.
    BPM_PARTITION& edit_partition(int partition) override { return m_state.partitions[checked(partition)]; }

    const IDU_PARTITION* get_idu_partition(int partition) const override
    {
        return assigned_partitions().get_partition_by_name(get_partition_name(partition));
    }

    bool set_partition_source(int partition, std::string_view text) override
    {
        // The level and the reuse are no part of what the ports come from, so they are set in place.
        BPM_PRESERVATION_LEVEL& level = m_state.partitions[checked(partition)].level;
        switch (IDU_PARTITION::get_preservation_level_enum(text)) {
        case IDU_PRESERVE_NETLIST: level = BPM_PRESERVE_NETLIST; return true;
        case IDU_PRESERVE_PLACEMENT: level = BPM_PRESERVE_PLACEMENT; return true;
        case IDU_PRESERVE_ROUTING: level = BPM_PRESERVE_ROUTING; return true;
        default: return false;
        }
    }

    int get_partition_id(std::string_view name) const override
    {
        const auto found = std::ranges::find(m_state.partitions, name, &BPM_PARTITION::name);
        return found == m_state.partitions.end() ? BPM_OPEN : static_cast<int>(found - m_state.partitions.begin());
    }

    int get_node_partition(const CDB_ATOM_NODE* atom) const override
    {
        if (const int partition = m_state.partition_of_atom.of(atom->get_id()); partition != BPM_OPEN)
            return partition;
        return partition_of_atom_name(*atom);
    }

    int get_stored_node_partition(int atom_id, HDB_NAME_ID name_id) const override
    {
        if (const int partition = m_state.partition_of_atom.of(atom_id); partition != BPM_OPEN)
            return partition;
        return partition_of_name(name_id);
    }

    int get_node_partition(int atom_id) const override
    {
        if (const CDB_ATOM_NODE* atom = m_netlist ? m_netlist->get_node_by_id(atom_id) : nullptr)
            return get_node_partition(atom);
        return m_state.partition_of_atom.of(atom_id);
    }

    int get_debug_partition() const override
    {
        const int partition = get_partition_id(cfg_get_value("bpm_debug_partition"));
        return partition == BPM_OPEN ? 0 : partition;
    }

    void set_node_partition(int atom_id, int partition) override
    {
        record_node_partition(atom_id, partition);
        m_state.ports.forget_derivation();
    }

    int get_net_partition(std::string_view net_name) const override
    {
        if (!m_netlist)
            return BPM_OPEN;
        if (!m_partition_of_net) {
            m_partition_of_net.emplace();
            for (const CDB_ATOM_NODE* atom : *m_netlist) {
                for (const CDB_ATOM_OTERM* output : atom->oterms()) {
                    if (const HDB_INSTANCE_NAME* name = m_cap_inst->get_instance_name(output->get_instance_name_id()))
                        m_partition_of_net->emplace(name->get_short_hpath(), get_node_partition(atom));
                }
            }
        }
        const auto found = m_partition_of_net->find(net_name);
        return found == m_partition_of_net->end() ? BPM_OPEN : found->second;
    }

    void set_partition_reuse(int partition, bool is_reused) override
    {
        m_state.partitions[checked(partition)].is_reused = is_reused;
    }

    int get_num_boundary_ports() const override { return static_cast<int>(m_state.ports.get_ports().size()); }

    const BPM_PORT& get_port(int port) const override { return m_state.ports.get_ports()[checked_port(port)]; }

    int get_next_boundary_port(int partition, int port) const override
    {
        for (int next = port == BPM_OPEN ? 0 : checked_port(port) + 1; next < get_num_boundary_ports(); ++next) {
            if (get_port(next).partition == partition && !get_port(next).is_excluded)
                return next;
        }
        return BPM_OPEN;
    }

    int get_named_boundary_port(std::uint32_t pin_name_id) const override
    {
        return m_state.ports.get_pin_port(pin_name_id);
    }

    int get_iterm_boundary_port(const CDB_ATOM_ITERM* input) const override { return m_state.ports.get_port(*input); }
    int get_oterm_boundary_port(const CDB_ATOM_OTERM* output) const override { return m_state.ports.get_port(*output); }
    void get_iterm_boundary_ports(const CDB_ATOM_NODE* atom, std::vector<int>* ports) const override
    {
        m_state.ports.get_ports(*atom, ports);
    }
    bool has_iterm_boundary_ports(const CDB_ATOM_NODE* atom) const override { return m_state.ports.has_ports(*atom); }

    std::vector<CDB_ATOM_ITERM*> get_boundary_port_iterms(int port) const override
    {
        std::vector<CDB_ATOM_ITERM*> inputs;
        for (const BPM_TERMINAL& terminal : m_state.ports.get_inputs(checked_port(port))) {
            const CDB_ATOM_NODE* atom = atom_of(terminal);
            CDB_ATOM_ITERM* input =
                atom ? atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(terminal.port_type),
                                                    static_cast<std::uint16_t>(terminal.index))
                     : nullptr;
            if (input)
                inputs.push_back(input);
        }
        return inputs;
    }

    CDB_ATOM_OTERM* get_boundary_port_source(int port) const override
    {
        for (const BPM_TERMINAL& terminal : m_state.ports.get_sources(checked_port(port))) {
            if (const CDB_ATOM_NODE* atom = atom_of(terminal))
                return atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(terminal.port_type),
                                                     static_cast<std::uint16_t>(terminal.index));
        }
        return nullptr;
    }

    void get_boundary_port_fanouts(const CDB_ATOM_OTERM* source, int port,
                                   std::vector<CDB_ATOM_ITERM*>* fanouts) const override
    {
        fanouts->clear();
        std::vector<int> stack = {checked_port(port)};
        while (!stack.empty()) {
            const int next = stack.back();
            stack.pop_back();
            for (CDB_ATOM_ITERM* input : get_boundary_port_iterms(next)) {
                if (input->get_source() == source)
                    fanouts->push_back(input);
            }
            stack.insert(stack.end(), get_port(next).fanouts.rbegin(), get_port(next).fanouts.rend());
        }
    }

    void set_boundary_port_mapping(int port, int earlier_port) override
    {
        m_state.ports.edit_port(checked_port(port)).mapping = earlier_port;
    }

    void move_boundary_port(int port, int partition) override
    {
        const int from = get_port(port).partition;
        std::vector<int> stack = {port};
        while (!stack.empty()) {
            BPM_PORT& moved = m_state.ports.edit_port(stack.back());
            stack.pop_back();
            moved.partition = checked(partition);
            moved.outer_partition = outer_partition_of(partition);
            for (const int child : moved.fanouts) {
                if (get_port(child).partition == from)
                    stack.push_back(child);
            }
        }
    }

    void mark_boundary_ports_fitted() override { m_state.ports.mark_fitted(); }

    void save_comparison_information(const BPM_COMPARISON_INFO& info) override { m_state.comparison = info; }
    const BPM_COMPARISON_INFO& get_comparison_information() const override { return m_state.comparison; }

    int create_virtual_port(int partition, BPM_BOUNDARY_PORT_TYPE type, std::uint32_t name_id, int parent) override
    {
        if (parent != BPM_OPEN)
            checked_port(parent);
        return m_state.ports.add_port({.partition = checked(partition),
                                       .type = type,
                                       .name_id = name_id,
                                       .parent = parent,
                                       .outer_partition = outer_partition_of(partition),
                                       .is_virtual = true});
    }

    void attach_virtual_port(int port, const CDB_ATOM_ITERM* input) override
    {
        m_state.ports.set_port(*input, checked_port(port));
    }

    void attach_virtual_port_source(int port, const CDB_ATOM_OTERM* output) override
    {
        m_state.ports.set_source(*output, checked_port(port));
    }

    bool detach_virtual_port(int port, const CDB_ATOM_ITERM* input) override
    {
        if (get_iterm_boundary_port(input) != checked_port(port))
            return false;
        m_state.ports.set_port(*input, BPM_OPEN);
        return true;
    }

    bool reparent_virtual_port(int port, int parent) override
    {
        for (int above = parent; above != BPM_OPEN; above = get_port(above).parent) {
            if (above == checked_port(port))
                return false;
        }
        m_state.ports.set_parent(port, parent);
        return true;
    }

    // A pairing holds both ways, so whichever port either of the two was paired with is left unpaired.
    void set_virtual_port_counterpart(int port, int counterpart) override
    {
        for (const int paired : {checked_port(port), counterpart}) {
            if (paired == BPM_OPEN)
                continue;
            if (const int former = get_port(paired).counterpart; former != BPM_OPEN)
                m_state.ports.edit_port(former).counterpart = BPM_OPEN;
        }
        m_state.ports.edit_port(port).counterpart = counterpart;
        if (counterpart != BPM_OPEN)
            m_state.ports.edit_port(checked_port(counterpart)).counterpart = port;
    }

    void delete_virtual_port(int port) override
    {
        set_virtual_port_counterpart(checked_port(port), BPM_OPEN);
        m_state.ports.exclude(port);
    }

    void set_iterm_boundary_port(const CDB_ATOM_ITERM* input, int port) override
    {
        m_state.ports.set_port(*input, port == BPM_OPEN ? BPM_OPEN : checked_port(port));
    }

    void set_oterm_boundary_port(const CDB_ATOM_OTERM* output, int port) override
    {
        const int current = get_oterm_boundary_port(output);
        if (current != BPM_OPEN && get_port(checked_port(port)).parent == current)
            return;
        const int partition = get_node_partition(output->get_my_node());
        const int source =
            m_state.ports.add_port({.partition = partition == BPM_OPEN ? get_port(port).partition : partition,
                                    .type = BPM_BOUNDARY_PORT_TYPE_SOURCE,
                                    .name_id = output->get_instance_name_id(),
                                    .outer_partition = get_port(port).outer_partition,
                                    .is_virtual = true});
        m_state.ports.set_source(*output, source);
        m_state.ports.set_parent(port, source);
    }

    void replace_boundary_port_oterm(const CDB_ATOM_OTERM* old_output, const CDB_ATOM_OTERM* new_output) override
    {
        m_state.ports.replace_driver(*old_output, *new_output);
    }

    CDB_ATOM_NODE* create_boundary_wire_lut(CDB_ATOM_OTERM* source, int reserved, int port,
                                            std::string_view suffix) override
    {
        INTERNAL_ASSERT(reserved == -1 && source != nullptr && m_netlist != nullptr);
        HDB_INSTANCE_NAME* port_name = m_cap_inst->get_instance_name(get_port(checked_port(port)).name_id);
        if (!port_name)
            return nullptr;
        HDB_INSTANCE_NAME* wire_name = port_name->create_synthesized_name(suffix);
        wire_name->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED |
                                        HDB_INSTANCE_NAME_FLAG::COMBINATIONAL);
        CDB_ATOM_NODE* wire = create_wire_atom(*source, wire_name);
        set_node_partition(wire->get_id(), partition_left_at(port));
        insert_boundary_wire(port, *source, *wire);
        return wire;
    }

    void insert_boundary_wire(int port, const CDB_ATOM_OTERM& source, CDB_ATOM_NODE& wire) override
    {
        split_at_wire(checked_port(port), source, wire);
        m_partition_of_net.reset();
    }

    void remove_node(const CDB_ATOM_NODE* atom) override
    {
        m_state.ports.forget_terminals(*atom);
        m_state.partition_of_atom.erase(atom->get_id());
        m_partition_of_net.reset();
    }

private:
    // An atom that was given no partition has its name's, or its preferred output's. Out of line, so that an atom that
    // was given one, as every atom is once a fit has loaded the boundaries, is answered without saving registers for
    // the search: the compile asks for every atom's partition many times.
    [[gnu::noinline]] int partition_of_atom_name(const CDB_ATOM_NODE& atom) const
    {
        HDB_NAME_ID name_id = atom.get_instance_name_id();
        if (name_id == HDB_NO_NAME_ID && atom.get_preferred_oterm())
            name_id = atom.get_preferred_oterm()->get_instance_name_id();
        return partition_of_name(name_id);
    }

    // The partition whose root instance the name lies below. Every name up to the root is asked, for each atom of a
    // design whose atoms were given no partition yet, so a root is found by its id in a table.
    int partition_of_name(HDB_NAME_ID name_id) const
    {
        for (const HDB_INSTANCE_NAME* name = m_cap_inst->get_instance_name(name_id); name; name = name->get_parent()) {
            if (const HDB_NAME_ID id = name->get_id(); id < m_partition_of_root.size())
                if (const int partition = m_partition_of_root[id]; partition != BPM_OPEN)
                    return partition;
        }
        return BPM_OPEN;
    }

    /// The partition of each atom that was given one, by atom id. A fit gives every atom of the design its partition
    /// when it loads the boundaries, and every atom's partition is asked for many times in a compile. The netlist's
    /// ids lie close together, so they are held in a table by id, BPM_OPEN where an atom has none; an id that the
    /// table cannot hold is kept in a map. Where each atom also took an entry of a map, a fit spent some two hundred
    /// instructions on each atom to fill it.
    class ATOM_PARTITIONS {
    public:
        int of(int atom_id) const
        {
            if (atom_id >= 0 && atom_id < std::ssize(m_partition_by_id))
                return m_partition_by_id[atom_id];
            if (is_held(atom_id))
                return BPM_OPEN;
            const auto found = m_beyond.find(atom_id);
            return found == m_beyond.end() ? BPM_OPEN : found->second;
        }

        /// The partition is not BPM_OPEN.
        void set(int atom_id, int partition)
        {
            if (!is_held(atom_id)) {
                m_beyond.insert_or_assign(atom_id, partition);
                return;
            }
            if (atom_id >= std::ssize(m_partition_by_id))
                grow_to_hold(atom_id);
            int& held = m_partition_by_id[atom_id];
            m_count += held == BPM_OPEN;
            held = partition;
            if (m_count == 1) // the one id held
                m_held = {atom_id, atom_id + 1};
            else
                m_held = {std::min(m_held.first, atom_id), std::max(m_held.second, atom_id + 1)};
        }

        /// Makes room in the table for every id below the bound at once.
        void reserve(int id_bound)
        {
            if (id_bound > std::ssize(m_partition_by_id))
                m_partition_by_id.resize(static_cast<std::size_t>(std::min(id_bound, k_most_ids)), BPM_OPEN);
        }

        void erase(int atom_id)
        {
            if (!is_held(atom_id)) {
                m_beyond.erase(atom_id);
            } else if (atom_id < std::ssize(m_partition_by_id) && m_partition_by_id[atom_id] != BPM_OPEN) {
                m_partition_by_id[atom_id] = BPM_OPEN;
                --m_count;
            }
        }

        // As cereal writes a map of the atoms' ids to their partitions, which the file has always held: its count,
        // then each atom id and partition in the order of the ids. An entry is two numbers, which go to the buffer in
        // one copy, where cereal's archive of a map's item took some forty instructions for each atom.
        void save(PDB_SEGMENT_WRITER& out) const
        {
            out(cereal::make_size_tag(static_cast<cereal::size_type>(m_count + m_beyond.size())));
            const auto below = m_beyond.lower_bound(0);
            for (auto entry = m_beyond.begin(); entry != below; ++entry)
                out.save_fixed(entry->first, entry->second);
            for (int atom_id = m_held.first; atom_id < m_held.second; ++atom_id) {
                if (const int partition = m_partition_by_id[atom_id]; partition != BPM_OPEN)
                    out.save_fixed(atom_id, partition);
            }
            for (auto entry = below; entry != m_beyond.end(); ++entry)
                out.save_fixed(entry->first, entry->second);
        }

        // As cereal reads the map: an atom listed twice keeps its first partition, and an entry of BPM_OPEN gives none.
        void load(PDB_SEGMENT_READER& in)
        {
            *this = {};
            const std::uint64_t count = in.load_count();
            for (std::uint64_t entry = 0; entry < count; ++entry) {
                int atom_id = 0;
                int partition = BPM_OPEN;
                in.load_fixed(atom_id, partition);
                if (partition != BPM_OPEN && of(atom_id) == BPM_OPEN)
                    set(atom_id, partition);
            }
        }

    private:
        static constexpr int k_most_ids = 1 << 24;

        static bool is_held(int atom_id) { return atom_id >= 0 && atom_id < k_most_ids; }

        // The atoms come in the order of their ids, so the table grows to twice its size at least, rather than by an
        // id at a time. Out of line, so that a partition given where the table holds the id takes no call.
        [[gnu::noinline]] void grow_to_hold(int atom_id)
        {
            const std::size_t wanted = std::max(static_cast<std::size_t>(atom_id) + 1, 2 * m_partition_by_id.size());
            m_partition_by_id.resize(std::min(wanted, static_cast<std::size_t>(k_most_ids)), BPM_OPEN);
        }

        std::vector<int> m_partition_by_id;
        std::size_t m_count = 0; // of the table's ids that have a partition
        // The table's ids from the first to one past the last that were given a partition since it was empty: the ids
        // of a revision's netlist start wherever its earlier compiles left off, and the table grows to twice its size.
        std::pair<int, int> m_held = {0, 0};
        std::map<int, int> m_beyond;
    };

    /// What is saved.
    struct STATE {
        std::vector<BPM_PARTITION> partitions;
        ATOM_PARTITIONS partition_of_atom = {};
        BPM_PORT_GRAPH ports = {};
        BPM_COMPARISON_INFO comparison = {};

        template <class ARCHIVE>
        void serialize(ARCHIVE& archive)
        {
            archive(partitions);
            if constexpr (std::is_same_v<ARCHIVE, PDB_SEGMENT_WRITER>)
                partition_of_atom.save(archive);
            else
                partition_of_atom.load(archive);
            archive(ports, comparison);
        }
    };

    int checked(int partition) const
    {
        INTERNAL_ASSERT(partition >= 0 && partition < get_num_partitions());
        return partition;
    }

    const HDB_INSTANCE_NAME* find_name(const std::string& path) const
    {
        INTERNAL_ASSERT(m_cap_inst != nullptr);
        return m_cap_inst->get_rooted_at()->find_in_descendants(path);
    }

    std::vector<BPM_PARTITION> read_assignments() const
    {
        std::vector<BPM_PARTITION> partitions;
        for (const auto& [id, assigned] : assigned_partitions().get_partition_map()) {
            BPM_PARTITION& partition = partitions.emplace_back();
            partition.name = assigned->get_name();
            partition.parent = assigned->get_parent_id();
            partition.source = source_of(*assigned);
            partition.level = level_of(*assigned);
            partition.db_path = assigned->get_file_path(true);
            for (const std::string& path : assigned->get_short_hpaths()) {
                if (const HDB_INSTANCE_NAME* root = find_name(path))
                    partition.root_name_ids.push_back(root->get_id());
            }
        }
        return partitions;
    }

    void adopt(STATE state)
    {
        INTERNAL_ASSERT(m_cap_inst != nullptr);
        m_state = std::move(state);
        m_partition_of_root.clear();
        for (int partition = 0; partition < get_num_partitions(); ++partition) {
            for (const HDB_NAME_ID root : get_partition(partition).root_name_ids) {
                if (root >= m_partition_of_root.size())
                    m_partition_of_root.resize(std::size_t{root} + 1, BPM_OPEN);
                m_partition_of_root[root] = partition;
            }
        }
        m_partition_of_net.reset();
        if (m_netlist)
            update_ports();
    }

    int outer_partition_of(int partition) const
    {
        const int parent = get_partition(partition).parent;
        return parent == BPM_OPEN ? BPM_TOP_PARTITION : parent;
    }

    /// A logic cell that passes its first input on.
    CDB_ATOM_NODE* create_wire_atom(CDB_ATOM_OTERM& source, const HDB_INSTANCE_NAME* name)
    {
        CDB_ATOM_NODE* wire = m_netlist->create_node(CDB_ATOM_LCELL_COMB_ENUM, name);
        wire->set_hierarchy(source.get_my_node()->get_hierarchy());
        wire->set(CGA_LUTMASK_SUM, CDB_LUTMASK::imask(k_wire_lut_mask_inputs, 0));
        wire->create_input_term(DB_DATA_A)->insert_fanin(&source);
        wire->create_output_term(DB_COMB_OUT)->set_instance_name(name);
        return wire;
    }

    /// The port keeps the wire's input as its only terminal. A port of the same partition and type below a new
    /// source port on the wire's output takes over the terminals that the source drove through the port, and the ports
    /// that it fed, so that the port passes nothing through any more.
    void split_at_wire(int port, const CDB_ATOM_OTERM& source, CDB_ATOM_NODE& wire)
    {
        // The terminals on the ports that the port feeds stay on their ports, which hang below the new one.
        std::vector<CDB_ATOM_ITERM*> fanouts;
        get_boundary_port_fanouts(&source, port, &fanouts);
        std::vector<CDB_ATOM_ITERM*> on_port;
        for (CDB_ATOM_ITERM* input : get_boundary_port_iterms(port)) {
            if (input->get_source() == &source)
                on_port.push_back(input);
        }
        // A copy: adding a port may move the others.
        const BPM_PORT upper = get_port(port);
        const int lower = m_state.ports.add_port({.partition = upper.partition,
                                                  .type = upper.type,
                                                  .name_id = wire.get_instance_name_id(),
                                                  .outer_partition = upper.outer_partition,
                                                  .is_virtual = true});
        for (const int child : upper.fanouts)
            m_state.ports.set_parent(child, lower);
        CDB_ATOM_OTERM* wire_out = wire.get_output_term_by_type(DB_COMB_OUT);
        for (CDB_ATOM_ITERM* input : fanouts)
            wire_out->insert_fanout(input);
        for (CDB_ATOM_ITERM* input : on_port)
            m_state.ports.set_port(*input, lower);
        m_state.ports.set_port(*wire.get_input_term_by_type(DB_DATA_A), port);
        set_oterm_boundary_port(wire_out, lower);
    }

    int checked_port(int port) const
    {
        INTERNAL_ASSERT(port >= 0 && port < get_num_boundary_ports());
        return port;
    }

    void record_node_partition(int atom_id, int partition)
    {
        m_state.partition_of_atom.set(atom_id, checked(partition));
    }

    CDB_ATOM_NODE* atom_of(const BPM_TERMINAL& terminal) const
    {
        return m_netlist ? m_netlist->get_node_by_id(terminal.atom_id) : nullptr;
    }

    /// The partition whose logic a wire before the port belongs to: the one that the signal leaves there.
    int partition_left_at(int port) const
    {
        const BPM_PORT& record = get_port(port);
        return record.type == BPM_BOUNDARY_PORT_TYPE_INPUT ? record.outer_partition : record.partition;
    }

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    STATE m_state;
    std::optional<std::pair<std::string, STATE>> m_loaded; // with the file that it came from
    std::vector<int> m_partition_of_root; // by the name id of each root, BPM_OPEN for a name that is none
    mutable std::optional<std::map<std::string, int, std::less<>>> m_partition_of_net; // built when first asked
};

} // namespace

BPM_BOUNDARY_PORT_MANAGER* bpm_drl_boundary_port_manager_factory(CMP_FACADE* facade)
{
    auto* manager = new BPM_BOUNDARY_PORT_MANAGER_IMPL;
    if (facade) {
        const CDB_CHIP_DB_ENTRY* chip = CDB_CMP_ENTRY::get_chip_entry(facade->get_cap_instance());
        manager->set_cap_inst(facade->get_cap_instance());
        manager->set_netlist(chip ? chip->get_atom_netlist() : nullptr);
        s_active_manager = manager;
    }
    return manager;
}

void bpm_drl_boundary_port_manager_delete(BPM_BOUNDARY_PORT_MANAGER* manager)
{
    bpm_drl_boundary_port_manager_deactivate(manager);
    delete manager;
}

void bpm_drl_boundary_port_manager_deactivate(const BPM_BOUNDARY_PORT_MANAGER* manager)
{
    if (manager == s_active_manager)
        s_active_manager = nullptr;
}

BPM_BOUNDARY_PORT_MANAGER* bpm_drl_get_active_boundary_port_manager()
{
    return s_active_manager;
}
