// The generic assembler instance over one device type's database: it takes the settings of a block as attribute
// values, has an outside converter turn them into the block's bits, and writes those into a device's buffers.
#pragma once

#include "platform/asmm/asmm_types.h"
#include "platform/base/ztl_bool_vector.h"

#include <cstdint>
#include <vector>

class ASMM_IINSTANCE;

// The settings of one block, one value for each attribute of its type.
class ASMM_ATTRIBUTE_VALUES {
public:
    explicit ASMM_ATTRIBUTE_VALUES(const ASMM_BLOCK_TYPE& type);

    const ASMM_BLOCK_TYPE& get_type() const { return m_type; }
    ASMM_SYMBOL get_block_type_symbol() const { return m_type.symbol; }
    // Null until set.
    ASMM_SYMBOL get_symbol(uint32_t index) const { return m_symbols.at(index); }
    const ZTL_BOOL_VECTOR& get_bitvec(uint32_t index) const { return m_bitvecs.at(index); }
    void set_symbol(uint32_t index, ASMM_SYMBOL value) { m_symbols.at(index) = value; }
    void set_bitvec(uint32_t index, ZTL_BOOL_VECTOR value) { m_bitvecs.at(index) = std::move(value); }

private:
    const ASMM_BLOCK_TYPE& m_type;
    std::vector<ASMM_SYMBOL> m_symbols;
    std::vector<ZTL_BOOL_VECTOR> m_bitvecs;
};

// Bits with a value where something set them: those of a block type, or of one block of a device.
class ASMM_BITS {
public:
    ASMM_BITS(const ASMM_BLOCK_TYPE& type, uint32_t row_width);

    const ASMM_BLOCK_TYPE& get_type() const { return m_type; }
    uint32_t get_num_bits() const { return static_cast<uint32_t>(m_values.size()); }
    const ASMM_BIT_DESC& get_bit(uint32_t index) const { return m_type.bits.at(index); }
    // The width of the device's rows that the bits lie in: 0 for bits in the CFF.
    uint32_t get_row_width() const { return m_row_width; }
    bool is_defined(uint32_t index) const { return m_defined.at(index); }
    bool get_value(uint32_t index) const { return m_values.at(index); }
    void set_bit(uint32_t index, bool value);

private:
    const ASMM_BLOCK_TYPE& m_type;
    uint32_t m_row_width;
    std::vector<bool> m_values;
    std::vector<bool> m_defined;
};

using ASMM_BLOCK_BITS = ASMM_BITS;
using ASMM_UID_BITS = ASMM_BITS;

// The assembler's view of one device: the buffers that its bits go to. CRAM and CFF each have two: the values, and
// the mask of the bits that were set. Bit k of a buffer is bit 7 - k % 8 of byte k / 8.
class ASMM_DEVICE_OBJECT {
public:
    explicit ASMM_DEVICE_OBJECT(const ASMM_DEVICE_DESC& description) : m_description(description) {}

    const ASMM_DEVICE_DESC& get_device_desc() const { return m_description; }
    void attach_cram(uint32_t add_width, uint32_t data_width, uint8_t* values, uint8_t* defined);
    void attach_cff(uint32_t width, uint8_t* values, uint8_t* defined);

    // -1 for a uid that the device lacks.
    int get_uid_index(ASMM_SYMBOL uid) const;
    // A bit beyond the attached buffers is an internal error.
    void write_bit(ASMM_BIT_ADDRESS address, bool value);
    bool has_value(ASMM_BIT_ADDRESS address) const;
    bool get_value(ASMM_BIT_ADDRESS address) const;
    // The routing-port bit of a multiplexer's signal; one that the device lacks is an internal error.
    void set_rpi_bit(ASMM_SYMBOL mux, ASMM_SYMBOL signal, bool value);

private:
    struct BUFFERS {
        uint32_t bits = 0;
        uint8_t* values = nullptr;
        uint8_t* defined = nullptr;
    };
    const BUFFERS& buffers_of(ASMM_BIT_ADDRESS address) const;

