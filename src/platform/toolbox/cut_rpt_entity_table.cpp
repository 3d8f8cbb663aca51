// Resource utilization by entity.
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"
#include "platform/report/rdb_table.h"
#include "platform/toolbox/cut_core_registers.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr char k_table_name[] = "Resource Utilization by Entity";

struct COLUMN {
    const char* header;
    std::function<double(const CDB_ATOM_NODE*)> share_of;
    int decimals = 0;
};

bool is_virtual_pin(const CDB_ATOM_NODE* atom)
{
    return atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
}

bool has_lut(const CDB_ATOM_NODE* atom)
{
    return (atom->is_lcell() || atom->is_lcell_comb() || atom->is_mcell() || atom->is_lutram()) &&
           !is_virtual_pin(atom);
}

// A logic cell holds a lookup table, a register or both. A register counts as one of its own unless a lookup table
// shares its slot.
class LOGIC_CELLS {
public:
    LOGIC_CELLS(const CUT_RPT_ATOM_LOCATIONS& locations, const CDB_ATOM_NETLIST* netlist) : m_locations(locations)
    {
        if (!netlist)
            return;
        if (const auto by_slot = CUT_RPT_ATOM_LOCATIONS_MEMO::found_atoms_by_slot(locations, *netlist)) {
            mark_atoms_beside_luts(*by_slot, static_cast<std::size_t>(netlist->size()));
            return;
        }
        for (const CDB_ATOM_NODE* atom : netlist->nodes())
            if (const auto slot = locations.get_slot(atom); slot && has_lut(atom))
                m_slots_with_luts.push_back(*slot);
        // Sorted once and searched, where a tree would take a node of the heap for each lookup table.
        cut_rpt_stable_sort_by_slot(m_slots_with_luts, std::identity());
    }

    double share_of(const CDB_ATOM_NODE* atom) const
    {
        if (has_lut(atom))
            return 1;
        if (!cut_is_core_ff(atom) || is_virtual_pin(atom))
            return 0;
        return shares_slot_with_lut(atom) ? 0 : 1;
    }

private:
    bool shares_slot_with_lut(const CDB_ATOM_NODE* atom) const
    {
        if (m_beside_luts)
            return m_beside_luts->at(atom->get_id()) != 0;
        const auto slot = m_locations.get_slot(atom);
        return slot && std::ranges::binary_search(m_slots_with_luts, *slot);
    }

    // The atoms of a slot lie together in the order of the slots, and those without a lookup table of a slot that
    // has one are marked. They come in no order of their ids, so the table makes room for those of all `atoms`.
    void mark_atoms_beside_luts(const std::vector<CUT_RPT_ATOM_LOCATIONS_MEMO::PLACED_ATOM>& by_slot, std::size_t atoms)
    {
        m_beside_luts.emplace(0);
        m_beside_luts->reserve(atoms);
        for (auto first = by_slot.begin(); first != by_slot.end();) {
            auto next = first;
            bool slot_has_lut = false;
            for (; next != by_slot.end() && next->slot == first->slot; ++next)
                slot_has_lut |= has_lut(next->atom);
            if (slot_has_lut)
                for (; first != next; ++first)
                    if (!has_lut(first->atom))
                        (*m_beside_luts)[first->atom->get_id()] = 1;
            first = next;
        }
    }

    const CUT_RPT_ATOM_LOCATIONS& m_locations;
    // Either the slots that hold a lookup table, in order, or by atom id whether the atom shares its slot with one.
    std::vector<CUT_RPT_LOGIC_SLOT> m_slots_with_luts;
    std::optional<CDB_ATOM_MAP<std::uint8_t>> m_beside_luts;
};

std::vector<COLUMN> get_common_columns(const LOGIC_CELLS& logic_cells)
{
    return {{"Logic Cells", [&](const CDB_ATOM_NODE* atom) { return logic_cells.share_of(atom); }},
            {"Registers", CUT_RPT_UTILITY::get_registers_used_in_atom},
            {"Memory Bits", cut_get_memory_bits_in_atom},
            {"DSP Elements", CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom},
            {"Pins", &CDB_ATOM_NODE::is_pin},
            {"Virtual Pins", is_virtual_pin}};
}

class ENTITY_TABLE {
public:
    explicit ENTITY_TABLE(std::vector<COLUMN> columns) : m_columns(std::move(columns)), m_owner_shares(m_columns.size())
    {}

    std::unique_ptr<RDB_TABLE_OBJECT> build(const CMP_FACADE& facade)
    {
        RDB_ROW header = {"Compilation Hierarchy Node"};
        for (const COLUMN& column : m_columns)
            header.emplace_back(column.header);
        header.emplace_back("Full Hierarchy Name");
        auto table = rdb_create_table(k_table_name);
        table->add_row(std::move(header));

        const CDB_CHIP_DB_ENTRY* chip = facade.get_chip_entry();
        if (!chip || !chip->get_atom_netlist())
            return table;
        const HDB_INSTANCE_NAME* root = facade.get_cap_instance()->get_rooted_at();
        for (const CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes()) {
            const HDB_INSTANCE_NAME* name = atom->get_instance_name();
            count(atom, name && name->get_parent() ? name->get_parent() : root);
        }
        add_owner_to_levels();
        add_rows(*table, root, 0);
        return table;
    }

private:
    struct USE {
        double own = 0;
        double total = 0;
    };

