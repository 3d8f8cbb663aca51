// Where the suite and the project lie, what kind of process this is, and the clock. Directories end in '/'.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* GEN_DB_DIR_NAME = "db";
// The compiled partitions of incremental compiles lie beside the revision's own databases, in db/compiled_partitions/.
inline constexpr const char* GEN_INCR_DB_DIR_NAME = "db";

// The folder that holds bin/, lib/ and data/.
std::string gen_get_palvor_path();
std::string gen_get_library_directory();
std::string gen_get_device_db_fullpath();    // data/devices/
std::string gen_get_tcl_internal_fullpath(); // data/tcl/

// The programs run in the project's directory.
std::string gen_get_project_dir_path();
std::string gen_get_db_dir_path();
std::string gen_get_incr_db_dir_path_string();
// The project's directory, unless another was set; a relative one counts from there, and an empty text resets it.
std::string gen_get_project_output_directory();
void gen_set_project_output_directory(std::string_view directory);

// The open revision's database stem, "<project>/db/<revision>". Whoever opens a revision sets its name.
std::string gen_get_db_dir_full_name();
void gen_set_db_name(std::string_view revision);
// "<project>/db/<name>.<suffix>", where the suffix is a stage or an extension and may be empty.
std::string gen_generate_pdb_filename(std::string_view name, std::string_view suffix);

// Whether the file is one that no output may replace: a database below the project's database folders, or a settings
// file, netlist, memory contents or switches file in its directory. Links are followed.
bool gen_is_project_input_or_database(const std::string& path);

// The files under which the floorplan and the pin planner show a revision.
std::string gen_get_fled_filename(std::string_view output_base_name);
std::string gen_get_ppl_filename(std::string_view output_base_name);

enum class GEN_PROCESS_KIND { COMMAND_LINE, COMPILER, USER_INTERFACE, GRAPHICAL };
void gen_set_process_kind(GEN_PROCESS_KIND kind);
bool gen_get_is_palvor_exe();
bool gen_get_is_ui_process(); // the graphical process is one too
bool gen_get_is_qt();
// True unless the switch `developer_build` is on, which arms the checks meant for the suite's own developers.
bool gen_debug_is_customer_build();

// "Sat Dec 26 12:49:08 2026", in local time.
std::string gen_get_current_date_and_time();
// Seconds on a steady clock.
double gen_get_sec_wallclock();
// "00:01:05"
std::string gen_format_elapsed_sec(double seconds);
