/*
 * Keeps a registry of writer rows, filled by static tables as the library loads, and makes from it
 * the writer for an arch group. A family's entry point picks one or two factories; each looks up
 * the group's type among its own rows and calls that row's maker. The asmio_ask and asmio_copy
 * helpers build makers from plain functions, so simple writers need no class. Registration must be
 * finished before the first search, since a type not yet entered yields null.
 */
#include "comp/asmio/asmio.h"

#include "comp/asmio/asmio_factory.h"

namespace {

// The registry is a local static, built on first use, so tables in other source files can register
// in whatever order their initializers run. It is a multimap because one type may have rows for
// different factories.
std::multimap<ASMDB_ARCH_GROUP_TYPE, ASMIO_WRITER_ROW>& get_rows()
{
    static std::multimap<ASMDB_ARCH_GROUP_TYPE, ASMIO_WRITER_ROW> s_rows;
    return s_rows;
}

// Gives up ownership of the new writer to the caller. A type without a row in this factory yields
// null.
ASM_ARCH_GROUP* make_writer(ASMIO_FACTORY factory, const ASMDB_ARCH_GROUP_BASE* group, bool is_user_family_8 = false)
{
    const ASMIO_WRITER_ROW* row = asmio_find_writer_row(factory, group->get_type());
    return row ? row->make(group, is_user_family_8).release() : nullptr;
}

// The upper bound is inclusive. A family added to the enumeration between the bounds counts as
// known unless it joins the exclusion list.
bool is_known_base_family(DEV_FAMILY_ENUM family)
{
    return family > DEV_FAMILY_INVALID && family <= DEV_FAMILY_DASKIN &&
           !asmio_is_one_of(family, {DEV_FAMILY_HALVERNV_LITE, DEV_FAMILY_BRINDLE, DEV_FAMILY_PENDROWV,
                                     DEV_FAMILY_BRINDLE_LITE, DEV_FAMILY_BRINDLE_SOC});
}

// Adapts a plain function to the writer interface.
class RULE_WRITER : public ASMIO_GATED<ASMIO_WRITER> {
public:
    RULE_WRITER(const ASMDB_ARCH_GROUP_BASE* group, ASMIO_RULE rule)
        : ASMIO_GATED<ASMIO_WRITER>(group), m_rule(std::move(rule))
    {}

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override { return m_rule(site); }

    // The writer's own copy, so one row can make many writers.
    ASMIO_RULE m_rule;
};

} // namespace

ASMIO_WRITER_TABLE::ASMIO_WRITER_TABLE(std::initializer_list<ASMIO_WRITER_ROW> rows)
{
    for (const ASMIO_WRITER_ROW& row : rows) {
        for (const ASMDB_ARCH_GROUP_TYPE type : row.types) {
            // The row's whole mask is looked up, so overlap in a single factory is enough.
            // ASMIO_EVERY_MIO is 1 + 8 = 9 and clashes with a row for ASMIO_OBRELV_MIO, 8, but not
            // with one for ASMIO_DQS, 2. A type listed twice in one row clashes with itself.
            if (const ASMIO_WRITER_ROW* rival = asmio_find_writer_row(ASMIO_FACTORY{row.factories}, type))
                INTERNAL_ERROR_FMT("Both {} and {} write {}", rival->name, row.name, asmdb_get_debug_string(type));
            // Each type stores a full copy of the row, because the initializer list does not
            // outlive the constructor.
            get_rows().emplace(type, row);
        }
    }
}

// The result points into the multimap, whose elements stay in place when others are inserted, so
// it remains valid as more tables register.
const ASMIO_WRITER_ROW* asmio_find_writer_row(ASMIO_FACTORY factory, ASMDB_ARCH_GROUP_TYPE type)
{
    for (auto [row, end] = get_rows().equal_range(type); row != end; ++row)
        if (row->second.factories & factory)
            return &row->second;
    return nullptr;
}

