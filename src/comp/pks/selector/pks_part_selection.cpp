// Where the part comes from, and what the user is told of it.
#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/base/developer_file.h"
#include "platform/base/regtest_values.h"
#include "platform/base/text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/toolbox/cut_util.h"

namespace {

constexpr const char* k_selected_device_key = "PKS_SELECTED_DEVICE";

void warn_of_partitions_fitted_elsewhere(DEV_DEVICE_ENUM device)
{
    const BPM_BOUNDARY_PORT_MANAGER* partitions = CUT_UTIL::get_boundary_port_manager();
    if (!partitions)
        return;
    const MSG_PTR warning = WPKS_PKS_ZIC_USER_MISMATCH_TOP(dstr_get_user_string(device));
    bool found = false;
    for (int partition = 0; partition < partitions->get_num_partitions(); ++partition) {
        const DEV_DEVICE_ENUM previous = partitions->get_partition(partition).post_fit_device;
        if (previous == DEV_DEVICE_INVALID || previous == DEV_DEVICE_GENERIC || previous == device)
            continue;
        warning->add_msg(
            WPKS_PKS_ZIC_USER_MISMATCH(partitions->get_partition_name(partition), dstr_get_user_string(previous)));
        found = true;
    }
    if (found)
        warning->post();
}

} // namespace

void pks_record_selected_device(const std::string& name)
{
    if (!tst_get_value(TST_GENERAL_SECTION, k_selected_device_key).empty())
        tst_set_value(TST_GENERAL_SECTION, k_selected_device_key, name);
}

DEV_PART_ENUM PKS_DEV_SELECTOR_PRIVATE::select_part(bool silent)
{
    get_chip_entries();
    m_netlist = m_cdb_chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(m_netlist || m_facade->is_check_ios(), "m_this->m_netlist != NULL");
    m_silent = silent;
    const bool is_profiling = cfg_is_on(k_pks_profile_switch);
    if (is_profiling)
        DEBUG_PRINTF("Part selection starts at %s", gen_get_current_date_and_time().c_str());

    const bool is_automatic = !settle_device_name();
    const DEV_PART_ENUM part =
        is_automatic ? select_automatically() : select_named_part(m_hdb_chip->get_device()->get_name());

    if (is_profiling)
        DEBUG_PRINTF("Part selection done at %s", gen_get_current_date_and_time().c_str());
    if (cfg_is_on("pks_dump_resource_summary"))
        dump_resource_summary();
    announce(part, is_automatic);
    m_basic_info.reset();
    pks_record_selected_device(part == DEV_PART_INVALID ? "DEV_DEVICE_INVALID"
                                                        : dstr_get_user_string(DEV_PART_MANAGER().get_device_of(part)));
    return part;
}

void PKS_DEV_SELECTOR_PRIVATE::get_chip_entries()
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap = m_facade->get_cap_instance();
    INTERNAL_ASSERT(cap != NULL);
    m_hdb_chip = cap->get_chip();
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap);
    INTERNAL_ASSERT(db_entries != NULL);
    m_cdb_chip = db_entries->get_chip_db_entry();
    INTERNAL_ASSERT_TEXT(m_cdb_chip, "*cdb_chip != NULL");
}

// Lets a forced part, or the family's default one, rename the chip's device. False when the part is left to the search.
bool PKS_DEV_SELECTOR_PRIVATE::settle_device_name() const
{
    HDB_DEVICE* device = m_hdb_chip->get_device();
    // A value that is no part is refused, as the user's own would be, by the selection of the named part.
    if (const std::string forced = cfg_get_value("sutil_set_device"); !forced.empty()) {
        DEBUG_PRINTF("select_part() through INI forced device to be %s", forced.c_str());
        device->set_name(forced);
        return true;
    }
    if (gen_stricmp(device->get_name(), "AUTO") != 0 && !dstr_exists_dev_family_enum_by_string(device->get_name()))
        return true;
    const DEV_PART_ENUM default_part = DEV_FAMILY_MANAGER().get_auto_default_part_of(m_facade->get_external_family());
    if (default_part != DEV_PART_INVALID)
        device->set_name(dstr_get_user_string(default_part));
    return default_part != DEV_PART_INVALID;
}

DEV_PART_ENUM PKS_DEV_SELECTOR_PRIVATE::select_automatically()
{
    DEBUG_PRINTF("Starting automatic device selection");
    if (!m_facade->is_brackwen() && !m_facade->is_incremental_tapwell())
        return auto_select_part();

    const CDB_BRACKWEN_INFO* brackwen_info = m_cdb_chip->get_brackwen_info();
    INTERNAL_ASSERT(brackwen_info != NULL);
    const DEV_PART_ENUM part = brackwen_info->part;
    INTERNAL_ASSERT(part > DEV_PART_INVALID && part < DEV_PART_GENERIC);
    DEBUG_PRINTF("Brackwen: Use device %s, which is used in the full compilation.", dstr_get_user_string(part).c_str());
    return part;
}

