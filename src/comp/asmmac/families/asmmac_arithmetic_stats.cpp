/*
 * Collects the arithmetic options of a block while its output atoms are processed, and hands them
 * out again through bounds-checked look-ups. Values are recorded once, and a later atom that
 * shares a record must bring the same value or an internal error follows. Rounding and saturation
 * records are selected by output atom: two neighbouring outputs share an entry, and two entries
 * share one position, kept in the even entry. Symmetric saturation ties the two lists together,
 * since its lower limit depends on the round position; it may therefore write to the rounding
 * records even when nothing is rounded.
 */
#include "comp/asmmac/families/asmmac_arithmetic_stats.h"

namespace {

// Stands for a result that keeps all its low bits, and must not be confused with position 0, which
// drops six.
constexpr uint32_t k_no_rounding = k_mac_none;
constexpr const char* k_illegal_round_position = "Illegal round position";

// A result can be rounded at sixteen positions from bit 6 up, and saturated at as many from bit 28 up.
constexpr uint32_t k_lowest_round_bit = 6;
constexpr uint32_t k_lowest_saturation_bit = 28;

// Full width of the result before any bits are dropped. A mode that has no such result is an
// internal error, reported with the caller's text.
uint32_t get_result_width(ASM_MAC_MODE_ENUM mode, const char* unsupported_text)
{
    switch (mode) {
    case ASM_MAC_MODE_CLX_18X18:
    case ASM_MAC_MODE_CLX_1ADDER:
    case ASM_MAC_MODE_CLX_LOOPBACK: return 36;
    case ASM_MAC_MODE_CLX_2ADDER: return 38;
    case ASM_MAC_MODE_CLX_ACCUM:
    case ASM_MAC_MODE_CLX_ACCUM_CHAINOUT:
    case ASM_MAC_MODE_CLX_2ADDER_CHAINOUT: return 44;
    default: INTERNAL_ERROR(unsupported_text);
    }
}

// The position counts from six dropped bits. An 18x18 result of 36 bits with a port width of 16
// drops 20 bits, which gives position 20 - 6 = 14; with a port width of 36 nothing is dropped and
// the result is k_no_rounding.
uint32_t compute_round_position(ASM_MAC_MODE_ENUM mode, DB_INPUT_PORT_TYPE port, const CDB_ATOM_NODE* atom)
{
    const uint32_t dropped_bits =
        get_result_width(mode, "Mode does not support rounding") - CUT_MAC_UTIL::get_round_saturate_width(atom, port);
    return dropped_bits == 0 ? k_no_rounding : dropped_bits - k_lowest_round_bit;
}

// A 44-bit accumulator with a port width of 1 gives 44 - 1 - 28 = 15, the highest of the sixteen
// positions.
uint32_t compute_sat_position(ASM_MAC_MODE_ENUM mode, DB_INPUT_PORT_TYPE port, const CDB_ATOM_NODE* atom)
{
    return get_result_width(mode, "Mode does not support saturation") -
           CUT_MAC_UTIL::get_round_saturate_width(atom, port) - k_lowest_saturation_bit;
}

// Tells whether either entry of a half is in use. The second entry may lie beyond a short list and
// is then ignored; the even entry itself must exist.
template <class STATS>
bool is_pair_used(const std::vector<STATS>& list, uint32_t even_entry)
{
    return list[even_entry].is_used() || (even_entry + 1 < list.size() && list[even_entry + 1].is_used());
}

} // namespace

// The first call stores the value, and repeating it changes nothing. Comparing before storing
// keeps a conflict from silently replacing what an earlier atom has set.
void MAC_STATISTIC::set_once(uint32_t new_value, const char* conflict_text)
{
    INTERNAL_ASSERT_TEXT(!is_known || value == new_value, conflict_text);
    *this = {new_value, true};
}

// Rounding and saturation lists are sized by device constants, the others by the rows: four rows
// give four first-level adders but two entries in each list kept per half.
ASM_MAC_ARITHMETIC_STATS::ASM_MAC_ARITHMETIC_STATS(uint32_t num_rows)
    : m_round_stats(asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_ROUND_LINES)),
      m_sat_stats(asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_SATURATE_LINES)), m_cascade_stats(num_rows / 2),
      m_first_level_add_sub_stats(num_rows), m_second_level_add_sub_stats(num_rows / 2), m_loopback_stats(num_rows / 2),
      m_chainout_stats(num_rows / 2), m_chainin_zero_stats(num_rows / 2), m_switch_input_stats(num_rows)
{}

