#include "platform/assembler/pgmio_file.h"

#include "platform/persist/pdb_file.h"

namespace {

constexpr PDB_SEGMENT_INFO k_sof = {"programming image", PGMIO_SOF_EXTENSION, 1};
constexpr unsigned k_word_bytes = 4;

void append_word(std::string& contents, uint32_t word)
{
    for (unsigned byte = 0; byte < k_word_bytes; ++byte)
        contents.push_back(static_cast<char>(word >> 8 * byte));
}

void append_bytes(std::string& contents, std::span<const uint8_t> bytes)
{
    contents.append(bytes.begin(), bytes.end());
}

class SOF_READER {
public:
    explicit SOF_READER(const std::string& path) : m_path(path), m_contents(pdb_read_file(path, k_sof)) {}

    size_t remaining() const { return m_contents.size() - m_position; }

    std::string_view take(size_t size)
    {
        if (size > remaining())
            pdb_throw_damaged(m_path, "it ends too early");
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

    void fill(std::span<uint8_t> bytes) { std::ranges::copy(take(bytes.size()), bytes.begin()); }

private:
    std::string m_path;
    std::string m_contents;
    size_t m_position = 0;
};

} // namespace

void pgmio_write_sof(const std::string& path, const PGMIO_BITFIELD& image)
{
    std::string contents;
    append_word(contents, static_cast<uint32_t>(image.get_name().size()));
    contents += image.get_name();
    append_word(contents, image.get_jtag_user_code());
    for (const PGMIO_AREA area : PGMIO_AREAS)
        append_word(contents, image.get_bit_size(area));
    for (const PGMIO_AREA area : PGMIO_AREAS)
        append_bytes(contents, image.get_bytes(area));
    append_bytes(contents, image.get_option_reg_shadow());
    pdb_write_file(path, k_sof, contents);
}

std::unique_ptr<PGMIO_BITFIELD> pgmio_read_sof(const std::string& path)
{
    SOF_READER reader(path);
    std::string name(reader.take(reader.take_word()));
    const uint32_t user_code = reader.take_word();
    std::array<uint32_t, PGMIO_AREAS.size()> sizes{};
    for (uint32_t& size : sizes)
        size = reader.take_word();

    const auto [cram, cff, unvm, option_reg] = sizes;
    size_t expected_bytes = pgmio_bytes_for_bits(option_reg); // the shadow
    for (const uint32_t size : sizes)
        expected_bytes += pgmio_bytes_for_bits(size);
    if (expected_bytes != reader.remaining())
        pdb_throw_damaged(path, "its areas do not have the stated sizes");

    auto image =
        std::make_unique<PGMIO_BITFIELD>(std::move(name), cram, false, cff, false, unvm, false, option_reg, false);
    image->set_jtag_user_code(user_code);
    for (const PGMIO_AREA area : PGMIO_AREAS)
        reader.fill(image->get_bytes(area));
    reader.fill(image->get_option_reg_shadow());
    return image;
}
