/*
 * Carries out the asm2 commands. Those that open, close or print devices and SOF files go to one
 * shared state object, and those on project data go to the current accessor, which must exist by
 * then. Loading devices searches the device database folder and registers a type factory for each
 * database found, then for each pair in the arguments.
 */
#include "comp/asm2/asm2_commands.h"

#include "comp/asm2/asm2_state.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"

#include <iostream>

namespace {

constexpr std::string_view k_database_prefix = "ddb_";
constexpr std::string_view k_database_suffix = "_asmm.ddb";
constexpr const char* k_database_pattern = "ddb_*_asmm";
constexpr const char* k_database_extension = ".ddb";

ASM2_ISTATE& state()
{
    // The reference is fetched on first use and kept. The cast is unchecked, so the scripting
    // object has to be an ASM2_ISTATE.
    static ASM2_ISTATE& s_state = static_cast<ASM2_ISTATE&>(bcmasm_get_iscripting0());
    return s_state;
}

ZASM_ACCESSOR_PROXY& accessor()
{
    ZASM_ACCESSOR_PROXY* proxy = set_and_get_asm2_zasm_accessor(nullptr, false);
    INTERNAL_ASSERT_TEXT(proxy != nullptr, "asm2_accessor != NULL");
    return *proxy;
}

bool s_devices_loaded = false;

std::string with_slash(std::string directory)
{
    // An empty string would turn into "/", the root of the file system; asm2_collect_directories
    // returns before that can happen.
    if (!directory.ends_with('/'))
        directory += '/';
    return directory;
}

// "ddb_brindle5_asmm.ddb" is the database of "brindle5".
void register_database(ASMM_ITYPE_FACTORY_REGISTRY& registry, const FIO_PATH& file)
{
    const std::string name = file.filename();
    // Without this test the unsigned length below could wrap. The affixes take 4 and 9 characters,
    // so a name needs at least 14; "ddb_brindle5_asmm.ddb" has 21, which leaves 8 for the device.
    if (name.size() <= k_database_prefix.size() + k_database_suffix.size())
        return; // names no device
    const std::string device =
        name.substr(k_database_prefix.size(), name.size() - k_database_prefix.size() - k_database_suffix.size());
    const std::string full = file.fullpath();
    registry.register_type_factory(device, full.substr(0, full.size() - file.extension().size()));
}

} // namespace

int asm2_open_device(const std::string& device_name)
{
    return state().open_device(device_name);
}

int asm2_open_sof(const std::string& path)
{
    return state().open_sof(path);
}

void asm2_close(int index)
{
    state().close(index);
}

void asm2_print_path(const std::string& path)
{
    state().print(std::cout, path);
    std::cout << std::flush;
}

int asm2_open_project_data(const std::string& name)
{
    accessor().open_project_data(name);
    // The result is 0 whatever the accessor did, so it tells the caller nothing about success.
    return 0;
}

int asm2_assemble_project()
{
    accessor().assemble_project();
    return 0;
}

void asm2_dump_re_network(const std::vector<std::string>& arguments)
{
    accessor().dump_re_network(arguments);
}

bool asm2_collect_directories(const std::string& root, std::vector<FIO_PATH>& directories)
{
    if (root.empty())
        return false;
    bool listed = false;
    // Goes down one level at a time, so parents come before their subfolders in the list. The root
    // is added even if it cannot be listed; the result is true once any folder could be.
    std::vector<FIO_PATH> level = {FIO_PATH(with_slash(root))};
    while (!level.empty()) {
        std::vector<FIO_PATH> entries;
        for (const FIO_PATH& directory : level)
            listed |= FIO_FIND({directory}).find_all("*", {""}, entries, true, false);
        directories.insert(directories.end(), level.begin(), level.end());
        level.clear();
        for (const FIO_PATH& entry : entries) {
            const std::string name = entry.filename();
            // The trailing slash limits the test to directories. Following "." or ".." would lead
            // back to folders already visited, without end.
            if (name != "." && name != ".." && FIO_FILE_SYSTEM::exists(entry.fullpath() + "/"))
                level.emplace_back(entry.fullpath() + "/");
        }
    }
    return listed;
}

void asm2_load_devices(const std::vector<std::string>& arguments)
{
    ASMM_ITYPE_FACTORY_REGISTRY& registry = asm_type_registry_get_type_factory_registry();
    if (!s_devices_loaded) {
        std::vector<FIO_PATH> directories;
        asm2_collect_directories(gen_get_device_db_fullpath(), directories);
        std::vector<FIO_PATH> files;
        FIO_FIND(directories).find_all(k_database_pattern, {k_database_extension}, files, true, false);
        for (const FIO_PATH& file : files)
            register_database(registry, file);
        // Set even if no database was found, so later calls do not search again and miss files
        // added since.
        s_devices_loaded = true;
    }
    // Arguments are pairs of device and path, registered on every call. A last one without a
    // partner is ignored: of three, only the first two count.
    for (size_t value = 1; value < arguments.size(); value += 2)
        registry.register_type_factory(arguments[value - 1], arguments[value]);
}
