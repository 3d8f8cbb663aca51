// The developer's listing of the pin model.
#include "comp/asmio/asmio_pin_model.h"

#include "comp/asmio/asmio_util.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/version_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/project/hdb_section.h"

#include <sstream>

namespace {

// Indexed by the numeric value of the reserved mode, so the texts must stay in the order of those
// values and a new mode needs its text at the matching position.
constexpr const char* k_reserved_mode_texts[] = {"as input-tristated",
                                                 "as output driving ground",
                                                 "as output driving unspecified",
                                                 "as input-tristated (with bus-hold)",
                                                 "as input-tristated (with weak pull-up)",
                                                 "unreserved"};

// Indexed the same way by pin mode, for both the unused and the unbonded pins.
constexpr const char* k_pin_mode_texts[] = {"INPUT",
                                            "OUTPUT",
                                            "TRISTATE_OUTPUT",
                                            "OPEN_DRAIN",
                                            "TRISTATE_OPEN_DRAIN",
                                            "REG_TRISTATE_OUTPUT",
                                            "REG_TRISTATE_OPEN_DRAIN"};

// A value without a text stops the listing rather than showing a number.
template <size_t SIZE>
const char* text_of(const char* const (&texts)[SIZE], size_t value, const char* unknown)
{
    // The size comes from the array itself, so adding a text widens the range. With the six
    // reserved mode texts, 5 gives the last one and 6 is an error. A negative value becomes a huge
    // size_t and fails as well.
    INTERNAL_ASSERT_TEXT(value < SIZE, unknown);
    return texts[value];
}

// The name serves both as the start of the file name and as the design name in the heading.
const std::string& get_chip_name()
{
    const HDB_CHIP* hdb_chip = ASM_MODEL::s_chip->get_chip();
    INTERNAL_ASSERT(hdb_chip != NULL);
    return hdb_chip->get_name();
}

// Lists the usages in the order of their numeric values. A blank follows each text, so two of them
// give ", Usage={ A B }" and an empty mask gives ", Usage={ }".
std::string describe(const ASMIO_USAGE_MASK& mask)
{
    std::string text = ", Usage={ ";
    for (int value = 0; value < ASMIO_USAGE_END; ++value)
        if (const auto usage = static_cast<ASMIO_IO_USAGE_ENUM>(value); mask.test(usage))
            text += fmt::format("{} ", asmio_get_dump_text(usage));
    return text + "}";
}

std::string describe(const ASMIO_OUTPUT_PHASE_ALIGNMENT_CLOCK_USAGE& clock)
{
    std::string invert_phase;
    // An invert mode without a known text is shown as its number, so here, unlike in text_of, the
    // listing goes on.
    if (!astr_get_enum_data_debug_string(CGA_ENUM_INVERT_PHASE, clock.invert_phase, &invert_phase))
        invert_phase = std::to_string(clock.invert_phase);
    // The order of the values must stay the same as that of the column names written by
    // print_clock_usages. The flags are printed as 0 or 1.
    return fmt::format("{:d}\t{:d}\t{:d}\t{:d}\t{:d}\t{:d}\t{}\t{}\t{}\n", clock.use_primary_clock,
                       clock.use_phasectrl_clock, clock.use_phasectrlin, clock.locked, clock.locked_to_dqs_clock,
                       clock.use_delayed_clock, clock.phase_setting, clock.phase_setting_for_delayed_clock,
                       invert_phase);
}

} // namespace

// Writes no settings to the streams. The end of the phase merely serves as the moment for the
// dump, and without the setting nothing happens.
void ASMIO_MODULAR_IO_PIN_MODEL::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    if (cfg_is_on("asmio_dump_model"))
        write_dump(get_chip_name() + "_asmio_model");
}

void ASMIO_MODULAR_IO_PIN_MODEL::write_dump(const std::string& base_name) const
{
    // The text is collected in memory first. If print stops at a value without a text, the file
    // has not been touched yet.
    std::ostringstream listing;
    print(listing, 0);
    // The file goes to the project's directory, with the base name and the extension txt.
    asmio_write_debug_file(FIO_PATH(s_project_path).base(base_name).extension("txt").fullpath(), listing.str());
}

