/*
 * Computes the cookie of an atom netlist and writes netlists to files for debugging. The facade
 * overloads first find the chip entry and then call the same code as the chip entry overloads, so
 * both forms give the same result. Missing links and missing netlists are caught by assertions,
 * not reported to the caller. The switch-driven dumps take another path: they start from the
 * environment and choose the writer by the format in the descriptor.
 */
#include "fitter/fitcc/env/fitcc_netlist_utils.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/toolbox/cut_atom_dumper.h"

namespace {

// Walks from the facade to its action point, to the database entries and to chip entry 0. Each
// link is asserted by itself, so a failure points at the link that was missing.
const CDB_CHIP_DB_ENTRY* get_chip_entry(const CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade != NULL);
    const HDB_CMP_ACTION_PT_INSTANCE* cmp_action_point_instance = facade->get_cap_instance();
    INTERNAL_ASSERT(cmp_action_point_instance != NULL);
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cmp_action_point_instance);
    INTERNAL_ASSERT(db_entries != NULL);
    const CDB_CHIP_DB_ENTRY* chip_db_entry = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip_db_entry != 0);
    return chip_db_entry;
}

// The callers dereference the netlist straight after this, so the entry alone is not enough.
void check_has_netlist(const CDB_CHIP_DB_ENTRY* chip_entry)
{
    INTERNAL_ASSERT(chip_entry != NULL);
    INTERNAL_ASSERT(chip_entry->get_atom_netlist() != NULL);
}

} // namespace

std::uint64_t fitcc_get_atom_netlist_cookie(const CDB_CHIP_DB_ENTRY* chip_entry)
{
    check_has_netlist(chip_entry);
    return cdb_get_atom_netlist_cookie(chip_entry->get_atom_netlist());
}

std::uint64_t fitcc_get_atom_netlist_cookie(const CMP_FACADE* facade)
{
    return fitcc_get_atom_netlist_cookie(get_chip_entry(facade));
}

void fitcc_dump_atom_netlist_to_txt_file(const CDB_CHIP_DB_ENTRY* chip_entry, const std::string& path)
{
    check_has_netlist(chip_entry);
    DEBUG_PRINTF("Dumping netlist %s", path.c_str());
    CUT_ATOM_DUMPER(chip_entry).dump_current_atom_netlist(path);
}

void fitcc_dump_atom_netlist_to_txt_file(const CMP_FACADE* facade, const std::string& path)
{
    fitcc_dump_atom_netlist_to_txt_file(get_chip_entry(facade), path);
}

void fitcc_dump_atom_netlist_to_atm_file(const CMP_FACADE* facade, const std::string& path)
{
    DEBUG_PRINTF("Dumping ATM netlist %s", path.c_str());
    fitcc_write_atm_file(get_chip_entry(facade), path);
}

void fitcc_write_atm_file(const CDB_CHIP_DB_ENTRY* chip_entry, const std::string& path)
{
    check_has_netlist(chip_entry);
    // A failed write is only traced; the caller gets no result and the run goes on.
    if (!cga_write_atm_file(path, *chip_entry->get_atom_netlist()))
        DEBUG_PRINTF("Error opening %s", path.c_str());
}

void fitcc_dump_if_requested(const FITCC_ENV* env, const FITCC_DUMP& dump)
{
    if (!cfg_is_on(dump.switch_name))
        return;
    // The text is passed as an argument and not as the format, so a percent sign in it would be
    // printed as it stands.
    if (dump.announcement)
        DEBUG_PRINTF("%s", dump.announcement);
    // With the base name "top" and the file ".post_place" this gives "top.post_place". The last
    // two formats do not use it.
    const std::string netlist_file = env->get_cmp()->get_output_base_name() + dump.file;
    switch (dump.format) {
    case FITCC_DUMP_FORMAT::NETLIST:
        CUT_ATOM_DUMPER(env->get_chip_db_entry()).dump_current_atom_netlist(netlist_file);
        break;
    case FITCC_DUMP_FORMAT::ATM_NETLIST: env->get_design()->dump_current_atom_netlist_to_atm_file(netlist_file); break;
    case FITCC_DUMP_FORMAT::USER_CONSTRAINTS: env->get_design()->dump_user_location_constraints(dump.file); break;
    case FITCC_DUMP_FORMAT::PLACEMENT: env->get_design()->dump_locations_annotated_on_atoms(dump.file); break;
    }
}
