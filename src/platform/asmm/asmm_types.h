// What the block-configuration assembler knows of a device type: its names, block types and block instances, read from
// the device's assembler database, "ddb_<device>_asmm.ddb" (docs/formats.md).
// `asm_type_registry_get_type_factory_registry` gives the registry, which finds a device's database by the device's
// name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A name of one database; 0 for none.
struct ASMM_SYMBOL {
    uint32_t id = 0;

    bool is_null() const { return id == 0; }
    auto operator<=>(const ASMM_SYMBOL&) const = default;
};

class ASMM_SYMBOL_TABLE {
public:
    // Null for a text that the database never names.
    ASMM_SYMBOL lookup(std::string_view text) const;
    // "" for the null symbol; another symbol that the table lacks is an internal error.
    const std::string& get_text(ASMM_SYMBOL symbol) const;
    ASMM_SYMBOL intern(std::string_view text);

private:
    std::vector<std::string> m_texts{""};
    std::map<std::string, uint32_t, std::less<>> m_ids;
};

inline constexpr uint32_t ASMM_NO_INDEX = 0xFFFFFFFF;

// Elements that each answer their symbol, in the database's order.
template <class ELEMENT>
class ASMM_ELEMENT_LIST {
public:
    uint32_t size() const { return static_cast<uint32_t>(m_elements.size()); }
    const ELEMENT& at(uint32_t index) const { return m_elements.at(index); }
    // ASMM_NO_INDEX when absent.
    uint32_t index_of(uint32_t symbol_id) const
    {
        const auto found = m_index.find(symbol_id);
        return found == m_index.end() ? ASMM_NO_INDEX : found->second;
    }
    // Null when absent.
    const ELEMENT* find(uint32_t symbol_id) const
    {
        const uint32_t index = index_of(symbol_id);
        return index == ASMM_NO_INDEX ? nullptr : &m_elements[index];
    }
    // An element whose symbol is there already is an internal error of the caller's; this answers false.
    bool add(ELEMENT element)
    {
        if (!m_index.emplace(element.get_symbol().id, size()).second)
            return false;
        m_elements.push_back(std::move(element));
        return true;
    }
    ELEMENT& back() { return m_elements.back(); }
    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

private:
    std::vector<ELEMENT> m_elements;
    std::map<uint32_t, uint32_t> m_index;
};

// An attribute of a block type. Names nest with "/".
struct ASMM_ATTRIBUTE_DESC {
    enum KIND : int { SYMBOL_VALUE = 0, BIT_VECTOR_VALUE = 1 };

    ASMM_SYMBOL name;
    KIND kind = SYMBOL_VALUE;
    uint32_t id = 0;    // the attribute's number in the bits converter's tables
    uint32_t width = 0; // of a bit vector
    std::vector<ASMM_SYMBOL> values;

    ASMM_SYMBOL get_symbol() const { return name; }
};

// A configuration bit of a block type: its address in the image of the block that the bits converter makes, or -1.
struct ASMM_BIT_DESC {
    ASMM_SYMBOL name;
    int32_t flat_address = -1;

    ASMM_SYMBOL get_symbol() const { return name; }
};

enum class ASMM_AREA : uint8_t { CRAM, CFF };

struct ASMM_BLOCK_TYPE {
    ASMM_SYMBOL symbol;
    ASMM_AREA area = ASMM_AREA::CRAM; // where its blocks' bits lie
    ASMM_ELEMENT_LIST<ASMM_ATTRIBUTE_DESC> attributes;
    ASMM_ELEMENT_LIST<ASMM_BIT_DESC> bits;

    ASMM_SYMBOL get_symbol() const { return symbol; }
    uint32_t get_num_attributes() const { return attributes.size(); }
    const ASMM_ATTRIBUTE_DESC& get_attribute(uint32_t index) const { return attributes.at(index); }
    // -1 when the type has no such attribute.
    int get_attribute_index(ASMM_SYMBOL name) const;
};

struct ASMM_DIMENSIONS {
    uint32_t cff_width = 0;
    uint32_t cram_data_width = 0;
    uint32_t cram_add_width = 0;
};

// A bit of the device: its area and its flat address there.
struct ASMM_BIT_ADDRESS {
    ASMM_AREA area = ASMM_AREA::CRAM;
    uint32_t offset = 0;
};

// A block of the device. Its bits lie one after the other from its origin, in the order of its type's bits.
struct ASMM_BLOCK_INSTANCE {
    ASMM_SYMBOL uid;
    ASMM_SYMBOL type;
    ASMM_AREA area = ASMM_AREA::CRAM;
    uint32_t origin = 0;
    bool spare_row = false; // in a row that repairs the device and takes no design

    ASMM_SYMBOL get_symbol() const { return uid; }
    bool is_in_spare_row() const { return spare_row; }
    ASMM_BIT_ADDRESS get_bit_address(uint32_t bit_index) const { return {area, origin + bit_index}; }
};

struct ASMM_DEVICE_DESC {
    ASMM_SYMBOL name, family, icd_name;
    ASMM_DIMENSIONS dimensions;           // those of the device
    ASMM_DIMENSIONS secondary_dimensions; // those of its second configuration plane
    ASMM_ELEMENT_LIST<ASMM_BLOCK_INSTANCE> instances;
    // The routing-port bit of each (multiplexer, signal).
    std::map<std::pair<ASMM_SYMBOL, ASMM_SYMBOL>, ASMM_BIT_ADDRESS> rpi_bits;

    ASMM_SYMBOL get_symbol() const { return name; }
};

// The types of one assembler database.
class ASMM_ITYPE_FACTORY {
public:
    virtual ~ASMM_ITYPE_FACTORY() = default;

    virtual const ASMM_SYMBOL_TABLE& get_symbol_table() const = 0;
    virtual const ASMM_ELEMENT_LIST<ASMM_BLOCK_TYPE>& get_block_types() const = 0;
    virtual const ASMM_ELEMENT_LIST<ASMM_DEVICE_DESC>& get_devices() const = 0;
};

// A device's database that is missing, cannot be read or is faulty: a fault of the suite's data, which whoever calls
// the registry from a command tells the user, with the file and the line at fault.
class ASMM_DATABASE_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ASMM_ITYPE_FACTORY_REGISTRY {
public:
    virtual ~ASMM_ITYPE_FACTORY_REGISTRY() = default;

    // The database path is the file's path without its extension ".ddb". Registering a name again replaces its path.
    virtual void register_type_factory(const std::string& device_name, const std::string& database_path) = 0;
    // The factory of a registered name, read at its first use. An unknown name, or a database that cannot be read or
    // is faulty, throws ASMM_DATABASE_ERROR.
    virtual const ASMM_ITYPE_FACTORY& get_type_factory(const std::string& device_name) = 0;
    // Ascending.
    virtual std::vector<std::string> get_device_names() const = 0;
};

ASMM_ITYPE_FACTORY_REGISTRY& asm_type_registry_get_type_factory_registry();

// The database in the text, for tests and tools; a fault throws ASMM_DATABASE_ERROR, which names `origin` and the
// line.
std::unique_ptr<ASMM_ITYPE_FACTORY> asm_type_registry_parse_database(const std::string& text,
                                                                     const std::string& origin);
