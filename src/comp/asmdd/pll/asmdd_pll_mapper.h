// The mappers of the PLL blocks: each reads one typed parameter of an atom, translates its value through a fixed table
// and writes the result as the setting of its arch group. Every mapper class is a row of one table over one
// implementation.
#pragma once

#include "comp/asmdd/asmdd_mapper.h"
#include "comp/h/asmdd_export.h"
#include "platform/base/big_time.h"

#include <map>
#include <span>
#include <string_view>

// What a mapper reads from the atom, and so how it translates it.
enum class ASMDD_VALUE_KIND { TIME, ENUMERATION, INTEGER, BOOLEAN };

// One pair of a value table. A time key is a text such as "50 ps"; any other key is the number.
struct ASMDD_VALUE_PAIR {
    std::string_view time;
    int32_t number = 0;
    int32_t setting = 0;
};

// A value map of a mapper class. `name` is what the construction check says: the member for a time or int map, the
// enumeration for an enum map.
struct ASMDD_VALUE_MAP_ROW {
    std::string_view member;
    std::string_view name;
    std::span<const ASMDD_VALUE_PAIR> pairs;
};

// An arch-group type of a mapper class: the parameter that it reads and the map that translates it. A boolean
// parameter has no map: false and true write the two setting values given.
struct ASMDD_TYPE_ROW {
    int32_t type;
    int32_t parameter;
    int32_t map = -1;
    int32_t when_false = 0;
    int32_t when_true = 1;
};

struct ASMDD_PLL_MAPPER_CLASS {
    std::string_view name;
    ASMDD_VALUE_KIND kind;
    std::span<const ASMDD_VALUE_MAP_ROW> maps;
    std::span<const ASMDD_TYPE_ROW> types;
};

// The fourteen mapper classes of the PLL blocks.
std::span<const ASMDD_PLL_MAPPER_CLASS> asmdd_pll_mapper_classes();

class ASMDD_PLL_MAPPER : public ASMDD_ARCH_GROUP {
public:
    // Builds the value maps; a table with two equal keys is an internal error.
    ASMDD_PLL_MAPPER(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASMDD_PLL_MAPPER_CLASS& mapper_class);
    ~ASMDD_PLL_MAPPER() override;

    int query_atom() override { return 1; }
    // Writes the setting of an atom of the group's block type, and ignores any other atom.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    const ASMDD_PLL_MAPPER_CLASS& get_class() const { return m_class; }

private:
    struct VALUE_MAP {
        std::map<BIG_TIME, int32_t> by_time;
        std::map<int32_t, int32_t> by_number;
    };

    void build_map(const ASMDD_VALUE_MAP_ROW& row, VALUE_MAP& map) const;
    const ASMDD_TYPE_ROW& find_type_row() const;
    int32_t read_and_translate(const CDB_ATOM_NODE* atom, const ASMDD_TYPE_ROW& row) const;
    int32_t translate_time(const CDB_ATOM_NODE* atom, const ASMDD_TYPE_ROW& row) const;
    int32_t translate_number(int32_t value, const ASMDD_TYPE_ROW& row) const;

    const ASMDD_PLL_MAPPER_CLASS& m_class;
    std::vector<VALUE_MAP> m_maps;
};
