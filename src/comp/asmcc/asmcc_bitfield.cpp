#include "comp/h/asmcc_bitfield_export.h"

#include "comp/h/asmcc_u2b_model_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <ranges>
#include <type_traits>

using namespace asmcc_cram;

namespace {

struct ADDRESS_RANGE {
    uint32_t base;
    PGMIO_AREA area;
    std::string_view name;
    std::string_view silent_name; // as the errors of silent_set_bits spell it
};

// In descending order: an address belongs to the first range that starts at or below it.
constexpr ADDRESS_RANGE k_non_cram_ranges[] = {
    {DB_CFF_ADDRESS_BASE, PGMIO_AREA::CFF, "CFF", "CFF"},
    {DB_UNVM_ADDRESS_BASE, PGMIO_AREA::UNVM, "UNVM", "UNVM"},
    {DB_OPTION_REG_ADDRESS_BASE, PGMIO_AREA::OPTION_REG, "Option Register", "Option register"},
    {DB_DPRIO_ADDRESS_BASE, PGMIO_AREA::CFF, "DPRIO", "DPRIO"},
};
constexpr ADDRESS_RANGE k_cram_range = {0, PGMIO_AREA::CRAM, "CRAM", "CRAM"};

const ADDRESS_RANGE* find_range(uint32_t address)
{
    if (address < DB_NON_CRAM_ADDRESS_BASE)
        return &k_cram_range;
    for (const ADDRESS_RANGE& range : k_non_cram_ranges)
        if (address >= range.base)
            return &range;
    return nullptr;
}

// Where the last block of a run of fields begins, where its last field lies in it, and that field's address, which may
// lie beyond the 32 bits of an address.
struct FIELD_RUN_ENDS {
    uint32_t last_frame;
    uint32_t last_in_block;
    uint64_t last_address;
};

FIELD_RUN_ENDS ends_of(const ASMDB_ARCH_GROUP_BASE::FIELD_RUN& run)
{
    const uint32_t last_in_block = (run.instances_per_block - 1) * run.first.width;
    return {.last_frame = run.first.first_address + (run.blocks - 1) * run.block_stride,
            .last_in_block = last_in_block,
            .last_address =
                uint64_t{run.first.first_address} + uint64_t{run.blocks - 1} * run.block_stride + last_in_block};
}

// The fields of a run whose every field has a word of the CRAM, from the last to the first.
void land_in_cram_words(uint8_t* cram, ASMDB_ARCH_GROUP_BASE::FIELD_RUN run, FIELD_RUN_ENDS ends)
{
    const uint32_t width = run.first.width;
    const uint64_t field_mask = (uint64_t{1} << width) - 1;
    const uint64_t pattern = run.first.pattern & field_mask;
    const auto land = [&](uint32_t address) {
        const uint32_t shift = address % k_byte_bits;
        CRAM_WORD{.byte = address / k_byte_bits, .mask = field_mask << shift, .set = pattern << shift}.land(cram);
    };
    // Most groups have one instance a block, whose fields lie a stride apart.
    if (run.instances_per_block == 1) {
        for (uint32_t block = run.blocks, address = ends.last_frame; block-- > 0; address -= run.block_stride)
            land(address);
        return;
    }
    for (uint32_t block = run.blocks, frame = ends.last_frame; block-- > 0; frame -= run.block_stride)
        for (uint32_t in_block = run.instances_per_block, address = frame + ends.last_in_block; in_block-- > 0;
             address -= width)
            land(address);
}

std::string describe_last_arch_group()
{
    int32_t index = -1;
    ASMDB_ARCH_GROUP_TYPE type = ASMDB_AT_NO_TYPE;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    ASMDB_ARCH_GROUP_BASE::get_current_arch_data(&index, &type, &block_type);

    std::string text = "; last archgroup encountered: type = " + asmdb_get_user_string(type);
    if (index != -1)
        text += fmt::format(", index = {}", index);
    if (block_type != BLOCK_NO_TYPE)
        text += ", block_type = " + asmdb_get_user_string(block_type);
    if (ASM_GENERIC_U2B_ARCH_GROUP::serves(type)) {
        std::string attribute;
        ASM_GENERIC_U2B_ARCH_GROUP::get_bcm_debug_info(attribute);
        text += ", u2b_attribute = " + attribute;
    }
    return text;
}

} // namespace

