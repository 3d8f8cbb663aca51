/*
 * Keeps the reasons for a location constraint as bits of one 64-bit mask, so that several can hold
 * at once and be joined, tested and removed with plain bit operations. The constants below are the
 * named reasons, and a separate lookup gives the words for one of them.
 */
#pragma once

#include <cstdint>
#include <string>

// Why a location constraint exists: a set of up to 64 reasons.
class FMAIN_CONSTRAINT_SOURCE {
public:
    constexpr FMAIN_CONSTRAINT_SOURCE() = default;
    // Explicit, so that a bare number doesn't become a set of reasons unnoticed.
    constexpr explicit FMAIN_CONSTRAINT_SOURCE(std::uint64_t mask) : m_mask(mask) {}

    constexpr std::uint64_t get_mask() const { return m_mask; }
    // The test for an empty set; is_source(CONSTRAINT_SOURCE_NONE) is false for every set, since
    // it shares no bit with any.
    constexpr bool is_none() const { return m_mask == 0; }
    // True when this set holds at least one of the given reasons.
    constexpr bool is_source(FMAIN_CONSTRAINT_SOURCE reasons) const { return (m_mask & reasons.m_mask) != 0; }
    constexpr void add_source(FMAIN_CONSTRAINT_SOURCE reasons) { m_mask |= reasons.m_mask; }
    // Clears only the given bits, and those not set are ignored: 0x2100 without 0x100 leaves
    // 0x2000.
    constexpr void remove_source(FMAIN_CONSTRAINT_SOURCE reasons) { m_mask &= ~reasons.m_mask; }

    // The descriptions of the reasons in bit order, separated by commas.
    std::string get_descriptive_source_string() const;

    friend constexpr FMAIN_CONSTRAINT_SOURCE operator|(FMAIN_CONSTRAINT_SOURCE a, FMAIN_CONSTRAINT_SOURCE b)
    {
        return FMAIN_CONSTRAINT_SOURCE(a.m_mask | b.m_mask);
    }
    friend constexpr bool operator==(FMAIN_CONSTRAINT_SOURCE, FMAIN_CONSTRAINT_SOURCE) = default;

private:
    std::uint64_t m_mask = 0;
};

// Equal to a default-constructed set. Each constant after it is a single bit of its own, which the
// texts rely on: a new reason needs an unused bit and a row in k_descriptions, or messages show it
// as a hexadecimal number.
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_NONE{0};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_POST_FIT_PLACEMENT{0x8};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_CASCADE_CHAIN{0x20};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_FAST_IO_REGISTER{0x80};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_JTAG{0x100};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_REGISTER_PACKING{0x200};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_PLL{0x400};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_DIFFERENTIAL_IO{0x800};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_PREFERRED_LOCATION{0x1000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT{0x2000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_TESSEL_REGION{0x4000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_LAB_RULE{0x8000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_CLOCK_ALIAS{0x10000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_CLOCK_ALIAS_ROOT{0x20000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_CARRY_CHAIN{0x40000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_DSP_BLOCK_SLICE{0x200000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_LOCAL_CLOCK{0x800000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_PREVIOUS_FIT{0x2000000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_INTERNAL_GLOBAL{0x10000000};
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_DQS_IO{0x20000000};
// The source under which the fitter tests and records constraints of its own.
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING{0x40000000};
// Bit 32, so a mask passed through a 32-bit integer would lose this reason.
inline constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_PERIPHERY_PLACER{0x100000000};

struct FMAIN_CONSTRAINT_SOURCE_DESCRIPTIONS {
    // The words that messages use for one reason.
    static std::string get_desc(FMAIN_CONSTRAINT_SOURCE reason);
};
