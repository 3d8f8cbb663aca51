/*
 * Turns settings of an architecture group's instances into single bit settings appended to the
 * caller's streams, and reads settings back from an image. A setting passes through up to two
 * tables, from enumeration value to setting and from setting to bit pattern, and the pattern is
 * then laid out over consecutive addresses, lowest bit first. The writing methods also record the
 * instance and group in one variable shared by all groups, which `get_current_arch_data` reports.
 */
#include "platform/assembler/asmdb_arch_group.h"

#include "platform/base/internal_error.h"

namespace {

struct LAST_WRITE {
    int32_t instance;
    ASMDB_ARCH_GROUP_TYPE type;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
};

// Empty until the first write; afterwards it holds the latest one, whichever group made it.
std::optional<LAST_WRITE> s_last_write;

// Pattern 5 over 4 bits from address 100 sets 100 and 102 and clears 101 and 103. Bits from
// `k_setting_bits` on are written as 0, and testing for them first keeps the shift within the
// pattern's width.
void append_field(uint32_t first_address, uint32_t width, uint32_t pattern, ASMDB_SETTING_STREAMS& streams)
{
    for (uint32_t bit = 0; bit < width; ++bit)
        streams.bit_settings.push_back(
            {first_address + bit, bit < ASMDB_ARCH_GROUP_BASE::k_setting_bits && (pattern >> bit & 1) != 0});
}

} // namespace

ASMDB_ARCH_GROUP_BASE::ASMDB_ARCH_GROUP_BASE(ASMDB_ARCH_GROUP_DESC desc, const ASMDB_ARCH_GROUP_LAYOUT& layout)
    : m_desc(std::move(desc)), m_layout(layout)
{}

std::string ASMDB_ARCH_GROUP_BASE::get_debug_name() const
{
    // An index of -1 stands for a group without one, and the brackets are then left out.
    return fmt::format("{}{} of {}", asmdb_get_debug_string(m_desc.type),
                       m_desc.index == -1 ? "" : fmt::format("[{}]", m_desc.index),
                       asmdb_get_debug_string(m_desc.block_type));
}

const std::string& ASMDB_ARCH_GROUP_BASE::get_parameter_name(uint32_t /*instance*/) const
{
    return m_desc.parameter_name;
}

// Called once a bit is known to be out of reach, to find which number is at fault. The instance is
// tested first, since with a wrong instance the bit says nothing. It is shown as signed, so
// 0xFFFFFFFF reads as -1.
void ASMDB_ARCH_GROUP_BASE::report_missing_bit(uint32_t instance, uint32_t bit) const
{
    if (instance >= get_num_instances())
        INTERNAL_ERROR_FMT("{} has no instance {}", get_debug_name(), static_cast<int32_t>(instance));
    INTERNAL_ERROR_FMT("{} has no bit {}", get_debug_name(), bit);
}

uint32_t ASMDB_ARCH_GROUP_BASE::find_pattern(uint32_t setting) const
{
    // Without a pattern table the setting is its own pattern, so it has to fit the group's width.
    if (m_desc.patterns.empty()) {
        if (!fits(setting, m_desc.width))
            INTERNAL_ERROR_FMT("Setting {} does not fit the {} bits of {}", setting, m_desc.width, get_debug_name());
        return setting;
    }
    const auto found = m_desc.patterns.find(setting);
    if (found == m_desc.patterns.end())
        INTERNAL_ERROR_FMT("{} has no setting {}", get_debug_name(), setting);
    return found->second;
}

void ASMDB_ARCH_GROUP_BASE::note_write(uint32_t instance) const
{
    s_last_write = {static_cast<int32_t>(instance), m_desc.type, m_desc.block_type};
}

// `ASMDB_NO_SETTING` writes nothing and leaves the recorded last write as it was. Otherwise the
// write is noted before address and pattern are worked out, so an error in either finds this
// instance on record.
void ASMDB_ARCH_GROUP_BASE::mux_select(uint32_t instance, uint32_t setting, ASMDB_SETTING_STREAMS& streams) const
{
    if (setting == ASMDB_NO_SETTING)
        return;
    note_write(instance);
    append_field(get_address(instance, 0), m_desc.width, get_pattern(setting), streams);
}

// One setting has one pattern, and the instances of a block lie side by side in its frame, so that each instance's
// address follows from the one before. The first is found as select_field finds it, with its checks.
std::optional<ASMDB_ARCH_GROUP_BASE::FIELD_RUN> ASMDB_ARCH_GROUP_BASE::every_field(uint32_t setting) const
{
    const uint32_t instances = get_num_instances();
    if (setting == ASMDB_NO_SETTING || instances == 0)
        return std::nullopt;
    const FIELD first = *select_field(0, setting);
    // Leaves the same record as writing the instances one by one, which would end with the last.
    note_write(instances - 1);
    return FIELD_RUN{.first = first,
                     .instances_per_block = m_desc.instances_per_block,
                     .blocks = m_layout.num_blocks,
                     .block_stride = m_layout.stride};
}

void ASMDB_ARCH_GROUP_BASE::mux_select(uint32_t instance, uint32_t bit, bool value,
                                       ASMDB_SETTING_STREAMS& streams) const
{
    note_write(instance);
    streams.bit_settings.push_back({get_address(instance, bit), value});
}

