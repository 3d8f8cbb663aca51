// Sharing a block's clock, enable and clear lines among its atoms. A routed signal has the one line that it arrives on.
// A constant takes any free line, and gives way when a routed signal needs that. A clock and its enable always have
// lines of the same number.
#include "comp/asmmac/asmmac_single_model.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;

// Gives the connected clock, enable and clear bits of an atom their physical lines, and leaves the
// bit-to-line maps in static members that the register recording reads. A routed bit is looked up
// by the row it comes from, and a constant is placed by search. When a routed signal finds a
// constant on its line, the constant moves and renumber_line rewrites its number in the maps,
// registers and selects. So cache_register_controls has to run before an atom's registers are
// recorded, and store_line_maps before the next atom.
constexpr const char* k_illegal_control = "Illegal register control";

// Bit `kept` of the port is the one that takes the line over.
void renumber_map(MAC_LINE_MAP& map, int32_t from, int32_t to, uint32_t kept = k_mac_none)
{
    for (uint32_t bit = 0; bit < map.size(); ++bit)
        if (bit != kept && map[bit] == from)
            map[bit] = to;
}

bool is_clock_select(MAC_REG_CONTROL_TYPE kind)
{
    using enum MAC_REG_CONTROL_TYPE;
    return kind == IREG_CLK || kind == PREG_CLK || kind == OREG_CLK;
}

} // namespace

void ASM_SINGLE_MAC_MODEL::cache_register_controls(ATOM atom, int block_y)
{
    const size_t size = std::max<size_t>(
        {k_mac_max_logical_lines, control_lines(CE).size(), control_lines(CLK).size(), control_lines(CLR).size()});
    // -1 marks a bit without a line, so a clock and an enable that are both unconnected pass the
    // comparison below.
    for (MAC_LINE_MAP* map :
         {&s_ce_logical_to_physical_map, &s_clk_logical_to_physical_map, &s_clr_logical_to_physical_map})
        map->assign(size, -1);

    // Enables must go first: a clock found beside a displaced enable is taken for the old
    // constant's, not for this atom's.
    cache_register_control(CE, atom, DB_CLOCK_ENABLE, s_ce_logical_to_physical_map, block_y);
    cache_register_control(CLK, atom, DB_CLOCK, s_clk_logical_to_physical_map, block_y);
    cache_register_control(CLR, atom, DB_CLEAR, s_clr_logical_to_physical_map, block_y);
    for (uint32_t bit = 0; bit < control_lines(CE).size(); ++bit)
        INTERNAL_ASSERT_TEXT(s_ce_logical_to_physical_map[bit] == s_clk_logical_to_physical_map[bit],
                             k_illegal_control);
}

void ASM_SINGLE_MAC_MODEL::cache_register_control(MAC_INPUT_PORT_TYPE kind, ATOM atom, DB_INPUT_PORT_TYPE port,
                                                  MAC_LINE_MAP& map, int block_y)
{
    for (uint32_t bit = 0; bit < control_lines(kind).size(); ++bit) {
        SIGNAL signal;
        if (!probe_db_input(signal, atom, port, bit))
            continue;

        // A constant clock or enable follows its partner.
        SIGNAL leader = signal;
        DB_INPUT_PORT_TYPE leader_port = port;
        if (!signal.source_oterm && kind != CLR) {
            leader = {};
            leader_port = kind == CLK ? DB_CLOCK_ENABLE : DB_CLOCK;
            const bool has_partner = probe_db_input(leader, atom, leader_port, bit);
            INTERNAL_ASSERT_TEXT(has_partner, "Illegal signal usage");
        }

        if (leader.source_oterm) {
            map[bit] = look_up_register_control_physical_index(leader.get_source(), leader_port, block_y);
            assign_register_control_to_cache(signal, kind, map[bit], bit);
        } else if (kind == CLR) {
            map[bit] = assign_const_clr_to_cache(signal);
        } else {
            // The clock pass finds the pair that the enable pass placed, and so gets the same
            // line.
            map[bit] = kind == CLK ? assign_const_clk_and_ce_to_cache(signal, leader)
                                   : assign_const_clk_and_ce_to_cache(leader, signal);
        }
    }
}

uint32_t ASM_SINGLE_MAC_MODEL::look_up_register_control_physical_index(const CDB_RE_NODE* source,
                                                                       DB_INPUT_PORT_TYPE port, int block_y) const
{
    // A source below block_y wraps to a huge offset, which the table has to contain or the look-up
    // fails.
    const uint32_t row_offset = asmmac_get_location(source)[DEV_LOCATION_Y] - block_y;
    for (const MAC_SECONDARY_INPUT_INTERFACE& input : m_secondary_inputs)
        if (input.port_type == static_cast<uint32_t>(port) && input.row_offset == row_offset)
            return input.physical_line;
    INTERNAL_ERROR("Illegal connection");
}

