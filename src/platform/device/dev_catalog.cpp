/*
 * Keeps the one process-wide catalogue behind a replaceable pointer. Building it seeds the
 * families from a fixed table; the first request for it also passes the installation's
 * descriptions, file by file, to load_file. Resetting puts a new catalogue in place without
 * reading anything, whereas forgetting leaves none, so the next request reads again. References to
 * its records die with the catalogue they came from.
 */
#include "platform/device/dev_catalog.h"

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/device/dmgr_utility.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {

struct FAMILY_ROW {
    DEV_FAMILY_ENUM family;
    const char* name;
    DEV_FAMILY_ENUM base_family = DEV_FAMILY_INVALID; // none for a base family
};

// Oldest first: the position is the generation.
constexpr FAMILY_ROW k_families[] = {
    {DEV_FAMILY_OLD_GEN_A, "Classic A"},
    {DEV_FAMILY_OLD_GEN_B, "Classic B"},
    {DEV_FAMILY_OLD_GEN_C, "Classic C"},
    {DEV_FAMILY_OLD_GEN_D, "Classic D"},
    {DEV_FAMILY_RETIRED, "Classic E"},
    {DEV_FAMILY_MACROCELL_A, "Macrocell A"},
    {DEV_FAMILY_MACROCELL_B, "Macrocell B"},
    {DEV_FAMILY_MACROCELL_C, "Macrocell C"},
    {DEV_FAMILY_TOLLAN, "Tollan"},
    {DEV_FAMILY_MACROCELL_D, "Macrocell D"},
    {DEV_FAMILY_DASKIN, "Halvern"},
    {DEV_FAMILY_HALVERNJW, "Halvern JW", DEV_FAMILY_DASKIN},
    {DEV_FAMILY_PENDROW, "Pendrow", DEV_FAMILY_DASKIN},
    {DEV_FAMILY_CASTLINE, "Castline", DEV_FAMILY_DASKIN},
    {DEV_FAMILY_FLASH_LOGIC, "Flash Logic"},
    {DEV_FAMILY_FLASH_LOGIC_II, "Flash Logic II"},
    {DEV_FAMILY_LOWBECK, "Halvern II"},
    {DEV_FAMILY_HALVERNIIJW, "Halvern II JW", DEV_FAMILY_LOWBECK},
    {DEV_FAMILY_HALVERNIIJW_LITE, "Halvern II JW Lite", DEV_FAMILY_LOWBECK},
    {DEV_FAMILY_PENDROWII, "Pendrow II"},
    {DEV_FAMILY_MERROW, "Castline II"},
    {DEV_FAMILY_BORELL, "Borell"},
    {DEV_FAMILY_SORREL, "Sorrel"},
    {DEV_FAMILY_SORREL_SECURE, "Sorrel Secure", DEV_FAMILY_SORREL},
    {DEV_FAMILY_CLX, "Castline III"},
    {DEV_FAMILY_WJW, "WJW"},
    {DEV_FAMILY_WJW_LOGIC, "WJW Logic"},
    {DEV_FAMILY_GALTOR, "Galtor"},
    {DEV_FAMILY_CLXIV, "Castline IV"},
    {DEV_FAMILY_QUILLON, "Quillon"},
    {DEV_FAMILY_SORREL_II, "Sorrel II", DEV_FAMILY_SORREL},
    {DEV_FAMILY_HALVERNV, "Halvern V"},
    {DEV_FAMILY_HALVERNV_LITE, "Halvern V Lite"},
    {DEV_FAMILY_OBRELV, "Obrel V"},
    {DEV_FAMILY_PENDROWV, "Pendrow V", DEV_FAMILY_OBRELV},
    {DEV_FAMILY_BRINDLE, "Brindle"},
    {DEV_FAMILY_BRINDLE_LITE, "Brindle Lite"},
    {DEV_FAMILY_BRINDLE_SOC, "Brindle SoC"},
    {DEV_FAMILY_BRINDLE_II, "Brindle II"},
    {DEV_FAMILY_BRINDLE_III, "Brindle III"},
};

// Searches without inserting, so asking for an unknown key leaves the map as it was. The empty
// record is static because a reference to it is returned; all misses for the same key and record
// types share it.
template <class KEY, class RECORD>
const RECORD& record_of(const std::map<KEY, RECORD>& records, KEY key)
{
    static const RECORD s_empty{};
    const auto found = records.find(key);
    return found == records.end() ? s_empty : found->second;
}

} // namespace