void ASM_MAC_ARITHMETIC_STATS::cache_round_stats(uint32_t row, ASM_MAC_MODE_ENUM mode, const CDB_ATOM_NODE* atom,
                                                 DB_INPUT_PORT_TYPE port)
{
    const uint32_t position = compute_round_position(mode, port, atom);
    INTERNAL_ASSERT_TEXT(position != k_no_rounding, k_illegal_round_position);

    // Output 6 has its own entry 6 / 2 = 3 and shares the position in entry 6 / 4 * 2 = 2. The
    // even entry never exceeds the own one, so the at() below covers both indexes.
    const uint32_t even_entry = row / 4 * 2;
    MAC_ROUND_STATS& own = m_round_stats.at(row / 2);
    // This must be read before the bias is set, because setting it marks the pair as used and the
    // comparison below would then run against a position not yet stored.
    const bool has_position = is_pair_used(m_round_stats, even_entry);
    own.round_bias.set_once(CUT_MAC_UTIL::get_round_mode(atom, port) == CUT_MAC_ROUND_BIASED, "Illegal round mode");
    uint32_t& shared_position = m_round_stats[even_entry].round_position;
    INTERNAL_ASSERT_TEXT(!has_position || shared_position == position, k_illegal_round_position);
    shared_position = position;
}

void ASM_MAC_ARITHMETIC_STATS::cache_sat_stats(uint32_t row, ASM_MAC_MODE_ENUM mode, const CDB_ATOM_NODE* atom,
                                               const SATURATION& saturation)
{
    // Every mode other than the asymmetric one is treated as symmetric.
    const bool is_symmetric = CUT_MAC_UTIL::get_saturate_mode(atom, saturation.sat_port) != CUT_MAC_SATURATE_ASYMMETRIC;
    const uint32_t position = compute_sat_position(mode, saturation.sat_port, atom);
    const uint32_t round_position = compute_round_position(mode, saturation.round_port, atom);
    // A sum that is added to again must keep its low bits if its saturation is symmetric, so any
    // dropped bits are an error here.
    if (is_symmetric && saturation.needs_lsb_at_bit_0 && saturation.sat_port == DB_SATURATE)
        INTERNAL_ASSERT_TEXT(round_position == k_no_rounding, "Symmetric saturation allowed only if LSB = bit 0");

    const uint32_t even_entry = row / 4 * 2;
    MAC_SAT_STATS& own = m_sat_stats.at(row / 2);
    // Both flags have to be taken before set_once marks this entry as used. A repeat is normal:
    // outputs 0 and 1 of a block both map to entry 0.
    const bool is_repeated = own.is_used();
    const bool has_position = is_pair_used(m_sat_stats, even_entry);
    own.sat_asymmetric.set_once(!is_symmetric, "Illegal saturation mode");
    uint32_t& shared_position = m_sat_stats[even_entry].sat_position;
    INTERNAL_ASSERT_TEXT(!has_position || shared_position == position, "Illegal saturation position");
    shared_position = position;

    if (is_symmetric)
        cache_symmetric_lsb(even_entry, round_position, saturation.is_rounding_tied_off, is_repeated);
}

