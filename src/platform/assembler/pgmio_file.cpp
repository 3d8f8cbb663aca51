#include "platform/assembler/pgmio_file.h"

#include "platform/base/internal_error.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_streamed_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace {

// Version 2 keeps every bit string in a section; version 3 names the file's creator and title.
constexpr PDB_SEGMENT_INFO k_sof = {"programming image", PGMIO_SOF_EXTENSION, 3};
constexpr unsigned k_word_bytes = 4;
constexpr uint32_t k_no_area = 0xFFFFFFFF;
// What a reader accepts before it trusts the sizes that follow.
constexpr uint32_t k_max_sections = 1 << 20;

void append_word(std::string& contents, uint32_t word)
{
    for (unsigned byte = 0; byte < k_word_bytes; ++byte)
        contents.push_back(static_cast<char>(word >> 8 * byte));
}

void append_text(std::string& contents, std::string_view text)
{
    append_word(contents, static_cast<uint32_t>(text.size()));
    contents += text;
}

// What a section writes: the chip's own are views of its image, which the file takes without a copy of their bytes.
struct SECTION_VIEW {
    PGMIO_SECTION_KIND kind = PGMIO_SECTION_KIND::CHIP;
    std::optional<PGMIO_AREA> area;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    uint32_t id = 0;
    std::string_view name;
    uint32_t bit_count = 0;
    uint32_t row_bits = 0;
    std::span<const uint8_t> bytes;
};

SECTION_VIEW view_of(const PGMIO_SECTION& section)
{
    return {.kind = section.kind,
            .area = section.area,
            .block_type = section.block_type,
            .id = section.id,
            .name = section.name,
            .bit_count = section.bit_count,
            .row_bits = section.row_bits,
            .bytes = section.bytes};
}

// The words of a section before its name, its name's length, and the two after it.
constexpr std::size_t k_section_words = 7;

std::size_t size_of(const SECTION_VIEW& section)
{
    return k_section_words * k_word_bytes + section.name.size() + section.bytes.size();
}

// What comes before the section's bytes.
void append_section_head(std::string& contents, const SECTION_VIEW& section)
{
    append_word(contents, static_cast<uint32_t>(section.kind));
    append_word(contents, section.area ? static_cast<uint32_t>(*section.area) : k_no_area);
    append_word(contents, section.block_type);
    append_word(contents, section.id);
    append_text(contents, section.name);
    append_word(contents, section.bit_count);
    append_word(contents, section.row_bits);
    INTERNAL_ASSERT(section.bytes.size() == pgmio_bytes_for_bits(section.bit_count));
}

// As characters, which a text copies at once; from the bytes' iterators it would append them one by one.
std::string_view bytes_of(const SECTION_VIEW& section)
{
    return {reinterpret_cast<const char*>(section.bytes.data()), section.bytes.size()};
}

// An area of the image comes zeroed from the kernel, and a small design on a large part leaves most of its pages
// untouched: they are mapped to the kernel's page of zeros in one request, where reading the area to write it faulted
// them in one by one. Only a hint.
void map_untouched_pages(std::span<const uint8_t> bytes)
{
#if defined(MADV_POPULATE_READ)
    static const auto k_page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first_page = start & ~(k_page - 1);
    if (!bytes.empty())
        madvise(reinterpret_cast<void*>(first_page), start + bytes.size() - first_page, MADV_POPULATE_READ);
#endif
}

PGMIO_SECTION make_section(PGMIO_SECTION_KIND kind, std::optional<PGMIO_AREA> area, std::string name,
                           uint32_t bit_count, std::span<const uint8_t> bytes)
{
    return {.kind = kind,
            .area = area,
            .name = std::move(name),
            .bit_count = bit_count,
            .bytes = {bytes.begin(), bytes.end()}};
}

constexpr const char* k_area_names[] = {"CRAM", "CFF", "UNVM", "option register"};
constexpr const char* k_shadow_name = "option-register shadow";

class SOF_READER {
public:
    explicit SOF_READER(const std::string& path) : m_path(path), m_contents(pdb_read_file(path, k_sof)) {}

