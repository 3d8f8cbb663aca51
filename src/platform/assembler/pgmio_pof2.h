// The programming file as the block-configuration assembler sees it: a set of numbered sections, declared before they
// are filled, and a header of three texts. Sections are kept in the file as images of that assembler (see
// docs/formats.md); a file holds no other kind of section that this reader keeps.
#pragma once

#include "platform/assembler/pgmio_file.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The shape of a section.
enum class PGMIO_POF2_SHAPE : uint32_t { LINEAR = 0, GRID = 1 };

class PGMIO_POF2_SECTION {
public:
    PGMIO_POF2_SHAPE get_kind() const { return m_data.row_bits ? PGMIO_POF2_SHAPE::GRID : PGMIO_POF2_SHAPE::LINEAR; }
    const char* get_name() const { return m_data.name.c_str(); }
    uint32_t get_id() const { return m_data.id; }
    // In bits.
    uint32_t get_size() const { return m_data.bit_count; }
    uint32_t get_row_bits() const { return m_data.row_bits; }
    size_t get_byte_count() const { return m_data.bytes.size(); }
    // Null for a section without bytes.
    uint8_t* get_data() { return m_data.bytes.empty() ? nullptr : m_data.bytes.data(); }
    const uint8_t* get_data() const { return m_data.bytes.empty() ? nullptr : m_data.bytes.data(); }

private:
    friend class PGMIO_POF2_SECTION_SET;
    friend class PGMIO_POF2_FILE;
    explicit PGMIO_POF2_SECTION(PGMIO_SECTION data) : m_data(std::move(data)) {}

    PGMIO_SECTION m_data;
};

// Sections by id, each with its bytes from its declaration on, zeroed; their addresses stay as they are.
class PGMIO_POF2_SECTION_SET {
public:
    virtual ~PGMIO_POF2_SECTION_SET() = default;

    // Null for an id that the set lacks.
    PGMIO_POF2_SECTION* get_section(uint32_t id);
    const PGMIO_POF2_SECTION* get_section(uint32_t id) const;
    // Ascending.
    std::vector<uint32_t> get_ids() const;

    // `flags` must be 0. A section without a name is called after its id. Declaring an id twice, or after the layout
    // was finished, is an internal error.
    void declare_linear_section(uint32_t id, uint32_t bits, uint32_t flags, std::string name = {});
    // `row_bits` by `rows` bits.
    void declare_grid_section(uint32_t id, uint32_t row_bits, uint32_t rows, uint32_t flags, std::string name = {});
    void finish_layout(uint32_t flags);
    bool is_layout_finished() const { return m_finished; }

private:
    friend class PGMIO_POF2_FILE;
    void declare(PGMIO_SECTION section, uint32_t flags);

    std::map<uint32_t, std::unique_ptr<PGMIO_POF2_SECTION>> m_sections;
    bool m_finished = false;
};

class PGMIO_POF2_HEADER {
public:
    virtual ~PGMIO_POF2_HEADER() = default;

    const std::string& get_creator() const { return m_creator; }
    const std::string& get_part_name() const { return m_part_name; }
    const std::string& get_title() const { return m_title; }
    void set_creator(std::string text) { m_creator = std::move(text); }
    void set_part_name(std::string text) { m_part_name = std::move(text); }
    void set_title(std::string text) { m_title = std::move(text); }

private:
    std::string m_creator, m_part_name, m_title;
};

class PGMIO_POF2_FILE {
public:
    virtual ~PGMIO_POF2_FILE() = default;

    // New objects that the caller owns.
    PGMIO_POF2_SECTION_SET* create_section_set() const;
    PGMIO_POF2_HEADER* create_header() const;

    // A file that cannot be written is an internal error, as is a set whose layout is not finished.
    void write(const std::string& path, const PGMIO_POF2_HEADER& header, const PGMIO_POF2_SECTION_SET& sections) const;
    // Fills an empty set with the file's sections and finishes its layout. A file that cannot be read, or that holds
    // an id twice, is an internal error.
    void read(const std::string& path, PGMIO_POF2_HEADER& header, PGMIO_POF2_SECTION_SET& sections) const;
};

class PGMIO_POF2_FACTORY {
public:
    // A new object that the caller owns.
    PGMIO_POF2_FILE* create_file() const { return new PGMIO_POF2_FILE; }
};

const PGMIO_POF2_FACTORY& pgmio_pof2_get_factory();
