/*
 * Keeps two parallel images of a device's configuration: the sections of its programming file hold
 * the bit values, and in-memory areas of the same layout record which bits are known. The
 * constructor lays out the sections from the type's dimensions, and that layout decides which
 * files read_sof accepts. Bits arrive from a file, through the generic assembler's device object,
 * which get_asm_device connects to both images, or one at a time through set_bit. write_sof puts
 * out the sections and the header but not the known bits.
 */
#include "comp/asm2/asm2_device.h"

#include "platform/base/internal_error.h"

#include <cstring>
#include <iostream>

namespace {

constexpr const char* k_creator = "Creator: Should be Palvor II BXXX etc.";
constexpr const char* k_title = "Untitled";
constexpr uint8_t k_known_byte = 0xFF;
constexpr uint32_t k_bits_per_byte = 8;

// Two areas that every device of this assembler has, whatever its size.
constexpr uint32_t k_fixed_grid_id = 4;
constexpr uint32_t k_fixed_grid_row_bits = 520;
constexpr uint32_t k_fixed_grid_rows = 115712;
constexpr uint32_t k_fixed_linear_id = 5;
constexpr uint32_t k_fixed_linear_bits = 0x138000;

struct LINEAR_SECTION {
    uint32_t id;
    const char* name;
    uint32_t (*bits)(const ASM2_ITYPE_DEVICE_DIMENSIONS&);
};

// The table holds functions because the widths depend on the device type and are not known until a
// device is made.
constexpr LINEAR_SECTION k_linear_sections[] = {
    {ASM2_DEVICE::SECTION_AUX0, "AUX0", [](const ASM2_ITYPE_DEVICE_DIMENSIONS& d) { return d.aux_width(); }},
    {ASM2_DEVICE::SECTION_AUX1, "AUX1", [](const ASM2_ITYPE_DEVICE_DIMENSIONS& d) { return d.aux_width(); }},
};

// The in-memory area that each of the first four sections stands for.
uint8_t* known_bytes_of(uint32_t id, ASM2_IBITS& bits)
{
    switch (id) {
    case ASM2_DEVICE::SECTION_AUX0: return bits.get_aux0_bytes();
    case ASM2_DEVICE::SECTION_AUX1: return bits.get_aux1_bytes();
    case ASM2_DEVICE::SECTION_CRAM: return bits.get_cram_bytes();
    case ASM2_DEVICE::SECTION_CFF: return bits.get_cff_bytes();
    default: return nullptr;
    }
}

// Rounds up to whole bytes, so 13 bits take 2. init and read_sof both size the known areas with
// it, which keeps the fill in read_sof within what was allocated.
uint32_t area_bytes_of(uint32_t id, const ASM2_ITYPE_DEVICE_DIMENSIONS& dimensions)
{
    switch (id) {
    case ASM2_DEVICE::SECTION_AUX0:
    case ASM2_DEVICE::SECTION_AUX1: return dimensions.bytes_for_bits(dimensions.aux_width());
    case ASM2_DEVICE::SECTION_CRAM: return dimensions.bytes_for_bits(dimensions.cram_bit_count());
    case ASM2_DEVICE::SECTION_CFF: return dimensions.bytes_for_bits(dimensions.cff_width());
    default: return 0;
    }
}

std::unique_ptr<uint8_t[]> zeroed_bytes(uint32_t count)
{
    // make_unique clears the array, so no bit is known at first. A count of zero still gives a
    // non-null pointer.
    return std::make_unique<uint8_t[]>(count);
}

// Bit 0 of an address is the highest bit of its byte. Address 10 gives byte 10 / 8 = 1 and the
// mask 0x80 >> 2 = 0x20.
void write_bit(uint8_t* bytes, uint32_t address, bool value)
{
    const uint8_t mask = static_cast<uint8_t>(0x80U >> (address % k_bits_per_byte));
    uint8_t& byte = bytes[address / k_bits_per_byte];
    byte = static_cast<uint8_t>(value ? byte | mask : byte & ~mask);
}

} // namespace

// Null when the set has no section of that id.
uint8_t* ASM2_BITS_PGMIO::bytes_of(uint32_t id)
{
    PGMIO_POF2_SECTION* section = m_sections->get_section(id);
    return section ? section->get_data() : nullptr;
}

