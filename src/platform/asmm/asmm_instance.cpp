/*
 * Carries a block's settings into the configuration buffers of a device. The instance made at the
 * end bundles a context, an assembler and an object factory over one type database; a caller gets
 * value and bit objects from the object factory and passes them through the assembler's step1,
 * step2 and step3 in that order. Each stage keeps a value and a "defined" mark for a bit, and only
 * defined bits move on, so blocks can be written one after another into the same buffers. Types
 * and device descriptions are held by reference and belong to the database, which must live longer
 * than these objects.
 */
#include "platform/asmm/asmm_instance.h"

#include "platform/base/internal_error.h"

namespace {

constexpr uint32_t k_bits_per_byte = 8;

// The first bit of a byte is its highest: offset 10 lies in byte 10 / 8 = 1 with the mask 0x80 >>
// 2 = 0x20.
uint8_t bit_mask(uint32_t offset)
{
    return static_cast<uint8_t>(0x80U >> (offset % k_bits_per_byte));
}

void write_buffer_bit(uint8_t* bytes, uint32_t offset, bool value)
{
    uint8_t& byte = bytes[offset / k_bits_per_byte];
    // The byte's other seven bits keep their state, as they may belong to other blocks.
    byte = static_cast<uint8_t>(value ? byte | bit_mask(offset) : byte & ~bit_mask(offset));
}

bool read_buffer_bit(const uint8_t* bytes, uint32_t offset)
{
    return (bytes[offset / k_bits_per_byte] & bit_mask(offset)) != 0;
}

class GENERIC_INSTANCE : public ASMM_IINSTANCE {
public:
    GENERIC_INSTANCE(const ASMM_ITYPE_FACTORY& factory, ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter)
        : m_factory(factory), m_context(factory, family_of(factory)), m_assembler(converter), m_objects(factory)
    {}

    const ASMM_CONTEXT& get_context() const override { return m_context; }
    const ASMM_ASSEMBLER& get_assembler() const override { return m_assembler; }
    const ASMM_OBJECT_FACTORY& get_object_factory() const override { return m_objects; }
    const ASMM_ITYPE_FACTORY& get_type_factory() const override { return m_factory; }

private:
    // A database without devices gives the null symbol, since at(0) would have nothing to return.
    static ASMM_SYMBOL family_of(const ASMM_ITYPE_FACTORY& factory)
    {
        return factory.get_devices().size() ? factory.get_devices().at(0).family : ASMM_SYMBOL();
    }

    const ASMM_ITYPE_FACTORY& m_factory;
    ASMM_CONTEXT m_context;
    ASMM_ASSEMBLER m_assembler;
    ASMM_OBJECT_FACTORY m_objects;
};

} // namespace

// Both lists have a place for each attribute, whatever its kind, so one attribute index works for
// either.
ASMM_ATTRIBUTE_VALUES::ASMM_ATTRIBUTE_VALUES(const ASMM_BLOCK_TYPE& type)
    : m_type(type), m_symbols(type.get_num_attributes()), m_bitvecs(type.get_num_attributes())
{}

ASMM_BITS::ASMM_BITS(const ASMM_BLOCK_TYPE& type, uint32_t row_width)
    : m_type(type), m_row_width(row_width), m_values(type.bits.size()), m_defined(type.bits.size())
{}

void ASMM_BITS::set_bit(uint32_t index, bool value)
{
    // Both vectors have one element for each bit of the type; an index beyond them throws here,
    // before the mark is set.
    m_values.at(index) = value;
    m_defined.at(index) = true;
}

void ASMM_DEVICE_OBJECT::attach_cram(uint32_t add_width, uint32_t data_width, uint8_t* values, uint8_t* defined)
{
    // The buffers stay the caller's. Rows of 16 bits at 10 addresses make 160 bits, so values and
    // mask need 20 bytes each.
    m_cram = {add_width * data_width, values, defined};
}

void ASMM_DEVICE_OBJECT::attach_cff(uint32_t width, uint8_t* values, uint8_t* defined)
{
    m_cff = {width, values, defined};
}

int ASMM_DEVICE_OBJECT::get_uid_index(ASMM_SYMBOL uid) const
{
    const uint32_t index = m_description.instances.index_of(uid.id);
    return index == ASMM_NO_INDEX ? -1 : static_cast<int>(index);
}

// Every read and write of a bit comes through here. Buffers that were never attached have 0 bits,
// so any offset fails the test.
const ASMM_DEVICE_OBJECT::BUFFERS& ASMM_DEVICE_OBJECT::buffers_of(ASMM_BIT_ADDRESS address) const
{
    const BUFFERS& buffers = address.area == ASMM_AREA::CRAM ? m_cram : m_cff;
    INTERNAL_ASSERT_TEXT(address.offset < buffers.bits && buffers.values && buffers.defined,
                         fmt::format("No {} bit {}", address.area == ASMM_AREA::CRAM ? "CRAM" : "CFF", address.offset));
    return buffers;
}

void ASMM_DEVICE_OBJECT::write_bit(ASMM_BIT_ADDRESS address, bool value)
{
    const BUFFERS& buffers = buffers_of(address);
    write_buffer_bit(buffers.values, address.offset, value);
    write_buffer_bit(buffers.defined, address.offset, true);
}