DEV_CATALOG::DEV_CATALOG()
{
    unsigned generation = 0;
    for (const FAMILY_ROW& row : k_families) {
        DEV_FAMILY_RECORD& record = m_families[row.family];
        record.name = row.name;
        // A family without a base counts as its own, so Sorrel, Sorrel Secure and Sorrel II all
        // get DEV_FAMILY_SORREL.
        record.base_family = row.base_family == DEV_FAMILY_INVALID ? row.family : row.base_family;
        // Counting starts at 1: Classic A gets 1, Classic B 2. The 0 of an empty record thus stays
        // below every listed family.
        record.generation = ++generation;
        // This compares enumerator values, not positions in the table, so it depends on how the
        // enumeration is numbered; moving a row changes only generations.
        record.has_new_ddb_support = row.family > DEV_FAMILY_OLD_GEN_D && row.family != DEV_FAMILY_RETIRED;
    }
}

std::unique_ptr<DEV_CATALOG>& DEV_CATALOG::instance()
{
    static std::unique_ptr<DEV_CATALOG> s_instance;
    return s_instance;
}

DEV_CATALOG& DEV_CATALOG::get()
{
    if (!instance()) {
        // The pointer is set before the folder is read, so a call to get() during loading finds
        // this catalogue instead of starting another load.
        instance().reset(new DEV_CATALOG);
        instance()->load_directory(gen_get_device_db_fullpath());
    }
    return *instance();
}

DEV_CATALOG& DEV_CATALOG::reset()
{
    forget();
    instance().reset(new DEV_CATALOG);
    return *instance();
}

void DEV_CATALOG::forget()
{
    DMGR_UTILITY::destroy_device();
    instance().reset();
}

bool DEV_CATALOG::load_directory(const std::string& directory)
{
    // A file that fails turns the result false but does not stop the loop, as &= still calls
    // load_file for the rest. A folder without matches gives true.
    bool all_loaded = true;
    for (const std::string& path :
         FIO_FILE_SYSTEM::find_files(directory + (directory.ends_with('/') ? "" : "/") + "*.json"))
        all_loaded &= load_file(path);
    return all_loaded;
}

std::vector<std::string> DEV_CATALOG::find_unreadable_descriptions(std::string_view family_name) const
{
    std::vector<std::string> paths;
    for (const auto& [path, named_family] : m_unreadable)
        if (family_name.empty() || named_family.empty() || gen_stricmp(named_family, family_name) == 0)
            paths.push_back(path);
    return paths;
}

std::string DEV_CATALOG::explain_unreadable_descriptions(std::string_view family_name) const
{
    const std::vector<std::string> paths = find_unreadable_descriptions(family_name);
    if (paths.empty())
        return {};
    // The separator closes one quotation and opens the next, so two paths read "a.json", "b.json"
    // after the plural "descriptions".
    return fmt::format(": device description{} \"{}\" can't be read", paths.size() == 1 ? "" : "s",
                       fmt::join(paths, "\", \""));
}

const DEV_FAMILY_RECORD& DEV_CATALOG::get_family(DEV_FAMILY_ENUM family) const
{
    return record_of(m_families, family);
}

const DEV_DEVICE_RECORD& DEV_CATALOG::get_device(DEV_DEVICE_ENUM device) const
{
    return record_of(m_devices, device);
}

const DEV_PART_RECORD& DEV_CATALOG::get_part(DEV_PART_ENUM part) const
{
    return record_of(m_parts, part);
}
