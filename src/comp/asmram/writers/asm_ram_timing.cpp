// The delays that the device's DIRT tree gives, and the power tiles.
#include "comp/asmram/writers/asm_ram.h"
#include "comp/h/asmcc_power_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/toolbox/cut_operating_conditions.h"

namespace {

// Empty for an element that has none.
std::string get_key(const ASMDB_DIRT* element)
{
    const ASMDB_DIRT* key = element->get_element(ASMDB_DIRT_KEY);
    return key ? key->get_string() : std::string();
}

// Keeps a missing setting apart from a setting of 0, so callers can fall back with value_or
// without losing a real zero.
std::optional<uint32_t> get_setting(const ASMDB_DIRT* element)
{
    const ASMDB_DIRT* setting = element->get_element(ASMDB_DIRT_SETTING);
    return setting ? std::optional<uint32_t>(setting->get_integer()) : std::nullopt;
}

// The children that have children of their own.
std::vector<const ASMDB_DIRT*> get_entries(const ASMDB_DIRT* element)
{
    std::vector<const ASMDB_DIRT*> entries = element->get_children();
    std::erase_if(entries, [](const ASMDB_DIRT* child) { return !child->is_list_node(); });
    return entries;
}

// More than one entry may match; they keep the order of the children, and the callers loop over
// them so that a later value overwrites an earlier one. An entry without a key compares as an
// empty string and so matches none of the keys asked for here.
std::vector<const ASMDB_DIRT*> find_entries(const ASMDB_DIRT* arch_group_dirt, std::string_view key)
{
    INTERNAL_ASSERT(arch_group_dirt != NULL);
    std::vector<const ASMDB_DIRT*> entries = get_entries(arch_group_dirt);
    std::erase_if(entries, [&](const ASMDB_DIRT* entry) { return get_key(entry) != key; });
    return entries;
}

// By the kind of part, then of RAM, then by temperature.
class ASM_RAM_DELAY_DIRT : public ASM_RAM_END_OF_PHASE_WRITER {
public:
    using ASM_RAM_END_OF_PHASE_WRITER::ASM_RAM_END_OF_PHASE_WRITER;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    // ASMDB_NO_SETTING marks a delay that the tree did not give. any_kind comes from the entry
    // itself, the other three from the entries below it, and choose uses either the first or the
    // three, never a mix.
    struct DELAYS {
        uint32_t any_kind = ASMDB_NO_SETTING;
        uint32_t single_port = ASMDB_NO_SETTING;
        uint32_t dual_port = ASMDB_NO_SETTING;
        uint32_t rom = ASMDB_NO_SETTING;

        void read_kind(const ASMDB_DIRT* kind, bool is_extreme);
        void set(const std::string& kind, uint32_t setting);
        uint32_t choose(const CDB_RAM_MODE& mode) const;
    };

    static bool runs_at_extreme_temperature(DEV_PART_ENUM part);
};

void ASM_RAM_DELAY_DIRT::DELAYS::set(const std::string& kind, uint32_t setting)
{
    if (kind == "SINGLE_PORT")
        single_port = setting;
    else if (kind == "DUAL_PORT")
        dual_port = setting;
    else if (kind == "ROM")
        rom = setting;
    else
        INTERNAL_ERROR("Unexpected Mode");
}

void ASM_RAM_DELAY_DIRT::DELAYS::read_kind(const ASMDB_DIRT* kind, bool is_extreme)
{
    // The tree may give one delay for the kind, which then holds at both temperatures, or one for
    // each temperature a level deeper. A delay found here ends the search, so deeper entries are
    // not looked at.
    if (const std::optional<uint32_t> setting = get_setting(kind))
        return set(get_key(kind), *setting);
    for (const ASMDB_DIRT* temperature : get_entries(kind)) {
        const std::optional<uint32_t> setting = get_setting(temperature);
        // Checked before the key, so the entry for the temperature range that is not wanted must
        // have a setting too.
        INTERNAL_ASSERT_TEXT(setting, "settings_dirt3 != NULL");
        if (get_key(temperature) == (is_extreme ? "NGT_INDUSTRIAL_EXTREME_TEMP" : "NOT_NGT_INDUSTRIAL_EXTREME_TEMP"))
            set(get_key(kind), *setting);
    }
}

uint32_t ASM_RAM_DELAY_DIRT::DELAYS::choose(const CDB_RAM_MODE& mode) const
{
    // One delay of a particular kind is enough to put any_kind out of use. If the tree gives 5 for
    // the entry and 2 for ROM, a ROM block gets 2, and a single-port block gets ASMDB_NO_SETTING,
    // not 5.
    if (single_port == ASMDB_NO_SETTING && dual_port == ASMDB_NO_SETTING && rom == ASMDB_NO_SETTING)
        return any_kind;
    // The order matters for a mode with several flags set: a ROM that is also dual-port takes the
    // dual-port delay, not the ROM one.
    if (has_any(mode, {CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT, k_built_as_dual_port}))
        return dual_port;
    if (mode.test(CDB_RAM_ROM))
        return rom;
    INTERNAL_ASSERT_TEXT(mode.test(CDB_RAM_SINGLE_PORT), "Unsupported RAM usage");
    return single_port;
}

bool ASM_RAM_DELAY_DIRT::runs_at_extreme_temperature(DEV_PART_ENUM part)
{
    // The bounds themselves are ordinary, as the comparisons are strict. For an industrial part of
    // another variant than KW, limits of 0 to 85 give false, -40 to 85 give true through the lower
    // bound, and 0 to 100 give true through the upper one.
    constexpr int coldest_ordinary = 0;
    constexpr int hottest_ordinary = 85;
    CUT_OPERATING_CONDITIONS conditions(s_cmp);
    if (!conditions.read_operating_conditions_from_chip_entry())
        ramgen_debug_print("WARNING: No operating conditions found in CHIP_ENTRY.");
    return s_dev_part_manager->get_family_variant_of(part) != DEV_FAMILY_VARIANT_KW &&
           s_dev_part_manager->get_temperature_grade_of(part) == DEV_TEMPERATURE_INDUSTRIAL &&
           (conditions.get_min_junction_temperature() < coldest_ordinary ||
            conditions.get_max_junction_temperature() > hottest_ordinary);
}

void ASM_RAM_DELAY_DIRT::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const DEV_PART_ENUM part = s_ddb_proxy->get_basic_info()->get_part_enum();
    const bool is_sample = s_dev_part_manager->test_part_trait_of(part, DEV_PART_TRAIT_ENGINEERING_SAMPLE);
    const bool is_extreme = runs_at_extreme_temperature(part);