bool ASMM_DEVICE_OBJECT::has_value(ASMM_BIT_ADDRESS address) const
{
    return read_buffer_bit(buffers_of(address).defined, address.offset);
}

// Does not look at the mask: false may also mean that the bit was never written, which has_value
// tells apart.
bool ASMM_DEVICE_OBJECT::get_value(ASMM_BIT_ADDRESS address) const
{
    return read_buffer_bit(buffers_of(address).values, address.offset);
}

void ASMM_DEVICE_OBJECT::set_rpi_bit(ASMM_SYMBOL mux, ASMM_SYMBOL signal, bool value)
{
    const auto found = m_description.rpi_bits.find({mux, signal});
    INTERNAL_ASSERT_TEXT(found != m_description.rpi_bits.end(), "No routing-port bit for this multiplexer and signal");
    write_bit(found->second, value);
}

int ASMM_CONTEXT::get_block_type_index(ASMM_SYMBOL type) const
{
    const uint32_t index = get_block_types().index_of(type.id);
    return index == ASMM_NO_INDEX ? -1 : static_cast<int>(index);
}

const ASMM_BLOCK_TYPE& ASMM_OBJECT_FACTORY::type_of(ASMM_SYMBOL type) const
{
    const ASMM_BLOCK_TYPE* found = m_factory.get_block_types().find(type.id);
    INTERNAL_ASSERT_TEXT(found != nullptr, "Unknown block type " + m_factory.get_symbol_table().get_text(type));
    return *found;
}

uint32_t ASMM_OBJECT_FACTORY::row_width_of(const ASMM_BLOCK_TYPE& type) const
{
    // The width is that of the database's first device, because block bits are made for a type and
    // not for a particular device.
    if (type.area == ASMM_AREA::CFF || m_factory.get_devices().size() == 0)
        return 0;
    return m_factory.get_devices().at(0).dimensions.cram_data_width;
}

ASMM_ATTRIBUTE_VALUES* ASMM_OBJECT_FACTORY::create_attribute_values(ASMM_SYMBOL type) const
{
    return new ASMM_ATTRIBUTE_VALUES(type_of(type));
}

ASMM_BLOCK_BITS* ASMM_OBJECT_FACTORY::create_block_bits(ASMM_SYMBOL type) const
{
    const ASMM_BLOCK_TYPE& block_type = type_of(type);
    return new ASMM_BLOCK_BITS(block_type, row_width_of(block_type));
}

ASMM_UID_BITS* ASMM_OBJECT_FACTORY::create_uid_bits(ASMM_SYMBOL type) const
{
    return create_block_bits(type);
}

ASMM_DEVICE_OBJECT* ASMM_OBJECT_FACTORY::create_device_object(ASMM_SYMBOL device) const
{
    const ASMM_DEVICE_DESC* description = m_factory.get_devices().find(device.id);
    return description ? new ASMM_DEVICE_OBJECT(*description) : nullptr;
}

void ASMM_ASSEMBLER::step1(const ASMM_ATTRIBUTE_VALUES& values, ASMM_BLOCK_BITS& bits) const
{
    // Compares addresses, not names: both objects must have been made from the same database's
    // type.
    INTERNAL_ASSERT(&values.get_type() == &bits.get_type());
    m_converter.convert(values, bits);
}

void ASMM_ASSEMBLER::step2(const ASMM_BLOCK_BITS& bits, ASMM_UID_BITS& uid_bits) const
{
    INTERNAL_ASSERT(&bits.get_type() == &uid_bits.get_type());
    // Undefined bits are skipped rather than cleared, so what uid_bits already held stays.
    for (uint32_t bit = 0; bit < bits.get_num_bits(); ++bit)
        if (bits.is_defined(bit))
            uid_bits.set_bit(bit, bits.get_value(bit));
}

void ASMM_ASSEMBLER::step3(ASMM_SYMBOL uid, const ASMM_UID_BITS& uid_bits, ASMM_DEVICE_OBJECT& device) const
{
    const ASMM_BLOCK_INSTANCE* instance = device.get_device_desc().instances.find(uid.id);
    INTERNAL_ASSERT_TEXT(instance != nullptr, fmt::format("Unknown uid {}", uid.id));
    // An instance stores its type's symbol and no reference to the type, so symbols are compared
    // here.
    INTERNAL_ASSERT(instance->type == uid_bits.get_type().symbol);
    for (uint32_t bit = 0; bit < uid_bits.get_num_bits(); ++bit)
        if (uid_bits.is_defined(bit))
            device.write_bit(instance->get_bit_address(bit), uid_bits.get_value(bit));
}

ASMM_IINSTANCE* asm_instance_maker_create_iinstance(const ASMM_ITYPE_FACTORY& factory,
                                                    ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter)
{
    auto* instance = new GENERIC_INSTANCE(factory, converter);
    // Binding waits until the instance is fully built, so the converter can already use its
    // context and factories. The caller owns the result.
    converter.bind(*instance);
    return instance;
}
