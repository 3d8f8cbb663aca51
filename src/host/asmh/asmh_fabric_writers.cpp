#include "host/asmh/asmh_fabric_writers.h"

#include "comp/h/asmcc_bitfield_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/base/run_beside.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <algorithm>
#include <future>
#include <numeric>
#include <optional>
#include <ranges>
#include <span>

namespace {

constexpr DB_INPUT_PORT_TYPE k_lut_inputs[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F};

// A setting of a group that writes into the image, landed there as a field rather than appended to the list of bits
// that is landed after the writer's call: the same bits, with the same check against the marks. The writer's call
// then has no other bits in the list for them to come before or after.
void land_setting(const ASMDB_ARCH_GROUP_BASE& group, uint32_t instance, uint32_t setting)
{
    if (const std::optional<ASMDB_ARCH_GROUP_BASE::FIELD> field = group.select_field(instance, setting))
        ASM_MODEL::s_fullchip_bitfield->set_field(field->first_address, field->width, field->pattern);
}

// Bit n is the table's output when the cell's input i is bit i of n. The group's index says which table of the cell.
class ASMH_LUT_MASK : public ASM_ARCH_GROUP {
public:
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;

    int query_atom() override { return 1; }

    // Most atoms that the writer is shown hold no table of the group's index, so the table is asked for first: what
    // resolve_index would publish of an atom that lies in no block, the driver has published already.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        const auto mask = atom->get(static_cast<CGA_LUTMASK_DATA_ENUM>(m_asmdb_arch_group->get_index()));
        if (!mask)
            return;
        int32_t index = -1;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
        resolve_index(atom, &index, &block_type);
        if (index == -1)
            return;
        const CDB_LUTMASK table = absorb_inputs(*mask, atom);
        const uint32_t rows = std::max(m_asmdb_arch_group->get_desc().width, 1U << table.get_input_count());
        if (is_one_setting(rows)) {
            land_setting(*m_asmdb_arch_group, static_cast<uint32_t>(index), get_pattern(table, rows));
            return;
        }
        for (uint32_t row = 0; row < rows; ++row)
            mux_select(index, row, table.evaluate(row), streams);
    }

private:
    // A table that fills the group's bits is written as the setting of the whole group, its rows' bits from the
    // lowest: the same bits at the same addresses as row by row, with one look-up of where the group lies. A setting
    // of 32 bits or more, or a group whose settings are patterns of their own, is written row by row.
    static constexpr uint32_t k_most_rows_in_one_setting = 31;

    bool is_one_setting(uint32_t rows) const
    {
        const ASMDB_ARCH_GROUP_DESC& group = m_asmdb_arch_group->get_desc();
        return writes_to_image() && rows == group.width && rows <= k_most_rows_in_one_setting && group.patterns.empty();
    }

    // Row n reads the table's bit n modulo its rows, so the pattern is the table's bits repeated up to the group's
    // rows: doubled from the table's own, rather than read row by row.
    static uint32_t get_pattern(const CDB_LUTMASK& table, uint32_t rows)
    {
        constexpr uint32_t k_value_bits = 64;
        const uint32_t table_rows = 1U << table.get_input_count();
        uint64_t pattern = table.get_value();
        if (table_rows < k_value_bits)
            pattern &= (uint64_t{1} << table_rows) - 1;
        for (uint32_t repeated = table_rows; repeated < rows; repeated *= 2)
            pattern |= pattern << repeated;
        return static_cast<uint32_t>(pattern & ((uint64_t{1} << rows) - 1));
    }