uint8_t* ASM2_BITS_PGMIO::get_cram_bytes()
{
    return bytes_of(ASM2_DEVICE::SECTION_CRAM);
}

uint8_t* ASM2_BITS_PGMIO::get_cff_bytes()
{
    return bytes_of(ASM2_DEVICE::SECTION_CFF);
}

uint8_t* ASM2_BITS_PGMIO::get_aux0_bytes()
{
    return bytes_of(ASM2_DEVICE::SECTION_AUX0);
}

uint8_t* ASM2_BITS_PGMIO::get_aux1_bytes()
{
    return bytes_of(ASM2_DEVICE::SECTION_AUX1);
}

void ASM2_BITS_MEM::init(const ASM2_ITYPE_DEVICE_DIMENSIONS& dimensions)
{
    INTERNAL_ASSERT_TEXT(!m_cram && !m_cff, "(m_cram == NULL) && (m_cff == NULL)");
    m_cram = zeroed_bytes(area_bytes_of(ASM2_DEVICE::SECTION_CRAM, dimensions));
    m_cff = zeroed_bytes(area_bytes_of(ASM2_DEVICE::SECTION_CFF, dimensions));
    m_aux0 = zeroed_bytes(area_bytes_of(ASM2_DEVICE::SECTION_AUX0, dimensions));
    m_aux1 = zeroed_bytes(area_bytes_of(ASM2_DEVICE::SECTION_AUX1, dimensions));
}

// The order matters: the file makes the section set and the header, and the sections are declared
// before their bytes can be used. m_pgmio_bits gets a plain pointer to the set, so the set must
// stay the same object for the life of the device.
ASM2_DEVICE::ASM2_DEVICE(const ASM2_ITYPE_DEVICE& type) : m_type(type)
{
    m_file.reset(pgmio_pof2_get_factory().create_file());
    m_sections.reset(m_file->create_section_set());
    declare_sections();
    m_header.reset(m_file->create_header());
    m_header->set_creator(k_creator);
    m_header->set_part_name(m_type.get_part_name());
    m_header->set_title(k_title);
    m_pgmio_bits.set_sections(m_sections.get());
    m_mem_bits.init(m_type.get_dimensions());
}

// The ids must agree with the SECTION values, since the byte areas are found by id. All sections
// are declared before finish_layout closes the layout, and CFF is declared even when its width is
// 0.
void ASM2_DEVICE::declare_sections()
{
    const ASM2_ITYPE_DEVICE_DIMENSIONS& dimensions = m_type.get_dimensions();
    for (const LINEAR_SECTION& section : k_linear_sections)
        m_sections->declare_linear_section(section.id, section.bits(dimensions), 0, section.name);
    m_sections->declare_grid_section(SECTION_CRAM, dimensions.cram_data_width(), dimensions.cram_add_width(), 0,
                                     "CRAM");
    m_sections->declare_linear_section(SECTION_CFF, dimensions.cff_width(), 0, "CFF");
    m_sections->declare_grid_section(k_fixed_grid_id, k_fixed_grid_row_bits, k_fixed_grid_rows, 0);
    m_sections->declare_linear_section(k_fixed_linear_id, k_fixed_linear_bits, 0);
    m_sections->finish_layout(0);
}

