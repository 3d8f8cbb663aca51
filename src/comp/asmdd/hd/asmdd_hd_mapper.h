// The generated mappers of the hard IP and the transceiver PCS: each copies one typed parameter of an atom into the
// setting of its arch group, as bits or as the text of an enumeration value. The classes are rows of one table over one
// implementation.
#pragma once

#include "comp/h/asmdd_export.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

// How a mapper finds the block instance of the atom.
enum class ASMDD_INDEX_RULE {
    RESOLVED,   // the atom lies in a block of the group's own type
    ATOM_INDEX, // the hard IP: the atom's block and the group's block have types of their own, and are not resolved
};

// What a mapper reads, and how it writes it.
enum class ASMDD_HD_KIND {
    BITVEC_TO_BITVEC,     // a bit vector, bit for bit
    CGA_ENUM_TO_ENUM_STR, // an enumeration value, as its user text or that text translated by a table
    CGA_UINT_TO_ENUM_STR, // an unsigned number, as the text that a table gives it
};

struct ASMDD_TYPE_SPAN {
    int32_t first;
    int32_t last;

    bool contains(int32_t type) const { return type >= first && type <= last; }
};

// One arch-group type of a class and the parameter that it reads.
struct ASMDD_HD_PARAMETER {
    int32_t type;
    int32_t parameter;
    // Enumerations: the atom enumeration of the values, whose texts are written. Unsigned numbers: the parameter's
    // name, which the error for a number without a text names.
    std::string_view name = {};
    // The class's table that translates the value, or -1 to write the text as it is.
    int32_t table = -1;
};

struct ASMDD_TEXT_PAIR {
    std::string_view key;
    std::string_view text;
};

struct ASMDD_NUMBER_PAIR {
    uint32_t key;
    std::string_view text;
};

// A translation table of a class: text to text for enumerations, number to text for unsigned numbers. `failure` is the
// internal error for a value that is no key; "{}" stands for the parameter row's name.
struct ASMDD_TEXT_TABLE {
    std::string_view member;
    std::string_view failure;
    std::span<const ASMDD_TEXT_PAIR> texts = {};
    std::span<const ASMDD_NUMBER_PAIR> numbers = {};
};

// The PCS-to-core interfaces serve base families 8 and 48, and some of their types read another parameter on 8.
struct ASMDD_FAMILY_CHOICE {
    std::string_view unknown_family; // the internal error for any other base family
    std::span<const ASMDD_HD_PARAMETER> family_8_parameters;
};

struct ASMDD_HD_MAPPER_CLASS {
    std::string_view name;
    ASMDD_HD_KIND kind;
    ASMDD_INDEX_RULE index_rule;
    // The types that the class accepts at all, before its list; {0, 0} when it has no range of its own.
    ASMDD_TYPE_SPAN range;
    std::span<const ASMDD_HD_PARAMETER> parameters;
    std::span<const ASMDD_TEXT_TABLE> tables = {};
    const ASMDD_FAMILY_CHOICE* family = nullptr;
    // Unsigned numbers: the internal error of a failed read.
    std::string_view read_failure = {};
};

// The classes that are built, by name; null for another name.
const ASMDD_HD_MAPPER_CLASS* asmdd_find_hd_mapper_class(std::string_view name);
std::span<const ASMDD_HD_MAPPER_CLASS> asmdd_hd_mapper_classes();

class ASMDD_HD_MAPPER : public ASMDD_ARCH_GROUP {
public:
    // Fills the class's tables; a PCS-to-core class stops the run for a base family other than 8 and 48.
    ASMDD_HD_MAPPER(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASMDD_HD_MAPPER_CLASS& mapper_class);

    int query_atom() override { return 1; }
    // Writes the setting of an atom that the mapper serves, and ignores any other atom.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    const ASMDD_HD_MAPPER_CLASS& get_class() const { return m_class; }

private:
    struct TABLE {
        std::map<std::string, std::string> by_text;
        std::map<uint32_t, std::string> by_number;
    };

    const ASMDD_HD_PARAMETER* find_parameter() const;
    // -1 for an atom that the mapper does not serve.
    int32_t find_index(const CDB_ATOM_NODE* atom) const;
    const ASMDD_HD_PARAMETER& served_parameter() const;
    void copy_bits(const CDB_ATOM_NODE* atom, const ASMDD_HD_PARAMETER& row, uint32_t index,
                   ASMDB_SETTING_STREAMS& streams) const;
    void write_enumeration(const CDB_ATOM_NODE* atom, const ASMDD_HD_PARAMETER& row, uint32_t index,
                           ASMDB_SETTING_STREAMS& streams) const;
    void write_number(const CDB_ATOM_NODE* atom, const ASMDD_HD_PARAMETER& row, uint32_t index,
                      ASMDB_SETTING_STREAMS& streams) const;
    template <class KEY>
    const std::string& translate(const std::map<KEY, std::string>& table, const KEY& key,
                                 const ASMDD_HD_PARAMETER& row) const;

    const ASMDD_HD_MAPPER_CLASS& m_class;
    // Null for a type that the class does not know, which stops the run at the first atom served.
    const ASMDD_HD_PARAMETER* m_parameter;
    std::vector<TABLE> m_tables;
};