    // The inputs of a cell have neither inverters nor ties. A cell has few inputs, so one look at each finds those of
    // the table for less than a search of the atom's inputs for each; the ports of a generic atom have names, which
    // only the search tells apart. No other atom's input has a name for the look to count: the netlist names an input
    // only through the generic view, and the database reader reads a name only for a generic atom's. Ties and
    // inversions of different inputs give the same table in any order.
    static CDB_LUTMASK absorb_inputs(CDB_LUTMASK mask, const CDB_ATOM_NODE* atom)
    {
        if (atom->is_generic()) {
            for (int input = 0; input < mask.get_input_count(); ++input)
                mask = absorb_input(mask, input, atom->get_input_term_by_type(k_lut_inputs[input]));
            return mask;
        }
        const auto lut_inputs = std::span(k_lut_inputs).first(static_cast<std::size_t>(mask.get_input_count()));
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const auto input = std::ranges::find(lut_inputs, iterm->get_port_type());
            if (input != lut_inputs.end() && iterm->get_literal_index() == 0)
                mask = absorb_input(mask, static_cast<int>(input - lut_inputs.begin()), iterm);
        }
        return mask;
    }

    static CDB_LUTMASK absorb_input(CDB_LUTMASK mask, int input, const CDB_ATOM_ITERM* iterm)
    {
        if (iterm && iterm->is_vcc_or_gnd())
            return mask.with_input_tied(input, iterm->is_logical_vcc());
        if (iterm && iterm->is_inverted())
            return mask.with_input_inverted(input);
        return mask;
    }
};

// The instance is the gid of a routing element. Its setting is the position, from 1 and by ascending gid, of its driver
// among the elements that can drive it; 0 leaves it undriven.
class ASMH_ROUTING_SELECT : public ASM_ARCH_GROUP {
public:
    // Room for every node of the routing at once: the list would otherwise be copied as it doubled, into fresh pages
    // each time, and an element of the routing is listed at most once. Elements in use that the check of the fit
    // found are taken as they are, with their drivers' places.
    ASMH_ROUTING_SELECT(const ASMDB_ARCH_GROUP_BASE* arch_group, std::size_t routing_nodes,
                        const ASMH_ROUTING_IN_USE* in_use)
        : ASM_ARCH_GROUP(arch_group), m_in_use(in_use && !in_use->elements.empty() ? in_use : nullptr)
    {
        if (!m_in_use)
            m_muxes.reserve(routing_nodes);
    }

    int query_beginning_of_phase() override { return 1; }
    int query_end_of_phase() override { return 1; }

    // A large routing's elements in use are listed, sorted out and sorted by gid on a thread of its own while the
    // phase visits the atoms, where the die has made every routing element, so that the questions of their kinds only
    // read it; the die is asked nothing there that may add to it. An element whose driver reaches everything in its
    // block would need the die's edges, so the thread leaves it, and those after it, to the end of the phase.
    void process_beginning_of_phase(ASMDB_SETTING_STREAMS&) override
    {
        const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
        const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
        const CDB_RE_NETLIST* routing = s_chip->get_re_netlist();
        if (graphs && graphs->get_route_info()->has_every_element() && routing &&
            routing->nodes().size() >= k_least_nodes_beside)
            m_sorting_beside = gen_start_beside([this, &die] {
                list_elements_in_use();
                if (sort_out_elements(die, false)) {
                    sort_by_gid(m_muxes);
                    m_sorted_out.sorted = true;
                }
            });
    }

    // A multiplexer's inputs are its fan-ins, which the device gives by ascending gid: a driver's position among them
    // is the setting.
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
        if (m_sorting_beside.valid())
            m_sorting_beside.get();
        else
            list_elements_in_use();
        if (!m_sorted_out.done)
            sort_out_elements(die, true);
        sort_muxes();
        const bool lands_bits = writes_to_image();
        if (!lands_bits)
            streams.bit_settings.reserve(streams.bit_settings.size() +
                                         m_muxes.size() * m_asmdb_arch_group->get_desc().width);
        // Elements handed over by the check of the fit come with their drivers' places.
        if (!m_in_use && !m_muxes.empty() && reads_fanouts(die))
            find_driver_places(die);
        DEV_GLOBAL_ID first_unresolved = m_strangers.empty() ? DEV_ILLEGAL_GLOBAL_ID : std::ranges::min(m_strangers);
        for (std::size_t mux = 0; mux < m_muxes.size(); ++mux) {
            const std::optional<uint32_t> position = find_driver_position(die, mux);
            if (!position)
                first_unresolved = std::min(first_unresolved, m_muxes[mux].gid);
            else if (lands_bits)
                land_setting(*m_asmdb_arch_group, m_muxes[mux].gid, *position + 1);
            else
                mux_select(m_muxes[mux].gid, *position + 1, streams);
        }
        if (first_unresolved != DEV_ILLEGAL_GLOBAL_ID)
            report_fault(first_unresolved, "is routed from an element that cannot drive it");
        m_muxes.clear();
        m_places = {};
        m_sorted_out = {};
    }

