/*
 * Keeps a time or a rate as a whole 64-bit count, in femtoseconds for times and in Hz or bps for
 * rates, beside the unit that it is shown in. Conversions take their scales from one table of
 * units and go through count_as(), which crosses between times and rates by the reciprocal.
 * Parsing, setting and arithmetic end in round_count(), which bounds what they store.
 */
#include "platform/base/big_time.h"

#include "platform/base/internal_error.h"
#include "platform/base/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr long double k_femtoseconds_per_second = 1e15L;
// Lies below the 64-bit maximum of about 9.22e18, so llround() always has a result that fits.
constexpr long double k_largest_count = 9e18L;

struct UNIT_ROW {
    TIME_UNIT unit;
    const char* name;
    int exponent; // one of this unit is 10^exponent of the storage unit
};

constexpr UNIT_ROW k_units[] = {
    {TIME_UNIT_FS, "fs", 0},     {TIME_UNIT_PS, "ps", 3},     {TIME_UNIT_NS, "ns", 6},   {TIME_UNIT_US, "us", 9},
    {TIME_UNIT_MS, "ms", 12},    {TIME_UNIT_S, "s", 15},      {TIME_UNIT_HZ, "Hz", 0},   {TIME_UNIT_KHZ, "kHz", 3},
    {TIME_UNIT_MHZ, "MHz", 6},   {TIME_UNIT_GHZ, "GHz", 9},   {TIME_UNIT_BPS, "bps", 0}, {TIME_UNIT_KBPS, "Kbps", 3},
    {TIME_UNIT_MBPS, "Mbps", 6}, {TIME_UNIT_GBPS, "Gbps", 9},
};

const UNIT_ROW& row_of(TIME_UNIT unit)
{
    const auto row = std::ranges::find(k_units, unit, &UNIT_ROW::unit);
    INTERNAL_ASSERT_TEXT(row != std::end(k_units), "Unknown time unit");
    return *row;
}

long double power_of_ten(int exponent)
{
    return std::pow(10.0L, exponent);
}

long double scale_of(TIME_UNIT unit)
{
    return power_of_ten(row_of(unit).exponent);
}

// Saturates at the limit instead of overflowing: 10000 s would be 1e19 fs and becomes 9e18.
std::int64_t round_count(long double count)
{
    return std::llround(std::clamp(count, -k_largest_count, k_largest_count));
}

} // namespace

std::optional<BIG_TIME> BIG_TIME::parse(std::string_view text, TIME_UNIT default_unit)
{
    text = gen_trim(text);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || !std::isfinite(number))
        return std::nullopt;

    BIG_TIME value;
    value.m_unit = default_unit;
    // Whatever follows the number must be a whole unit name: "2.5 ns" gives 2.5 * 10^6 = 2500000,
    // and "2.5" alone takes the default unit.
    if (const std::string_view name = gen_trim(text.substr(end - text.data())); !name.empty()) {
        const auto row = std::ranges::find_if(k_units, [&](auto& unit) { return gen_stricmp(unit.name, name) == 0; });
        if (row == std::end(k_units))
            return std::nullopt;
        value.m_unit = row->unit;
    }
    const long double count = number * scale_of(value.m_unit);
    // Tested before round_count(), whose clamping would otherwise turn a number out of range into
    // a valid value.
    if (std::abs(count) > k_largest_count)
        return std::nullopt;
    value.m_count = round_count(count);
    return value;
}

const char* BIG_TIME::get_time_unit_string(TIME_UNIT unit)
{
    return row_of(unit).name;
}

int BIG_TIME::get_max_precision_for(TIME_UNIT unit)
{
    return row_of(unit).exponent;
}

void BIG_TIME::set_time(std::int64_t count, TIME_UNIT unit)
{
    m_count = round_count(count * scale_of(unit));
    m_unit = unit;
}

void BIG_TIME::set_time_unit(TIME_UNIT unit)
{
    // Converted while m_unit still tells whether the old count is a time or a rate.
    m_count = round_count(count_as(unit));
    m_unit = unit;
}

// The result is in fs or Hz, not yet scaled to the unit. A count of 10^8 Hz asked for in ns gives
// 10^15 / 10^8 = 10^7 fs, which to_double() scales to 10. Zero stays zero in both kinds, which
// avoids a division by zero. The test for the kind relies on the rate units following the time
// units in the enumeration.
long double BIG_TIME::count_as(TIME_UNIT unit) const
{
    const bool is_same_kind = is_rate() == (unit >= TIME_UNIT_HZ);
    return is_same_kind || is_zero() ? m_count : k_femtoseconds_per_second / m_count;
}

double BIG_TIME::to_double(TIME_UNIT unit) const
{
    return static_cast<double>(count_as(unit) / scale_of(unit));
}

// A rate yields its period, so 1 GHz gives 1000; clamping comes before the cast, so long times
// saturate.
int BIG_TIME::convert_to_tsm_delay() const
{
    using LIMITS = std::numeric_limits<int>;
    return static_cast<int>(std::lround(std::clamp<double>(to_double(TIME_UNIT_PS), LIMITS::min(), LIMITS::max())));
}

std::string BIG_TIME::to_string_without_unit(TIME_UNIT unit, int precision) const
{
    // Halves round away from zero, as people expect; adding zero turns -0 into 0.
    const long double last_digits = std::round(count_as(unit) * power_of_ten(precision) / scale_of(unit)) + 0.0L;
    return fmt::format("{:.{}f}", static_cast<double>(last_digits / power_of_ten(precision)), precision);
}

std::string BIG_TIME::to_string(TIME_UNIT unit, int precision) const
{
    return to_string_without_unit(unit, precision) + " " + get_time_unit_string(unit);
}

// Each trailing zero of the count saves a decimal: 2500000 fs in ns goes from six decimals to one,
// "2.5 ns".
std::string BIG_TIME::to_string() const
{
    int precision = get_max_precision_for(m_unit);
    for (std::int64_t rest = m_count; precision > 0 && rest % 10 == 0; rest /= 10)
        --precision;
    return to_string(precision);
}

BIG_TIME& BIG_TIME::operator*=(std::int64_t factor)
{
    m_count = round_count(static_cast<long double>(m_count) * factor);
    return *this;
}

BIG_TIME& BIG_TIME::operator/=(std::int64_t divisor)
{
    // Dividing by zero yields zero.
    m_count = divisor == 0 ? 0 : round_count(static_cast<long double>(m_count) / divisor);
    return *this;
}

std::weak_ordering BIG_TIME::operator<=>(const BIG_TIME& other) const
{
    // Two rates compare by frequency; a rate against a time compares by its period, so 1 GHz
    // equals 1 ns.
    const TIME_UNIT unit = is_rate() && other.is_rate() ? TIME_UNIT_HZ : TIME_UNIT_FS;
    return round_count(count_as(unit)) <=> round_count(other.count_as(unit));
}