    size_t remaining() const { return m_contents.size() - m_position; }
    [[noreturn]] void fail(std::string_view reason) const { pdb_throw_damaged(m_path, reason); }

    std::string_view take(size_t size)
    {
        if (size > remaining())
            fail("it ends too early");
        m_position += size;
        return std::string_view(m_contents).substr(m_position - size, size);
    }

    uint32_t take_word()
    {
        const std::string_view bytes = take(k_word_bytes);
        uint32_t word = 0;
        for (unsigned byte = 0; byte < k_word_bytes; ++byte)
            word |= uint32_t{static_cast<uint8_t>(bytes[byte])} << 8 * byte;
        return word;
    }

    std::string take_text() { return std::string(take(take_word())); }
    PGMIO_SECTION take_section();

private:
    std::string m_path;
    std::string m_contents;
    size_t m_position = 0;
};

PGMIO_SECTION SOF_READER::take_section()
{
    PGMIO_SECTION section;
    const uint32_t kind = take_word(), area = take_word();
    if (kind < static_cast<uint32_t>(PGMIO_SECTION_KIND::CHIP) ||
        kind > static_cast<uint32_t>(PGMIO_SECTION_KIND::SECOND_ASSEMBLER))
        fail("a section is of an unknown kind");
    if (area != k_no_area && area >= PGMIO_AREAS.size())
        fail("a section is of an unknown area");
    section.kind = static_cast<PGMIO_SECTION_KIND>(kind);
    if (area != k_no_area)
        section.area = static_cast<PGMIO_AREA>(area);
    section.block_type = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(take_word());
    section.id = take_word();
    section.name = take_text();
    section.bit_count = take_word();
    section.row_bits = take_word();
    const std::string_view bytes = take(pgmio_bytes_for_bits(section.bit_count));
    section.bytes.assign(bytes.begin(), bytes.end());
    return section;
}

// The chip's image from its sections: an area that has none has no bits.
std::unique_ptr<PGMIO_BITFIELD> assemble_image(std::string name, uint32_t user_code,
                                               std::vector<PGMIO_SECTION>& sections, const SOF_READER& reader)
{
    std::array<const PGMIO_SECTION*, PGMIO_AREAS.size()> areas{};
    const PGMIO_SECTION* shadow = nullptr;
    for (const PGMIO_SECTION& section : sections) {
        if (section.kind != PGMIO_SECTION_KIND::CHIP)
            continue;
        const PGMIO_SECTION*& slot = section.area ? areas[static_cast<size_t>(*section.area)] : shadow;
        if (slot)
            reader.fail("it has an area of the chip twice");
        slot = &section;
    }
    const auto bits = [](const PGMIO_SECTION* section) { return section ? section->bit_count : 0; };
    const auto [cram, cff, unvm, option_reg] = areas;
    if (bits(shadow) != bits(option_reg))
        reader.fail("its option-register shadow does not match the option register");

    auto image = std::make_unique<PGMIO_BITFIELD>(std::move(name), bits(cram), false, bits(cff), false, bits(unvm),
                                                  false, bits(option_reg), false);
    image->set_jtag_user_code(user_code);
    for (const PGMIO_AREA area : PGMIO_AREAS)
        if (const PGMIO_SECTION* section = areas[static_cast<size_t>(area)])
            std::ranges::copy(section->bytes, image->get_bytes(area).begin());
    if (shadow)
        std::ranges::copy(shadow->bytes, image->get_option_reg_shadow().begin());
    std::erase_if(sections, [](const PGMIO_SECTION& section) { return section.kind == PGMIO_SECTION_KIND::CHIP; });
    return image;
}

} // namespace

