// The sample in partitions, and a copy of it in the folder "other": a partition is exported from the one and imported
// into the other through the shell.
#pragma once

#include "flows/demo_fixture.h"

#include <filesystem>

inline constexpr const char* k_importer = "other";

// The arguments are the project, the partition and the archive; a stock shell is given the folder of the packages as a
// fourth.
inline constexpr const char* k_export_script = R"(if {[llength $argv] > 3} {
    lappend auto_path [lindex $argv 3]
    package require ::palvor::project
}
package require ::palvor::zic_toolkit
project_open [lindex $argv 0]
export_partition -partition [lindex $argv 1] -zxp [lindex $argv 2]
)";
inline constexpr const char* k_import_script = R"(package require ::palvor::zic_toolkit
project_open [lindex $argv 0]
import_partition -partition [lindex $argv 1] -zxp [lindex $argv 2]
)";

struct PARTITIONS_PROJECTS : TEST_SAMPLE {
    PARTITIONS_PROJECTS() : TEST_SAMPLE("partitions")
    {
        write_text_file("export.tcl", k_export_script);
        write_text_file("import.tcl", k_import_script);
        std::filesystem::create_directory(k_importer);
        for (const char* input : {"partitions.zsf", "partitions.atoms.json"})
            std::filesystem::copy_file(input, fmt::format("{}/{}", k_importer, input));
    }

    PROGRAM_RESULT export_partition(const std::string& partition, const std::string& archive) const
    {
        return run_program({program_path("palvor_sh"), "-t", "export.tcl", "partitions", partition, archive});
    }
    // The archive's path is relative to the other project's folder.
    PROGRAM_RESULT import_partition(const std::string& partition, const std::string& archive) const
    {
        return run_program({program_path("palvor_sh"), "-t", "import.tcl", std::string(k_importer) + "/partitions",
                            partition, archive});
    }
    PROGRAM_RESULT run_in_importer(const char* tool) const
    {
        return run_program({program_path(tool), std::string(k_importer) + "/partitions"});
    }
};