    // An instance and the uses counted for it, made once an atom counts there: the table lists only the instances
    // that have some.
    struct LEVEL {
        const HDB_INSTANCE_NAME* instance;
        std::vector<USE>* uses = nullptr;
    };

    // A netlist lists the atoms of an instance together, so the levels of the last owner are kept, and its whole
    // shares are summed before they are added to each level: whole numbers add up the same in any order. A share of a
    // module is a fraction, which is added to the levels atom by atom, in the order of the netlist, as the rounding of
    // another order could show in the table.
    void count(const CDB_ATOM_NODE* atom, const HDB_INSTANCE_NAME* owner)
    {
        if (owner != m_owner)
            start_owner(owner);
        for (std::size_t column = 0; column < m_columns.size(); ++column) {
            const double share = m_columns[column].share_of(atom);
            if (!(share > 0))
                continue;
            if (has_whole_shares(m_columns[column]))
                m_owner_shares[column] += share;
            else
                add_to_levels(column, share);
        }
    }

    static bool has_whole_shares(const COLUMN& column) { return column.decimals == 0; }

    void start_owner(const HDB_INSTANCE_NAME* owner)
    {
        add_owner_to_levels();
        m_owner = owner;
        m_levels.clear();
        for (const HDB_INSTANCE_NAME* level = owner; level; level = level->get_parent())
            m_levels.push_back({level});
    }

    void add_owner_to_levels()
    {
        for (std::size_t column = 0; column < m_owner_shares.size(); ++column)
            if (m_owner_shares[column] > 0)
                add_to_levels(column, m_owner_shares[column]);
        std::ranges::fill(m_owner_shares, 0);
    }

    void add_to_levels(std::size_t column, double share)
    {
        for (LEVEL& level : m_levels) {
            if (!level.uses)
                level.uses = &m_uses.try_emplace(level.instance, m_columns.size()).first->second;
            USE& use = (*level.uses)[column];
            use.total += share;
            use.own += level.instance == m_owner ? share : 0;
        }
    }

    void add_rows(RDB_TABLE_OBJECT& table, const HDB_INSTANCE_NAME* instance, std::size_t depth) const
    {
        const auto uses = m_uses.find(instance);
        if (uses == m_uses.end())
            return;
        RDB_ROW row = {std::string(3 * depth, ' ').append(1, '|').append(instance->get_unit_name())};
        for (std::size_t column = 0; column < m_columns.size(); ++column) {
            const USE& use = uses->second[column];
            row.emplace_back(fmt::format("{0:.{2}f} ({1:.{2}f})", use.total, use.own, m_columns[column].decimals));
        }
        row.emplace_back(instance->get_hpath_to_root());
        table.add_row(std::move(row));
        for (const HDB_INSTANCE_NAME* child : instance->get_children())
            add_rows(table, child, depth + 1);
    }

    std::vector<COLUMN> m_columns;
    // A node's uses keep their place as the map grows, so the last owner's levels point at them.
    std::unordered_map<const HDB_INSTANCE_NAME*, std::vector<USE>> m_uses;
    const HDB_INSTANCE_NAME* m_owner = nullptr;
    std::vector<LEVEL> m_levels;
    std::vector<double> m_owner_shares; // of the whole shares' columns, by column, not yet added to the levels
};

} // namespace

std::unique_ptr<RDB_TABLE_OBJECT>
CUT_RPT_UTILITY::collect_entity_utilization_table(const CUT_RPT_ATOM_LOCATIONS& locations) const
{
    const CDB_CHIP_DB_ENTRY* chip = m_facade->get_chip_entry();
    const CDB_ATOM_NETLIST* netlist = chip ? chip->get_atom_netlist() : nullptr;
    const LOGIC_CELLS logic_cells(locations, netlist);
    return ENTITY_TABLE(get_common_columns(logic_cells)).build(*m_facade);
}

std::unique_ptr<RDB_TABLE_OBJECT>
CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(const CUT_RPT_ATOM_LOCATIONS& locations) const
{
    const CDB_CHIP_DB_ENTRY* chip = m_facade->get_chip_entry();
    const CDB_ATOM_NETLIST* netlist = chip ? chip->get_atom_netlist() : nullptr;
    std::map<std::pair<int, int>, int> atoms_in_module;
    if (netlist)
        for (const CDB_ATOM_NODE* atom : netlist->nodes())
            if (const auto slot = locations.get_slot(atom))
                ++atoms_in_module[{slot->lab, slot->module}];

    const auto share_of_module = [&](const CDB_ATOM_NODE* atom) {
        const auto slot = locations.get_slot(atom);
        return slot ? 1.0 / atoms_in_module.at({slot->lab, slot->module}) : 0.0;
    };
    const LOGIC_CELLS logic_cells(locations, netlist);
    std::vector<COLUMN> columns = get_common_columns(logic_cells);
    columns.insert(columns.begin(), {"ALMs", share_of_module, 1});
    return ENTITY_TABLE(std::move(columns)).build(*m_facade);
}
