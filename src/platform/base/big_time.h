// A time, a frequency or a data rate, as an exact count with a unit.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum TIME_UNIT : int {
    TIME_UNIT_FS = 1,
    TIME_UNIT_PS = 2,
    TIME_UNIT_NS = 3,
    TIME_UNIT_US = 4,
    TIME_UNIT_MS = 5,
    TIME_UNIT_S = 6,
    TIME_UNIT_HZ = 7,
    TIME_UNIT_KHZ = 8,
    TIME_UNIT_MHZ = 9,
    TIME_UNIT_GHZ = 10,
    TIME_UNIT_BPS = 11,
    TIME_UNIT_KBPS = 12,
    TIME_UNIT_MBPS = 13,
    TIME_UNIT_GBPS = 14,
};

// Times and rates convert into each other by reciprocal: 400 ps is 2500 MHz, and zero stays zero. Multiplying and
// dividing scale the value in its own unit.
class BIG_TIME {
public:
    BIG_TIME() = default;
    explicit BIG_TIME(std::int64_t count, TIME_UNIT unit = TIME_UNIT_PS) { set_time(count, unit); }
    // A decimal number and a unit in any case, "2700 MHz" or "0.5ns"; without a unit, `default_unit`.
    static std::optional<BIG_TIME> parse(std::string_view text, TIME_UNIT default_unit = TIME_UNIT_PS);

    static const char* get_time_unit_string(TIME_UNIT unit);
    // The decimals that show a value of that unit exactly.
    static int get_max_precision_for(TIME_UNIT unit);

    void set_time(std::int64_t count, TIME_UNIT unit);
    TIME_UNIT get_time_unit() const { return m_unit; }
    void set_time_unit(TIME_UNIT unit);
    // Femtoseconds for a time; hertz or bits per second for a rate.
    std::int64_t get_storage_number() const { return m_count; }
    bool is_rate() const { return m_unit >= TIME_UNIT_HZ; }
    bool is_zero() const { return m_count == 0; }

    double to_double(TIME_UNIT unit) const;
    // The time or period in whole picoseconds.
    int convert_to_tsm_delay() const;

    // With exactly `precision` decimals, then a blank and the unit: "125.00 MHz".
    std::string to_string(TIME_UNIT unit, int precision) const;
    std::string to_string(int precision) const { return to_string(m_unit, precision); }
    std::string to_string_without_unit(TIME_UNIT unit, int precision) const;
    // Exact and without trailing zeros: "0.5 ns".
    std::string to_string() const;

    BIG_TIME& operator*=(std::int64_t factor);
    BIG_TIME& operator/=(std::int64_t divisor); // dividing by zero gives zero, the value for "unknown"
    friend BIG_TIME operator*(BIG_TIME value, std::int64_t factor) { return value *= factor; }
    friend BIG_TIME operator/(BIG_TIME value, std::int64_t divisor) { return value /= divisor; }

    // Two rates compare as rates; in any other pair both compare as times.
    std::weak_ordering operator<=>(const BIG_TIME& other) const;
    bool operator==(const BIG_TIME& other) const { return (*this <=> other) == 0; }

    template <class ARCHIVE>
    void serialize(ARCHIVE& archive)
    {
        archive(m_count, m_unit);
    }

private:
    // The storage number that this value has in the kind of `unit`, not rounded.
    long double count_as(TIME_UNIT unit) const;

    std::int64_t m_count = 0;
    TIME_UNIT m_unit = TIME_UNIT_PS;
};
