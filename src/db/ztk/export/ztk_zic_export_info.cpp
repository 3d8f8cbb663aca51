// The information file of an exported partition: what the archive holds, and what its netlist uses of the device.
#include "db/ztk/export/ztk_zic_export.h"
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/statistics/ztk_gstats.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_zxp_info.h"

#include <algorithm>

namespace {

/// "entity:instance" of the name's own level, or the instance alone when it is no instance of an entity.
std::string entity_and_instance(const HDB_INSTANCE_NAME& name)
{
    const HDB_SOURCE_COMPONENT* entity = name.get_source_component();
    std::string text = entity ? entity->get_name() + ":" : std::string();
    return text.append(name.get_unit_name());
}

e_IDU_PRESERVATION_LEVEL preservation_level_of(const ZTK_ZIC_EXPORT_SETTINGS& settings)
{
    if (settings.post_synth)
        return IDU_PRESERVE_NETLIST;
    return settings.routing ? IDU_PRESERVE_ROUTING : IDU_PRESERVE_PLACEMENT;
}

void ensure_current_device(const CDB_CHIP_DB_ENTRY& chip)
{
    if (DMGR_UTILITY::get_current_device())
        return;
    const DEV_PART_ENUM part = chip.get_part_enum();
    if (part == DEV_PART_INVALID || part == DEV_PART_GENERIC)
        DMGR_UTILITY::create_typical_device(chip.get_user_family_enum());
    else
        DMGR_UTILITY::create_device(part);
}

bool is_counted_row(const s_ZTK_GSTATS_LIST_ITEM& row)
{
    // The place of the device elements' rows, and the headings, have no value of their own; an indented row is a
    // share of the row above it, which the importing project does not compare.
    constexpr int k_top_level = 0;
    return !row.name.empty() && row.level == k_top_level && row.id != ZTK_STAT_DEV_ELEMENTS && row.id != ZTK_STAT_NONE;
}

void add_usage_entries(IDU_ZXP_INFO& info, const CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family)
{
    constexpr int k_whole_netlist = 0;
    ZTK_GSTATS stats(netlist);
    if (!stats.collect_stats(nullptr, false, false))
        return;
    const ZTK_GSTATS_LIST rows = ZTK_GSTATS::get_enum_list_for_family(family, false, false);
    INTERNAL_ASSERT_TEXT(!rows.empty(), "e_list");
    for (const s_ZTK_GSTATS_LIST_ITEM& row : rows) {
        if (!is_counted_row(row))
            continue;
        info.push_back_entry(row.name, ztk_zic_export_format_usage(stats.get_int_data(row.id, k_whole_netlist),
                                                                   stats.get_availability(row.id, k_whole_netlist)));
    }
}

} // namespace

std::string ztk_zic_export_format_usage(int used, int available)
{
    if (available <= 0)
        return fmt::format("{}", used);
    const int shown = std::min(used, available);
    // In 64 bits: the product of a large device's count and 100 does not fit in 32.
    constexpr std::int64_t k_whole = 100;
    const std::int64_t percent = std::int64_t{shown} * k_whole / available;
    if (shown >= 1 && percent == 0)
        return fmt::format("{} / {} ( < 1 % )", shown, available);
    return fmt::format("{} / {} ( {} % )", shown, available, percent);
}

bool ZTK_ZIC_EXPORT::write_zxp_info_file(const ZTK_ZIC_EXPORT_BASE_WRITER& writer, const std::string& path)
{
    const GEN_PROFILER profiler("ZTK", "ZTK_ZIC_EXPORT::write_zxp_info_file");
    const CDB_CHIP_DB_ENTRY* chip = writer.get_chip();
    INTERNAL_ASSERT_TEXT(chip, "m_chip");
    INTERNAL_ASSERT_TEXT(writer.get_netlist(), "m_netlist");
    const ZTK_ZIC_EXPORT_SETTINGS& settings = writer.get_settings();

    IDU_ZXP_INFO info;
    if (const HDB_INSTANCE_NAME* export_root = writer.get_export_root()) {
        info.push_back_entry("Entity/Instance", entity_and_instance(*export_root));
    } else {
        INTERNAL_ASSERT_TEXT(writer.get_cap_inst(), "m_cap_inst");
        info.push_back_entry("Entity", writer.get_cap_inst()->get_rooted_at()->get_hpath_to_root().substr(1));
    }
    info.push_back_entry("Revision", settings.revision);
    info.set_preservation_level(preservation_level_of(settings));
    info.push_back_entry("Device", chip->get_device_name());
    info.push_back_entry("Flattened", settings.flatten ? "Yes" : "No");
    ensure_current_device(*chip);
    add_usage_entries(info, writer.get_netlist(), chip->get_base_family_enum());
    return info.save_to_file(FIO_PATH(path));
}
