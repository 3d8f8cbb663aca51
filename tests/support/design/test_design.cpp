/*
 * Builds a random netlist from a shape, sends it through the placer and router, and checks the
 * layout that comes out. GENERATOR makes clocks and logic cells first, hangs chains, memories and
 * multipliers on them, and fills the remaining LUT inputs last; its methods share one list of
 * cells and one random generator. Placement and routing store their results behind the same
 * TEST_NETLIST, where the layout check reads them, so the three functions are called in that
 * order. GRAPH_RULES tells the routing validator which connections the current device has.
 */
#include "support/design/test_design.h"

#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_placer.h"
#include "host/place_route/pnr_router.h"

#include "platform/base/random.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include <chrono>

namespace {

// A block of n logic cells has about n to this power connections to the rest.
constexpr double k_rent_exponent = 0.55;

class GENERATOR {
public:
    // Keeps references to both arguments, so the object must not outlive them;
    // test_generate_design uses it within one statement.
    GENERATOR(const TEST_NETLIST& design, const TEST_DESIGN_SHAPE& shape)
        : m_design(design), m_shape(shape), m_random(shape.seed), m_cells(shape.logic_cells)
    {}

    void generate()
    {
        // The clocks come first because add_cells wires each register to one of m_clocks as it
        // creates it.
        for (int i = 0; i < m_shape.clocks; ++i) {
            const std::string name = fmt::format("clk{}", i);
            m_clocks.push_back(m_design.out(m_design.clock_buffer(name + "~buffer", m_design.input_pin(name).signal)));
        }
        add_cells();
        // All signals that must find a reader are fed before the fill loop below, which uses up
        // the wanted inputs and would leave feed none to find.
        for (int i = 0; i < m_shape.inputs; ++i)
            feed(spread(i, m_shape.inputs), m_design.input_pin(fmt::format("in{}", i)).signal);
        // Chains start logic_cells / carry_chains apart, about 173 cells for 5200 and 30. A
        // chain_length above that distance would make chains overlap and the last one run past
        // m_cells.
        for (int i = 0; i < m_shape.carry_chains; ++i)
            add_chain(i * m_shape.logic_cells / m_shape.carry_chains);
        for (int i = 0; i < m_shape.rams; ++i)
            add_ram(fmt::format("ram{}", i), spread(i, m_shape.rams));
        for (int i = 0; i < m_shape.multipliers; ++i)
            add_multiplier(fmt::format("product{}", i), spread(i, m_shape.multipliers), i % 3 == 0 ? 18 : 9);
        for (int cell = 0; cell < m_shape.logic_cells; ++cell)
            while (m_cells[cell].used_inputs < m_cells[cell].wanted_inputs)
                feed(cell, source_near(cell));
        for (int i = 0; i < m_shape.outputs; ++i)
            m_design.output_pin(fmt::format("out{}", i), m_cells[spread(i, m_shape.outputs)].output);
    }

private:
    // `output` is what readers connect to: the register's output when there is a register, else
    // the LUT's. The two counts cover data inputs only, not the carry input.
    struct CELL {
        CDB_ATOM_NODE* lut;
        CDB_ATOM_OTERM* output;
        bool is_registered;
        int wanted_inputs;
        int used_inputs;
    };

    // The middle of the index-th of `count` equal stretches: for 100 cells and a count of 4 it
    // gives 12, 37, 62 and 87.
    int spread(int index, int count) const { return (2 * index + 1) * m_shape.logic_cells / (2 * count); }
    CDB_ATOM_OTERM* clock_at(int cell) const { return m_clocks[cell * m_shape.clocks / m_shape.logic_cells]; }

