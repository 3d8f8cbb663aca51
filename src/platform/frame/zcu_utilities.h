// Steps that several tools take. One that answers false has told the user why, unless it takes an `error`.
#pragma once

#include <string>

class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
enum ACF_VARIABLE_TYPE_ENUM : int;

// The bare name in a path: "demo" for "samples/demo/demo.zsf", and "v1.2" for "samples/v1.2".
std::string zcu_get_design_name(const std::string& path);

// Changes to the project's directory, reads its developer switches, and makes project and revision current, also in
// the framework. `path` names the project in its directory, with or without ".zsf", or the directory when the two
// have the same name. An empty revision is the one named like the project. A failure changes nothing.
bool zcu_open_project(const std::string& path, const std::string& revision, std::string* error);

CDB_CHIP_DB_ENTRY* zcu_get_chip_entry(const CMP_FACADE* facade);

enum class ZCU_ASSIGNMENT_SCOPE { PROJECT, THIS_RUN };
// Makes a project-wide assignment in the facade's action point. Unless it is for this run alone, it reaches the
// settings file when the tool writes its assignments.
bool zcu_set_assignment(CMP_FACADE* facade, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                        ZCU_ASSIGNMENT_SCOPE scope = ZCU_ASSIGNMENT_SCOPE::PROJECT);
// With `read`, replaces the assignments that the action point was stored with by the current settings. A part name
// then overrides their device.
bool zcu_read_acf_assignment(CMP_FACADE* facade, bool read, const std::string& part_name = {});
// Sets the developer switches that an assignment of the variable lists as "name=value;name=value".
void zcu_process_ini_vars(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, ACF_VARIABLE_TYPE_ENUM variable);
// Does so for both variables that list switches.
void zcu_process_ini_vars(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);

// Whether the text names a family for which this installation has devices.
bool zcu_check_family_support(const std::string& family_name);
// The family that the settings name, and that check for it. A project without one is refused.
std::string zcu_get_assigned_family(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
bool zcu_check_assigned_family(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
// Whether every instance of the design has been replaced by its atoms.
bool zcu_check_blackbox_resolved(const CMP_FACADE* facade);
// Makes the facade's part the current device unless it is already; before a part is chosen, a typical one.
bool zcu_require_ddb(const CMP_FACADE* facade);
// The same, but the device is only chosen: it is derived when first asked for (DMGR_UTILITY::choose_device).
bool zcu_choose_ddb(const CMP_FACADE* facade);

// Warns of the names to which several wildcard assignments give different values.
void zcu_print_conflict_wildcards(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);

// For testing how a front end copes with a crash: an internal error when the switch `zcu_trigger_substate_ie` names
// the step that begins.
void zcu_trigger_substate_ie(const char* substate);
