#include "platform/timing/dtm_atom_node.h"

#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <array>
#include <cstddef>

// At the slow corner, for a rising output.
struct DTM_ATOM_NODE::ROW {
    CDB_ATOM_BASIC_TYPE kind;
    int combinational;
    int clock_to_output;
    int setup;
    int hold;
};

namespace {

constexpr int k_fast_corner_percent = 60;
constexpr int k_falling_output_percent = 90;
constexpr int k_dedicated_output_delay = 60; // a step of a carry or cascade chain
constexpr int k_pll_delay_per_output = 10;

constexpr DB_INPUT_PORT_TYPE k_clock_ports[] = {
    DB_CLOCK,           DB_CLOCK0,           DB_CLOCK1,          DB_CLOCK2,           DB_CLOCK3,
    DB_IN_CLOCK,        DB_OUT_CLOCK,        DB_CLOCK_HIGH,      DB_CLOCK_LOW,        DB_CLOCK_N,
    DB_PORT_A_IN_CLOCK, DB_PORT_A_OUT_CLOCK, DB_PORT_B_IN_CLOCK, DB_PORT_B_OUT_CLOCK,
};

// Whether a port type is one of the clock ports, by its value: asked of every input of a design.
constexpr auto k_is_clock_port = [] {
    std::array<bool, std::ranges::max(k_clock_ports) + 1> table{};
    for (const DB_INPUT_PORT_TYPE port : k_clock_ports)
        table[port] = true;
    return table;
}();

bool is_clock_port(DB_INPUT_PORT_TYPE port)
{
    return port >= 0 && static_cast<std::size_t>(port) < k_is_clock_port.size() && k_is_clock_port[port];
}

// Cells are timed by their output transition alone. With no second transition given, the first names the output's.
int for_transition(int rising_delay, DTM_NODE_ENUM from, DTM_NODE_ENUM to)
{
    const bool falls = (to == DTM_ANY_TRANSITION ? from : to) == DTM_FALL;
    return falls ? rising_delay * k_falling_output_percent / 100 : rising_delay;
}

} // namespace

// The port answers for most inputs, without a look at their atom.
bool dtm_is_clock_input(const CDB_ATOM_ITERM* iterm)
{
    if (!is_clock_port(iterm->get_port_type()))
        return false;
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    return !atom->is_clkbuf() && !atom->is_pll();
}

int dtm_scale_to_corner(int slow_delay, dat_timing_models model)
{
    return model == DAT_FAST_MODEL ? slow_delay * k_fast_corner_percent / 100 : slow_delay;
}

const DTM_ATOM_NODE::ROW& DTM_ATOM_NODE::find_row(const CDB_ATOM_NODE* atom)
{
    // clang-format off
    static constexpr ROW rows[] = {
        // kind               comb   tco  setup  hold
        {CDB_KIND_LCELL_COMB,  300,  200,    80,   40},
        {CDB_KIND_LCELL,       300,  200,    80,   40},
        {CDB_KIND_FF,          200,  200,    80,   40},
        {CDB_KIND_LCELL_FF,    200,  200,    80,   40},
        {CDB_KIND_LUTRAM,      500,  600,   150,   60},
        {CDB_KIND_RAM,        2200, 2200,   250,  100},
        {CDB_KIND_MAC_MULT,   2400, 2000,   200,   80},
        {CDB_KIND_MAC_OUT,     400,  300,   200,   80},
        {CDB_KIND_MAC,        2800, 2000,   200,   80},
        {CDB_KIND_IO_IBUF,     700,  700,   100,   50},
        {CDB_KIND_IO_OBUF,    1800, 1800,   100,   50},
        {CDB_KIND_IO_PAD,        0,    0,     0,    0},
        {CDB_KIND_PIN,         700,  900,  1800,   50},
        {CDB_KIND_CLKBUF,      150,  150,    50,   20},
        {CDB_KIND_PLL,         400,  400,   100,   50},
    };
    static constexpr ROW other_block = {CDB_KIND_NONE, 500, 500, 150, 60};
    // clang-format on
    const auto row = std::ranges::find_if(rows, [&](const ROW& row) { return atom->is_kind(row.kind); });
    return row != std::end(rows) ? *row : other_block;
}

DTM_ATOM_NODE::DTM_ATOM_NODE(const CDB_ATOM_NODE* atom, dat_timing_models model)
    : m_type(&atom->get_type_info()), m_row(&find_row(atom)), m_model(model)
{}

bool DTM_ATOM_NODE::has_port(auto port) const
{
    return m_type->accepts_any_port || m_type->find_port(port);
}

int DTM_ATOM_NODE::get_output_delay(DB_OUTPUT_PORT_TYPE output) const
{
    const WYS_PORT* port = m_type->find_port(output);
    int delay = m_row->combinational;
    if (port && port->has(WYS_PORT::REGISTERED))
        delay = m_row->clock_to_output;
    else if (port && port->has(WYS_PORT::DEDICATED) &&
             (m_type->kinds[CDB_KIND_LCELL_COMB] || m_type->kinds[CDB_KIND_LCELL]))
        delay = k_dedicated_output_delay;
    return dtm_scale_to_corner(delay, m_model);
}

int DTM_ATOM_NODE::get_setup_time() const
{
    return dtm_scale_to_corner(m_row->setup, m_model);
}

int DTM_ATOM_NODE::get_hold_time() const
{
    return dtm_scale_to_corner(m_row->hold, m_model);
}

int DTM_ATOM_NODE::get_p2p_delay(DB_INPUT_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output, DTM_ENUM arc, DTM_NODE_ENUM from,
                                 DTM_NODE_ENUM to) const
{
    if (arc >= DTM_PLL_CLOCK_0)
        return get_pll_clock_output_delay(input, output, arc - DTM_PLL_CLOCK_0, to);
    if (!has_port(input) || !has_port(output))
        return CDB_ILLEGAL_TSM_DELAY;
    return for_transition(get_output_delay(output), from, to);
}

int DTM_ATOM_NODE::get_buried_port_delay(DB_INPUT_PORT_TYPE input, DB_BURIED_PORT_TYPE, DTM_ENUM, DTM_NODE_ENUM from,
                                         DTM_NODE_ENUM to) const
{
    // All the registers inside a block have the same setup time.
    return has_port(input) ? for_transition(get_setup_time(), from, to) : CDB_ILLEGAL_TSM_DELAY;
}

int DTM_ATOM_NODE::get_pll_clock_output_delay(DB_INPUT_PORT_TYPE, DB_OUTPUT_PORT_TYPE, int index,
                                              DTM_NODE_ENUM transition) const
{
    // Every clock input reaches every counter, and the counters lie in a row.
    const int delay = dtm_scale_to_corner(m_row->combinational + index * k_pll_delay_per_output, m_model);
    return for_transition(delay, transition, transition);
}