    void add_cells()
    {
        for (int index = 0; CELL & cell : m_cells) {
            // The sources are null here; feed and the chains connect the real ones later.
            cell.lut = m_design.lut(fmt::format("lut{}", index), std::vector<CDB_ATOM_OTERM*>(m_shape.lut_inputs));
            cell.output = m_design.out(cell.lut);
            // The first cell has nothing before it to read, except itself through a register.
            cell.is_registered = index == 0 || m_random.get_rand() % 100 < m_shape.registered_percent;
            // The LUT's output feeds the register and is then replaced by the register's, so later
            // readers see the registered signal.
            if (cell.is_registered)
                cell.output = m_design.out(m_design.ff(fmt::format("reg{}", index), cell.output, clock_at(index)));
            cell.wanted_inputs = m_shape.lut_inputs - m_random.get_rand() % 2;
            ++index;
        }
    }

    // A register anywhere, or a logic cell before this one.
    CDB_ATOM_OTERM* source_near(int cell)
    {
        // Ends because cell 0 is always registered and so remains a legal source for every cell.
        for (;;) {
            // Adding 1.0 keeps the chance above zero, where the negative power below would be
            // infinite.
            const double chance = (m_random.get_rand() + 1.0) / (1u << 31);
            // The exponent is 1 / (0.55 - 1), about -2.22: a chance of 1 gives distance 0, 0.5
            // gives about 3.7 and 0.1 about 166.
            const double distance = std::pow(chance, 1 / (k_rent_exponent - 1)) - 1;
            const double source = m_random.get_rand() % 2 ? cell + distance : cell - distance;
            // The range is tested before the conversion to int, which a far-off value would not
            // survive. Reading backwards is free, while reading itself or a later cell needs a
            // register, which breaks the loop: for cell 10, 9.7 means cell 9, but 10.3 means cell
            // 10 itself.
            if (source >= 0 && source < m_shape.logic_cells && (source < cell || m_cells[int(source)].is_registered))
                return m_cells[int(source)].output;
        }
    }

    // Takes the first cell from `cell` on that has an input left.
    void feed(int cell, CDB_ATOM_OTERM* source)
    {
        // Wraps around at the end of the design, so some cell must still have a free input or the
        // search does not end.
        while (m_cells[cell].used_inputs == m_cells[cell].wanted_inputs)
            cell = (cell + 1) % m_shape.logic_cells;
        // Inputs are taken in order from DB_DATA_A up, which needs consecutive port values.
        const auto port = static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + m_cells[cell].used_inputs++);
        m_cells[cell].lut->get_input_term_by_type(port)->insert_fanin(source);
    }

    void add_chain(int first)
    {
        for (int cell = first + 1; cell < first + m_shape.chain_length; ++cell) {
            m_design.connect(m_design.out(m_cells[cell - 1].lut, DB_CARRY_OUT), m_cells[cell].lut, DB_CARRY_IN);
            // Chain cells want just two data inputs, but never fewer than they already have: feed
            // compares the two counts for equality and would pass over the limit if used_inputs
            // were the larger.
            m_cells[cell].wanted_inputs = std::max(2, m_cells[cell].used_inputs);
        }
    }

    void connect_bus(int cell, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int width)
    {
        for (int bit = 0; bit < width; ++bit)
            m_design.connect(source_near(cell), atom, port, bit);
    }

    void feed_results(int cell, const CDB_ATOM_NODE* atom)
    {
        for (CDB_ATOM_OTERM* output : atom->oterms())
            feed(cell++ % m_shape.logic_cells, output);
    }

    void add_ram(const std::string& name, int cell)
    {
        constexpr int width = 8;
        CDB_ATOM_NODE* ram = m_design.ram(name, width, width);
        m_design.connect(clock_at(cell), ram, DB_CLOCK0);
        connect_bus(cell, ram, DB_PORT_A_ADDRESS, width);
        connect_bus(cell, ram, DB_PORT_A_DATA_IN, width);
        connect_bus(cell, ram, DB_PORT_A_WRITE_ENABLE, 1);
        feed_results(cell, ram);
    }

