#pragma once

#include "platform/assembler/db_bit_address.h"
#include "platform/base/zeroed_allocator.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class PGMIO_AREA : uint8_t {
    CRAM, // the configuration RAM of the core
    CFF,  // configuration flip-flops; DPRIO bits are kept here too
    UNVM, // user non-volatile memory
    OPTION_REG,
};

constexpr std::array PGMIO_AREAS = {PGMIO_AREA::CRAM, PGMIO_AREA::CFF, PGMIO_AREA::UNVM, PGMIO_AREA::OPTION_REG};

// The bit address of offset 0 of an area. Inline, as the writers ask it for every setting that they land.
constexpr uint32_t pgmio_get_area_address(PGMIO_AREA area)
{
    constexpr std::array<uint32_t, PGMIO_AREAS.size()> k_addresses = {0, DB_CFF_ADDRESS_BASE, DB_UNVM_ADDRESS_BASE,
                                                                      DB_OPTION_REG_ADDRESS_BASE};
    return k_addresses[static_cast<size_t>(area)];
}

// The programming bits of a device or of one block. Bit k of an area is bit k % 8 of its byte k / 8.
class PGMIO_BITFIELD {
public:
    // Each size is in bits, and the flag beside it is the value that the area's bits start with.
    PGMIO_BITFIELD(std::string name, uint32_t cram_bits, bool cram_fill, uint32_t cff_bits, bool cff_fill,
                   uint32_t unvm_bits, bool unvm_fill, uint32_t option_reg_bits, bool option_reg_fill);
    virtual ~PGMIO_BITFIELD() = default;

    const std::string& get_name() const { return m_name; }

    uint32_t get_bit_size(PGMIO_AREA area = PGMIO_AREA::CRAM) const { return storage(area).bit_size; }
    uint32_t get_cff_bit_size() const { return get_bit_size(PGMIO_AREA::CFF); }
    uint32_t get_unvm_bit_size() const { return get_bit_size(PGMIO_AREA::UNVM); }
    uint32_t get_option_reg_bit_size() const { return get_bit_size(PGMIO_AREA::OPTION_REG); }

    // The bytes of an area: empty, with a null address, when the device has no such area.
    std::span<uint8_t> get_bytes(PGMIO_AREA area) { return m_areas[static_cast<size_t>(area)].bytes; }
    std::span<const uint8_t> get_bytes(PGMIO_AREA area) const { return storage(area).bytes; }
    // One bit for each option-register bit: set when the design chose its value.
    std::span<uint8_t> get_option_reg_shadow() { return m_option_reg_shadow; }
    std::span<const uint8_t> get_option_reg_shadow() const { return m_option_reg_shadow; }

    // An offset outside the area is an internal error.
    bool get_bit(PGMIO_AREA area, uint32_t offset) const;

    // The first 32 bits of the option register; bits that the device lacks read as 0 and are not stored.
    uint32_t get_option_reg() const;
    void set_option_reg(uint32_t word);

    uint32_t get_jtag_user_code() const { return m_jtag_user_code; }
    void set_jtag_user_code(uint32_t code) { m_jtag_user_code = code; }

    bool operator==(const PGMIO_BITFIELD&) const = default;

private:
    struct AREA {
        AREA(uint32_t bits, bool fill);
        bool operator==(const AREA&) const = default;

        uint32_t bit_size;
        // Zeroed room is touched only where a bit is written: a small design writes few of a large part's.
        std::vector<uint8_t, GEN_ZEROED_ALLOCATOR<uint8_t>> bytes;
    };

    const AREA& storage(PGMIO_AREA area) const { return m_areas[static_cast<size_t>(area)]; }

    std::string m_name;
    std::array<AREA, PGMIO_AREAS.size()> m_areas;
    std::vector<uint8_t> m_option_reg_shadow;
    uint32_t m_jtag_user_code = 0xFFFFFFFF; // an unprogrammed code reads as all ones
};

constexpr size_t pgmio_bytes_for_bits(uint32_t bits)
{
    return (size_t{bits} + 7) / 8;
}

inline bool pgmio_test_bit(std::span<const uint8_t> bytes, uint32_t offset)
{
    return (bytes[offset / 8] >> (offset % 8) & 1) != 0;
}

inline void pgmio_write_bit(std::span<uint8_t> bytes, uint32_t offset, bool value)
{
    const unsigned mask = 1U << (offset % 8);
    bytes[offset / 8] = static_cast<uint8_t>(value ? bytes[offset / 8] | mask : bytes[offset / 8] & ~mask);
}
