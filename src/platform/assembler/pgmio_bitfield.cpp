/*
 * Backs a device's or block's programming bits with one byte array per area, padded to whole
 * bytes. The register word is gathered and spread bit by bit through the same offset rule as
 * single-bit access.
 */
#include "platform/assembler/pgmio_bitfield.h"

#include "platform/base/internal_error.h"

#include <algorithm>

namespace {

constexpr uint32_t k_word_bits = 32;

} // namespace

PGMIO_BITFIELD::AREA::AREA(uint32_t bits, bool fill) : bit_size(bits), bytes(pgmio_bytes_for_bits(bits))
{
    // Filling covers the spare bits of the last byte too, and equality compares them: 12 bits set
    // to ones hold FF FF.
    if (fill)
        std::ranges::fill(bytes, 0xFF);
}

PGMIO_BITFIELD::PGMIO_BITFIELD(std::string name, uint32_t cram_bits, bool cram_fill, uint32_t cff_bits, bool cff_fill,
                               uint32_t unvm_bits, bool unvm_fill, uint32_t option_reg_bits, bool option_reg_fill)
    : m_name(std::move(name)), m_areas{AREA(cram_bits, cram_fill), AREA(cff_bits, cff_fill), AREA(unvm_bits, unvm_fill),
                                       AREA(option_reg_bits, option_reg_fill)},
      m_option_reg_shadow(pgmio_bytes_for_bits(option_reg_bits))
{}

bool PGMIO_BITFIELD::get_bit(PGMIO_AREA area, uint32_t offset) const
{
    // The byte array alone would not catch a bad offset: with 12 bits, offset 13 still falls
    // inside the second byte.
    INTERNAL_ASSERT(offset < get_bit_size(area));
    return pgmio_test_bit(get_bytes(area), offset);
}

uint32_t PGMIO_BITFIELD::get_option_reg() const
{
    uint32_t word = 0;
    for (uint32_t bit = 0; bit < std::min(k_word_bits, get_option_reg_bit_size()); ++bit)
        word |= uint32_t{get_bit(PGMIO_AREA::OPTION_REG, bit)} << bit;
    return word;
}

// Bits from 32 upwards and the shadow stay as they were.
void PGMIO_BITFIELD::set_option_reg(uint32_t word)
{
    for (uint32_t bit = 0; bit < std::min(k_word_bits, get_option_reg_bit_size()); ++bit)
        pgmio_write_bit(get_bytes(PGMIO_AREA::OPTION_REG), bit, (word >> bit & 1) != 0);
}
