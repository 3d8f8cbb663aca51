/*
 * Runs the table-described mappers. The constructor copies the class's translation tables into
 * maps and settles once which parameter row the arch group's type reads, so the base family must
 * be set by then. For each atom, process_atom finds a block index, fetches the settled row and
 * hands both to the copy or write method of the class's kind. Under the ATOM_INDEX rule the index
 * comes from the shared s_atom_asm_index and s_atom_block_type, which must therefore already
 * describe the atom passed in.
 */
#include "comp/asmdd/hd/asmdd_hd_mapper.h"

#include "comp/asmdd/asmdd_mapper.h"
#include "platform/base/internal_error.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/base/ztl_enum.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>

namespace {

constexpr int32_t k_base_family_8 = 8;
constexpr int32_t k_base_family_48 = 48;

// The first row of the type wins. The result points into the caller's span, so that table must
// outlive it.
const ASMDD_HD_PARAMETER* find_row(std::span<const ASMDD_HD_PARAMETER> rows, int32_t type)
{
    const auto found = std::ranges::find(rows, type, &ASMDD_HD_PARAMETER::type);
    return found == rows.end() ? nullptr : &*found;
}

// A PCS-to-core class knows only base families 8 and 48.
bool is_base_family_8(const ASMDD_FAMILY_CHOICE& family)
{
    const auto base_family = static_cast<int32_t>(ASM_MODEL::s_base_family);
    // Without this test, any family other than 8 would be taken for 48.
    if (base_family != k_base_family_8 && base_family != k_base_family_48)
        INTERNAL_ERROR(std::string(family.unknown_family));
    return base_family == k_base_family_8;
}

} // namespace

const ASMDD_HD_MAPPER_CLASS* asmdd_find_hd_mapper_class(std::string_view name)
{
    const std::span<const ASMDD_HD_MAPPER_CLASS> classes = asmdd_hd_mapper_classes();
    const auto found = std::ranges::find(classes, name, &ASMDD_HD_MAPPER_CLASS::name);
    return found == classes.end() ? nullptr : &*found;
}

// Keeps a reference to mapper_class, which must outlive the mapper.
ASMDD_HD_MAPPER::ASMDD_HD_MAPPER(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASMDD_HD_MAPPER_CLASS& mapper_class)
    : ASMDD_ARCH_GROUP(arch_group), m_class(mapper_class), m_parameter(nullptr), m_tables(mapper_class.tables.size())
{
    // m_tables keeps the order of the class's tables, because a row's table number indexes both.
    for (size_t table = 0; table < m_tables.size(); ++table) {
        ASMDD_MAPPER<std::string, std::string> texts(&m_tables[table].by_text);
        for (const ASMDD_TEXT_PAIR& pair : m_class.tables[table].texts)
            texts.add(std::string(pair.key), std::string(pair.text));
        ASMDD_MAPPER<uint32_t, std::string> numbers(&m_tables[table].by_number);
        for (const ASMDD_NUMBER_PAIR& pair : m_class.tables[table].numbers)
            numbers.add(pair.key, std::string(pair.text));
    }
    // A class without a family choice skips the family check and so works on any base family.
    const bool reads_family_8 = m_class.family && is_base_family_8(*m_class.family);
    // The common row is the default, and a family-8 row replaces it only where one exists. That
    // second lookup does not test the class's range.
    m_parameter = find_parameter();
    if (reads_family_8)
        if (const ASMDD_HD_PARAMETER* on_family_8 =
                find_row(m_class.family->family_8_parameters, m_asmdb_arch_group->get_type()))
            m_parameter = on_family_8;
}

const ASMDD_HD_PARAMETER* ASMDD_HD_MAPPER::find_parameter() const
{
    const int32_t type = m_asmdb_arch_group->get_type();
    // The span {0, 0} would contain type 0 alone, so it has to be recognised as "no range" before
    // contains() is asked.
    const bool has_range = m_class.range.first != 0;
    if (has_range && !m_class.range.contains(type))
        return nullptr;
    return find_row(m_class.parameters, type);
}

