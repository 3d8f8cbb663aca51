// The arithmetic options of a CLX or BORELL block.
#pragma once

#include "comp/asmmac/asmmac_single_model.h"

struct MAC_STATISTIC {
    uint32_t value = 0;
    bool is_known = false;

    // A second value must be the same.
    void set_once(uint32_t new_value, const char* conflict_text);
    bool is(uint32_t wanted) const { return is_known && value == wanted; }
};

// The two rows of a half share their positions, which the even row's record holds.
struct MAC_ROUND_STATS {
    MAC_STATISTIC round_bias;
    uint32_t round_position = 0;
    bool is_symmetric_lsb_set = false; // symmetric saturation has fixed the position

    bool is_used() const { return round_bias.is_known; }
};

struct MAC_SAT_STATS {
    MAC_STATISTIC sat_asymmetric;
    uint32_t sat_position = 0;
    uint32_t symsat_pos_sel = 0; // 1: the limit of symmetric saturation is bit 0, not the round position

    bool is_used() const { return sat_asymmetric.is_known; }
};

// The scan chain of operand A through a half.
struct MAC_CASCADE_STATS {
    MAC_STATISTIC cascade;        // its multipliers are chained
    MAC_STATISTIC cascade_1st;    // the chain comes from the half above
    MAC_STATISTIC cascade_out;    // it goes on to the half below
    MAC_STATISTIC cascade_tapout; // it leaves into the general routing
    MAC_STATISTIC scanouta_reg;
    MAC_STATISTIC scanouta_clock = {k_mac_none};
};

// An index beyond a list is an internal error.
class ASM_MAC_ARITHMETIC_STATS {
public:
    explicit ASM_MAC_ARITHMETIC_STATS(uint32_t num_rows);

    const MAC_ROUND_STATS& look_up_round_stats(uint32_t row_index) const;
    const MAC_SAT_STATS& look_up_sat_stats(uint32_t row_index) const;
    const MAC_CASCADE_STATS& look_up_cascade_stats(uint32_t half_index) const;

    MAC_STATISTIC look_up_round_bias(uint32_t row) const { return look_up_round_stats(row).round_bias; }
    MAC_STATISTIC look_up_round_position(uint32_t row) const;
    MAC_STATISTIC look_up_sat_asymmetric(uint32_t row) const { return look_up_sat_stats(row).sat_asymmetric; }
    MAC_STATISTIC look_up_sat_position(uint32_t row) const;
    MAC_STATISTIC look_up_symsat_pos_sel(uint32_t row) const;
    MAC_STATISTIC look_up_cascade(uint32_t half) const { return look_up_cascade_stats(half).cascade; }
    MAC_STATISTIC look_up_cascade_1st(uint32_t half) const { return look_up_cascade_stats(half).cascade_1st; }
    MAC_STATISTIC look_up_cascade_tapout(uint32_t half) const { return look_up_cascade_stats(half).cascade_tapout; }
    MAC_STATISTIC look_up_first_level_add_sub(uint32_t row_index) const;
    MAC_STATISTIC look_up_second_level_add_sub(uint32_t row_index) const;
    MAC_STATISTIC look_up_loopback(uint32_t half_index) const;
    MAC_STATISTIC look_up_chainout(uint32_t half_index) const;
    MAC_STATISTIC look_up_chainin_zero(uint32_t half_index) const;
    MAC_STATISTIC look_up_switch_inputs(uint32_t row_index) const;

    // The rows of these two count the block's eight output atoms.
    void cache_round_stats(uint32_t row, ASM_MAC_MODE_ENUM mode, const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
    struct SATURATION {
        DB_INPUT_PORT_TYPE sat_port;
        DB_INPUT_PORT_TYPE round_port;
        bool needs_lsb_at_bit_0; // to be symmetric
        bool is_rounding_tied_off;
    };
    void cache_sat_stats(uint32_t row, ASM_MAC_MODE_ENUM mode, const CDB_ATOM_NODE* atom, const SATURATION& saturation);

private:
    friend class ASM_MAC_ARITHMETIC_MODEL;

    void cache_symmetric_lsb(uint32_t even_entry, uint32_t round_position, bool is_tied_off, bool is_repeated);

    std::vector<MAC_ROUND_STATS> m_round_stats;
    std::vector<MAC_SAT_STATS> m_sat_stats;
    std::vector<MAC_CASCADE_STATS> m_cascade_stats;
    std::vector<MAC_STATISTIC> m_first_level_add_sub_stats;
    std::vector<MAC_STATISTIC> m_second_level_add_sub_stats;
    std::vector<MAC_STATISTIC> m_loopback_stats;
    std::vector<MAC_STATISTIC> m_chainout_stats;
    std::vector<MAC_STATISTIC> m_chainin_zero_stats;
    std::vector<MAC_STATISTIC> m_switch_input_stats;
};
