#pragma once

#include "platform/assembler/asmdb_setting_streams.h"
#include "platform/assembler/pgmio_bitfield.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The setting that writes nothing.
constexpr uint32_t ASMDB_NO_SETTING = 0xFFFFFFFF;

// What a device says about one arch group. Where its bits lie is worked out by ASMDB_BUILDER.
struct ASMDB_ARCH_GROUP_DESC {
    ASMDB_ARCH_GROUP_TYPE type = ASMDB_AT_NO_TYPE;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    int32_t index = -1; // tells the groups of one type in one block apart
    uint32_t width = 1; // in bits
    // For groups that are written for each row or cell of a block: instance i lies in block i / instances_per_block.
    uint32_t instances_per_block = 1;
    PGMIO_AREA area = PGMIO_AREA::CRAM;
    uint32_t default_setting = ASMDB_NO_SETTING;

    // Setting to bit pattern. When empty, a setting is its own binary pattern.
    std::map<uint32_t, uint32_t> patterns = {};
    // Atom enumeration value to setting. When empty, the value is the setting.
    std::map<uint32_t, uint32_t> enum_values = {};
    // User text of an enumeration value to setting.
    std::map<std::string, uint32_t> enum_texts = {};
    // The atom parameter that a generic U2B group writes.
    std::string parameter_name = {};
};

// A bit of a group's instance, by its number within the group, and the value that it takes.
struct ASMDB_GROUP_BIT {
    uint32_t index;
    bool value;
};

// Where the bits of a group lie in their area: each block of a type has a frame, and the frames follow each other.
struct ASMDB_ARCH_GROUP_LAYOUT {
    uint32_t first_frame = 0; // the area offset of block 0
    uint32_t stride = 0;      // the size of a frame
    uint32_t offset_in_frame = 0;
    uint32_t num_blocks = 0;
};

// One setting that every block of a type has. The writers turn (instance, setting) into bits and append them to the
// streams. An instance that does not exist and a setting that does not fit are internal errors.
class ASMDB_ARCH_GROUP_BASE {
public:
    // The bits of a setting's pattern; those of a wider group past them are 0.
    static constexpr uint32_t k_setting_bits = 32;

    ASMDB_ARCH_GROUP_BASE(ASMDB_ARCH_GROUP_DESC desc, const ASMDB_ARCH_GROUP_LAYOUT& layout);

    ASMDB_ARCH_GROUP_TYPE get_type() const { return m_desc.type; }
    ASMDB_ARCH_GROUP_BLOCK_TYPE get_block_type() const { return m_desc.block_type; }
    int32_t get_index() const { return m_desc.index; }
    const ASMDB_ARCH_GROUP_DESC& get_desc() const { return m_desc; }
    uint32_t get_num_instances() const { return m_layout.num_blocks * m_desc.instances_per_block; }
    // "TYPE[index] of BLOCK", for messages.
    std::string get_debug_name() const;
    // The name of the atom parameter that the group stands for in this instance.
    const std::string& get_parameter_name(uint32_t instance) const;