void ASMDD_HD_MAPPER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const int32_t index = find_index(atom);
    if (index == -1)
        return;
    // Fetched only after the index test, so a mapper of an unknown type raises no error while it
    // meets only atoms that it does not serve.
    const ASMDD_HD_PARAMETER& row = served_parameter();
    switch (m_class.kind) {
    case ASMDD_HD_KIND::BITVEC_TO_BITVEC: return copy_bits(atom, row, static_cast<uint32_t>(index), streams);
    case ASMDD_HD_KIND::CGA_ENUM_TO_ENUM_STR:
        return write_enumeration(atom, row, static_cast<uint32_t>(index), streams);
    case ASMDD_HD_KIND::CGA_UINT_TO_ENUM_STR: return write_number(atom, row, static_cast<uint32_t>(index), streams);
    }
}

int32_t ASMDD_HD_MAPPER::find_index(const CDB_ATOM_NODE* atom) const
{
    if (m_class.index_rule == ASMDD_INDEX_RULE::ATOM_INDEX) {
        const bool served = s_atom_asm_index != -1 && s_atom_block_type == BLOCK_HSSI_GEN3_PCIE_HIP_ATOM &&
                            m_asmdb_arch_group->get_block_type() == BLOCK_HSSI_GEN3_PCIE_HIP;
        return served ? static_cast<int32_t>(s_atom_asm_index) : -1;
    }
    // Starts at -1, so the atom counts as not served unless resolve_index finds an index.
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &block_type);
    return index;
}

const ASMDD_HD_PARAMETER& ASMDD_HD_MAPPER::served_parameter() const
{
    if (!m_parameter)
        INTERNAL_ERROR_FMT("unknown arch_type for {} archgroup", m_class.name);
    return *m_parameter;
}

void ASMDD_HD_MAPPER::copy_bits(const CDB_ATOM_NODE* atom, const ASMDD_HD_PARAMETER& row, uint32_t index,
                                ASMDB_SETTING_STREAMS& streams) const
{
    ZTL_BOOL_VECTOR bits;
    INTERNAL_ASSERT_TEXT(
        s_cga_interface->get_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(row.parameter), &bits),
        "Failed to get bitvec data from atom.");
    vector_mux_select(index, bits, streams);
}

void ASMDD_HD_MAPPER::write_enumeration(const CDB_ATOM_NODE* atom, const ASMDD_HD_PARAMETER& row, uint32_t index,
                                        ASMDB_SETTING_STREAMS& streams) const
{
    ZTL_ENUM_BASE value;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(row.parameter), &value),
                         "Failed to get enum data from atom.");
    // The atom holds a number; row.name is the enumeration that turns it into text, which is also
    // the key of the translation table.
    const std::string text = astr_get_user_string(row.name, value.get_int_value());
    // Must come before the lookup below, where -1 would index outside m_tables.
    if (row.table == -1)
        return mux_select_cga_enum(index, text, streams);
    mux_select_cga_enum(index, translate(m_tables[row.table].by_text, text, row), streams);
}

void ASMDD_HD_MAPPER::write_number(const CDB_ATOM_NODE* atom, const ASMDD_HD_PARAMETER& row, uint32_t index,
                                   ASMDB_SETTING_STREAMS& streams) const
{
    uint32_t value = 0;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_uint_data(atom, static_cast<CGA_UINT_DATA_ENUM>(row.parameter), &value),
                         std::string(m_class.read_failure));
    // Numbers have no untranslated form, so each row of such a class must name a table.
    mux_select_cga_enum(index, translate(m_tables[row.table].by_number, value, row), streams);
}

template <class KEY>
const std::string& ASMDD_HD_MAPPER::translate(const std::map<KEY, std::string>& table, const KEY& key,
                                              const ASMDD_HD_PARAMETER& row) const
{
    const auto found = table.find(key);
    // The failure text is a format string known only at run time, hence fmt::runtime; its "{}"
    // takes row.name.
    if (found == table.end())
        INTERNAL_ERROR_FMT(fmt::runtime(m_class.tables[row.table].failure), row.name);
    return found->second;
}