void ASMIO_MODULAR_IO_PIN_MODEL::print(std::ostream& os, int indent) const
{
    // One tab for each level of indent. A negative indent counts as 0, since it would otherwise
    // turn into an enormous string length.
    const std::string margin(std::max(indent, 0), '\t');
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    INTERNAL_ASSERT(basic_info != NULL);
    const DEV_PAD_INFO* pad_info = s_ddb_proxy->get_pad_info();
    INTERNAL_ASSERT(pad_info != NULL);
    const std::string& device = basic_info->get_string_data(DEV_BASIC_INFO_STRING_DEVICE_NAME);
    os << margin << "-- Assembler IO modeling debug information\n"
       << margin << "-- Device: " << device << "\n"
       << margin << "-- Design Name: " << get_chip_name() << "\n"
       << margin << "-- Generated on: " << gen_get_current_date_and_time() << "\n"
       << margin << "-- " << ver_get_full_version() << "\n\n\n"
       << margin << "Unused pins reserved mode: "
       << text_of(k_reserved_mode_texts, m_unused_pins_reserved_mode, "unknown reserved pins mode") << "\n"
       << margin << "Unused pin mode: " << text_of(k_pin_mode_texts, get_unused_pin_mode(), "unknown pin mode type")
       << "\n"
       << margin << "Unbonded pin mode: " << text_of(k_pin_mode_texts, get_unbonded_pin_mode(), "unknown pin mode type")
       << "\n\n\n";
    print_ios(os, margin);
    // Without any clock usage the section is left out, and with it the demand in
    // print_clock_usages that the DQS blocks be in the cache.
    if (!m_dqs_clock_usage.empty())
        print_clock_usages(os, margin);
    // The conversion maps have a setting of their own, so they appear when both that one and the
    // one for the dump are on.
    if (cfg_is_on("asmio_dump_conversion_maps"))
        print_conversion_maps(os, margin);
}

// Goes through the cached blocks type by type and writes one line for each location, with its pad
// and its index.
void ASMIO_MODULAR_IO_PIN_MODEL::print_ios(std::ostream& os, const std::string& margin) const
{
    os << margin << "listing I/Os...\n\n";
    for (const auto& [type, gid_map] : m_gidmap_block_cache) {
        os << margin << "Block Type: " << asmdb_get_debug_string(type) << "\n\n";
        for (const auto& [gid, index] : gid_map) {
            os << fmt::format("{}\tPad {}, Index {}", margin, asmio_get_dev_pad(gid).get_id(), index);
            // Mask and pad atom are both optional. An index with neither still gets its line, with
            // just the pad and the index.
            if (exists_io_mask(type, index))
                os << describe(get_io_mask(type, index));
            // An atom without an instance name is treated like a missing one, so its path is not
            // asked for.
            if (exists_io_pad_pointer(type, index) && get_io_pad_pointer(type, index)->get_instance_name())
                os << " -- " << get_io_pad_pointer(type, index)->get_string_hpath();
            os << "\n";
        }
        os << "\n";
    }
}

void ASMIO_MODULAR_IO_PIN_MODEL::print_clock_usages(std::ostream& os, const std::string& margin) const
{
    os << "\n\n"
       << margin << "listing OUTPUT_PHASE_ALIGNMENT clock usage...\n"
       << margin << "USE_PRIMARY_CLOCK USE_PHASECTRL_CLOCK USE_PHASECTRLIN LOCKED LOCKED_TO_DQS_CLOCK"
       << " USE_DELAYED_CLOCK PHASE_SETTING PHASE_SETTING_FOR_DELAYED_CLOCK INVERT_PHASE\n\n\n\n";
    // The listing goes by the groups that the device has.
    const auto block_cache_iter = m_advanced_gidmap_block_cache.find(BLOCK_DQS);
    // Clock usages exist at this point, so the device must have DQS blocks, and their number
    // bounds the groups below.
    INTERNAL_ASSERT(block_cache_iter != this->m_advanced_gidmap_block_cache.end());
    const auto group_count = static_cast<int32_t>(block_cache_iter->second.size());
    // Both clocks of a group are entered together.
    for (const auto& [group, dqs] : m_dqs_clock_usage) {
        // Groups outside the device's range are left out silently. With 8 groups, 7 is listed and
        // 8 is not.
        if (group < 0 || group >= group_count)
            continue;
        // A clock that no atom has claimed is empty and gets no line, so a group can show one line
        // or two.
        if (dqs)
            os << fmt::format("{}\t{}: DQS_CLK\t{}", margin, group, describe(*dqs));
        // at() does not insert, which a const method needs, and throws if the group is missing
        // from the second map.
        if (const std::optional<CLOCK_USAGE>& dq = m_dq_clock_usage.at(group))
            os << fmt::format("{}\t{}: DQ_CLK\t{}", margin, group, describe(*dq));
    }
}

void ASMIO_MODULAR_IO_PIN_MODEL::print_conversion_maps(std::ostream& os, const std::string& margin) const
{
    os << "\n\n" << margin << "listing I/O conversion maps...\n\n\n\n";
    // The key is a pair of block types, the one converted from first. Each map is printed with the
    // old index followed by the new one.
    for (const auto& [types, map] : m_index_conversion_maps) {
        os << fmt::format("{}\tconverting from {} to {}\n\n", margin, asmdb_get_debug_string(types.first),
                          asmdb_get_debug_string(types.second));
        for (const auto& [index, converted] : map)
            os << fmt::format("{}\t\t{}\t{}\n", margin, index, converted);
        os << "\n";
    }
}
