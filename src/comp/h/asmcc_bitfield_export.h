#pragma once

#include "platform/assembler/asmdb_arch_group.h"
#include "platform/assembler/pgmio_bitfield.h"
#include "platform/base/zeroed_allocator.h"

#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace asmcc_cram {

// The bits of a field's pattern; those of a wider field past them are 0.
constexpr uint32_t k_pattern_bits = 32;
constexpr uint32_t k_byte_bits = 8;
constexpr bool k_words_hold_bytes_in_order = std::endian::native == std::endian::little;

// A field of the CRAM lies in the eight bytes from the one of its first bit, which are read and written as one word:
// its byte, and its bits in the word and their values.
struct CRAM_WORD {
    uint32_t byte;
    uint64_t mask;
    uint64_t set;

    uint64_t landed(uint64_t bits) const { return (bits & ~mask) | set; }
    void land(uint8_t* cram) const
    {
        uint64_t bits = 0;
        std::memcpy(&bits, cram + byte, sizeof(bits));
        bits = landed(bits);
        std::memcpy(cram + byte, &bits, sizeof(bits));
    }
    // Lands the field and marks its bits, unless a bit marked before would change: then nothing is landed and false
    // is returned. The marks lie as the image's bits do.
    bool land_marked(uint8_t* cram, uint8_t* marks) const
    {
        uint64_t marked = 0, bits = 0;
        std::memcpy(&marked, marks + byte, sizeof(marked));
        std::memcpy(&bits, cram + byte, sizeof(bits));
        if ((marked & (bits ^ set) & mask) != 0) [[unlikely]]
            return false;
        marked |= mask;
        bits = landed(bits);
        std::memcpy(marks + byte, &marked, sizeof(marked));
        std::memcpy(cram + byte, &bits, sizeof(bits));
        return true;
    }
};

// Whether a field of this width that starts at this address, or at any below it, lies in a word of the CRAM.
inline bool has_cram_word(std::span<const uint8_t> cram, uint64_t first_address, uint32_t width)
{
    return k_words_hold_bytes_in_order && width <= k_pattern_bits &&
           first_address + width <= DB_NON_CRAM_ADDRESS_BASE &&
           first_address / k_byte_bits + sizeof(uint64_t) <= cram.size();
}

// None for a field that lies elsewhere or too near the end of the image for a word, or in an image whose words do not
// hold its bytes in order.
inline std::optional<CRAM_WORD> find_cram_word(std::span<const uint8_t> cram, uint32_t first_address, uint32_t width,
                                               uint32_t pattern)
{
    if (!has_cram_word(cram, first_address, width))
        return std::nullopt;
    const uint32_t shift = first_address % k_byte_bits;
    const uint64_t mask = ((uint64_t{1} << width) - 1) << shift;
    return CRAM_WORD{.byte = first_address / k_byte_bits, .mask = mask, .set = uint64_t{pattern} << shift & mask};
}

} // namespace asmcc_cram

// A writable image of programming bits. Beside each area it keeps a set array, which marks the bits that have been
// assigned, so that two writers that disagree about a bit are caught.
class ASM_BITFIELD {
public:
    // Zeroed room, touched only where a bit is set: a small design sets few of the bits of a large part.
    using SET_ARRAY = std::vector<uint8_t, GEN_ZEROED_ALLOCATOR<uint8_t>>;

    // Sizes are in bits; `fill` is the value that all bits start with.
    ASM_BITFIELD(uint32_t cram_bits, uint32_t cff_bits, uint32_t unvm_bits, uint32_t option_reg_bits, bool fill,
                 const std::string& name);
    explicit ASM_BITFIELD(std::unique_ptr<PGMIO_BITFIELD> bitfield);
    ASM_BITFIELD(const ASM_BITFIELD&) = delete;
    ASM_BITFIELD& operator=(const ASM_BITFIELD&) = delete;
    virtual ~ASM_BITFIELD() = default;