// The negative limit of symmetric saturation has its lowest bit at the round position, or at bit 0 without rounding.
void ASM_MAC_ARITHMETIC_STATS::cache_symmetric_lsb(uint32_t even_entry, uint32_t round_position, bool is_tied_off,
                                                   bool is_repeated)
{
    // Position 0 alone is ambiguous, so symsat_pos_sel goes with it: round position 14 is stored
    // as 14 with selector 0, while no rounding is stored as 0 with selector 1.
    MAC_ROUND_STATS& round = m_round_stats.at(even_entry);
    uint32_t& symsat_pos_sel = m_sat_stats[even_entry].symsat_pos_sel;
    const bool is_at_bit_0 = round_position == k_no_rounding || (is_tied_off && !is_repeated);
    const uint32_t position = is_at_bit_0 ? 0 : round_position;
    // A repeated entry is compared with what the first visit fixed, and writes nothing.
    if (is_repeated) {
        if (round.is_symmetric_lsb_set) {
            INTERNAL_ASSERT_TEXT(round.round_position == position, k_illegal_round_position);
            INTERNAL_ASSERT_TEXT(symsat_pos_sel == is_at_bit_0, "Illegal symmetric saturation LSB position");
        }
        return;
    }

    // If the half already has a round position, the limit must fit it, unless rounding is tied
    // off. Otherwise the limit fixes the position itself and sets the flag that makes it known to
    // look_up_round_position.
    if (is_pair_used(m_round_stats, even_entry) || round.is_symmetric_lsb_set) {
        INTERNAL_ASSERT_TEXT(is_tied_off || round.round_position == position, k_illegal_round_position);
    } else {
        round.is_symmetric_lsb_set = true;
        round.round_position = position;
    }
    symsat_pos_sel = is_at_bit_0;
}

// The index selects an entry of the list, which is half the output number that cache_round_stats
// takes.
const MAC_ROUND_STATS& ASM_MAC_ARITHMETIC_STATS::look_up_round_stats(uint32_t row_index) const
{
    INTERNAL_ASSERT(row_index < m_round_stats.size());
    return m_round_stats[row_index];
}

const MAC_SAT_STATS& ASM_MAC_ARITHMETIC_STATS::look_up_sat_stats(uint32_t row_index) const
{
    INTERNAL_ASSERT(row_index < m_sat_stats.size());
    return m_sat_stats[row_index];
}

const MAC_CASCADE_STATS& ASM_MAC_ARITHMETIC_STATS::look_up_cascade_stats(uint32_t half_index) const
{
    INTERNAL_ASSERT(half_index < m_cascade_stats.size());
    return m_cascade_stats[half_index];
}

// The position also counts as known when symmetric saturation alone has fixed it. Value and flag
// both come from the entry asked for, while the position is stored in the even entry of a half.
MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_round_position(uint32_t row) const
{
    const MAC_ROUND_STATS& stats = look_up_round_stats(row);
    return {stats.round_position, stats.is_used() || stats.is_symmetric_lsb_set};
}

MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_sat_position(uint32_t row) const
{
    const MAC_SAT_STATS& stats = look_up_sat_stats(row);
    return {stats.sat_position, stats.is_used()};
}

// Known as soon as the entry saturates in either way; the selector stays 0 until a symmetric
// saturation sets it.
MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_symsat_pos_sel(uint32_t row) const
{
    const MAC_SAT_STATS& stats = look_up_sat_stats(row);
    return {stats.symsat_pos_sel, stats.is_used()};
}

MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_first_level_add_sub(uint32_t row_index) const
{
    INTERNAL_ASSERT(row_index < m_first_level_add_sub_stats.size());
    return m_first_level_add_sub_stats[row_index];
}

// Despite its name, the index counts halves: the list has one entry for every two rows.
MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_second_level_add_sub(uint32_t row_index) const
{
    INTERNAL_ASSERT(row_index < m_second_level_add_sub_stats.size());
    return m_second_level_add_sub_stats[row_index];
}

MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_loopback(uint32_t half_index) const
{
    INTERNAL_ASSERT(half_index < m_loopback_stats.size());
    return m_loopback_stats[half_index];
}

MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_chainout(uint32_t half_index) const
{
    INTERNAL_ASSERT(half_index < m_chainout_stats.size());
    return m_chainout_stats[half_index];
}

// Stays unknown for a half that no chain-out atom has filled; otherwise 1 means that the chain
// starts there.
MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_chainin_zero(uint32_t half_index) const
{
    INTERNAL_ASSERT(half_index < m_chainin_zero_stats.size());
    return m_chainin_zero_stats[half_index];
}

MAC_STATISTIC ASM_MAC_ARITHMETIC_STATS::look_up_switch_inputs(uint32_t row_index) const
{
    INTERNAL_ASSERT(row_index < m_switch_input_stats.size());
    return m_switch_input_stats[row_index];
}