    void mux_select(uint32_t instance, uint32_t setting, ASMDB_SETTING_STREAMS& streams) const;
    // The bits that that mux_select appends, as one field: `width` from `first_address` on, each the bit of `pattern`
    // at its place. Nothing for ASMDB_NO_SETTING; the write is noted as mux_select notes it. Inline, so that the
    // caller takes the field as it is made, rather than reading it and whether there is one back from the memory.
    struct FIELD {
        uint32_t first_address;
        uint32_t width;
        uint32_t pattern;
    };
    std::optional<FIELD> select_field(uint32_t instance, uint32_t setting) const
    {
        if (setting == ASMDB_NO_SETTING)
            return std::nullopt;
        note_write(instance);
        const uint32_t pattern = get_pattern(setting);
        return FIELD{.first_address = get_address(instance, 0), .width = m_desc.width, .pattern = pattern};
    }
    // The fields that select_field gives each instance in turn: a block's instances lie side by side in its frame, a
    // field's width apart, and the frames of the blocks a stride apart. Instance `in_block` of block `block` has
    // `first.first_address + block * block_stride + in_block * first.width`.
    struct FIELD_RUN {
        FIELD first;
        uint32_t instances_per_block;
        uint32_t blocks;
        uint32_t block_stride;
    };
    // None for ASMDB_NO_SETTING or a group without instances; the write of the last instance is noted.
    std::optional<FIELD_RUN> every_field(uint32_t setting) const;
    // Appends exactly one bit, also for a 0.
    void mux_select(uint32_t instance, uint32_t bit, bool value, ASMDB_SETTING_STREAMS& streams) const;
    // Appends one bit for each, in their order, as that mux_select would for each alone, with one look-up of where the
    // instance lies.
    void mux_select_bits(uint32_t instance, std::span<const ASMDB_GROUP_BIT> bits,
                         ASMDB_SETTING_STREAMS& streams) const;
    // The values share the group's bits equally, the first taking the lowest.
    void mux_select(uint32_t instance, const std::vector<uint32_t>& values, ASMDB_SETTING_STREAMS& streams) const;
    // Writes the setting to every instance.
    void mux_select(uint32_t setting, ASMDB_SETTING_STREAMS& streams) const;
    void mux_select_cga_enum(uint32_t instance, uint32_t enum_value, ASMDB_SETTING_STREAMS& streams) const;
    void mux_select_cga_enum(uint32_t instance, const std::string& user_text, ASMDB_SETTING_STREAMS& streams) const;
    void force_all_bits_to_zero(uint32_t instance, ASMDB_SETTING_STREAMS& streams) const;

    // The structured-ASIC twins give addresses within the block's frame, for the block's own image.
    void castline_mux_select(uint32_t instance, uint32_t setting, ASMDB_SETTING_STREAMS& streams) const;
    void castline_mux_select(uint32_t instance, uint32_t bit, bool value, ASMDB_SETTING_STREAMS& streams) const;

    // Inline, with the offsets below, as the writers ask it for every setting that they land.
    uint32_t get_address(uint32_t instance, uint32_t bit) const
    {
        return pgmio_get_area_address(m_desc.area) + get_area_offset(instance, bit);
    }
    bool read_bit(const PGMIO_BITFIELD& image, uint32_t instance, uint32_t bit) const;
    // The setting that the image holds (of a wider group, its first 32 bits); none when the bits match no pattern.
    std::optional<uint32_t> read_setting(const PGMIO_BITFIELD& image, uint32_t instance) const;

    // The group that wrote last, and for which instance. The arguments stay as they are when none has.
    static void get_current_arch_data(int32_t* index, ASMDB_ARCH_GROUP_TYPE* type,
                                      ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type);

private:
    uint32_t get_frame_offset(uint32_t instance, uint32_t bit) const
    {
        if (instance >= get_num_instances() || bit >= m_desc.width) [[unlikely]]
            report_missing_bit(instance, bit);
        return m_layout.offset_in_frame + instance % m_desc.instances_per_block * m_desc.width + bit;
    }
    uint32_t get_area_offset(uint32_t instance, uint32_t bit) const
    {
        return m_layout.first_frame + instance / m_desc.instances_per_block * m_layout.stride +
               get_frame_offset(instance, bit);
    }
    // A setting of a group without patterns is its own pattern where it fits the group's bits; the rest is looked up.
    uint32_t get_pattern(uint32_t setting) const
    {
        if (m_desc.patterns.empty() && fits(setting, m_desc.width)) [[likely]]
            return setting;
        return find_pattern(setting);
    }
    uint32_t find_pattern(uint32_t setting) const;
    static bool fits(uint32_t value, uint32_t width) { return width >= k_setting_bits || value >> width == 0; }
    // Apart from the writes, which check every bit's place, so that they stay short.
    [[noreturn, gnu::cold, gnu::noinline]] void report_missing_bit(uint32_t instance, uint32_t bit) const;
    void note_write(uint32_t instance) const;

    ASMDB_ARCH_GROUP_DESC m_desc;
    ASMDB_ARCH_GROUP_LAYOUT m_layout;
};
