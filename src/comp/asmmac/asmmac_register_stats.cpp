/*
 * Keeps, for the registers of a data row, whether each is used and which physical clock and clear
 * lines it is on. A logical register is translated through the line maps and then compared with
 * what was recorded before, so atoms that share a register must agree. Moving registers between
 * lines and forcing the pipeline register on change the record afterwards.
 */
#include "comp/asmmac/asmmac_register_stats.h"

#include "platform/base/internal_error.h"

namespace {

constexpr const char* k_illegal_fit = "Illegal fit";

void set_scan_in_feed(std::optional<bool>& feeds, bool value, bool overwrite)
{
    INTERNAL_ASSERT_TEXT(overwrite || feeds.value_or(value) == value, k_illegal_fit);
    // Once true, the value stays true: with overwrite, false then true gives true, and true then
    // false gives true as well.
    feeds = value || feeds.value_or(false);
}

} // namespace

uint32_t asmmac_look_up_physical(const MAC_LINE_MAP& logical_to_physical_map, uint32_t logical_index)
{
    INTERNAL_ASSERT_TEXT(logical_index < logical_to_physical_map.size() && logical_to_physical_map[logical_index] != -1,
                         "Illegal mac routing");
    return logical_to_physical_map[logical_index];
}

void MAC_REGISTER_STATS::record(const CUT_MAC_REGISTER& logical, const MAC_LINE_MAP& clk_map,
                                const MAC_LINE_MAP& clr_map, const char* conflict_text)
{
    // An unused register keeps both lines at k_mac_none, so its logical indices are not looked up
    // and may be unconnected.
    MAC_REGISTER_STATS wanted{.is_known = true, .is_used = logical.is_used()};
    if (wanted.is_used) {
        wanted.clk = asmmac_look_up_physical(clk_map, logical.clock);
        wanted.clr = asmmac_look_up_physical(clr_map, logical.clear);
    }
    INTERNAL_ASSERT_TEXT(!is_known || (is_used == wanted.is_used && clk == wanted.clk && clr == wanted.clr),
                         conflict_text);
    *this = wanted;
}

void MAC_REGISTER_STATS::renumber(LINE line, uint32_t from, uint32_t to)
{
    if (this->*line == from)
        this->*line = to;
}

void ASM_MAC_ROW_DATA_REG_STATS::set_row_register_data(MAC_ROW_REGISTER_TYPE type, const CUT_MAC_REGISTER& logical,
                                                       const MAC_LINE_MAP& clk_map, const MAC_LINE_MAP& clr_map)
{
    INTERNAL_ASSERT_TEXT(type < REGISTER_COUNT, "Illegal regsiter");
    INTERNAL_ASSERT_TEXT(!logical.is_used() || std::max(logical.clock, logical.clear) < k_mac_max_logical_lines,
                         "logical_index < 4");
    m_registers[type].record(logical, clk_map, clr_map, k_illegal_fit);
}

void ASM_MAC_ROW_DATA_REG_STATS::overwrite_preg()
{
    INTERNAL_ASSERT_TEXT(!m_registers[PREG].is_used, "m_preg ==false");
    // Recorded as known, so a later set_row_register_data that reports this register as unused, or
    // on other lines, fails as a conflict.
    m_registers[PREG] = {.is_known = true, .is_used = true, .clk = 0, .clr = 0};
}

void ASM_MAC_ROW_DATA_REG_STATS::set_scan_in_feeds_lower(bool value, bool overwrite)
{
    set_scan_in_feed(m_scan_in_feeds_lower, value, overwrite);
}

void ASM_MAC_ROW_DATA_REG_STATS::set_scan_in_feeds_upper(bool value, bool overwrite)
{
    set_scan_in_feed(m_scan_in_feeds_upper, value, overwrite);
}

void ASM_MAC_ROW_DATA_REG_STATS::swap_physical_clk_index(uint32_t from, uint32_t to)
{
    // Registers already on `to` stay there, so afterwards the two groups share a line and can no
    // longer be told apart.
    for (MAC_REGISTER_STATS& stats : m_registers)
        stats.renumber(&MAC_REGISTER_STATS::clk, from, to);
}

void ASM_MAC_ROW_DATA_REG_STATS::swap_physical_clr_index(uint32_t from, uint32_t to)
{
    for (MAC_REGISTER_STATS& stats : m_registers)
        stats.renumber(&MAC_REGISTER_STATS::clr, from, to);
}
