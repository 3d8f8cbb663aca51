// Memory initialisation files; see docs/formats.md.
#pragma once

#include "platform/base/ztl_bool_vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDB_MIF_FILE {
public:
    /// Nothing when the file is missing or malformed; `error` is then a sentence that names the file and the line.
    static std::optional<CDB_MIF_FILE> read(const std::string& path, std::string* error);
    static std::optional<CDB_MIF_FILE> parse(std::string_view text, const std::string& path, std::string* error);

    std::uint32_t get_depth() const { return m_depth; }
    std::uint32_t get_width() const { return m_width; }
    /// Words that the file does not list, and bits and addresses beyond its size, are 0.
    bool get_bit(std::uint32_t address, std::uint32_t bit) const;
    /// Bits `first_bit` on, `width` of them, of the `depth` words from `first_address` on, as a memory keeps its
    /// content: bit after bit, each with its words in order. Bits beyond the file's size are 0.
    ZTL_BOOL_VECTOR get_columns(std::uint32_t first_address, std::size_t depth, std::uint32_t first_bit,
                                std::uint32_t width) const;

private:
    friend class CDB_MIF_PARSER;

    // The bits of `width` columns from the file's bit `first` on, of `words` words, into columns of `depth` bits.
    void gather_aligned_columns(std::size_t first, std::size_t words, std::size_t width, std::size_t depth,
                                std::vector<std::uint32_t>& columns) const;
    void gather_columns(std::size_t first, std::size_t words, std::size_t width, std::size_t depth,
                        std::vector<std::uint32_t>& columns) const;

    std::uint32_t m_depth = 0;
    std::uint32_t m_width = 0;
    ZTL_BOOL_VECTOR m_bits; // word after word
};

/// Fills `column` with one bit of the words from the first to the last address. A relative file name starts at the
/// directory. False, with a column of zeros, when the file cannot be read (`error` says why); an empty name stands for
/// all zeros.
bool cdb_set_ram_content(ZTL_BOOL_VECTOR* column, const std::string& file_name, const std::string& directory,
                         std::uint32_t first_address, std::uint32_t last_address, std::uint32_t bit,
                         std::string* error = nullptr);
std::string cdb_resolve_mif_path(const std::string& file_name, const std::string& directory);

/// Four bits for each digit, of which the last holds bit 0; nothing for any other text.
std::optional<ZTL_BOOL_VECTOR> cdb_parse_hexadecimal(std::string_view digits);
