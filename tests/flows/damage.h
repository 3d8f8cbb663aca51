// Ways of spoiling an input file, for the tests of what the tools do with damaged inputs.
#pragma once

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "support/base/test_support.h"

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

enum DAMAGE { MISSING, UNREADABLE, TRUNCATED, BYTES_CHANGED };

inline void damage(const std::string& file, DAMAGE kind, std::mt19937& random)
{
    std::string bytes = read_text_file(file);
    std::filesystem::remove(file);
    // An empty file can only go missing or be replaced.
    if (bytes.empty() && (kind == TRUNCATED || kind == BYTES_CHANGED)) {
        write_text_file(file, bytes);
        return;
    }
    switch (kind) {
    case MISSING: return;
    // Permissions would not keep the superuser out.
    case UNREADABLE: std::filesystem::create_directory(file); return;
    case TRUNCATED: bytes.resize(random() % bytes.size()); break;
    case BYTES_CHANGED:
        for (unsigned count = 1 + random() % 2; count > 0; --count)
            bytes[random() % bytes.size()] ^= static_cast<char>(1 << random() % 8);
        break;
    }
    write_text_file(file, bytes);
}

// Every regular file below the folder, with its contents.
inline std::map<std::string, std::string> regular_files(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (std::filesystem::exists(folder))
        for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().string()] = read_text_file(entry.path());
    return files;
}

// Puts the files of the current directory back as `regular_files(".")` found them, and nothing else.
inline void restore(const std::map<std::string, std::string>& files)
{
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry);
    for (const auto& [file, bytes] : files)
        write_text_file(file, bytes);
}

// Each round truncates and changes the file anew. A long run sets PALVOR_DAMAGE_ROUNDS.
inline std::vector<DAMAGE> list_damages()
{
    const char* rounds = std::getenv("PALVOR_DAMAGE_ROUNDS");
    std::vector<DAMAGE> kinds = {MISSING, UNREADABLE};
    for (int round = rounds ? std::atoi(rounds) : 1; round > 0; --round)
        kinds.insert(kinds.end(), {TRUNCATED, BYTES_CHANGED});
    return kinds;
}

// A private copy of the suite's data for the programs that are started from now on. They look for it beside the base
// library, so that is copied too.
class PRIVATE_SUITE {
public:
    PRIVATE_SUITE()
    {
        copy_suite_data(source_path("data"), "data");
        std::filesystem::create_directory("lib");
        for (const std::filesystem::path& library : std::filesystem::directory_iterator(gen_get_library_directory())) {
            const bool is_base = library.filename() == "libpalvor_base.so";
            if (library.extension() == ".so")
                std::filesystem::copy(library, "lib" / library.filename(),
                                      is_base ? std::filesystem::copy_options::none
                                              : std::filesystem::copy_options::create_symlinks);
        }
        setenv("LD_LIBRARY_PATH", suite_path("lib").c_str(), 1);
    }
    ~PRIVATE_SUITE() { unsetenv("LD_LIBRARY_PATH"); }

    std::string suite_path(const std::string& file) const { return m_suite.path() + "/" + file; }

private:
    // The suite's own files, without the records that the tools keep beside the device descriptions, nor what is left
    // of their writes: a tool of another test may replace a record while it is copied, which takes its file away from
    // under the copy, and the tools of the private suite keep records of their own.
    static void copy_suite_data(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::filesystem::create_directory(to);
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
            const std::filesystem::path target = to / entry.path().filename();
            if (entry.is_directory())
                copy_suite_data(entry.path(), target);
            else if (!is_kept_record(entry.path().filename().string()))
                std::filesystem::copy_file(entry.path(), target);
        }
    }
    static bool is_kept_record(const std::string& name) { return name.find(".record") != std::string::npos; }

    TEMP_FOLDER m_suite;
};
