#include "platform/partition_ports/bpm_boundary_port_manager.h"

#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_port_graph.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_segment.h"
#include "platform/project/idu_partition.h"

template <class ARCHIVE>
void serialize(ARCHIVE& archive, BPM_PARTITION& partition)
{
    archive(partition.name, partition.parent, partition.root_name_ids, partition.kind, partition.source,
            partition.level, partition.post_fit_device, partition.tiles.num_tiles,
            partition.tiles.locked_to_high_speed);
}

namespace {

constexpr PDB_SEGMENT_INFO k_segment = {"partition boundaries", ".bpm", 1};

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

BPM_PARTITION_SOURCE source_of(const IDU_PARTITION& partition)
{
    const e_IDU_NETLIST_TYPE type = partition.get_effective_netlist_type();
    if (partition.get_is_imported() || type == IDU_NETLIST_TYPE_POST_FIT || type == IDU_NETLIST_TYPE_EMPTY)
        not_yet_supported("imported, post-fit and empty partitions");
    return type == IDU_NETLIST_TYPE_POST_SYNTHESIS ? BPM_PARTITION_SOURCE_POST_SYNTHESIS
                                                   : BPM_PARTITION_SOURCE_DESIGN_FILES;
}

class BPM_BOUNDARY_PORT_MANAGER_IMPL final : public BPM_BOUNDARY_PORT_MANAGER {
public:
    void set_cap_inst(HDB_CMP_ACTION_PT_INSTANCE* cap_inst) override { m_cap_inst = cap_inst; }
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
        INTERNAL_ASSERT(m_netlist != nullptr);
        m_graph.update(*m_netlist, *this);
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
        for (const CDB_ATOM_NODE* atom : *m_netlist) {
            if (const int partition = get_node_partition(atom); partition != BPM_OPEN)
                set_node_partition(atom->get_id(), partition);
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

    int get_num_partitions() const override { return static_cast<int>(m_state.partitions.size()); }
    const BPM_PARTITION& get_partition(int partition) const override { return m_state.partitions[checked(partition)]; }
    BPM_PARTITION& edit_partition(int partition) override { return m_state.partitions[checked(partition)]; }

    const IDU_PARTITION* get_idu_partition(int partition) const override
    {
        return assigned_partitions().get_partition_by_name(get_partition_name(partition));
    }

    bool set_partition_source(int partition, std::string_view text) override
    {
        BPM_PRESERVATION_LEVEL& level = edit_partition(partition).level;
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
        if (const auto found = m_state.partition_of_atom.find(atom->get_id()); found != m_state.partition_of_atom.end())
            return found->second;
        HDB_NAME_ID name_id = atom->get_instance_name_id();
        if (name_id == HDB_NO_NAME_ID && atom->get_preferred_oterm())
            name_id = atom->get_preferred_oterm()->get_instance_name_id();
        for (const HDB_INSTANCE_NAME* name = m_cap_inst->get_instance_name(name_id); name; name = name->get_parent()) {
            if (const auto found = m_partition_of_root.find(name->get_id()); found != m_partition_of_root.end())
                return found->second;
        }
        return BPM_OPEN;
    }

    int get_node_partition(int atom_id) const override
    {
        if (const CDB_ATOM_NODE* atom = m_netlist ? m_netlist->get_node_by_id(atom_id) : nullptr)
            return get_node_partition(atom);
        const auto found = m_state.partition_of_atom.find(atom_id);
        return found == m_state.partition_of_atom.end() ? BPM_OPEN : found->second;
    }

    void set_node_partition(int atom_id, int partition) override
    {
        m_state.partition_of_atom[atom_id] = checked(partition);
    }

    int get_num_boundary_ports() const override { return static_cast<int>(m_graph.get_ports().size()); }

    const BPM_PORT& get_port(int port) const override
    {
        INTERNAL_ASSERT(port >= 0 && port < get_num_boundary_ports());
        return m_graph.get_ports()[port];
    }

    int get_iterm_boundary_port(const CDB_ATOM_ITERM* input) const override { return m_graph.get_port(*input); }
    int get_oterm_boundary_port(const CDB_ATOM_OTERM* output) const override { return m_graph.get_port(*output); }

    void set_iterm_boundary_port(const CDB_ATOM_ITERM* input, int port) override { m_graph.set_port(*input, port); }

    void replace_oterm(const CDB_ATOM_OTERM* old_output, const CDB_ATOM_OTERM* new_output) override
    {
        m_graph.replace_driver(*old_output, *new_output);
    }

    void remove_node(const CDB_ATOM_NODE* atom) override
    {
        m_graph.forget_terminals(*atom);
        m_state.partition_of_atom.erase(atom->get_id());
    }

private:
    /// What is saved. The ports follow from it.
    struct STATE {
        std::vector<BPM_PARTITION> partitions;
        std::map<int, int> partition_of_atom = {};

        template <class ARCHIVE>
        void serialize(ARCHIVE& archive)
        {
            archive(partitions, partition_of_atom);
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
            for (const HDB_NAME_ID root : get_partition(partition).root_name_ids)
                m_partition_of_root[root] = partition;
        }
        m_graph = {};
        update_ports();
    }

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    STATE m_state;
    std::optional<std::pair<std::string, STATE>> m_loaded; // with the file that it came from
    std::unordered_map<HDB_NAME_ID, int> m_partition_of_root;
    BPM_PORT_GRAPH m_graph;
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
    if (manager == s_active_manager)
        s_active_manager = nullptr;
    delete manager;
}

BPM_BOUNDARY_PORT_MANAGER* bpm_drl_get_active_boundary_port_manager()
{
    return s_active_manager;
}
