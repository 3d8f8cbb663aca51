// A stage's share of the compilation report.
#pragma once

#include "platform/project/acf_catalog.h"

#include <span>
#include <string>

class RDB_OBJECT;
class ZCU_FRAMEWORK;

// Whether the object is the folder of a stage whose results a new fit makes stale.
bool zcu_is_folder_after_synthesis(const RDB_OBJECT& object);

// Makes the tool's folder the report's current one; with `start_empty`, in place of the one from an earlier run.
void zcu_prep_report_folder(const ZCU_FRAMEWORK& framework, bool start_empty);

// Adds to the current folder the user's assignments of these categories, and the messages of the run.
void zcu_add_common_panels(const ZCU_FRAMEWORK& framework, std::span<const ACF_FILE_CATEGORY_ENUM> categories);
// Adds a link to an equations file. `tool_tag` is such as "FIT".
void zcu_add_equations_panel(const ZCU_FRAMEWORK& framework, const std::string& tool_tag, const std::string& path);

// What the text report tells of its run, which decides when the file takes its place. The report of a run that has
// succeeded so far goes with the run's databases: it takes its place as they are kept, and a run that is rolled back or
// killed before then leaves the report of the compile whose databases stay. A failed run's report takes its place at
// once, and stays.
enum class ZCU_REPORTED_RUN { SUCCEEDING, FAILED };

// Saves the reports, and writes the tool's folder as text: "<revision>.fit.rpt" in the output directory.
bool zcu_output_report_to_file(const ZCU_FRAMEWORK& framework, const std::string& command_line, ZCU_REPORTED_RUN run);
