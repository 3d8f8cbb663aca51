/*
 * Translates one parameter of an atom into a mux setting, driven by the tables of a mapper class.
 * The constructor turns the generated rows of value pairs into lookup maps once, keyed by time or
 * by number according to the class's kind. For each atom, process_atom resolves the index, finds
 * the row of the arch group's type, reads the parameter with the getter of that kind and looks the
 * value up. Booleans bypass the maps. A failed read or an unlisted value raises an internal error.
 */
#include "comp/asmdd/pll/asmdd_pll_mapper.h"

#include "platform/base/internal_error.h"
#include "platform/base/ztl_enum.h"
#include "platform/netlist/cga_interface.h"

#include <ranges>

ASMDD_PLL_MAPPER::ASMDD_PLL_MAPPER(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASMDD_PLL_MAPPER_CLASS& mapper_class)
    : ASMDD_ARCH_GROUP(arch_group), m_class(mapper_class), m_maps(mapper_class.maps.size())
{
    // Map i is built from row i of the class, so the `map` number of a type row is valid for both
    // m_maps and m_class.maps.
    for (size_t map = 0; map < m_maps.size(); ++map)
        build_map(m_class.maps[map], m_maps[map]);
}

ASMDD_PLL_MAPPER::~ASMDD_PLL_MAPPER()
{
    for (VALUE_MAP& map : std::views::reverse(m_maps)) {
        map.by_time.clear();
        map.by_number.clear();
    }
}

// A generated table with two equal keys would leave a setting unreachable.
void ASMDD_PLL_MAPPER::build_map(const ASMDD_VALUE_MAP_ROW& row, VALUE_MAP& map) const
{
    size_t size = 0;
    if (m_class.kind == ASMDD_VALUE_KIND::TIME) {
        ASMDD_MAPPER<BIG_TIME, int32_t> fill(&map.by_time);
        for (const ASMDD_VALUE_PAIR& pair : row.pairs) {
            // Time keys are held as text in the table and parsed here, so a malformed one is found
            // at construction and not at the first atom.
            const std::optional<BIG_TIME> key = BIG_TIME::parse(pair.time);
            INTERNAL_ASSERT_TEXT(key.has_value(), fmt::format("Invalid mapping generated for {}", row.name));
            fill(*key, pair.setting);
        }
        size = map.by_time.size();
    } else {
        ASMDD_MAPPER<int32_t, int32_t> fill(&map.by_number);
        for (const ASMDD_VALUE_PAIR& pair : row.pairs)
            fill(pair.number, pair.setting);
        size = map.by_number.size();
    }
    // A std::map holds a key once, so three pairs with two equal keys leave a size of 2 and fail
    // here.
    INTERNAL_ASSERT_TEXT(size == row.pairs.size(), fmt::format("Invalid mapping generated for {}", row.name));
}

void ASMDD_PLL_MAPPER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &block_type);
    if (index == -1)
        return;
    const int32_t setting = read_and_translate(atom, find_type_row());
    mux_select(static_cast<uint32_t>(index), static_cast<uint32_t>(setting), streams);
}

const ASMDD_TYPE_ROW& ASMDD_PLL_MAPPER::find_type_row() const
{
    const int32_t type = m_asmdb_arch_group->get_type();
    const auto row = std::ranges::find(m_class.types, type, &ASMDD_TYPE_ROW::type);
    if (row == m_class.types.end())
        INTERNAL_ERROR_FMT("unknown arch_type for {} archgroup", m_class.name);
    return *row;
}

int32_t ASMDD_PLL_MAPPER::read_and_translate(const CDB_ATOM_NODE* atom, const ASMDD_TYPE_ROW& row) const
{
    const CGA_INTERFACE& cga = *s_cga_interface;
    switch (m_class.kind) {
    case ASMDD_VALUE_KIND::TIME: return translate_time(atom, row);
    case ASMDD_VALUE_KIND::ENUMERATION: {
        ZTL_ENUM_BASE value;
        INTERNAL_ASSERT_TEXT(cga.get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(row.parameter), &value),
                             "Failed to get enum data from atom.");
        // Enumerations and integers share by_number, which build_map fills for each kind other
        // than TIME.
        return translate_number(value.get_int_value(), row);
    }
    case ASMDD_VALUE_KIND::INTEGER: {
        int value = -1;
        INTERNAL_ASSERT_TEXT(cga.get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(row.parameter), &value),
                             "Failed to get int data from atom.");
        return translate_number(value, row);
    }
    case ASMDD_VALUE_KIND::BOOLEAN: {
        bool value = false;
        INTERNAL_ASSERT_TEXT(cga.get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(row.parameter), &value),
                             "Failed to get bool data from atom.");
        // The type row itself holds the two settings, so `row.map` is not used for this kind.
        return value ? row.when_true : row.when_false;
    }
    }
    INTERNAL_ERROR("Illegal value kind");
}

int32_t ASMDD_PLL_MAPPER::translate_time(const CDB_ATOM_NODE* atom, const ASMDD_TYPE_ROW& row) const
{
    BIG_TIME value;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_time_data(atom, static_cast<CGA_TIME_DATA_ENUM>(row.parameter), &value),
                         "Failed to get time data from atom.");
    const std::map<BIG_TIME, int32_t>& map = m_maps[row.map].by_time;
    const auto rslt_iter = map.find(value);
    // The match is exact: a time between two keys is not rounded to the nearer one but ends here,
    // and the message names the map.
    INTERNAL_ASSERT_TEXT(rslt_iter != map.end(), fmt::format("rslt_iter != {}.end()", m_class.maps[row.map].member));
    return rslt_iter->second;
}

int32_t ASMDD_PLL_MAPPER::translate_number(int32_t value, const ASMDD_TYPE_ROW& row) const
{
    const std::map<int32_t, int32_t>& map = m_maps[row.map].by_number;
    // Looked up with find, because operator[] would not compile on the const map and could not
    // report an unlisted value.
    const auto rslt_iter = map.find(value);
    INTERNAL_ASSERT_TEXT(rslt_iter != map.end(), fmt::format("rslt_iter != {}.end()", m_class.maps[row.map].member));
    return rslt_iter->second;
}