private:
    // An element in use and its driver, and the driver's place where the check of the fit found it: an element that
    // comes again with the same driver has the same place.
    using MUX = ASMH_ROUTING_IN_USE::ELEMENT;

    // A design uses few of the die's elements, so those in use are listed in the order of the routing's nodes rather
    // than filed by gid: in one walk of the routing at the end of the phase, where the driver would call the writer
    // for each element, and what the die tells of them is asked once all are known.
    void list_elements_in_use()
    {
        if (m_in_use) {
            m_muxes = m_in_use->elements;
            return;
        }
        for (const CDB_RE_NODE* node : s_chip->get_re_netlist()->nodes()) {
            if (!node->is_routing_resource())
                continue;
            const CDB_RE_NODE* source = node->get_source_node();
            const DEV_GLOBAL_ID gid = node->get_global_id();
            if (source && gid != DEV_ILLEGAL_GLOBAL_ID)
                m_muxes.push_back({.gid = gid, .driver = source->get_global_id()});
        }
    }

    // Of the elements in the order that they came, passes over the connections inside a block and moves those of which
    // the die lacks the element or its driver to the strangers. The routing reaches the die's elements in the order of
    // its nets, which on a large part lie all over the die's table of elements, so each driver is asked of the memory
    // a few elements before its kind is read, and the waits overlap; a die that still defers its elements finds those
    // of a routing of a few cells on demand, once.
    // Without `asks_edges`, it stops at the first element whose driver reaches everything in its block, and answers
    // whether it came to the end; with it, it goes on from there. Elements that the check of the fit handed over tell
    // what the die would.
    bool sort_out_elements(const DEV_DIE_INFO& die, bool asks_edges)
    {
        if (m_in_use) {
            sort_out_handed_elements(die);
            return true;
        }
        constexpr std::size_t k_ahead = 16; // as many as the memory fetches at once
        const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
        const DDKN_ROUTE_INFO* graph = graphs ? graphs->get_route_info() : nullptr;
        if (graph && graph->has_deferred_elements())
            graph = nullptr;
        const auto gids = static_cast<DEV_GLOBAL_ID>(die.get_num_global_ids());
        auto& [mux, kept, done, sorted] = m_sorted_out;
        for (; mux < m_muxes.size(); ++mux) {
            if (graph && mux + k_ahead < m_muxes.size())
                if (const DDKN_ROUTE_ELEMENT* driver = graph->get_route_element(m_muxes[mux + k_ahead].driver))
                    __builtin_prefetch(driver);
            const DEV_GLOBAL_ID gid = m_muxes[mux].gid, driver = m_muxes[mux].driver;
            if (has_unlisted_fanouts(die, driver)) {
                if (!asks_edges)
                    return false;
                // Such connections inside a block have no edge in the device's graph, and are the business of the
                // block's own writers.
                if (!has_edge(die, driver, gid))
                    continue;
            }
            if (gid >= gids || driver >= gids)
                m_strangers.push_back(gid);
            else
                m_muxes[kept++] = m_muxes[mux];
        }
        m_muxes.resize(kept);
        done = true;
        return true;
    }

    void sort_out_handed_elements(const DEV_DIE_INFO& die)
    {
        const auto gids = static_cast<DEV_GLOBAL_ID>(die.get_num_global_ids());
        std::size_t kept = 0;
        for (const MUX& mux : m_muxes) {
            if (mux.driver_reaches_block && !mux.is_edge)
                continue;
            if (mux.gid >= gids || mux.driver >= gids)
                m_strangers.push_back(mux.gid);
            else
                m_muxes[kept++] = mux;
        }
        m_muxes.resize(kept);
        m_sorted_out.done = true;
    }

    // By ascending gid, as the settings are written, each once. An element may come again with the same driver, but
    // not with another: its entries lie side by side, in the order that they came, and those with another driver
    // than the one before them are left.
    void sort_muxes()
    {
        if (!m_sorted_out.sorted)
            sort_by_gid(m_muxes);
        const auto repeats = std::ranges::unique(m_muxes);
        m_muxes.erase(repeats.begin(), repeats.end());
        const auto two_drivers = std::ranges::adjacent_find(m_muxes, {}, &MUX::gid);
        if (two_drivers != m_muxes.end())
            report_fault(two_drivers->gid, "has two drivers");
    }

    // A large design uses hundreds of thousands of elements, which a sort by comparison takes several times as long
    // for as one by the digits of their gids, from the lowest; each round keeps the order of the one before.
    static void sort_by_gid(std::vector<MUX>& muxes)
    {
        constexpr uint32_t k_digit_bits = 12;
        constexpr uint32_t k_digits = 1U << k_digit_bits;
        const uint32_t highest = muxes.empty() ? 0 : std::ranges::max(muxes, {}, &MUX::gid).gid;
        std::vector<MUX> sorted(muxes.size());
        for (uint32_t shift = 0; shift < 32 && highest >> shift != 0; shift += k_digit_bits) {
            const auto digit = [shift](const MUX& mux) { return mux.gid >> shift & (k_digits - 1); };
            std::vector<uint32_t> next(k_digits); // by digit: where its next entry goes
            for (const MUX& mux : muxes)
                ++next[digit(mux)];
            std::exclusive_scan(next.begin(), next.end(), next.begin(), uint32_t{0});
            for (const MUX& mux : muxes)
                sorted[next[digit(mux)]++] = mux;
            muxes.swap(sorted);
        }
    }

    // A die that has added its edges would build an index of every element's fan-ins, as large as the edges, to answer
    // for the few in use; while it defers them, it finds the fan-ins of the cells in use without adding them, unless
    // they are more than it finds so.
    bool reads_fanouts(const DEV_DIE_INFO& die) const
    {
        const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
        if (!graphs)
            return false;
        std::vector<DEV_GLOBAL_ID> in_use;
        in_use.reserve(m_muxes.size());
        for (const MUX& mux : m_muxes)
            in_use.push_back(mux.gid);
        return !graphs->get_route_info()->finds_fanins(in_use);
    }

    // The driver's place among the fan-ins of each multiplexer in use, found in one walk over every edge of the die,
    // which the check of the fit has most likely taken already.
    void find_driver_places(const DEV_DIE_INFO& die)
    {
        std::vector<DDKN_ROUTE_INFO::EDGE> edges;
        edges.reserve(m_muxes.size());
        for (const MUX& mux : m_muxes)
            edges.push_back({.from = mux.driver, .to = mux.gid});
        m_places = die.get_ddkn_die_info()->get_route_info()->find_fanin_places(edges);
    }

    std::optional<uint32_t> find_driver_position(const DEV_DIE_INFO& die, std::size_t mux) const
    {
        if (m_in_use)
            return m_muxes[mux].is_edge ? std::optional(m_muxes[mux].edges_below) : std::nullopt;
        if (!m_places.empty())
            return m_places[mux].is_edge ? std::optional(m_places[mux].edges_below) : std::nullopt;
        const std::span<const DEV_GLOBAL_ID> inputs = die.get_fanins(m_muxes[mux].gid);
        const auto input = std::ranges::lower_bound(inputs, m_muxes[mux].driver);
        if (input == inputs.end() || *input != m_muxes[mux].driver)
            return std::nullopt;
        return static_cast<uint32_t>(input - inputs.begin());
    }

    static bool has_edge(const DEV_DIE_INFO& die, DEV_GLOBAL_ID source, DEV_GLOBAL_ID destination)
    {
        const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
        if (!graphs || graphs->get_route_info()->finds_fanins(std::span(&destination, 1)))
            return std::ranges::binary_search(die.get_fanins(destination), source);
        const std::span<const DEV_GLOBAL_ID> fanouts = die.get_fanouts(source);
        return std::ranges::find(fanouts, destination) != fanouts.end();
    }

    // Asks the device once for each kind of element.
    bool has_unlisted_fanouts(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid)
    {
        const auto kind = static_cast<size_t>(die.get_element_enum(gid));
        if (kind >= m_unlisted_fanouts.size())
            m_unlisted_fanouts.resize(kind + 1, UNLISTED_FANOUTS::UNKNOWN);
        if (m_unlisted_fanouts[kind] == UNLISTED_FANOUTS::UNKNOWN) {
            const DEV_ELEMENT_DESC* desc = die.get_element_desc(gid);
            const bool has = desc && desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS);
            m_unlisted_fanouts[kind] = has ? UNLISTED_FANOUTS::YES : UNLISTED_FANOUTS::NO;
        }
        return m_unlisted_fanouts[kind] == UNLISTED_FANOUTS::YES;
    }

    [[noreturn]] static void report_fault(DEV_GLOBAL_ID gid, const char* fault)
    {
        INTERNAL_ERROR_FMT("Routing element {} {}", s_ddb_proxy->get_die_info()->get_location_name(gid), fault);
    }

    const ASMH_ROUTING_IN_USE* m_in_use;    // null where the die is asked
    std::vector<MUX> m_muxes;               // the elements in use and their drivers, as they came
    std::vector<DEV_GLOBAL_ID> m_strangers; // elements in use of which the device lacks the element or its driver
    // By multiplexer, where the die's edges were walked (find_driver_places).
    std::vector<DDKN_ROUTE_INFO::FANIN_PLACE> m_places;
    enum class UNLISTED_FANOUTS : uint8_t { UNKNOWN, NO, YES };
    std::vector<UNLISTED_FANOUTS> m_unlisted_fanouts; // by kind of element, as the device describes it
    // How far sort_out_elements has come: the next element to sort out, how many it kept, whether it came to the end,
    // and whether those kept are sorted by gid as well.
    struct SORTED_OUT {
        std::size_t next = 0;
        std::size_t kept = 0;
        bool done = false;
        bool sorted = false;
    };
    SORTED_OUT m_sorted_out;
    // Below this, the thread would cost about what it saves.
    static constexpr std::size_t k_least_nodes_beside = 8192;
    // Last, so that a run that ends early waits for the thread before the lists that it fills go.
    std::future<void> m_sorting_beside;
};

ASM_ARCH_GROUP* make_fabric_writer(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip,
                                   const ASMH_ROUTING_IN_USE* in_use)
{
    const CDB_RE_NETLIST* routing = chip ? chip->get_re_netlist() : nullptr;
    switch (arch_group->get_type()) {
    case ASMDB_AT_LUT_MASK: return new ASMH_LUT_MASK(arch_group);
    case ASMDB_AT_ROUTING_SELECT:
        return new ASMH_ROUTING_SELECT(arch_group, routing ? routing->nodes().size() : 0, in_use);
    default: return nullptr;
    }
}

} // namespace

ASM_ARCH_GROUP* asmh_search_for_fabric_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group,
                                                   const CDB_CHIP_DB_ENTRY* chip, const FIO_PATH*)
{
    return make_fabric_writer(arch_group, chip, nullptr);
}

ASMH_RUN::FACTORY asmh_make_fabric_factory(const ASMH_ROUTING_IN_USE& in_use)
{
    return [&in_use](const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip, const FIO_PATH*) {
        return make_fabric_writer(arch_group, chip, &in_use);
    };
}