    // Lands the settings from the back of the vector to its front, and leaves it empty.
    void set_bits(std::vector<DB_BIT_SETTING>& bits);
    // The same without reading or setting marks: the last write wins.
    void silent_set_bits(std::vector<DB_BIT_SETTING>& bits);
    // One or the other.
    void set_bits(std::vector<DB_BIT_SETTING>& bits, bool silent);
    // Lands `width` bits from `first_address` on, each the bit of `pattern` at its place (0 past its 32 bits), as
    // set_bits lands the list of them: a group's setting, written into the image without the list. Inline, as the
    // routing is landed a setting at a time: a field that lies in a word of the CRAM and changes no bit marked before
    // lands here, and the rest as the list.
    void set_field(uint32_t first_address, uint32_t width, uint32_t pattern)
    {
        const std::span<uint8_t> cram = m_bitfield->get_bytes(PGMIO_AREA::CRAM);
        if (const std::optional<asmcc_cram::CRAM_WORD> word =
                asmcc_cram::find_cram_word(cram, first_address, width, pattern);
            word && m_cram_set_array && word->land_marked(cram.data(), m_cram_set_array->data())) [[likely]]
            return;
        land_field(first_address, width, pattern, false);
    }
    // Lands the fields without reading or setting marks, as silent_set_bits lands the list of all their bits: from the
    // last to the first, so that where two overlap the first holds.
    void silent_set_fields(std::span<const ASMDB_ARCH_GROUP_BASE::FIELD> fields);
    // The same for the fields of the runs, each run's fields in their order.
    void silent_set_fields(std::span<const ASMDB_ARCH_GROUP_BASE::FIELD_RUN> runs);
    // A CRAM bit.
    bool get_bit(int32_t address) const;

    // Forgets which bits were assigned; the image stays.
    void clear_set_arrays();
    // Hands out the CRAM marks and starts afresh.
    std::unique_ptr<SET_ARRAY> cache_cram_set_array();
    // Hands out the CRAM marks and leaves none: no CRAM bit may be touched until they are restored.
    std::unique_ptr<SET_ARRAY> extract_cram_set_array() { return std::move(m_cram_set_array); }
    // With `merge`, the marks made in the meantime are kept as well.
    void restore_cram_set_array(std::unique_ptr<SET_ARRAY> cached, bool merge);

    PGMIO_BITFIELD* get_pgmio_bitfield() { return m_bitfield.get(); }
    const PGMIO_BITFIELD* get_pgmio_bitfield() const { return m_bitfield.get(); }
    // Afterwards the object may only be destroyed.
    std::unique_ptr<PGMIO_BITFIELD> extract_pgmio_bitfield() { return std::move(m_bitfield); }

    // The first byte of each area; null when the image has no such area.
    uint8_t* get_base_address() { return first_byte(PGMIO_AREA::CRAM); }
    const uint8_t* get_base_address() const { return first_byte(PGMIO_AREA::CRAM); }
    uint8_t* get_cff_base_address() { return first_byte(PGMIO_AREA::CFF); }
    const uint8_t* get_cff_base_address() const { return first_byte(PGMIO_AREA::CFF); }
    uint8_t* get_unvm_base_address() { return first_byte(PGMIO_AREA::UNVM); }
    const uint8_t* get_unvm_base_address() const { return first_byte(PGMIO_AREA::UNVM); }
    uint8_t* get_option_reg_base_address() { return first_byte(PGMIO_AREA::OPTION_REG); }
    const uint8_t* get_option_reg_base_address() const { return first_byte(PGMIO_AREA::OPTION_REG); }

    void set_option_reg(uint32_t word) { m_bitfield->set_option_reg(word); }
    uint32_t get_option_reg() const { return m_bitfield->get_option_reg(); }
    void set_jtag_user_code(uint32_t code) { m_bitfield->set_jtag_user_code(code); }
    uint32_t get_jtag_user_code() const { return m_bitfield->get_jtag_user_code(); }

private:
    uint8_t* first_byte(PGMIO_AREA area) const { return m_bitfield->get_bytes(area).data(); }
    SET_ARRAY& get_set_array(PGMIO_AREA area);
    void land(const DB_BIT_SETTING& bit, bool silent);
    // set_field, or its silent form, which neither reads nor sets marks.
    void land_field(uint32_t first_address, uint32_t width, uint32_t pattern, bool silent);
    void silent_set_field(const ASMDB_ARCH_GROUP_BASE::FIELD& field);
    // Marks the bit as set unless `marks` is null, which is how silent writes leave them.
    static void land_in_area(std::span<uint8_t> image, SET_ARRAY* marks, uint32_t offset, bool value,
                             std::string_view area_name);
    [[noreturn, gnu::cold]] static void report_conflict(uint32_t offset, std::string_view area_name);
    void check_virtual_address(uint32_t address, bool value) const;
    [[noreturn]] static void internal_error(uint32_t address, std::string_view what);

    std::unique_ptr<PGMIO_BITFIELD> m_bitfield;
    std::unique_ptr<SET_ARRAY> m_cram_set_array;
    SET_ARRAY m_cff_set_array;
    SET_ARRAY m_unvm_set_array;
    SET_ARRAY m_option_reg_set_array;
    bool m_bypass_mcf_check;
};