    const ASMM_DEVICE_DESC& m_description;
    BUFFERS m_cram, m_cff;
};

// The outside work of an instance.
struct ASMM_IEXTERNALS {
    class IATTRIBUTES_TO_BITS {
    public:
        virtual ~IATTRIBUTES_TO_BITS() = default;
        // Called by the instance that the converter serves, when the instance is made.
        virtual void bind(ASMM_IINSTANCE& instance) = 0;
        virtual void convert(const ASMM_ATTRIBUTE_VALUES& values, ASMM_BLOCK_BITS& bits) = 0;
    };
};

class ASMM_CONTEXT {
public:
    ASMM_CONTEXT(const ASMM_ITYPE_FACTORY& factory, ASMM_SYMBOL family) : m_factory(factory), m_family(family) {}

    const ASMM_SYMBOL_TABLE& get_symbol_table() const { return m_factory.get_symbol_table(); }
    const ASMM_ELEMENT_LIST<ASMM_BLOCK_TYPE>& get_block_types() const { return m_factory.get_block_types(); }
    // -1 when the instance has no such type.
    int get_block_type_index(ASMM_SYMBOL type) const;
    // That of the database's first device.
    ASMM_SYMBOL get_family() const { return m_family; }

private:
    const ASMM_ITYPE_FACTORY& m_factory;
    ASMM_SYMBOL m_family;
};

// Makes the objects of a type; the caller owns them and frees them with delete.
class ASMM_OBJECT_FACTORY {
public:
    explicit ASMM_OBJECT_FACTORY(const ASMM_ITYPE_FACTORY& factory) : m_factory(factory) {}

    // A type or device that the database lacks is an internal error, but for the device object, which is then null.
    ASMM_ATTRIBUTE_VALUES* create_attribute_values(ASMM_SYMBOL type) const;
    ASMM_BLOCK_BITS* create_block_bits(ASMM_SYMBOL type) const;
    ASMM_UID_BITS* create_uid_bits(ASMM_SYMBOL type) const;
    ASMM_DEVICE_OBJECT* create_device_object(ASMM_SYMBOL device) const;

private:
    const ASMM_BLOCK_TYPE& type_of(ASMM_SYMBOL type) const;
    uint32_t row_width_of(const ASMM_BLOCK_TYPE& type) const;

    const ASMM_ITYPE_FACTORY& m_factory;
};

// Three steps: the values into block bits (through the converter), the block bits into the bits of one uid, and
// those into the device.
class ASMM_ASSEMBLER {
public:
    explicit ASMM_ASSEMBLER(ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter) : m_converter(converter) {}

    void step1(const ASMM_ATTRIBUTE_VALUES& values, ASMM_BLOCK_BITS& bits) const;
    // The bits must be of the same type.
    void step2(const ASMM_BLOCK_BITS& bits, ASMM_UID_BITS& uid_bits) const;
    // Writes the defined bits at the block's addresses. A uid that the device lacks is an internal error.
    void step3(ASMM_SYMBOL uid, const ASMM_UID_BITS& uid_bits, ASMM_DEVICE_OBJECT& device) const;

private:
    ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& m_converter;
};

class ASMM_IINSTANCE {
public:
    virtual ~ASMM_IINSTANCE() = default;

    virtual const ASMM_CONTEXT& get_context() const = 0;
    virtual const ASMM_ASSEMBLER& get_assembler() const = 0;
    virtual const ASMM_OBJECT_FACTORY& get_object_factory() const = 0;
    virtual const ASMM_ITYPE_FACTORY& get_type_factory() const = 0;
};

// The factory and the converter must outlive the instance, which binds the converter to itself.
ASMM_IINSTANCE* asm_instance_maker_create_iinstance(const ASMM_ITYPE_FACTORY& factory,
                                                    ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter);