// Reads into a separate section set first, so that a file can be refused before this device
// changes. The contents are then copied into the existing sections, which leaves the set that
// m_pgmio_bits points to in place. A section that the file does not hold keeps its bytes.
void ASM2_DEVICE::read_sof(const FIO_PATH& path)
{
    const std::unique_ptr<PGMIO_POF2_FILE> file(pgmio_pof2_get_factory().create_file());
    const std::unique_ptr<PGMIO_POF2_SECTION_SET> read(file->create_section_set());
    const std::unique_ptr<PGMIO_POF2_HEADER> header(file->create_header());
    file->read(path.fullpath(), *header, *read);

    const std::vector<uint32_t> ids = read->get_ids();
    for (const uint32_t id : ids) {
        const PGMIO_POF2_SECTION* expected = m_sections->get_section(id);
        const PGMIO_POF2_SECTION& found = *read->get_section(id);
        // A section that the device lacks would have nowhere to go.
        if (!expected)
            INTERNAL_ERROR_FMT("Inconsistent SOF sections: Expected none, Read {}({}).", found.get_name(),
                               found.get_size());
        if (expected->get_kind() != found.get_kind() || expected->get_size() != found.get_size())
            INTERNAL_ERROR_FMT("Inconsistent SOF sections: Expected {}({}), Read {}({}).", expected->get_name(),
                               expected->get_size(), found.get_name(), found.get_size());
    }
    // A second loop, because copying while checking would leave the device half overwritten when a
    // later section does not match. Equal kind and size were established above.
    for (const uint32_t id : ids) {
        const PGMIO_POF2_SECTION& found = *read->get_section(id);
        if (found.get_byte_count())
            std::memcpy(m_sections->get_section(id)->get_data(), found.get_data(), found.get_byte_count());
    }
    const ASM2_ITYPE_DEVICE_DIMENSIONS& dimensions = m_type.get_dimensions();
    // After a read every bit of the four areas counts as known, whatever its value. An area of no
    // bytes, such as a CFF of width 0, is skipped.
    for (const uint32_t id : {SECTION_AUX0, SECTION_AUX1, SECTION_CRAM, SECTION_CFF})
        if (const uint32_t bytes = area_bytes_of(id, dimensions))
            std::memset(known_bytes_of(id, m_mem_bits), k_known_byte, bytes);
    // A later write_sof thus carries the creator, part name and title of the file read, in place
    // of those set by the constructor.
    m_header->set_creator(header->get_creator());
    m_header->set_part_name(header->get_part_name());
    m_header->set_title(header->get_title());
}

void ASM2_DEVICE::write_sof(const FIO_PATH& path)
{
    m_file->write(path.fullpath(), *m_header, *m_sections);
}

void ASM2_DEVICE::read_reserved()
{
    INTERNAL_ERROR("Not Yet Implemented");
}

void ASM2_DEVICE::write_reserved()
{
    INTERNAL_ERROR("Not Yet Implemented");
}

// The instance matters only in the first call, which makes the object; later calls return that
// object. The device name must be a symbol of the instance's table and a device known to its
// object factory.
ASMM_DEVICE_OBJECT& ASM2_DEVICE::get_asm_device(const ASMM_IINSTANCE& instance)
{
    if (m_asm_device)
        return *m_asm_device;
    const std::string name = m_type.get_device_name();
    const ASMM_SYMBOL symbol = instance.get_context().get_symbol_table().lookup(name);
    INTERNAL_ASSERT_TEXT(!symbol.is_null(), fmt::format("{} is not a known symbol", name));
    m_asm_device.reset(instance.get_object_factory().create_device_object(symbol));
    INTERNAL_ASSERT_TEXT(m_asm_device != nullptr, fmt::format("{} is not a known device name", name));

    // Each area is handed over as a pair, file bytes first and known bytes second. The address
    // width comes before the data width here, the reverse of declare_grid_section.
    const ASM2_ITYPE_DEVICE_DIMENSIONS& dimensions = m_type.get_dimensions();
    m_asm_device->attach_cram(dimensions.cram_add_width(), dimensions.cram_data_width(), m_pgmio_bits.get_cram_bytes(),
                              m_mem_bits.get_cram_bytes());
    // Without CFF bits nothing is attached for them, and the device can still be used for its
    // CRAM.
    if (dimensions.cff_width() != 0) {
        m_asm_device->attach_cff(dimensions.cff_width(), m_pgmio_bits.get_cff_bytes(), m_mem_bits.get_cff_bytes());
    } else {
        std::cout << "WARNING: CFF WIDTH IS 0!\n" << std::flush;
    }
    return *m_asm_device;
}

void ASM2_DEVICE::set_bit(uint32_t flat_address, bool value)
{
    // Routing gives the address -6 for a bit that it has none for; like any address beyond the CRAM it is dropped.
    if (flat_address >= m_type.get_dimensions().cram_bit_count())
        return;
    // The bit goes into the CRAM that the programming file holds, and the in-memory area marks it known, as the
    // assembler's device object marks the bits that it writes.
    write_bit(m_pgmio_bits.get_cram_bytes(), flat_address, value);
    // True whatever the value, because a cleared bit is as known as a set one: set_bit(10, false)
    // clears 0x20 in byte 1 of the CRAM and sets 0x20 in byte 1 of the known area.
    write_bit(m_mem_bits.get_cram_bytes(), flat_address, true);
}
