// The files that partitions bring, known as one where they are second names of one file or hold the same bytes.
#pragma once

#include "platform/base/file_system.h"
#include "platform/persist/pdb_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// The files that the partitions bring of one kind, each taken once. The netlist splitter gives every partition of a
// stage the same name tree, the revision's, and every partition of a fit that fit's routing: as second names of one
// file, which are known without reading them, or as copies, which hold the same bytes as one taken before.
template <class TAKEN>
class FFIT_SHARED_PARTITION_FILES {
public:
    // What was taken of the file or of one that holds the same bytes; null when none was.
    const TAKEN* find(const std::string& file) const
    {
        const std::optional<std::size_t> found = position_of(file);
        return found ? &m_taken[*found].taken : nullptr;
    }

    void add(const std::string& file, TAKEN taken) { m_taken.push_back({file, size_of(file), std::move(taken)}); }

    // The file of what was taken, for which `is_it` holds; null where no such thing is kept.
    template <class PREDICATE>
    const std::string* file_of(const PREDICATE& is_it) const
    {
        const auto found = std::ranges::find_if(m_taken, [&](const ENTRY& entry) { return is_it(entry.taken); });
        return found == m_taken.end() ? nullptr : &found->file;
    }

    // Lets go of what was taken for which `is_it` holds.
    template <class PREDICATE>
    void remove_if(const PREDICATE& is_it)
    {
        std::erase_if(m_taken, [&](const ENTRY& entry) { return is_it(entry.taken); });
    }

    // What was taken of the file or of one that holds the same bytes, which is no longer kept; none when none was.
    std::optional<TAKEN> remove(const std::string& file)
    {
        const std::optional<std::size_t> found = position_of(file);
        if (!found)
            return std::nullopt;
        TAKEN taken = std::move(m_taken[*found].taken);
        m_taken.erase(m_taken.begin() + static_cast<std::ptrdiff_t>(*found));
        return taken;
    }

private:
    std::optional<std::size_t> position_of(const std::string& file) const
    {
        for (std::size_t entry = 0; entry < m_taken.size(); ++entry)
            if (FIO_FILE_SYSTEM::is_same_file(m_taken[entry].file, file))
                return entry;
        const std::optional<std::uintmax_t> size = size_of(file);
        for (std::size_t entry = 0; entry < m_taken.size(); ++entry)
            if (size && m_taken[entry].size == size && pdb_have_same_bytes(file, m_taken[entry].file))
                return entry;
        return std::nullopt;
    }

    static std::optional<std::uintmax_t> size_of(const std::string& file)
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        return error ? std::nullopt : std::optional(size);
    }

    struct ENTRY {
        std::string file;
        std::optional<std::uintmax_t> size;
        TAKEN taken;
    };
    std::vector<ENTRY> m_taken;
};
