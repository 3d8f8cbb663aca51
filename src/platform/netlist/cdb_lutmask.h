#pragma once

#include <cstdint>

/// The truth table of a function of up to six inputs: bit n is its value when input i is bit i of n.
class CDB_LUTMASK {
public:
    static constexpr int k_max_inputs = 6;

    CDB_LUTMASK() = default;
    CDB_LUTMASK(int input_count, std::uint64_t value) { set_value(input_count, value); }
    /// The function that passes one input through.
    static CDB_LUTMASK imask(int input_count, int input);

    /// Bits beyond the table's size are dropped.
    void set_value(int input_count, std::uint64_t value);
    std::uint64_t get_value() const { return m_value; }
    int get_input_count() const { return m_input_count; }

    bool evaluate(unsigned inputs) const { return (m_value >> (inputs & ((1u << m_input_count) - 1))) & 1; }
    bool is_gnd() const { return m_value == 0; }
    bool is_vcc() const { return (~*this).is_gnd(); }
    bool depends_on(int input) const;

    CDB_LUTMASK operator~() const { return {m_input_count, ~m_value}; }
    /// The table that computes the same function when the input arrives inverted.
    CDB_LUTMASK with_input_inverted(int input) const;
    /// The function that remains when the input is a constant.
    CDB_LUTMASK with_input_tied(int input, bool level) const;
    bool operator==(const CDB_LUTMASK&) const = default;

private:
    std::uint64_t m_value = 0;
    int m_input_count = 0;
};