std::vector<PGMIO_SECTION> pgmio_sections_of(const PGMIO_BITFIELD& image, PGMIO_SECTION_KIND kind,
                                             ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t id)
{
    std::vector<PGMIO_SECTION> sections;
    for (const PGMIO_AREA area : PGMIO_AREAS) {
        if (image.get_bit_size(area) == 0)
            continue;
        // The chip's areas are known by their own names, those of other images by the image's.
        std::string name =
            kind == PGMIO_SECTION_KIND::CHIP ? k_area_names[static_cast<size_t>(area)] : image.get_name();
        PGMIO_SECTION& section = sections.emplace_back(
            make_section(kind, area, std::move(name), image.get_bit_size(area), image.get_bytes(area)));
        section.block_type = block_type;
        section.id = id;
    }
    return sections;
}

// The file takes the headers as texts and each section's bytes straight from the image: the image of the largest part
// holds tens of megabytes, which a copy of the whole file would touch again. A file written whole is made once, at its
// size and with room for the database's envelope.
void pgmio_write_sof(const std::string& path, const PGMIO_BITFIELD& image, const std::vector<PGMIO_SECTION>& sections,
                     const PGMIO_HEADER_TEXTS& texts)
{
    std::vector<SECTION_VIEW> views;
    for (const PGMIO_AREA area : PGMIO_AREAS)
        if (image.get_bit_size(area) != 0)
            views.push_back({.area = area,
                             .name = k_area_names[static_cast<size_t>(area)],
                             .bit_count = image.get_bit_size(area),
                             .bytes = image.get_bytes(area)});
    if (const uint32_t option_bits = image.get_option_reg_bit_size())
        views.push_back({.name = k_shadow_name, .bit_count = option_bits, .bytes = image.get_option_reg_shadow()});
    for (const PGMIO_SECTION& section : sections)
        views.push_back(view_of(section));

    const std::string_view header_texts[] = {image.get_name(), texts.creator, texts.title};
    std::size_t head_size = k_pdb_envelope_bytes + 2 * k_word_bytes; // the user code and the count of sections
    for (const std::string_view text : header_texts)
        head_size += k_word_bytes + text.size();
    std::string head;
    head.reserve(head_size);
    head.assign(k_pdb_envelope_bytes, '\0');
    for (const std::string_view text : header_texts)
        append_text(head, text);
    append_word(head, image.get_jtag_user_code());
    append_word(head, static_cast<uint32_t>(views.size()));
    INTERNAL_ASSERT(head.size() == head_size);

    // A path that names a pipe or a device takes the file whole.
    if (!PDB_STREAMED_FILE::can_stream(path)) {
        std::size_t size = head_size;
        for (const SECTION_VIEW& view : views)
            size += size_of(view);
        std::string file = std::move(head);
        file.reserve(size);
        for (const SECTION_VIEW& view : views) {
            append_section_head(file, view);
            file += bytes_of(view);
        }
        INTERNAL_ASSERT(file.size() == size);
        pdb_write_enveloped(path, k_sof, file);
        return;
    }
    PDB_STREAMED_FILE file(path, k_sof);
    for (const SECTION_VIEW& view : views) {
        append_section_head(head, view);
        file.take(head, {});
        head.clear();
        map_untouched_pages(view.bytes);
        file.take(bytes_of(view), {});
    }
    file.seal(head);
    file.commit();
}

PGMIO_PROGRAMMING_FILE pgmio_read_programming_file(const std::string& path)
{
    SOF_READER reader(path);
    std::string name = reader.take_text();
    PGMIO_HEADER_TEXTS texts;
    texts.creator = reader.take_text();
    texts.title = reader.take_text();
    const uint32_t user_code = reader.take_word();
    const uint32_t count = reader.take_word();
    if (count > k_max_sections)
        reader.fail("it has too many sections");
    std::vector<PGMIO_SECTION> sections;
    for (uint32_t section = 0; section < count; ++section)
        sections.push_back(reader.take_section());
    if (reader.remaining() != 0)
        reader.fail("it goes on after its last section");

    PGMIO_PROGRAMMING_FILE file;
    file.image = assemble_image(std::move(name), user_code, sections, reader);
    file.sections = std::move(sections);
    file.texts = std::move(texts);
    return file;
}

std::unique_ptr<PGMIO_BITFIELD> pgmio_read_sof(const std::string& path)
{
    return pgmio_read_programming_file(path).image;
}
