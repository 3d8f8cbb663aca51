// The mappers of the hard IP and the transceiver PCS: each copies one typed parameter of an atom into the setting of
// its arch group. The classes are rows of one table over one implementation.
#pragma once

#include "comp/h/asmdd_export.h"

#include <map>
#include <span>
#include <string_view>

// How a mapper finds the block instance of the atom.
enum class ASMDD_INDEX_RULE {
    RESOLVED,   // the atom lies in a block of the group's own type
    ATOM_INDEX, // the hard IP: the atom's block and the group's block have types of their own, and are not resolved
};

// What a mapper reads, and how it writes it.
enum class ASMDD_HD_KIND { BITVEC_TO_BITVEC };

struct ASMDD_HD_MAPPER_CLASS {
    std::string_view name;
    ASMDD_HD_KIND kind;
    ASMDD_INDEX_RULE index_rule;
    // The types that the class accepts at all; zero when it has no range of its own.
    int32_t first_type = 0;
    int32_t last_type = 0;
    // By arch-group type, the parameter that the type reads.
    const std::map<int32_t, int32_t>& (*parameters)() = nullptr;
};

// The classes that are built, by name.
const ASMDD_HD_MAPPER_CLASS* asmdd_find_hd_mapper_class(std::string_view name);

class ASMDD_HD_MAPPER : public ASMDD_ARCH_GROUP {
public:
    ASMDD_HD_MAPPER(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASMDD_HD_MAPPER_CLASS& mapper_class)
        : ASMDD_ARCH_GROUP(arch_group), m_class(mapper_class)
    {}

    int query_atom() override { return 1; }
    // Writes the setting of an atom that the mapper serves, and ignores any other atom.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    // -1 for an atom that the mapper does not serve.
    int32_t find_index(const CDB_ATOM_NODE* atom) const;
    int32_t find_parameter() const;
    void copy_bits(const CDB_ATOM_NODE* atom, int32_t parameter, uint32_t index, ASMDB_SETTING_STREAMS& streams) const;

    const ASMDD_HD_MAPPER_CLASS& m_class;
};
