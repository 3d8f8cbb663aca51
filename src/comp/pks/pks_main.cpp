#include "comp/pks/pks_main.h"

#include "comp/pks/pks_chip_init.h"
#include "comp/pks/pks_common.h"
#include "comp/pks/pks_dev_selector.h"
#include "comp/pks/pks_migration.h"
#include "platform/base/developer_file.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_operating_conditions.h"

namespace {

void check_family(DEV_FAMILY_ENUM family)
{
    if (family > DEV_FAMILY_INVALID && family <= DEV_FAMILY_GENERIC) {
        DEBUG_PRINTF("Using new PKS with DEV for %s!", dstr_get_user_string(family).c_str());
    } else {
        DEBUG_PRINTF("Bad family enum %d", family);
        EPKS_PKS_ILLEGAL_FAMILY_SELECTED.post("Unknown");
    }
}

void record_part(CMP_FACADE* cmp, CDB_CHIP_DB_ENTRY* chip, DEV_PART_ENUM part_enum)
{
    INTERNAL_ASSERT((part_enum > DEV_PART_INVALID) && (part_enum < DEV_PART_MAX));
    cmp->set_part(part_enum);
    if (chip->get_part_enum() != part_enum) {
        chip->get_re_netlist()->clear_all_data();
        chip->delete_pwr_tile_setting_info_data();
    }

    DEV_FAMILY_ENUM base_family = cmp->get_base_family();
    if (const DEV_FAMILY_ENUM of_part = DEV_PART_MANAGER().get_family_of(part_enum);
        of_part != cmp->get_external_family()) {
        base_family = of_part;
        DEBUG_PRINTF("WARNING: Recovering from the family %s not matching part %s. Setting family to %s.",
                     dstr_get_user_string(cmp->get_external_family()).c_str(), dstr_get_user_string(part_enum).c_str(),
                     dstr_get_user_string(of_part).c_str());
    }
    chip->set_base_family_enum(base_family);
    chip->set_internal_family_enum(cmp->get_internal_family());
    chip->set_external_family_enum(cmp->get_external_family());
    chip->set_part_enum(part_enum);
    chip->set_netlist_initialized_by_pks(false);

    const DEV_FAMILY_MANAGER family_mgr;
    INTERNAL_ASSERT(family_mgr.has_new_ddb_support(base_family));
}

bool init_operating_conditions(CMP_FACADE* cmp, bool silent)
{
    CUT_OPERATING_CONDITIONS conditions(cmp);
    if (conditions.read_operating_conditions_from_chip_entry())
        DEBUG_PRINTF("Found existing operating conditions in CHIP_ENTRY. Overwriting");
    if (!conditions.read_and_verify_operating_conditions_from_acf(silent))
        return false;
    conditions.store_operating_conditions_in_chip_entry();
    return true;
}

void load_timing_models(CMP_FACADE* cmp)
{
    CUT_OPERATING_CONDITIONS conditions(cmp);
    conditions.read_operating_conditions_from_chip_entry();
    for (const DEV_TIMING_MODEL_ENUM model : {DEV_TIMING_MODEL_SLOW, DEV_TIMING_MODEL_FAST})
        DMGR_UTILITY::load_timing_info_for_model(
            model, DMGR_UTILITY::get_timing_corner_for_operating_conditions(
                       cmp->get_part(), model, conditions.get_nominal_core_voltage(),
                       conditions.get_min_junction_temperature(), conditions.get_max_junction_temperature()));
}

void init_power_tiles(CDB_CHIP_DB_ENTRY* chip)
{
    if (DEV_DIE_INFO* die = DMGR_UTILITY::get_current_device()->get_die_info())
        die->load_data(DEV_DIE_INFO_TYPE_PLACE);
    chip->get_pwr_tile_setting_info()->init_data_if_needed();
}

// A compile that starts from a finished fit must leave its netlist as it is.
bool skips_chip_initialization(const CMP_FACADE* cmp)
{
    const DEV_FAMILY_ENUM family = cmp->get_internal_family();
    const bool is_old_generation = family >= DEV_FAMILY_OLD_GEN_A && family <= DEV_FAMILY_OLD_GEN_D;
    if ((cmp->is_brackwen() || cmp->is_incremental_tapwell()) && !is_old_generation) {
        DEBUG_PRINTF("CDB_CHIP re-initialization skipped. ");
        return true;
    }
    if (cmp->is_castline_atm())
        DEBUG_PRINTF("CDB_CHIP re-initialization skipped for Castline ATM flow");
    return cmp->is_castline_atm();
}

void post_advance_information(DEV_PART_ENUM part)
{
    const DEV_PART_MANAGER part_mgr;
    if (part_mgr.test_part_trait_of(part, DEV_PART_TRAIT_ADVANCE_INFORMATION)) {
        const bool hands_off = pks_family_has(part_mgr.get_family_of(part), DEV_FAMILY_TRAIT_HAS_HANDOFF_NETLIST);
        (hands_off ? IPKS_PKS_ADVANCE_CL_INFO : IPKS_PKS_ADVANCE_INFO).post(dstr_get_user_string(part));
    }

    DEV_PART_LIST without_pin_out{part};
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device && device->get_migration_info()->get_number_of_migratable_parts() > 0)
        without_pin_out = device->get_migration_info()->get_part_enum_list_in_migration_chain();
    std::erase_if(without_pin_out,
                  [&](DEV_PART_ENUM p) { return !part_mgr.test_part_trait_of(p, DEV_PART_TRAIT_NO_PIN_OUT); });
    if (without_pin_out.empty())
        return;
    const MSG_PTR notice = IPKS_PKS_NO_PIN_OUT_TOP();
    for (const DEV_PART_ENUM listed : without_pin_out)
        notice->add_msg(IPKS_PKS_NO_PIN_OUT_SUB(dstr_get_user_string(listed)));
    notice->post();
}