// Works out the address once and adds each bit's index to it, which is why the index must be
// checked against the width here. The settings keep the order of `bits`, and an empty span leaves
// the last write unchanged.
void ASMDB_ARCH_GROUP_BASE::mux_select_bits(uint32_t instance, std::span<const ASMDB_GROUP_BIT> bits,
                                            ASMDB_SETTING_STREAMS& streams) const
{
    if (bits.empty())
        return;
    note_write(instance);
    const uint32_t first_address = get_address(instance, 0);
    streams.bit_settings.reserve(streams.bit_settings.size() + bits.size());
    for (const ASMDB_GROUP_BIT& bit : bits) {
        if (bit.index >= m_desc.width) [[unlikely]]
            report_missing_bit(instance, bit.index);
        streams.bit_settings.push_back({first_address + bit.index, bit.value});
    }
}

// Splits the group's bits evenly among the values, the first taking the lowest addresses. With 12
// bits and the values {1, 2, 3}, each gets 4 bits, at offsets 0, 4 and 8.
void ASMDB_ARCH_GROUP_BASE::mux_select(uint32_t instance, const std::vector<uint32_t>& values,
                                       ASMDB_SETTING_STREAMS& streams) const
{
    // The test for no values must come first, as the remainder would divide by zero.
    if (values.empty() || m_desc.width % values.size() != 0)
        INTERNAL_ERROR_FMT("The bits of {} cannot be shared by {} values", get_debug_name(), values.size());
    note_write(instance);
    const auto field_width = static_cast<uint32_t>(m_desc.width / values.size());
    uint32_t address = get_address(instance, 0);
    for (const uint32_t value : values) {
        if (!fits(value, field_width))
            INTERNAL_ERROR_FMT("Value {} does not fit {} bits of {}", value, field_width, get_debug_name());
        append_field(address, field_width, value, streams);
        address += field_width;
    }
}

void ASMDB_ARCH_GROUP_BASE::mux_select(uint32_t setting, ASMDB_SETTING_STREAMS& streams) const
{
    for (uint32_t instance = 0; instance < get_num_instances(); ++instance)
        mux_select(instance, setting, streams);
}

void ASMDB_ARCH_GROUP_BASE::mux_select_cga_enum(uint32_t instance, uint32_t enum_value,
                                                ASMDB_SETTING_STREAMS& streams) const
{
    // Without an enumeration table the value is taken as the setting itself. With one, the setting
    // found still goes through the pattern lookup in `mux_select`.
    if (m_desc.enum_values.empty())
        return mux_select(instance, enum_value, streams);
    const auto found = m_desc.enum_values.find(enum_value);
    if (found == m_desc.enum_values.end())
        INTERNAL_ERROR_FMT("{} has no setting for enumeration value {}", get_debug_name(), enum_value);
    mux_select(instance, found->second, streams);
}

// Unlike a numeric value, a text has no fallback: a group without texts rejects every one.
void ASMDB_ARCH_GROUP_BASE::mux_select_cga_enum(uint32_t instance, const std::string& user_text,
                                                ASMDB_SETTING_STREAMS& streams) const
{
    const auto found = m_desc.enum_texts.find(user_text);
    if (found == m_desc.enum_texts.end())
        INTERNAL_ERROR_FMT("{} has no setting \"{}\"", get_debug_name(), user_text);
    mux_select(instance, found->second, streams);
}

// Bypasses the pattern table, so it works even for a group in which no setting has the pattern 0.
// The zeros are appended as settings of their own.
void ASMDB_ARCH_GROUP_BASE::force_all_bits_to_zero(uint32_t instance, ASMDB_SETTING_STREAMS& streams) const
{
    note_write(instance);
    append_field(get_address(instance, 0), m_desc.width, 0, streams);
}

// Does the same as `mux_select`, except that the addresses come from `get_frame_offset` instead of
// `get_address`.
void ASMDB_ARCH_GROUP_BASE::castline_mux_select(uint32_t instance, uint32_t setting,
                                                ASMDB_SETTING_STREAMS& streams) const
{
    if (setting == ASMDB_NO_SETTING)
        return;
    note_write(instance);
    append_field(get_frame_offset(instance, 0), m_desc.width, get_pattern(setting), streams);
}

void ASMDB_ARCH_GROUP_BASE::castline_mux_select(uint32_t instance, uint32_t bit, bool value,
                                                ASMDB_SETTING_STREAMS& streams) const
{
    note_write(instance);
    streams.bit_settings.push_back({get_frame_offset(instance, bit), value});
}

bool ASMDB_ARCH_GROUP_BASE::read_bit(const PGMIO_BITFIELD& image, uint32_t instance, uint32_t bit) const
{
    return image.get_bit(m_desc.area, get_area_offset(instance, bit));
}

// Reverses the pattern lookup: the bits 1, 0, 1 from bit 0 up make pattern 5, and the setting with
// that pattern is the answer. Only the lowest `k_setting_bits` bits are read.
std::optional<uint32_t> ASMDB_ARCH_GROUP_BASE::read_setting(const PGMIO_BITFIELD& image, uint32_t instance) const
{
    uint32_t pattern = 0;
    for (uint32_t bit = 0; bit < std::min(m_desc.width, k_setting_bits); ++bit)
        pattern |= uint32_t{read_bit(image, instance, bit)} << bit;
    if (m_desc.patterns.empty())
        return pattern;
    // If several settings share the pattern, the first in the table's order is returned, which
    // need not be the one that was written.
    for (const auto& [setting, candidate] : m_desc.patterns)
        if (candidate == pattern)
            return setting;
    return std::nullopt;
}

// Before the first write the three outputs are left untouched, so the caller has to initialise
// them to tell that case apart.
void ASMDB_ARCH_GROUP_BASE::get_current_arch_data(int32_t* index, ASMDB_ARCH_GROUP_TYPE* type,
                                                  ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type)
{
    if (!s_last_write)
        return;
    *index = s_last_write->instance;
    *type = s_last_write->type;
    *block_type = s_last_write->block_type;
}
