#pragma once

#include "platform/base/ztl_bool_vector.h"

#include <cstdint>
#include <string>
#include <vector>

class RDB_FOLDER_OBJECT;
class RDB_TABLE_OBJECT;

enum RDB_OBJECT_TYPE_ENUM {
    RDB_OBJECT_TYPE_FOLDER = 1,
    RDB_OBJECT_TYPE_TEXT = 2,
    RDB_OBJECT_TYPE_TABLE = 3,
    RDB_OBJECT_TYPE_CHART = 4,
    RDB_OBJECT_TYPE_EMBEDDED = 5,
    RDB_OBJECT_TYPE_MEMORY = 6,
};

/// A panel or a folder of a report. It belongs to its maker until it is filed in a folder.
class RDB_OBJECT {
public:
    virtual ~RDB_OBJECT() = default;
    RDB_OBJECT(const RDB_OBJECT&) = delete;
    RDB_OBJECT& operator=(const RDB_OBJECT&) = delete;

    virtual RDB_OBJECT_TYPE_ENUM get_type() const = 0;
    /// Null unless the object is of that class. A chart is a table here, although its type differs.
    RDB_TABLE_OBJECT* dynamic_cast_to_RDB_TABLE_OBJECT();
    RDB_FOLDER_OBJECT* dynamic_cast_to_RDB_FOLDER_OBJECT();

    const std::string& get_name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }
    /// The tag of the tool that made the object, such as "FIT".
    const std::string& get_creator_module() const { return m_creator_module; }
    void set_creator_module(std::string module) { m_creator_module = std::move(module); }
    /// The text shown below the panel.
    const std::string& get_footer() const { return m_footer; }
    void set_footer(std::string footer) { m_footer = std::move(footer); }
    /// Null for a main folder and for an object that is not filed.
    RDB_FOLDER_OBJECT* get_parent() const { return m_parent; }

protected:
    explicit RDB_OBJECT(std::string name) : m_name(std::move(name)) {}

private:
    friend class RDB_FOLDER_OBJECT;

    std::string m_name;
    std::string m_creator_module;
    std::string m_footer;
    RDB_FOLDER_OBJECT* m_parent = nullptr;
};

/// The legal notice of the suite.
class RDB_LEGAL_OBJECT final : public RDB_OBJECT {
public:
    explicit RDB_LEGAL_OBJECT(std::string name);
    RDB_LEGAL_OBJECT(std::string name, std::string text) : RDB_OBJECT(std::move(name)), m_text(std::move(text)) {}

    RDB_OBJECT_TYPE_ENUM get_type() const override { return RDB_OBJECT_TYPE_TEXT; }
    const std::string& get_text() const { return m_text; }
    /// A hint for graphical viewers; the text report ignores it.
    bool is_html() const { return m_html; }
    void set_html(bool html) { m_html = html; }

private:
    std::string m_text;
    bool m_html = false;
};

enum RDB_EMBEDDED_OBJECT_EMBEDDED_TYPE_ENUM {
    RDB_EMBEDDED_EQUATIONS_FILE = 6,
    RDB_EMBEDDED_PIN_FILE = 7,
};

/// A panel that stands for a file which the compilation wrote.
class RDB_EMBEDDED_OBJECT final : public RDB_OBJECT {
public:
    RDB_EMBEDDED_OBJECT(std::string name, RDB_EMBEDDED_OBJECT_EMBEDDED_TYPE_ENUM embedded_type)
        : RDB_OBJECT(std::move(name)), m_embedded_type(embedded_type)
    {}

    RDB_OBJECT_TYPE_ENUM get_type() const override { return RDB_OBJECT_TYPE_EMBEDDED; }
    RDB_EMBEDDED_OBJECT_EMBEDDED_TYPE_ENUM get_embedded_type() const { return m_embedded_type; }
    /// The path of the file.
    const std::string& get_info_str() const { return m_info; }
    void set_info_str(std::string info) { m_info = std::move(info); }

private:
    RDB_EMBEDDED_OBJECT_EMBEDDED_TYPE_ENUM m_embedded_type;
    std::string m_info;
};

/// One bit of a memory's content.
enum CDB_CAM_DATA_ENUM : std::uint8_t {
    CDB_CAM_DATA_ZERO = 0,
    CDB_CAM_DATA_ONE = 1,
};

/// The initial content of a memory: `depth` words of `width` bits, all zero at first.
class RDB_MEMORY_OBJECT final : public RDB_OBJECT {
public:
    RDB_MEMORY_OBJECT(std::string name, std::string memory_name, unsigned depth, unsigned width,
                      unsigned address_width);

    RDB_OBJECT_TYPE_ENUM get_type() const override { return RDB_OBJECT_TYPE_MEMORY; }
    const std::string& get_memory_name() const { return m_memory_name; }
    unsigned get_depth() const { return m_depth; }
    unsigned get_width() const { return m_width; }
    unsigned get_address_width() const { return m_address_width; }
    CDB_CAM_DATA_ENUM get_value_at(unsigned address, unsigned bit) const;
    void set_value_at(unsigned address, unsigned bit, CDB_CAM_DATA_ENUM value);
    /// The word in binary digits, highest bit first.
    std::string get_word_text(unsigned address) const;
    /// The same digits, written to the `get_width()` characters from `digits` on: the text report writes every word
    /// of every memory straight into its lines.
    void write_word_text(unsigned address, char* digits) const;
    /// Every bit, word after word: bit `bit` of word `address` is bit `address * width + bit`. A whole content is
    /// handed over at once, since a design's memories hold millions of bits.
    const ZTL_BOOL_VECTOR& get_bits() const { return m_bits; }
    /// `bits` holds `depth * width` bits, in the order of `get_bits`.
    void set_bits(ZTL_BOOL_VECTOR bits);

private:
    std::size_t index_of(unsigned address, unsigned bit) const;

    std::string m_memory_name;
    unsigned m_depth;
    unsigned m_width;
    unsigned m_address_width;
    ZTL_BOOL_VECTOR m_bits;
};