DEV_PART_ENUM PKS_DEV_SELECTOR_PRIVATE::select_named_part(const std::string& name)
{
    if (dstr_exists_dev_part_enum_by_string(name))
        return check_user_part(dstr_get_dev_part_enum_by_string(name));
    EPKS_PKS_ILLEGAL_DEVICE_SELECTED.post(name);
    return DEV_PART_INVALID;
}

DEV_PART_ENUM PKS_DEV_SELECTOR_PRIVATE::check_user_part(DEV_PART_ENUM part)
{
    INTERNAL_ASSERT(part != DEV_PART_INVALID);
    const DEV_PART_MANAGER part_mgr;
    const DEV_DEVICE_ENUM device = part_mgr.get_device_of(part);
    const std::string name = dstr_get_user_string(part);
    DEBUG_PRINTF("User selection %s means part %s for device %s", name.c_str(), name.c_str(),
                 dstr_get_user_string(device).c_str());
    INTERNAL_ASSERT_TEXT(part_mgr.device_is_installed(device, part),
                         "User-assigned device is not installed! Assign only installed devices.");

    // Without a netlist there is nothing to test.
    if (cfg_is_on(k_pks_user_as_auto_switch) && m_netlist) {
        m_testing_largest_device = false;
        m_basic_info = DMGR_UTILITY::create_basic_info(part_mgr.get_family_of(part), device);
        INTERNAL_ASSERT(m_basic_info != 0);
        count_required_elements();
        part = test_device(device, {part});
    }
    if (part != DEV_PART_INVALID)
        warn_of_partitions_fitted_elsewhere(device);
    return part;
}

void PKS_DEV_SELECTOR_PRIVATE::announce(DEV_PART_ENUM part, bool is_automatic) const
{
    if (part == DEV_PART_INVALID) {
        EPKS_PKS_NO_DEVICE_FOUND.post();
        return;
    }
    (is_automatic ? IPKS_PKS_AUTO_ASSIGNED_DEVICE : IPKS_PKS_USER_DEVICE)
        .post(m_hdb_chip->get_name(), dstr_get_user_string(part));
    if (is_automatic && !m_first_candidate_fits)
        IPKS_PKS_FIT_WITH_SMALLER_DEVICE.post();
}

void PKS_DEV_SELECTOR_PRIVATE::dump_resource_summary()
{
    const DEV_DEVICE_ENUM device = m_basic_info ? m_basic_info->get_device_enum() : DEV_DEVICE_INVALID;
    if (device <= DEV_DEVICE_INVALID || device >= DEV_DEVICE_GENERIC)
        return;
    count_required_elements();
    const std::string path = m_facade->get_output_directory()
                                 .base(m_facade->get_output_base_name())
                                 .extension("resource_summary")
                                 .fullpath();
    DEBUG_PRINTF("About to dump %s", path.c_str());

    const std::vector<DEV_ELEMENT_ENUM> kinds = m_basic_info->get_element_enums();
    std::string text =
        m_basic_info->is_valid_string_enum(DEV_BASIC_INFO_STRING_DIE_NAME)
            ? "ATOM_COUNTER: Counting for device " + m_basic_info->get_string_data(DEV_BASIC_INFO_STRING_DIE_NAME)
            : "ATOM_COUNTER: Counting for device with debug name " + dstr_get_debug_string(device);
    text += fmt::format("\nTime: {}\nTotal number of DEV elements for this device: {}\n\n",
                        gen_get_current_date_and_time(), kinds.size());
    text += "Required:\tAvailable:\tDEV_ELEMENT_\n";
    text += "---------\t----------\t------------\n";
    for (const DEV_ELEMENT_ENUM kind : kinds) {
        const DEV_ELEMENT_DESC* element = m_basic_info->get_element_by_enum(kind);
        const std::string name = element->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_MGI_NAME)
                                     ? element->get_string_data(DEV_ELEMENT_DESC_STRING_MGI_NAME)
                                     : "# " + std::to_string(kind);
        text += fmt::format("  {}\t\t  {}\t\t\t{}\n", m_atom_counter.get_count_of(kind), get_capacity(kind), name);
    }
    // The selection does not depend on the summary, but a summary that is not written is no longer skipped silently.
    gen_write_developer_file(path, text);
}
