// The bits converter: turns the settings of one block, given as texts and bit vectors under the attributes' numbers,
// into the block's bit image. Each family has a table of conversions, "<device
// data>/assembler/bcm2bits/<family>.bcm2bits" (docs/formats.md), read at the first block of the family.
#pragma once

#include "platform/base/ztl_bool_vector.h"

#include <cstdint>
#include <map>
#include <string>

// The value of a position of an image.
enum BCM2BITS_CODE : uint8_t {
    BCM2BITS_CLEAR = 0,
    BCM2BITS_SET = 1,
    BCM2BITS_DONT_CARE = 2, // either value serves
    BCM2BITS_UNUSED = 3,    // no setting reaches it
    BCM2BITS_RESERVED = 4,  // must stay at its erased value
};

class BCM2BITS_BCM_INSTANCE {
public:
    BCM2BITS_BCM_INSTANCE(std::string name, std::string block_type, std::string family);

    const std::string& get_name() const { return m_name; }
    const std::string& get_block_type() const { return m_block_type; }
    const std::string& get_family() const { return m_family; }

    void set_string(uint32_t attribute, std::string value) { m_strings[attribute] = std::move(value); }
    void set_bitvec(uint32_t attribute, ZTL_BOOL_VECTOR value) { m_bitvecs[attribute] = std::move(value); }
    const std::map<uint32_t, std::string>& get_strings() const { return m_strings; }
    const std::map<uint32_t, ZTL_BOOL_VECTOR>& get_bitvecs() const { return m_bitvecs; }

private:
    std::string m_name, m_block_type, m_family;
    std::map<uint32_t, std::string> m_strings;
    std::map<uint32_t, ZTL_BOOL_VECTOR> m_bitvecs;
};

class BCM2BITS_BIT_IMAGE {
public:
    // BCM2BITS_UNUSED where nothing was written.
    uint8_t get_value(uint32_t flat_address) const;
    void set_value(uint32_t flat_address, uint8_t code) { m_codes[flat_address] = code; }
    void clear() { m_codes.clear(); }

private:
    std::map<uint32_t, uint8_t> m_codes;
};

class BCM2BITS_CONVERTER_INTERFACE {
public:
    virtual ~BCM2BITS_CONVERTER_INTERFACE() = default;
    // Writes the instance's settings into the image. A family, block type, attribute or value that the tables lack is
    // an internal error, as is a vector of another width.
    virtual void convert(const BCM2BITS_BCM_INSTANCE& instance, BCM2BITS_BIT_IMAGE& image) = 0;
};

class BCM2BITS_FACTORY_MANAGER {
public:
    // New objects that the caller owns.
    BCM2BITS_CONVERTER_INTERFACE* create_converter() const;
    BCM2BITS_BIT_IMAGE* create_bit_image() const { return new BCM2BITS_BIT_IMAGE; }
    BCM2BITS_BCM_INSTANCE* create_bcm_instance(const std::string& name, const std::string& block_type,
                                               const std::string& family) const
    {
        return new BCM2BITS_BCM_INSTANCE(name, block_type, family);
    }
};

// The folder of the families' tables; empty for the suite's own.
void bcm2bits_set_table_directory(const std::string& directory);
