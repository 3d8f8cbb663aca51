/*
 * Maps file types to their extensions and back through one switch, and splits a path into
 * directory, base name and extension that join again to the same text. Both constructors end in
 * the same split, and the setters then edit one part each and return the object for chaining.
 * Everything works on the text alone, without asking the file system.
 */
#include "platform/base/file_path.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <cctype>

const char* fio_get_extension_string(FIO_EXTENSION_TYPE type)
{
    // No default case, so that a compiler can warn of an enumerator left out; a value outside the
    // enumeration ends in the internal error.
    switch (type) {
    case FIO_TYPE_TCL: return ".tcl";
    case FIO_TYPE_MAP: return ".map";
    case FIO_TYPE_PIN_OUT: return ".pin";
    case FIO_TYPE_EQUATIONS: return ".eqn";
    case FIO_TYPE_ROUTING_CONSTRAINTS: return ".rcf";
    case FIO_TYPE_ATOMS: return ".atm";
    case FIO_TYPE_HIERARCHY_EXCHANGE: return ".hdbx";
    case FIO_TYPE_BOUNDARY_PORTS: return ".bpm";
    case FIO_TYPE_DEBUG_INSTANCES: return ".sci";
    case FIO_TYPE_FLOORPLAN_RESULTS: return ".dfp";
    case FIO_TYPE_EXPORTED_PARTITION: return ".zxp";
    case FIO_TYPE_PARTITION_EXPORT_INFO: return ".zxp_info";
    case FIO_TYPE_PARTITION_INFO: return ".dpi";
    case FIO_TYPE_CONNECTION_INFO: return ".amm";
    case FIO_TYPE_LOG_DATABASE: return ".logdb";
    case FIO_TYPE_KEYPOINTS: return ".kpt";
    case FIO_TYPE_SYNTHESIS_KEYPOINTS: return ".zkpt_map";
    case FIO_TYPE_FIT_KEYPOINTS: return ".zkpt_cmp";
    }
    INTERNAL_ERROR_FMT("Unknown file type {}", static_cast<int>(type));
}

std::optional<FIO_EXTENSION_TYPE> fio_get_extension_type(std::string_view extension)
{
    // A type missing from this list still has an extension string but is never found by its
    // extension, so a new type goes both here and in the switch.
    static constexpr FIO_EXTENSION_TYPE k_types[] = {
        FIO_TYPE_TCL,
        FIO_TYPE_MAP,
        FIO_TYPE_PIN_OUT,
        FIO_TYPE_EQUATIONS,
        FIO_TYPE_ROUTING_CONSTRAINTS,
        FIO_TYPE_ATOMS,
        FIO_TYPE_HIERARCHY_EXCHANGE,
        FIO_TYPE_BOUNDARY_PORTS,
        FIO_TYPE_DEBUG_INSTANCES,
        FIO_TYPE_FLOORPLAN_RESULTS,
        FIO_TYPE_EXPORTED_PARTITION,
        FIO_TYPE_PARTITION_EXPORT_INFO,
        FIO_TYPE_PARTITION_INFO,
        FIO_TYPE_CONNECTION_INFO,
        FIO_TYPE_LOG_DATABASE,
        FIO_TYPE_KEYPOINTS,
        FIO_TYPE_SYNTHESIS_KEYPOINTS,
        FIO_TYPE_FIT_KEYPOINTS,
    };
    const auto same_letters = [](std::string_view a, std::string_view b) {
        // Lengths must match too, so ".zxp" is not taken for ".zxp_info".
        return std::ranges::equal(a, b, [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (const FIO_EXTENSION_TYPE type : k_types) {
        if (same_letters(extension, fio_get_extension_string(type)))
            return type;
    }
    return std::nullopt;
}

FIO_PATH::FIO_PATH(std::string_view path)
{
    // Without a slash, rfind gives npos, which wraps to 0 here: the whole path is then the name.
    const std::size_t name_start = path.rfind('/') + 1;
    const std::string_view name = path.substr(name_start);
    const std::size_t dot = name.rfind('.');
    // A leading dot starts no extension, so ".profile" is all base name; ".." needs its own test,
    // as its last dot is at 1.
    const bool has_extension = dot != name.npos && dot != 0 && name != "..";
    m_directory = path.substr(0, name_start);
    m_base = has_extension ? name.substr(0, dot) : name;
    m_extension = name.substr(m_base.size());
}

FIO_PATH::FIO_PATH(std::string_view directory, std::string_view file_name) : FIO_PATH(file_name)
{
    // The file name may bring a directory: "/p" and "db/top.map" give "/p/db/", while an absolute
    // one replaces the first directory.
    const std::string own_directory = std::exchange(m_directory, {});
    cd(directory).cd(own_directory);
}

FIO_PATH& FIO_PATH::cd(std::string_view directory)
{
    if (directory.starts_with('/'))
        m_directory.clear();
    // The text is appended as it stands, so ".." is not resolved; an empty directory changes
    // nothing.
    m_directory += directory;
    if (!m_directory.empty() && !m_directory.ends_with('/'))
        m_directory += '/';
    return *this;
}

FIO_PATH& FIO_PATH::base(std::string_view name)
{
    m_base = name;
    return *this;
}

FIO_PATH& FIO_PATH::extension(std::string_view text)
{
    m_extension = text.empty() || text.starts_with('.') ? std::string(text) : "." + std::string(text);
    return *this;
}

FIO_PATH& FIO_PATH::extension(std::string_view first, FIO_EXTENSION_TYPE type)
{
    // Sets the first part afresh, dropping the old extension; an empty first part leaves the
    // type's alone.
    extension(first);
    m_extension += fio_get_extension_string(type);
    return *this;
}

FIO_PATH& FIO_PATH::extension(FIO_EXTENSION_TYPE first, FIO_EXTENSION_TYPE type)
{
    return extension(fio_get_extension_string(first), type);
}