    void add_multiplier(const std::string& name, int cell, int width)
    {
        // The clock goes to the atom that holds the result, the operands to the atom that drives
        // its DB_DATA_A.
        CDB_ATOM_NODE* result = m_design.multiplier(name, width);
        m_design.connect(clock_at(cell), result, DB_CLOCK);
        connect_bus(cell, result->get_source_node(DB_DATA_A), DB_DATA_A, width);
        connect_bus(cell, result->get_source_node(DB_DATA_A), DB_DATA_B, width);
        feed_results(cell, result);
    }

    const TEST_NETLIST& m_design;
    const TEST_DESIGN_SHAPE& m_shape;
    // All choices draw from this generator in turn, so adding or reordering a draw changes the
    // designs that existing seeds give.
    GEN_RAND m_random;
    std::vector<CELL> m_cells;
    std::vector<CDB_ATOM_OTERM*> m_clocks;
};

class GRAPH_RULES : public CDB_RE_NETLIST_VALIDATOR_INTERFACE {
public:
    bool requires_complete_routing() const override { return true; }
    bool requires_driven_elements() const override { return true; }
    bool allows_antennas() const override { return false; }
    bool requires_unique_global_ids() const override { return true; }
    int get_max_fanout(const CDB_RE_NODE*) const override { return 0; }

    bool is_connection_legal(const CDB_RE_NODE* source, const CDB_RE_NODE* destination) const override
    {
        const DDKN_ROUTE_ELEMENT& from = *m_die.get_route_info()->get_route_element(source->get_global_id());
        const bool reaches_whole_block =
            m_die.get_element_desc(source->get_global_id())->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS);
        // Either the device's graph lists the edge, or the source's kind reaches its whole block
        // without listing it; then the destination must belong to the source's own grid cell.
        return m_die.get_route_info()->find_fanout_edge(source->get_global_id(), destination->get_global_id()) >= 0 ||
               (reaches_whole_block &&
                pnr_line_cell_of(m_die, destination->get_global_id()) == std::pair(from.get_x(), from.get_y()));
    }

private:
    const DDKN_DIE_INFO& m_die = *DMGR_UTILITY::get_current_device()->get_die_info()->get_ddkn_die_info();
};

} // namespace

void test_generate_design(const TEST_NETLIST& design, const TEST_DESIGN_SHAPE& shape)
{
    GENERATOR(design, shape).generate();
}

std::string test_place_and_route(const TEST_NETLIST& design, int* attempts, double* placer_seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const DEV_DEVICE& device = *DMGR_UTILITY::get_current_device();
    PNR_PROBLEM problem{.netlist = design.netlist()};
    PNR_PLACEMENT placement;
    // Each repeat packs one step tighter, and the last placement is kept whether it succeeded or
    // not.
    while ((placement = pnr_place(device, problem)).tighter_packing_may_help)
        ++problem.tightness;
    if (attempts)
        *attempts = problem.tightness + 1;
    // Both results are written before the failure check, so a caller gets them for a failed
    // placement too. The time covers all attempts but no routing.
    if (placer_seconds)
        *placer_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!placement.succeeded())
        return placement.failure;
    // The router is not handed the placement, so the atoms must carry their sites before it is
    // called.
    for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
        TEST_NETLIST::place(atom, placement.sites.at(atom->get_id()));
    return pnr_route(device, *design.netlist(), *design.routing()).failure;
}

std::string test_find_layout_fault(const TEST_NETLIST& design)
{
    std::set<std::uint32_t> sites;
    // An insert that adds nothing means that an earlier atom holds the site; the later of the two
    // is named.
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        if (!atom->is_placed() || !sites.insert(atom->get_location_index()).second)
            return atom->get_string_hpath() + " has no site of its own";
    std::string fault = design.routing()->has_nodes() ? "" : "nothing is routed";
    const GRAPH_RULES rules;
    cdb_re_validate_re_netlist(design.routing(), &rules, &fault);
    return fault;
}