uint32_t ASM_SINGLE_MAC_MODEL::assign_const_clk_and_ce_to_cache(const SIGNAL& clk_signal, const SIGNAL& ce_signal)
{
    // Only a wholly constant pair can move. Displacing the enable of a routed clock stops here.
    INTERNAL_ASSERT(clk_signal.is_used && (clk_signal.source_oterm == NULL));
    INTERNAL_ASSERT(ce_signal.is_used && (ce_signal.source_oterm == NULL));
    uint32_t free_line = k_mac_none;
    for (uint32_t line = 0; line < control_lines(CLK).size(); ++line) {
        if (control_line(CLK, line) == clk_signal && control_line(CE, line) == ce_signal)
            return line;
        // Both halves must be free, because a line may hold an enable whose clock comes only in
        // the next pass. The lowest free line wins: of 1 and 3, it is 1.
        if (!control_line(CLK, line).is_used && !control_line(CE, line).is_used)
            free_line = std::min(free_line, line);
    }
    INTERNAL_ASSERT_TEXT(free_line != k_mac_none, k_illegal_control);
    control_line(CLK, free_line) = clk_signal;
    control_line(CE, free_line) = ce_signal;
    return free_line;
}

uint32_t ASM_SINGLE_MAC_MODEL::assign_const_clr_to_cache(const SIGNAL& signal)
{
    // The search for the same constant starts at one end, and ends with the free line nearest the other.
    const std::span<SIGNAL> lines = control_lines(CLR);
    uint32_t free_line = k_mac_none;
    for (uint32_t step = 0; step < lines.size(); ++step) {
        const uint32_t line = fills_constant_clears_upwards() ? lines.size() - 1 - step : step;
        if (lines[line] == signal)
            return line;
        if (!lines[line].is_used)
            free_line = line;
    }
    INTERNAL_ASSERT_TEXT(free_line != k_mac_none, k_illegal_control);
    lines[free_line] = signal;
    return free_line;
}

void ASM_SINGLE_MAC_MODEL::assign_register_control_to_cache(const SIGNAL& signal, MAC_INPUT_PORT_TYPE kind,
                                                            uint32_t line, uint32_t logical_index)
{
    // The new signal is stored before the search for a free line, so its own line counts as taken.
    const SIGNAL displaced = std::exchange(control_line(kind, line), signal);
    if (!displaced.is_used || displaced == signal)
        return;
    // A routed signal cannot move, so two different ones on a line are an error.
    INTERNAL_ASSERT_TEXT(!displaced.source_oterm, k_illegal_control);

    if (kind == CLR) {
        const std::span<SIGNAL> lines = control_lines(CLR);
        const auto free_line = std::ranges::find(lines, false, &SIGNAL::is_used);
        INTERNAL_ASSERT_TEXT(free_line != lines.end(), k_illegal_control);
        *free_line = displaced;
        renumber_line(&MAC_REGISTER_STATS::clr, line, free_line - lines.begin(), logical_index);
        return;
    }

    // Enables are placed first. If the clock finds the pair still here, the new atom shares its enable, which stays.
    const SIGNAL clock = kind == CLK ? displaced : std::exchange(control_line(CLK, line), {});
    const SIGNAL enable = kind == CLK ? control_line(CE, line) : displaced;
    renumber_line(&MAC_REGISTER_STATS::clk, line, assign_const_clk_and_ce_to_cache(clock, enable), logical_index);
}

// Everything that was recorded with the constant's old line follows it.
void ASM_SINGLE_MAC_MODEL::renumber_line(MAC_REGISTER_STATS::LINE field, uint32_t from, uint32_t to,
                                         uint32_t logical_index)
{
    const bool is_clock = field == &MAC_REGISTER_STATS::clk;
    // Recorded registers have no field for the enable; its number is the clock's.
    if (is_clock)
        renumber_map(s_ce_logical_to_physical_map, from, to, logical_index);
    renumber_map(is_clock ? s_clk_logical_to_physical_map : s_clr_logical_to_physical_map, from, to, logical_index);
    // The kept bit concerns the current atom alone, so every match in a stored map moves.
    for (ATOM_LINE_MAPS& maps : m_atom_line_maps)
        renumber_map(is_clock ? maps.clk : maps.clr, from, to);

    for (ROW_STATS& row : m_row_data_reg_stats)
        is_clock ? row.swap_physical_clk_index(from, to) : row.swap_physical_clr_index(from, to);
    for (auto& [kind, list] : m_mac_reg_stats_lists)
        for (MAC_SIGNAL_REG_STATS& stats : list)
            for (MAC_REGISTER_STATS* stage : {&stats.ireg, &stats.preg, &stats.oreg})
                stage->renumber(field, from, to);
    for (auto& [kind, list] : m_mac_reg_control_lists)
        if (is_clock_select(kind) == is_clock)
            std::ranges::replace(list, from, to);
}

// Enables need no map, as they share the clocks' numbers. The stored maps set the length, so they
// must not be longer than the static ones.
void ASM_SINGLE_MAC_MODEL::store_line_maps(ATOM atom, uint32_t row)
{
    MAC_LINE_MAP& clocks = line_map(atom, DB_CLOCK, row);
    MAC_LINE_MAP& clears = line_map(atom, DB_CLEAR, row);
    std::copy_n(s_clk_logical_to_physical_map.begin(), clocks.size(), clocks.begin());
    std::copy_n(s_clr_logical_to_physical_map.begin(), clears.size(), clears.begin());
}
