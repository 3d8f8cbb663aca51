// File names in three parts, and the suite's numbered file types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum FIO_EXTENSION_TYPE {
    FIO_TYPE_TCL = 51,
    FIO_TYPE_MAP = 89,
    FIO_TYPE_PIN_OUT = 124,
    FIO_TYPE_EQUATIONS = 128,
    FIO_TYPE_ROUTING_CONSTRAINTS = 137,
    FIO_TYPE_ATOMS = 148,
    FIO_TYPE_HIERARCHY_EXCHANGE = 150,
    FIO_TYPE_BOUNDARY_PORTS = 151,
    FIO_TYPE_DEBUG_INSTANCES = 154,
    FIO_TYPE_FLOORPLAN_RESULTS = 156,
    FIO_TYPE_EXPORTED_PARTITION = 166,
    FIO_TYPE_PARTITION_EXPORT_INFO = 167,
    FIO_TYPE_PARTITION_INFO = 168,
    FIO_TYPE_CONNECTION_INFO = 173,
    FIO_TYPE_LOG_DATABASE = 174,
    FIO_TYPE_KEYPOINTS = 177,
    FIO_TYPE_SYNTHESIS_KEYPOINTS = 178, // also the type of a persona file among a revision's source files
    FIO_TYPE_FIT_KEYPOINTS = 179,
};

// With its dot: ".pin".
const char* fio_get_extension_string(FIO_EXTENSION_TYPE type);
// The type whose extension this is, with its dot and in any case; nothing for an extension of no type.
std::optional<FIO_EXTENSION_TYPE> fio_get_extension_type(std::string_view extension);

// A directory, a base name and an extension. The setters can be chained:
//     FIO_PATH(directory, "").base(revision).extension("fit.rpt").fullpath()
class FIO_PATH {
public:
    FIO_PATH() = default;
    // The extension starts at the last dot of the last component. A path that ends in '/' is a directory alone.
    explicit FIO_PATH(std::string_view path);
    FIO_PATH(std::string_view directory, std::string_view file_name);

    const std::string& full_directory() const { return m_directory; } // empty, or ending in '/'
    const std::string& base() const { return m_base; }
    const std::string& extension() const { return m_extension; } // empty, or starting with '.'
    std::string filename() const { return m_base + m_extension; }
    std::string fullpath() const { return m_directory + m_base + m_extension; }

    // Moves into a subdirectory, or to an absolute one, and keeps the file name.
    FIO_PATH& cd(std::string_view directory);
    // Dots in the new base name stay part of it.
    FIO_PATH& base(std::string_view name);
    // With or without its dot.
    FIO_PATH& extension(std::string_view text);
    FIO_PATH& extension(FIO_EXTENSION_TYPE type) { return extension(fio_get_extension_string(type)); }
    // Two parts, such as a database type and a file type: ("map", FIO_TYPE_PARTITION_INFO) gives ".map.dpi".
    FIO_PATH& extension(std::string_view first, FIO_EXTENSION_TYPE type);
    FIO_PATH& extension(FIO_EXTENSION_TYPE first, FIO_EXTENSION_TYPE type);

    bool operator==(const FIO_PATH& other) const { return fullpath() == other.fullpath(); }

private:
    std::string m_directory;
    std::string m_base;
    std::string m_extension;
};
