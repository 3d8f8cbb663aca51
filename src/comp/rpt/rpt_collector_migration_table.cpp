/*
 * Answers what the reports ask about device migration: whether to show it, which devices are its
 * targets, whether it involves twin pads and what a pin is called for it. The targets come from
 * the chip entry through one accessor that the other methods share. The two yes-or-no methods rule
 * out base families without the migration trait before they look anything else up.
 */
#include "comp/rpt/rpt_collector.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

bool supports_migration(DEV_FAMILY_ENUM family)
{
    return DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_DEVICE_MIGRATION);
}

} // namespace

const std::set<std::string>& RPT_COLLECTOR::get_migration_target_devices() const
{
    INTERNAL_ASSERT_TEXT(m_cdb_chip != nullptr, "m_cdb_chip!=NULL");
    return m_cdb_chip->get_dev_mig_targeted_device();
}

bool RPT_COLLECTOR::is_device_migration_on() const
{
    if (!supports_migration(m_base_device_family))
        return false;
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = m_facade->get_cap_instance();
    INTERNAL_ASSERT(cap_inst != NULL);
    const HDB_ENUM_OPTION* option = HDB_ENUM_OPTION::get_enum_option(cap_inst, ACF_MIGRATION_REPORT);
    // The targets are asked for last because that accessor asserts a chip entry. A missing option
    // or another option value gives false without needing one.
    return option && option->get_value() == ACF_VALUE_SHOW_MIGRATION && !get_migration_target_devices().empty();
}

bool RPT_COLLECTOR::is_twinpad_migration() const
{
    INTERNAL_ASSERT(m_cdb_chip != NULL);
    if (!supports_migration(m_base_device_family) || !m_cdb_chip->get_dev_mig_base_pin_twinpad())
        return false;

    const DEV_PART_MANAGER part_mgr;
    const std::string device_name = m_cdb_chip->get_device_name();
    INTERNAL_ASSERT(part_mgr.exists_part_enum_by_string(device_name));
    const std::set<std::string>& selected_migration_devices = get_migration_target_devices();
    // The base device asks for twin pads at this point, so at least one target must have been
    // selected.
    INTERNAL_ASSERT(selected_migration_devices.size() != 0);

    DEV_PART_LIST targets;
    for (const std::string& name : selected_migration_devices) {
        INTERNAL_ASSERT_TEXT(part_mgr.exists_part_enum_by_string(name), "part_mgr.exists_part_enum_by_string(*iter)");
        targets.push_back(part_mgr.get_part_enum_by_string(name));
    }
    // The status is a set of flags, and the mask drops those that do not concern twin pads before
    // the conversion to bool.
    return part_mgr.get_migration_status(part_mgr.get_part_enum_by_string(device_name), targets) &
           DEV_MIGRATION_STATUS_TWINPAD;
}

std::string RPT_COLLECTOR::get_migration_pin_id(const CDB_ATOM_NODE* atom)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device != nullptr, "m_device != NULL");
    const DEV_PKG_INFO* pkg_info = device->get_pkg_info();
    INTERNAL_ASSERT(pkg_info != NULL);

    // An atom that is no pin gets the same text as an unplaced pin. Both must leave before the
    // lookup below, which asserts that the location names a pin of the package.
    const std::string location = atom->is_pin() ? CUT_RPT_UTILITY::get_atom_location_name(atom) : RDB_UNASSIGNED;
    if (location == RDB_UNASSIGNED)
        return RDB_UNASSIGNED;
    const int pin_id = pkg_info->get_pin_id_by_string(location);
    INTERNAL_ASSERT(pin_id != DEV_ILLEGAL_PIN_ID);
    // A placed pin without a valid migration name is reported as unassigned too, so the result
    // does not tell it from an unplaced one.
    return pkg_info->is_valid_pin_string_enum(pin_id, DEV_PIN_STRING_MIGRATION_PIN_NAME)
               ? pkg_info->get_pin_string_data(pin_id, DEV_PIN_STRING_MIGRATION_PIN_NAME)
               : RDB_UNASSIGNED;
}

RPT_TABLE RPT_COLLECTOR::collect_migration_devices_table()
{
    if (get_migration_target_devices().empty())
        return nullptr;
    RPT_TABLE table = new_table(RDB_MIGRATION_DEVICES_TABLE_NAME, {RDB_TBLHDR_MIGRATION_DEVICES});
    // The targets are a std::set, so the rows come out sorted by name and without duplicates.
    for (const std::string& name : get_migration_target_devices())
        table->add_row({name});
    return table;
}
