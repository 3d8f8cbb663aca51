/*
 * Keeps numbered sections in a map and moves them to and from the programming file. For writing,
 * sections are declared, the layout is finished, the bytes are filled through the section
 * pointers, and the set is written with its header. Reading goes the other way into an empty set,
 * whose layout it finishes itself. File exceptions become internal errors on both paths.
 */
#include "platform/assembler/pgmio_pof2.h"

#include "platform/base/internal_error.h"
#include "platform/persist/pdb_file.h"

#include <utility>

const PGMIO_POF2_SECTION* PGMIO_POF2_SECTION_SET::get_section(uint32_t id) const
{
    const auto found = m_sections.find(id);
    return found == m_sections.end() ? nullptr : found->second.get();
}

// The lookup goes through the const overload; without as_const this method would call itself
// without end.
PGMIO_POF2_SECTION* PGMIO_POF2_SECTION_SET::get_section(uint32_t id)
{
    // The set owns its sections, so a writable set may write them.
    return const_cast<PGMIO_POF2_SECTION*>(std::as_const(*this).get_section(id));
}

std::vector<uint32_t> PGMIO_POF2_SECTION_SET::get_ids() const
{
    std::vector<uint32_t> ids;
    for (const auto& [id, section] : m_sections)
        ids.push_back(id);
    return ids;
}

void PGMIO_POF2_SECTION_SET::declare(PGMIO_SECTION section, uint32_t flags)
{
    INTERNAL_ASSERT(flags == 0);
    INTERNAL_ASSERT(!m_finished);
    INTERNAL_ASSERT(!m_sections.contains(section.id));
    if (section.name.empty())
        section.name = fmt::format("section {}", section.id);
    section.kind = PGMIO_SECTION_KIND::SECOND_ASSEMBLER;
    // The file writer asserts that the byte count matches the bit count, so both are settled here:
    // 12 bits get 2 bytes. Any bytes passed in are replaced by zeros.
    section.bytes.assign(pgmio_bytes_for_bits(section.bit_count), 0);
    const uint32_t id = section.id;
    // The section's constructor is private to its friends, which rules out make_unique. Holding it
    // by pointer keeps its address when the map grows.
    m_sections.emplace(id, new PGMIO_POF2_SECTION(std::move(section)));
}

void PGMIO_POF2_SECTION_SET::declare_linear_section(uint32_t id, uint32_t bits, uint32_t flags, std::string name)
{
    declare({.id = id, .name = std::move(name), .bit_count = bits}, flags);
}

void PGMIO_POF2_SECTION_SET::declare_grid_section(uint32_t id, uint32_t row_bits, uint32_t rows, uint32_t flags,
                                                  std::string name)
{
    // Multiplied in 64 bits so that the check sees the true size: 65536 by 65536 would wrap to 0
    // in 32 bits and pass as an empty grid.
    const uint64_t bits = uint64_t{row_bits} * rows;
    INTERNAL_ASSERT(bits <= UINT32_MAX);
    // A grid without bits has no rows either.
    declare({.id = id, .name = std::move(name), .bit_count = uint32_t(bits), .row_bits = bits ? row_bits : 0}, flags);
}

void PGMIO_POF2_SECTION_SET::finish_layout(uint32_t flags)
{
    INTERNAL_ASSERT(flags == 0);
    m_finished = true;
}

PGMIO_POF2_SECTION_SET* PGMIO_POF2_FILE::create_section_set() const
{
    return new PGMIO_POF2_SECTION_SET;
}

PGMIO_POF2_HEADER* PGMIO_POF2_FILE::create_header() const
{
    return new PGMIO_POF2_HEADER;
}

void PGMIO_POF2_FILE::write(const std::string& path, const PGMIO_POF2_HEADER& header,
                            const PGMIO_POF2_SECTION_SET& sections) const
{
    INTERNAL_ASSERT(sections.is_layout_finished());
    // The file has no chip image: its part is that of the header.
    const PGMIO_BITFIELD no_chip(header.get_part_name(), 0, false, 0, false, 0, false, 0, false);
    std::vector<PGMIO_SECTION> contents;
    // Map order puts the sections in the file by ascending id, whatever the order of their
    // declaration. Each is copied with its bytes, as the set is only borrowed.
    for (const auto& [id, section] : sections.m_sections)
        contents.push_back(section->m_data);
    try {
        pgmio_write_sof(path, no_chip, contents, {header.get_creator(), header.get_title()});
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        INTERNAL_ERROR(failure.what());
    }
}

void PGMIO_POF2_FILE::read(const std::string& path, PGMIO_POF2_HEADER& header, PGMIO_POF2_SECTION_SET& sections) const
{
    INTERNAL_ASSERT(sections.m_sections.empty() && !sections.is_layout_finished());
    PGMIO_PROGRAMMING_FILE file;
    try {
        file = pgmio_read_programming_file(path);
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        INTERNAL_ERROR(failure.what());
    }
    header.set_creator(file.texts.creator);
    header.set_part_name(file.image->get_name());
    header.set_title(file.texts.title);
    for (PGMIO_SECTION& section : file.sections) {
        // Images of single block instances may stand beside these sections; they are passed over
        // and do not reach the set.
        if (section.kind != PGMIO_SECTION_KIND::SECOND_ASSEMBLER)
            continue;
        const uint32_t id = section.id;
        INTERNAL_ASSERT_TEXT(!sections.m_sections.contains(id), fmt::format("{} holds section {} twice", path, id));
        // Inserted directly, since declaring would zero the bytes just read. Name and row width
        // also stay as the file gives them.
        sections.m_sections.emplace(id, new PGMIO_POF2_SECTION(std::move(section)));
    }
    // Closes the set to further declarations and lets it be passed to write again, which demands a
    // finished layout.
    sections.finish_layout(0);
}

const PGMIO_POF2_FACTORY& pgmio_pof2_get_factory()
{
    static const PGMIO_POF2_FACTORY s_factory;
    return s_factory;
}
