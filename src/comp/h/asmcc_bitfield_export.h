#pragma once

#include "platform/assembler/asmdb_arch_group.h"
#include "platform/assembler/pgmio_bitfield.h"
#include "platform/base/zeroed_allocator.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // set_bits lands the list of them: a group's setting, written into the image without the list.
    void set_field(uint32_t first_address, uint32_t width, uint32_t pattern);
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
