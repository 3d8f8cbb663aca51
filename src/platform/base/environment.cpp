/*
 * Answers where the suite and the project keep their files, what kind of process this is, and what
 * time it is. Installation paths derive from the place this library was loaded from, found once.
 * Project paths are built at each call from the current directory, so they follow a change of it.
 * The process kind, database name and output directory are process-wide values that the setters
 * replace without a lock, and later calls of the getters use them.
 */
#include "platform/base/environment.h"

#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"

#include <fmt/chrono.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>

namespace {

GEN_PROCESS_KIND s_process_kind = GEN_PROCESS_KIND::COMMAND_LINE;

std::string& output_directory()
{
    static std::string directory;
    return directory;
}

std::string& db_name()
{
    static std::string name;
    return name;
}

const std::filesystem::path& library_directory()
{
    static const std::filesystem::path directory = [] {
        Dl_info self{};
        // The address of a variable defined here lets dladdr() name the file of the library that
        // contains it.
        INTERNAL_ASSERT(dladdr(&s_process_kind, &self) != 0);
        return std::filesystem::weakly_canonical(std::filesystem::absolute(self.dli_fname)).parent_path();
    }();
    return directory;
}

// The loader may know this library by a relative path, which must be resolved before the host changes directory.
[[maybe_unused]] const std::filesystem::path& s_resolved_at_load = library_directory();

std::string in_project(std::string_view directory)
{
    return FIO_PATH().cd(FIO_FILE_SYSTEM::get_current_directory()).cd(directory).fullpath();
}

} // namespace

std::string gen_get_palvor_path()
{
    // One level above the libraries: with them in /opt/suite/lib, this gives "/opt/suite/".
    return library_directory().parent_path().string() + "/";
}

std::string gen_get_library_directory()
{
    return library_directory().string() + "/";
}

std::string gen_get_device_db_fullpath()
{
    return gen_get_palvor_path() + "data/devices/";
}

std::string gen_get_tcl_internal_fullpath()
{
    return gen_get_palvor_path() + "data/tcl/";
}

std::string gen_get_project_dir_path()
{
    return in_project("");
}

std::string gen_get_db_dir_path()
{
    return in_project(GEN_DB_DIR_NAME);
}

std::string gen_get_incr_db_dir_path_string()
{
    return in_project(GEN_INCR_DB_DIR_NAME);
}

std::string gen_get_project_output_directory()
{
    return in_project(output_directory());
}

void gen_set_project_output_directory(std::string_view directory)
{
    // Stored as given and joined to the current directory only when asked for.
    output_directory() = directory;
}

std::string gen_get_db_dir_full_name()
{
    // Until a name is set, this is the database directory alone.
    return gen_get_db_dir_path() + db_name();
}

void gen_set_db_name(std::string_view revision)
{
    db_name() = revision;
}

std::string gen_generate_pdb_filename(std::string_view name, std::string_view suffix)
{
    // Only the file name part of `name` is used, so a directory in it does not lead out of the
    // database directory.
    return FIO_PATH(gen_get_db_dir_path()).base(FIO_PATH(name).filename()).extension(suffix).fullpath();
}

bool gen_is_project_input_or_database(const std::string& path)
{
    // What the tools read in the project's directory: settings, netlists, memory contents and switches.
    constexpr std::string_view k_input_extensions[] = {".zsf", ".json", ".mif", ".ini"};
    namespace fs = std::filesystem;
    std::error_code unresolved;
    const fs::path file = fs::weakly_canonical(fs::absolute(path), unresolved);
    const fs::path project = fs::weakly_canonical(gen_get_project_dir_path(), unresolved);
    if (unresolved)
        return false;
    // Compares whole path components, not text: from /p/db, /p/db/a gives "a" and is below, while
    // /p/db2/a gives "../db2/a" and is not. The directory itself gives "." and counts as below.
    const auto is_below = [&](const fs::path& directory) {
        const fs::path relative = file.lexically_relative(directory);
        return !relative.empty() && *relative.begin() != "..";
    };
    // Anything below the database directories counts, whatever its extension and whether or not it
    // exists yet.
    if (is_below(project / GEN_DB_DIR_NAME) || is_below(project / GEN_INCR_DB_DIR_NAME))
        return true;
    // Elsewhere in the project only an existing regular file counts, so a new "a.json" is no
    // input. The extension must match in case too.
    return is_below(project) && fs::is_regular_file(file, unresolved) &&
           std::ranges::find(k_input_extensions, file.extension().string()) != std::end(k_input_extensions);
}

std::string gen_get_fled_filename(std::string_view output_base_name)
{
    return std::string(output_base_name) + ".fld";
}

std::string gen_get_ppl_filename(std::string_view output_base_name)
{
    return std::string(output_base_name) + ".ppl";
}

void gen_set_process_kind(GEN_PROCESS_KIND kind)
{
    s_process_kind = kind;
}

bool gen_get_is_palvor_exe()
{
    return s_process_kind == GEN_PROCESS_KIND::COMPILER;
}

bool gen_get_is_ui_process()
{
    // A graphical process counts as a user interface too, though its kind is a separate value.
    return s_process_kind == GEN_PROCESS_KIND::USER_INTERFACE || gen_get_is_qt();
}

bool gen_get_is_qt()
{
    return s_process_kind == GEN_PROCESS_KIND::GRAPHICAL;
}

bool gen_debug_is_customer_build()
{
    return !cfg_is_on("developer_build");
}

std::string gen_get_current_date_and_time()
{
    return fmt::format("{:%a %b %d %H:%M:%S %Y}", fmt::localtime(std::time(nullptr)));
}

double gen_get_sec_wallclock()
{
    // The steady clock does not jump when the system time is set, but its starting point is
    // arbitrary: only the difference of two readings means something.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string gen_format_elapsed_sec(double seconds)
{
    // Negative times become zero and fractions are cut off, so 3725.9 gives "01:02:05". Hours are
    // not wrapped into days: 360000 gives "100:00:00".
    const std::chrono::hh_mm_ss time(std::chrono::seconds(static_cast<long long>(std::max(seconds, 0.0))));
    return fmt::format("{:02}:{:02}:{:02}", time.hours().count(), time.minutes().count(), time.seconds().count());
}