std::string count_atoms(const CDB_ATOM_NETLIST& netlist)
{
    int logic_cells = 0, memories = 0, pins = 0, others = 0;
    for (const CDB_ATOM_NODE* atom : netlist)
        ++(atom->is_lcell() ? logic_cells : atom->is_pin() ? pins : atom->is_ram() ? memories : others);
    return fmt::format("{}, {}, {}, {}", logic_cells, memories, pins, others);
}

void write_summary_file(const CMP_FACADE* cmp, const CDB_CHIP_DB_ENTRY* chip)
{
    const std::string path =
        cmp->get_project_directory().base(cmp->get_project_name()).extension("pks_summary").fullpath();
    const CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    // A summary that is not written is an error as well as the debug line.
    if (!gen_write_developer_file(path, fmt::format("{}, {}, {}\n", cmp->get_project_name(), chip->get_device_name(),
                                                    netlist ? count_atoms(*netlist) : "ERROR_NO_DESIGN")))
        DEBUG_PRINTF("Open failed: %s", path.c_str());
}

} // namespace

bool PKS_ROOT::start(CMP_FACADE* cmp, bool silent)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "PKS_ROOT->start");
    DEBUG_PRINTF("PKS Begin");
    INTERNAL_ASSERT(cmp != NULL);
    m_facade = cmp;
    HDB_CMP_ACTION_PT_INSTANCE* cap = cmp->get_cap_instance();
    INTERNAL_ASSERT_TEXT(cap, "Compiler access point instance is NULL");
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap);
    INTERNAL_ASSERT(db_entries != 0);
    CDB_CHIP_DB_ENTRY* cdb_chip = db_entries->get_chip_db_entry();
    INTERNAL_ASSERT(cdb_chip != 0);
    check_family(cmp->get_external_family());

    PKS_DEV_SELECTOR selector(cmp);
    const DEV_PART_ENUM part = selector.select_part(silent);
    const bool result =
        part != DEV_PART_INVALID && selector.initialize_device(part) && prepare_chip(cdb_chip, cap, part, silent);
    DEBUG_PRINTF("PKS End");
    return result;
}

bool PKS_ROOT::prepare_chip(CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap, DEV_PART_ENUM part, bool silent)
{
    record_part(m_facade, chip, part);
    const bool can_migrate = pks_process_device_migration(chip, cap->get_chip());
    init_device_options(chip, cap);

    const DEV_FAMILY_ENUM family = m_facade->get_internal_family();
    const bool result = can_migrate && init_operating_conditions(m_facade, silent);
    if (result && pks_family_has(family, DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION))
        load_timing_models(m_facade);
    if (result && pks_family_has(family, DEV_FAMILY_TRAIT_HAS_POWER_TILE_SETTINGS))
        init_power_tiles(chip);
    if (!skips_chip_initialization(m_facade) && result) {
        update_cdb_chip(chip, chip->get_base_family_enum(), family, cap->get_chip()->has_short_name_db());
        DEBUG_PRINTF("CDB_CHIP initialized");
    }
    chip->set_netlist_initialized_by_pks(true);

    post_advance_information(part);
    if (cfg_is_on("pks_dump_summary"))
        write_summary_file(m_facade, chip);
    return result;
}