// Both ends are included: {2561, 2575} gives 15 types and {2559, 2559} gives one. A range whose
// first exceeds its last adds nothing.
std::vector<ASMDB_ARCH_GROUP_TYPE> asmio_list_types(std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<ASMDB_ARCH_GROUP_TYPE> types;
    for (const auto& [first, last] : ranges)
        for (int type = first; type <= last; ++type)
            types.push_back(static_cast<ASMDB_ARCH_GROUP_TYPE>(type));
    return types;
}

ASMIO_MAKER asmio_ask(ASMIO_RULE rule, void (*check)())
{
    // The lambda holds copies of the rule and the check, as the maker outlives this call. The
    // check runs for each writer made, before it is constructed.
    return [=](const ASMDB_ARCH_GROUP_BASE* group, bool) {
        if (check)
            check();
        return std::make_unique<RULE_WRITER>(group, rule);
    };
}

// The kind is tested first, so the rule can rely on it. Atoms of other kinds get no setting.
ASMIO_MAKER asmio_ask(CDB_ATOM_BASIC_TYPE kind, ASMIO_RULE rule, void (*check)())
{
    return asmio_ask([=](const ASMIO_SITE& site) { return site.atom->is_kind(kind) ? rule(site) : std::nullopt; },
                     check);
}

ASMIO_MAKER asmio_copy(CDB_ATOM_BASIC_TYPE kind, ASMIO_PROPERTY property, void (*check)())
{
    const auto read = [=](const ASMIO_SITE& site) { return property.read(site.atom); };
    return asmio_ask(kind, read, check);
}

ASM_ARCH_GROUP* asmio_search_for_mio_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY*,
                                                 const FIO_PATH*)
{
    return make_writer(ASMIO_MIO, group);
}

ASM_ARCH_GROUP* asmio_search_for_dqs_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY*,
                                                 const FIO_PATH*)
{
    return make_writer(ASMIO_DQS, group);
}

ASM_ARCH_GROUP* asmio_search_for_h5_dqs_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY*,
                                                    const FIO_PATH*)
{
    return make_writer(ASMIO_H5_DQS, group);
}

ASM_ARCH_GROUP* asmio_search_for_obrelv_mio_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY*,
                                                        const FIO_PATH*, bool is_user_family_8)
{
    return make_writer(ASMIO_OBRELV_MIO, group, is_user_family_8);
}

ASM_ARCH_GROUP* asmio_search_for_obrelv_dqs_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY*,
                                                        const FIO_PATH*, bool is_user_family_8)
{
    return make_writer(ASMIO_OBRELV_DQS, group, is_user_family_8);
}

// The order of the factories matters: a DQS factory is asked only after the register factory has
// answered null.
ASM_ARCH_GROUP* asmio_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY* chip,
                                             const FIO_PATH* path)
{
    const DEV_FAMILY_ENUM family = chip->get_base_family_enum();
    INTERNAL_ASSERT_TEXT(is_known_base_family(family), "Unknown Family");

    if (family == DEV_FAMILY_OBRELV) {
        // Obrel V and Pendrow V share this base family, so only the user family tells them apart.
        const bool is_obrel = chip->get_user_family_enum() == DEV_FAMILY_OBRELV;
        INTERNAL_ASSERT_TEXT(is_obrel || chip->get_user_family_enum() == DEV_FAMILY_PENDROWV,
                             "Unsupported user family");
        ASM_ARCH_GROUP* writer = asmio_search_for_obrelv_mio_arch_groups(group, chip, path, is_obrel);
        return writer ? writer : asmio_search_for_obrelv_dqs_arch_groups(group, chip, path, is_obrel);
    }
    if (ASM_ARCH_GROUP* writer = asmio_search_for_mio_arch_groups(group, chip, path))
        return writer;
    // Halvern V has its own DQS factory; the remaining families share the general one.
    return family == DEV_FAMILY_HALVERNV ? asmio_search_for_h5_dqs_arch_groups(group, chip, path)
                                         : asmio_search_for_dqs_arch_groups(group, chip, path);
}