ASM_BITFIELD::ASM_BITFIELD(uint32_t cram_bits, uint32_t cff_bits, uint32_t unvm_bits, uint32_t option_reg_bits,
                           bool fill, const std::string& name)
    : ASM_BITFIELD(std::make_unique<PGMIO_BITFIELD>(name, cram_bits, fill, cff_bits, fill, unvm_bits, fill,
                                                    option_reg_bits, fill))
{}

ASM_BITFIELD::ASM_BITFIELD(std::unique_ptr<PGMIO_BITFIELD> bitfield)
    : m_bitfield(std::move(bitfield)),
      m_cram_set_array(std::make_unique<SET_ARRAY>(pgmio_bytes_for_bits(m_bitfield->get_bit_size()))),
      m_cff_set_array(pgmio_bytes_for_bits(m_bitfield->get_cff_bit_size())),
      m_unvm_set_array(pgmio_bytes_for_bits(m_bitfield->get_unvm_bit_size())),
      m_option_reg_set_array(pgmio_bytes_for_bits(m_bitfield->get_option_reg_bit_size())),
      m_bypass_mcf_check(cfg_is_on("asm_bypass_mcf_bit_error_check", false))
{}

ASM_BITFIELD::SET_ARRAY& ASM_BITFIELD::get_set_array(PGMIO_AREA area)
{
    switch (area) {
    case PGMIO_AREA::CFF: return m_cff_set_array;
    case PGMIO_AREA::UNVM: return m_unvm_set_array;
    case PGMIO_AREA::OPTION_REG: return m_option_reg_set_array;
    case PGMIO_AREA::CRAM: break;
    }
    INTERNAL_ASSERT(m_cram_set_array != nullptr);
    return *m_cram_set_array;
}

void ASM_BITFIELD::set_bits(std::vector<DB_BIT_SETTING>& bits)
{
    set_bits(bits, false);
}

void ASM_BITFIELD::silent_set_bits(std::vector<DB_BIT_SETTING>& bits)
{
    set_bits(bits, true);
}

inline void ASM_BITFIELD::land_in_area(std::span<uint8_t> image, SET_ARRAY* marks, uint32_t offset, bool value,
                                       std::string_view area_name)
{
    if (marks) {
        if (pgmio_test_bit(*marks, offset) && pgmio_test_bit(image, offset) != value) [[unlikely]]
            report_conflict(offset, area_name);
        pgmio_write_bit(*marks, offset, true);
    }
    pgmio_write_bit(image, offset, value);
}

void ASM_BITFIELD::report_conflict(uint32_t offset, std::string_view area_name)
{
    internal_error(offset, fmt::format("Found conflicting assignments for {} address", area_name));
}

void ASM_BITFIELD::set_bits(std::vector<DB_BIT_SETTING>& bits, bool silent)
{
    // Nearly all bits are in the CRAM, whose image and marks are looked up once for the whole list, the marks for the
    // first bit that needs them. The list, the image and the marks are read through locals: a byte written to either
    // may be any object's, so the compiler would read members again after each bit. An address is in the CRAM when it
    // lies below both the other areas and the end of the image, which one comparison with the lower tells; a silent
    // list, which keeps no marks, is landed by a loop of its own.
    const std::span<uint8_t> cram = m_bitfield->get_bytes(PGMIO_AREA::CRAM);
    const uint64_t cram_end = std::min<uint64_t>(uint64_t{cram.size()} * 8, DB_NON_CRAM_ADDRESS_BASE);
    const auto land_each = [this, image = cram.data(), cram_end, first = bits.data(), count = bits.size()](auto quiet) {
        constexpr bool k_silent = decltype(quiet)::value;
        uint8_t* marks = nullptr;
        // Counted down by index: an empty list may have no storage, and stepping back from its null start is undefined.
        for (std::size_t left = count; left-- > 0;) {
            const DB_BIT_SETTING* const bit = first + left;
            const uint32_t address = bit->address;
            if (address >= cram_end) [[unlikely]] {
                if (address >= DB_VIRTUAL_ADDRESS_BASE)
                    check_virtual_address(address, bit->value != 0);
                else
                    land(*bit, k_silent);
                continue;
            }
            const uint32_t byte = address / 8;
            const auto mask = static_cast<uint8_t>(1U << (address % 8));
            const auto set = static_cast<uint8_t>(bit->value != 0 ? mask : 0);
            if constexpr (!k_silent) {
                if (!marks) [[unlikely]]
                    marks = get_set_array(PGMIO_AREA::CRAM).data();
                if ((marks[byte] & mask) != 0 && (image[byte] & mask) != set) [[unlikely]]
                    report_conflict(address, k_cram_range.name);
                marks[byte] |= mask;
            }
            image[byte] = static_cast<uint8_t>((image[byte] & ~mask) | set);
        }
    };
    if (silent)
        land_each(std::true_type{});
    else
        land_each(std::false_type{});
    bits.clear();
}

