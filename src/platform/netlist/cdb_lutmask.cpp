/*
 * Builds and transforms truth tables of up to six inputs in one 64-bit word. Each result goes
 * through set_value, which clears bits beyond the table, so operator== can compare whole words.
 * depends_on and with_input_tied both build on with_input_inverted.
 */
#include "platform/netlist/cdb_lutmask.h"

#include "platform/base/internal_error.h"

namespace {

// For each input, the rows of a table in which it is high.
constexpr std::uint64_t k_rows_with_input_high[CDB_LUTMASK::k_max_inputs] = {
    0xAAAAAAAAAAAAAAAA, 0xCCCCCCCCCCCCCCCC, 0xF0F0F0F0F0F0F0F0,
    0xFF00FF00FF00FF00, 0xFFFF0000FFFF0000, 0xFFFFFFFF00000000,
};

} // namespace

CDB_LUTMASK CDB_LUTMASK::imask(int input_count, int input)
{
    INTERNAL_ASSERT(input >= 0 && input < input_count && input_count <= k_max_inputs);
    return {input_count, k_rows_with_input_high[input]};
}

void CDB_LUTMASK::set_value(int input_count, std::uint64_t value)
{
    INTERNAL_ASSERT(input_count >= 0 && input_count <= k_max_inputs);
    m_input_count = input_count;
    // Six inputs fill all 64 bits, and a shift by 64 would be undefined, so that case skips the
    // mask.
    m_value = input_count == k_max_inputs ? value : value & ((std::uint64_t{1} << (1 << input_count)) - 1);
}

bool CDB_LUTMASK::depends_on(int input) const
{
    return with_input_inverted(input) != *this;
}

CDB_LUTMASK CDB_LUTMASK::with_input_inverted(int input) const
{
    if (input < 0 || input >= m_input_count)
        return *this;
    const std::uint64_t high = k_rows_with_input_high[input];
    const int distance = 1 << input;
    // Rows that differ only in this input lie `distance` apart, so two shifts swap them: with two
    // inputs, inverting input 0 turns 0b1000 into 0b0100.
    return {m_input_count, ((m_value & high) >> distance) | ((m_value & ~high) << distance)};
}

CDB_LUTMASK CDB_LUTMASK::with_input_tied(int input, bool level) const
{
    if (input < 0 || input >= m_input_count)
        return *this;
    const std::uint64_t kept_rows = level ? k_rows_with_input_high[input] : ~k_rows_with_input_high[input];
    return {m_input_count, (m_value & kept_rows) | (with_input_inverted(input).m_value & ~kept_rows)};
}