    DELAYS delays;
    const ASMDB_DIRT* data = asm_get_dirt_for_arch_group(s_dirt, m_asmdb_arch_group);
    for (const ASMDB_DIRT* entry : find_entries(data, is_sample ? "ENGINEERING_SAMPLE" : "PRODUCTION")) {
        delays.any_kind = get_setting(entry).value_or(delays.any_kind);
        for (const ASMDB_DIRT* kind : get_entries(entry))
            delays.read_kind(kind, is_extreme);
    }
    // The delays are collected once for the device; what differs from block to block is the mode,
    // and port A's mode speaks for the whole block.
    for (const uint32_t block : get_used_blocks())
        mux_select(block, delays.choose(m_ram_model->get_ram_mode(block, PORT_A)), streams);
}

// The groups are these settings of port A, and then the same of port B.
constexpr const char* k_h5_timing_names[] = {"WORD_LINE_BIAS_LEVEL",
                                             "DUMMY_PULL_DOWN",
                                             "WRITE_TIMER_PULSE_WIDTH",
                                             "WORD_LINE_ENABLE_DELAY",
                                             "WRITE_EN_DELAY",
                                             "DUMMY_WORD_LINE_DELAY",
                                             "SENSE_ASMP_ENABLE_DELAY",
                                             "OUTPUT_ENABLE_DELAY",
                                             "OUTPUT_ENABLE_PULSE_WIDTH",
                                             "NEGATIVE_BITLINE_ENABLE_DELAY",
                                             "FAST_READ"};

// One group stands for one timing setting of one port. With 11 names, indexes 0 to 10 are port A
// and 11 to 21 port B, so group 13 reads the third name, WRITE_TIMER_PULSE_WIDTH, for port B.
class ASMRAM_RAM_DELAY_DIRT_H5 : public ASM_RAM_END_OF_PHASE_WRITER {
public:
    using ASM_RAM_END_OF_PHASE_WRITER::ASM_RAM_END_OF_PHASE_WRITER;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

void ASMRAM_RAM_DELAY_DIRT_H5::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    constexpr uint32_t name_count = std::size(k_h5_timing_names);
    // Relies on FAST_READ being the last name; a name added after it would move the ECC case to
    // the wrong group.
    constexpr uint32_t first_fast_read = name_count - 1;
    const ASMDB_ARCH_GROUP_BASE& group = *m_asmdb_arch_group;
    const auto index = static_cast<uint32_t>(group.get_index());
    const ASMDB_DIRT* data = asm_get_dirt_for_arch_group(s_dirt, group.get_type(), -1, group.get_block_type());
    std::vector<const ASMDB_DIRT*> entries = find_entries(data, k_h5_timing_names[index % name_count]);
    // The modulo above gives even an index of 22 or more a name. Dropping the entries leaves both
    // values at ASMDB_NO_SETTING, which is then what the used blocks get.
    if (index >= 2 * name_count)
        entries.clear();