// Nothing is marked by a silent landing, so a field that lies in a word of the CRAM lands without a look at the marks.
void ASM_BITFIELD::silent_set_fields(std::span<const ASMDB_ARCH_GROUP_BASE::FIELD> fields)
{
    for (const ASMDB_ARCH_GROUP_BASE::FIELD& field : std::views::reverse(fields))
        silent_set_field(field);
}

void ASM_BITFIELD::silent_set_field(const ASMDB_ARCH_GROUP_BASE::FIELD& field)
{
    const std::span<uint8_t> cram = m_bitfield->get_bytes(PGMIO_AREA::CRAM);
    if (const std::optional<CRAM_WORD> word = find_cram_word(cram, field.first_address, field.width, field.pattern))
        [[likely]]
        word->land(cram.data());
    else
        land_field(field.first_address, field.width, field.pattern, true);
}

// A run's fields land from its last to its first, without a list of them. Its last field lies highest, so a run whose
// last field has a word of the CRAM has one for every field, which then lands without a look at where it lies.
void ASM_BITFIELD::silent_set_fields(std::span<const ASMDB_ARCH_GROUP_BASE::FIELD_RUN> runs)
{
    const std::span<uint8_t> cram = m_bitfield->get_bytes(PGMIO_AREA::CRAM);
    for (const ASMDB_ARCH_GROUP_BASE::FIELD_RUN& run : std::views::reverse(runs)) {
        if (run.blocks == 0 || run.instances_per_block == 0)
            continue;
        const FIELD_RUN_ENDS ends = ends_of(run);
        if (has_cram_word(cram, ends.last_address, run.first.width)) [[likely]] {
            land_in_cram_words(cram.data(), run, ends);
            continue;
        }
        for (uint32_t block = run.blocks, frame = ends.last_frame; block-- > 0; frame -= run.block_stride)
            for (uint32_t in_block = run.instances_per_block, address = frame + ends.last_in_block; in_block-- > 0;
                 address -= run.first.width)
                silent_set_field({.first_address = address, .width = run.first.width, .pattern = run.first.pattern});
    }
}

// Its bits are checked against their marks at once. A field that would clash with bits set before is landed as its
// list, which reports a clash as the list would.
void ASM_BITFIELD::land_field(uint32_t first_address, uint32_t width, uint32_t pattern, bool silent)
{
    const std::span<uint8_t> cram = m_bitfield->get_bytes(PGMIO_AREA::CRAM);
    if (const std::optional<CRAM_WORD> word = find_cram_word(cram, first_address, width, pattern)) {
        if (silent) {
            word->land(cram.data());
            return;
        }
        if (word->land_marked(cram.data(), get_set_array(PGMIO_AREA::CRAM).data()))
            return;
    }
    std::vector<DB_BIT_SETTING> bits;
    bits.reserve(width);
    for (uint32_t bit = 0; bit < width; ++bit)
        bits.push_back({first_address + bit, bit < k_pattern_bits && (pattern >> bit & 1) != 0});
    set_bits(bits, silent);
}

