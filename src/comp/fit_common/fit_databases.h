// The steps on the compile's databases that both flows take.
#pragma once

#include "comp/fit_common/fit_post_fitting_names.h"

#include <string>

class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
class ZCU_FRAMEWORK;
enum DEV_FAMILY_ENUM : int;
enum DEV_PART_ENUM : int;

#pragma GCC visibility push(hidden)

// Neither the invalid nor the generic one.
bool fit_is_real_family(DEV_FAMILY_ENUM family);
bool fit_is_real_part(DEV_PART_ENUM part);
bool fit_is_auto_part_name(const std::string& name);
// Installed, and open to users.
bool fit_is_usable_part(DEV_PART_ENUM part);
// The device that the settings name: a part's name or "AUTO".
const std::string& fit_get_assigned_device(const CDB_CHIP_DB_ENTRY& chip_entry);

// Before the fit.

bool fit_chip_has_families(const CDB_CHIP_DB_ENTRY* chip_entry);
// Readies the atoms' configuration interface and the usage data for the chip's family.
void fit_announce_family(const CDB_CHIP_DB_ENTRY& chip_entry);
// Gives the facade the assigned device. False when that is neither a usable part nor "AUTO".
bool fit_set_up_assigned_device(CMP_FACADE& facade);
// Drops the delays of the last compile, or only marks them stale when `keep_annotations` is set or partitions may
// reuse them, and deletes the comparison databases unless the project reuses its fits.
void fit_reset_timing_and_comparison_databases(const std::string& revision, bool keep_annotations);

// What synthesis and partition merge must do before the project's mode of incremental compilation can be fitted.
enum class FIT_MISSING_STEP {
    NONE,
    SYNTHESIS_WITHOUT_PARTITIONS,
    SYNTHESIS_WITH_PARTITIONS,
    MERGE_FOR_INCREMENTAL_SYNTHESIS,
    MERGE_FOR_FULL_INCREMENTAL,
};
FIT_MISSING_STEP fit_find_missing_incremental_step(const std::string& revision);

void fit_annotate_atoms_with_chip(CDB_CHIP_DB_ENTRY& chip_entry);

// After the fit.

// Marks the names of the fitted netlist, and the chip as one that has them.
void fit_annotate_chip_with_short_names(CMP_FACADE& facade, FIT_NAMING_FLOW flow);
// Its second step: the post-fitting names are kept as the short names that the chip refers to.
void fit_refer_chip_to_short_names(CMP_FACADE& facade);
void fit_dump_final_atoms_on_request(const CMP_FACADE& facade);
void fit_record_compile_status(const CMP_FACADE& facade, bool fitted);
void fit_add_equations(const ZCU_FRAMEWORK& framework);
void fit_add_common_panels(const ZCU_FRAMEWORK& framework);
// An internal error for the suite's own developers, when a switch is read so often that it slows the fitter down.
void fit_check_switch_access_counts(const ZCU_FRAMEWORK& framework);

// Writes the settings file with `write_assignments`, and the copy that the framework was asked for.
bool fit_write_settings(ZCU_FRAMEWORK& framework, bool write_assignments);
void fit_synchronize_block_configurations(const CDB_CHIP_DB_ENTRY& chip_entry);
void fit_finish_timing_databases(bool has_partitions, bool delays_are_annotated);
bool fit_commit_log_database();
// Also stops it from being the default one.
bool fit_write_id_field_database(const std::string& revision);
void fit_release_timing_and_log_databases();

#pragma GCC visibility pop