    uint32_t plain = ASMDB_NO_SETTING;
    uint32_t with_ecc = ASMDB_NO_SETTING;
    for (const ASMDB_DIRT* entry : entries) {
        // A setting on the entry itself counts as the plain value, and the ECC variants under that
        // entry are then not read.
        if (const std::optional<uint32_t> setting = get_setting(entry)) {
            plain = *setting;
            continue;
        }
        for (const ASMDB_DIRT* variant : find_entries(entry, "ECC_ENABLED"))
            with_ecc = get_setting(variant).value_or(with_ecc);
        for (const ASMDB_DIRT* variant : find_entries(entry, "ECC_DISABLED"))
            plain = get_setting(variant).value_or(plain);
    }
    for (const uint32_t block : get_used_blocks()) {
        const bool corrects_errors = m_ram_model->get_ram_mode(block, PORT_A).test(CDB_RAM_ENABLE_ECC);
        // The ECC value needs both a block with ECC on port A and group 10. In the other groups a
        // block with ECC takes the plain value as well.
        mux_select(block, corrects_errors && index == first_fast_read ? with_ecc : plain, streams);
    }
}

constexpr uint32_t k_high_speed_setting = 0;

// For each of the first blocks of that kind, whether its tile runs at high speed.
std::vector<bool> find_high_speed_blocks(DEV_ELEMENT_ENUM element, uint32_t num_eab)
{
    const ASM_HSLP_UTIL hslp_util;
    INTERNAL_ASSERT_TEXT(num_eab <= hslp_util.get_num_tiles(), "num_eab <= hslp_util->get_num_tiles()");
    const DEV_DIE_INFO* die = ASM_MODEL::s_ddb_proxy->get_die_info();
    std::vector<bool> is_high_speed;
    for (uint32_t block = 0; block < num_eab; ++block) {
        const DEV_GLOBAL_ID gid = die->get_global_id(element, static_cast<int>(block));
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_LOCATION place = die->get_location(gid);
        // Added in block order, so element n of the result belongs to block n, as both callers
        // expect.
        is_high_speed.push_back(hslp_util.get_tile_setting(place[DEV_LOCATION_X], place[DEV_LOCATION_Y]) ==
                                CDB_PWR_TILE_SETTING_HIGH_SPEED);
    }
    return is_high_speed;
}

// Only the unused blocks need to be told that their tile is fast.
class ASM_RAM_HIGH_SPEED_LOW_POWER : public ASM_RAM_END_OF_PHASE_WRITER {
public:
    using ASM_RAM_END_OF_PHASE_WRITER::ASM_RAM_END_OF_PHASE_WRITER;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = m_asmdb_arch_group->get_block_type();
        INTERNAL_ASSERT_TEXT(block_type == BLOCK_MEAB || block_type == BLOCK_MRAM, "Unexpected RAM Type");
        const std::vector<bool> is_high_speed =
            find_high_speed_blocks(asm_ram_get_element(block_type), get_num_blocks());
        // Walks all blocks rather than get_used_blocks(), since the unused ones are those to
        // write. On a fast tile a used block writes nothing and an unused one the setting; on
        // another tile an unused block writes nothing and a used one is an error.
        for (uint32_t block = 0; block < is_high_speed.size(); ++block) {
            if (m_ram_model->get_ram_usage(block) == ASM_RAM_MODEL_SPACE::RAM_OR_ROM)
                INTERNAL_ASSERT_TEXT(is_high_speed[block], "Used RAM blocks must be high speed");
            else if (is_high_speed[block])
                mux_select(block, k_high_speed_setting, streams);
        }
    }
};

// Here it is the used ones.
class ASMRAM_RAM_HIGH_SPEED_LOW_POWER_H5 : public ASM_RAM_END_OF_PHASE_WRITER {
public:
    using ASM_RAM_END_OF_PHASE_WRITER::ASM_RAM_END_OF_PHASE_WRITER;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        const std::vector<bool> is_high_speed = find_high_speed_blocks(DEV_ELEMENT_MEDIUM_EAB, get_num_blocks());
        for (const uint32_t block : get_used_blocks()) {
            // The vector holds get_num_blocks() elements and the index is not range checked, so
            // used block numbers must stay below that count.
            INTERNAL_ASSERT_TEXT(is_high_speed[block], "Used RAM blocks must be VSS");
            mux_select_cga_enum(block, k_high_speed_setting, streams);
        }
    }
};

} // namespace

// Returns null for a group type that none of the four writers here handles, so the caller has to
// test the result.
RAM_WRITER asm_ram_make_timing_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model)
{
    switch (group->get_type()) {
    case ASMDB_AT_RAM_DELAY_DIRT: return std::make_unique<ASM_RAM_DELAY_DIRT>(group, model);
    case ASMDB_AT_RAM_DELAY_DIRT_H5: return std::make_unique<ASMRAM_RAM_DELAY_DIRT_H5>(group, model);
    case ASMDB_AT_RAM_HIGH_SPEED_LOW_POWER: return std::make_unique<ASM_RAM_HIGH_SPEED_LOW_POWER>(group, model);
    case ASMDB_AT_RAM_HIGH_SPEED_LOW_POWER_H5:
        return std::make_unique<ASMRAM_RAM_HIGH_SPEED_LOW_POWER_H5>(group, model);
    default: return nullptr;
    }
}