void ASM_BITFIELD::land(const DB_BIT_SETTING& bit, bool silent)
{
    const ADDRESS_RANGE* range = find_range(bit.address);
    if (range == nullptr)
        internal_error(bit.address, "Illegal address");
    const std::string_view name = silent ? range->silent_name : range->name;
    const std::span<uint8_t> image = m_bitfield->get_bytes(range->area);
    if (image.empty() && range->area != PGMIO_AREA::CRAM)
        INTERNAL_ERROR_FMT("{} bits don't exist for this device family", name);

    // Only the option register ends at a bit: the other areas accept the whole of their last byte.
    const uint32_t offset = bit.address - range->base;
    const bool is_option_reg = range->area == PGMIO_AREA::OPTION_REG;
    if (is_option_reg ? offset >= m_bitfield->get_option_reg_bit_size() : offset / 8 >= image.size())
        internal_error(offset, fmt::format("Specified {} address is out of bounds", name));

    land_in_area(image, silent ? nullptr : &get_set_array(range->area), offset, bit.value != 0, name);
    if (!silent && is_option_reg)
        pgmio_write_bit(m_bitfield->get_option_reg_shadow(), offset, true);
}

void ASM_BITFIELD::check_virtual_address(uint32_t address, bool value) const
{
    switch (address) {
    case DB_IGNORED_ADDRESS: return;
    case DB_ILLEGAL_HIGH_ADDRESS:
        if (value)
            internal_error(address, "Writing high to DB_ILLEGAL_HIGH_ADDRESS");
        return;
    case DB_ILLEGAL_LOW_ADDRESS:
        if (!value)
            internal_error(address, "Writing low to DB_ILLEGAL_LOW_ADDRESS");
        return;
    case DB_MCF_ILLEGAL_ALWAYS_ADDRESS:
        if (!m_bypass_mcf_check)
            internal_error(address, "Writing to DB_MCF_ILLEGAL_ALWAYS_ADDRESS");
        return;
    case DB_ILLEGAL_ALWAYS_ADDRESS: internal_error(address, "Writing to DB_ILLEGAL_ALWAYS_ADDRESS");
    default: internal_error(address, "Writing to unknown virtual address");
    }
}

bool ASM_BITFIELD::get_bit(int32_t address) const
{
    const auto offset = static_cast<uint32_t>(address);
    if (address < 0)
        internal_error(offset, "Illegal address");
    const std::span<const uint8_t> image = m_bitfield->get_bytes(PGMIO_AREA::CRAM);
    if (offset / 8 >= image.size())
        internal_error(offset, "Specified CRAM address is out of bounds");
    return pgmio_test_bit(image, offset);
}

void ASM_BITFIELD::clear_set_arrays()
{
    for (const PGMIO_AREA area : PGMIO_AREAS)
        std::ranges::fill(get_set_array(area), 0);
}

std::unique_ptr<ASM_BITFIELD::SET_ARRAY> ASM_BITFIELD::cache_cram_set_array()
{
    return std::exchange(m_cram_set_array,
                         std::make_unique<SET_ARRAY>(pgmio_bytes_for_bits(m_bitfield->get_bit_size())));
}

void ASM_BITFIELD::restore_cram_set_array(std::unique_ptr<SET_ARRAY> cached, bool merge)
{
    if (cached == nullptr)
        INTERNAL_ERROR("Unable to restore CRAM set bit information from cache: invalid cached data");
    if (merge && m_cram_set_array != nullptr) {
        if (cached->size() != m_cram_set_array->size())
            INTERNAL_ERROR("Unable to restore CRAM set bit information from cache: invalid cached data size");
        std::ranges::transform(*cached, *m_cram_set_array, cached->begin(), std::bit_or<uint8_t>());
    }
    m_cram_set_array = std::move(cached);
}

void ASM_BITFIELD::internal_error(uint32_t address, std::string_view what)
{
    std::string text = fmt::format("Assembler bitfield error: {}; address = {}", what, static_cast<int32_t>(address));
    if (cfg_is_on("asm_prevent_caching_settings", false))
        text += describe_last_arch_group();
    INTERNAL_ERROR(text);
}
