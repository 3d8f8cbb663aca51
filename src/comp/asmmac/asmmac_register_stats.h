// Which registers of a DSP block are used, and on which of its clock and clear lines.
#pragma once

#include "comp/asmmac/asmmac_device.h"

#include <array>
#include <optional>

// The physical line of each bit of an atom's clock, enable or clear port; -1 for a bit that is not connected.
using MAC_LINE_MAP = std::vector<int32_t>;
constexpr uint32_t k_mac_max_logical_lines = 4;

uint32_t asmmac_look_up_physical(const MAC_LINE_MAP& logical_to_physical_map, uint32_t logical_index);

struct MAC_REGISTER_STATS {
    // One of the two lines.
    using LINE = uint32_t MAC_REGISTER_STATS::*;

    bool is_known = false;
    bool is_used = false;
    uint32_t clk = k_mac_none;
    uint32_t clr = k_mac_none;

    // The first call decides, and later ones must agree.
    void record(const CUT_MAC_REGISTER& logical, const MAC_LINE_MAP& clk_map, const MAC_LINE_MAP& clr_map,
                const char* conflict_text);
    void renumber(LINE line, uint32_t from, uint32_t to);
};

// The input, pipeline and output register of one line of a control signal.
struct MAC_SIGNAL_REG_STATS {
    using STAGE = MAC_REGISTER_STATS MAC_SIGNAL_REG_STATS::*;

    MAC_REGISTER_STATS ireg;
    MAC_REGISTER_STATS preg;
    MAC_REGISTER_STATS oreg;
};

// The registers of one data row, and whether the scan chain feeds its halves.
class ASM_MAC_ROW_DATA_REG_STATS {
public:
    enum MAC_ROW_REGISTER_TYPE : uint32_t { IREG_LOWER, IREG_UPPER, PREG, OREG_LOWER, OREG_UPPER, REGISTER_COUNT };

    const MAC_REGISTER_STATS& get_register(MAC_ROW_REGISTER_TYPE type) const { return m_registers.at(type); }
    bool get_scan_in_feeds_lower() const { return m_scan_in_feeds_lower.value_or(false); }
    bool get_scan_in_feeds_upper() const { return m_scan_in_feeds_upper.value_or(false); }

    void set_row_register_data(MAC_ROW_REGISTER_TYPE type, const CUT_MAC_REGISTER& logical, const MAC_LINE_MAP& clk_map,
                               const MAC_LINE_MAP& clr_map);
    // Puts the unused pipeline register to use, on lines 0.
    void overwrite_preg();
    // A later value must agree with the first; with `overwrite` it need not, and true wins.
    void set_scan_in_feeds_lower(bool value, bool overwrite);
    void set_scan_in_feeds_upper(bool value, bool overwrite);
    // Registers on line `from` move to line `to`, but not the other way round.
    void swap_physical_clk_index(uint32_t from, uint32_t to);
    void swap_physical_clr_index(uint32_t from, uint32_t to);

private:
    std::array<MAC_REGISTER_STATS, REGISTER_COUNT> m_registers;
    std::optional<bool> m_scan_in_feeds_lower;
    std::optional<bool> m_scan_in_feeds_upper;
};
