/*
 * Collects groups of competing settings in memory and writes them out as one report table when
 * flushed. The public class forwards its calls to the implementation class, which holds the data.
 * Each overload turns its atom, assignment or property into the same four texts and then goes
 * through one of two private functions, one for the entry that wins and one for the entries that
 * lose to it. A conflict id is simply an index into two parallel vectors, so a conflict must be
 * created before anything can be added to it. Flushing resets the vectors and the id counter
 * together, and ids handed out earlier must not be used afterwards.
 */
#include "fitter/fitcc/incremental/fitcc_zic_conflict.h"

#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_section.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"

#include <vector>

namespace {

// Indexed by the numeric value of the entry type, so the order must follow the enum in the header:
// HDL_ASSIGNMENT is 2 and picks the third text. A new enum value needs a text at the matching
// place.
constexpr const char* k_type_texts[] = {"Post-Fit Property", "ZSF Assignment", "HDL Assignment"};

// There is no range check: a value outside the enum would read past the array.
const char* type_text(e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type)
{
    return k_type_texts[type];
}

// The setting, value and type that each kind of conflicting setting is shown with.
struct DESCRIPTION {
    std::string name;
    std::string setting;
    std::string value;
    e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type;
};

// The atom must exist, but it may lack an instance name, in which case the entry gets an empty
// name instead of failing.
std::string name_of(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(atom, "n");
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    return name ? name->get_short_hpath() : std::string();
}

// The flag on the assignment alone decides its type: one marked FROM_COMPILER is shown as an HDL
// assignment, any other as a ZSF assignment.
DESCRIPTION describe(const HDB_ASSIGNMENT* assignment)
{
    INTERNAL_ASSERT_TEXT(assignment, "h");
    const bool from_design = assignment->test_flag(HDB_ASSIGNMENT::FROM_COMPILER);
    return {assignment->get_target_str(), acf_get_variable_user_name(assignment->get_acf_type()),
            assignment->get_value_str(), from_design ? HDL_ASSIGNMENT : ZSF_ASSIGNMENT};
}

// An atom without a value of the property shows an empty value.
std::string value_text(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM property)
{
    std::string text;
    if (const std::optional<int> value = atom->get(property))
        astr_get_enum_data_user_string(property, *value, &text);
    return text;
}

// Tests whether a value is present, not whether it is nonzero: a stored 0 is shown as "0", and
// only an absent value gives the empty text.
std::string value_text(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM property)
{
    const auto value = atom->get(property);
    return value ? fmt::format("{}", static_cast<int>(*value)) : std::string();
}

std::string value_text(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM property)
{
    const auto value = atom->get(property);
    return value ? fmt::format("{}", static_cast<unsigned>(*value)) : std::string();
}

// The type of the property picks the matching value_text() overload, so a new kind of property
// needs its own overload above this template. The result is typed as a post-fit property, since
// the value is read from the atom itself.
template <class PROPERTY>
DESCRIPTION describe(const CDB_ATOM_NODE* atom, PROPERTY property)
{
    return {name_of(atom), astr_get_user_string(property), value_text(atom, property), POST_FIT_PROPERTY};
}

// A name below the compile's root is shown as an instance, which the user can follow.
RDB_TABLE_ELEMENT name_cell(const HDB_INSTANCE_NAME* root, const std::string& name)
{
    // Without a root, or when the name is not found below it, the cell falls back to plain text,
    // so an assignment target that matches no instance still appears in the table.
    if (root)
        if (const HDB_INSTANCE_NAME* instance = root->find_in_descendants(name))
            return RDB_TABLE_INAME_ELEMENT(instance);
    return RDB_TABLE_STRING_ELEMENT(name);
}

// The section's folder of the incremental-compilation report, else the results folder.
RDB_FOLDER_OBJECT* target_folder_of(RDB_FOLDER_OBJECT* results_folder)
{
    ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report();
    if (!report)
        return results_folder;
    // Once a report exists its section folder is required: a missing folder, or an object that is
    // not a folder, trips the assertion below and does not fall back to the results folder.
    RDB_OBJECT* folder = report->get_section_folder(true);
    RDB_FOLDER_OBJECT* target_folder = folder ? folder->dynamic_cast_to_RDB_FOLDER_OBJECT() : nullptr;
    INTERNAL_ASSERT(target_folder);
    return target_folder;
}

} // namespace

// The conflicts collected since the last flush.
class FITCC_ZIC_CONFLICT_IMPL {
public:
    int create_new_conflict(const CDB_ATOM_NODE* atom, const std::string& setting, const std::string& value,
                            e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type);
    int create_new_conflict(const CDB_ATOM_NODE* atom, const HDB_ASSIGNMENT* assignment);
    // The enum, integer and unsigned properties, alike but for how describe() shows the value.
    template <class PROPERTY>
    int create_new_conflict(const CDB_ATOM_NODE* atom, PROPERTY property);

    void add_conflict(int conflict_id, const std::string& name, const std::string& setting, const std::string& value,
                      e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type, e_FITCC_ZIC_CONFLICT_ENTRY_STATUS status);
    void add_conflict(int conflict_id, const HDB_ASSIGNMENT* assignment);
    template <class PROPERTY>
    void add_conflict(int conflict_id, const CDB_ATOM_NODE* atom, PROPERTY property);

    bool flush(const char* table_name);
    bool test_me();

private:
    int add_first_entry(FITCC_ZIC_CONFLICT_ENTRY entry);
    void add_further_entry(int conflict_id, FITCC_ZIC_CONFLICT_ENTRY entry);

    // Equals the size of both vectors between calls; flush() relies on this when it walks the ids
    // from 0 up to it.
    unsigned m_next_id = 0;
    std::vector<std::unique_ptr<FITCC_ZIC_CONFLICT_ENTRY>> m_entries; // the honored entry, by conflict id
    // The ignored entries of each conflict, by conflict id, in the order added.
    std::vector<std::unique_ptr<std::vector<std::unique_ptr<FITCC_ZIC_CONFLICT_ENTRY>>>> m_conflicts;
};

// The implementation is built before the body runs, so the optional self-test works on a complete
// object. The test flushes what it adds, and the caller still gets 0 as its first id.
FITCC_ZIC_CONFLICT::FITCC_ZIC_CONFLICT() : m_impl(std::make_unique<FITCC_ZIC_CONFLICT_IMPL>())
{
    if (cfg_is_on("fitcc_zic_conflict_test"))
        INTERNAL_ASSERT_TEXT(m_impl->test_me(), "ok");
}

// Defined here because the header only declares the implementation class, and destroying the
// unique_ptr needs the complete type.
FITCC_ZIC_CONFLICT::~FITCC_ZIC_CONFLICT() = default;

int FITCC_ZIC_CONFLICT::create_new_conflict(const CDB_ATOM_NODE* atom, const std::string& setting,
                                            const std::string& value, e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type)
{
    return m_impl->create_new_conflict(atom, setting, value, type);
}

int FITCC_ZIC_CONFLICT::create_new_conflict(const CDB_ATOM_NODE* atom, const HDB_ASSIGNMENT* assignment)
{
    return m_impl->create_new_conflict(atom, assignment);
}

// This and the two overloads below differ only in the property type, which instantiates the
// implementation's template. The template bodies stand further down in this file, so its
// instantiations have to come from here too.
int FITCC_ZIC_CONFLICT::create_new_conflict(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM property)
{
    return m_impl->create_new_conflict(atom, property);
}

int FITCC_ZIC_CONFLICT::create_new_conflict(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM property)
{
    return m_impl->create_new_conflict(atom, property);
}

int FITCC_ZIC_CONFLICT::create_new_conflict(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM property)
{
    return m_impl->create_new_conflict(atom, property);
}

void FITCC_ZIC_CONFLICT::add_conflict(int conflict_id, const std::string& name, const std::string& setting,
                                      const std::string& value, e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type,
                                      e_FITCC_ZIC_CONFLICT_ENTRY_STATUS status)
{
    m_impl->add_conflict(conflict_id, name, setting, value, type, status);
}

void FITCC_ZIC_CONFLICT::add_conflict(int conflict_id, const HDB_ASSIGNMENT* assignment)
{
    m_impl->add_conflict(conflict_id, assignment);
}

void FITCC_ZIC_CONFLICT::add_conflict(int conflict_id, const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM property)
{
    m_impl->add_conflict(conflict_id, atom, property);
}

void FITCC_ZIC_CONFLICT::add_conflict(int conflict_id, const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM property)
{
    m_impl->add_conflict(conflict_id, atom, property);
}

void FITCC_ZIC_CONFLICT::add_conflict(int conflict_id, const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM property)
{
    m_impl->add_conflict(conflict_id, atom, property);
}

bool FITCC_ZIC_CONFLICT::flush(const char* table_name)
{
    return m_impl->flush(table_name);
}

// Takes the next id and appends to both vectors, so that the id indexes the honored entry and its
// list of ignored ones alike. The third call after a flush returns 2, with the entry in
// m_entries[2] and an empty list in m_conflicts[2]. The id and status that the caller filled in
// are overwritten.
int FITCC_ZIC_CONFLICT_IMPL::add_first_entry(FITCC_ZIC_CONFLICT_ENTRY entry)
{
    const unsigned id = m_next_id++;
    entry.conflict_id = id;
    entry.status = HONORED;
    m_entries.push_back(std::make_unique<FITCC_ZIC_CONFLICT_ENTRY>(std::move(entry)));
    m_conflicts.push_back(std::make_unique<std::vector<std::unique_ptr<FITCC_ZIC_CONFLICT_ENTRY>>>());
    return static_cast<int>(id);
}

void FITCC_ZIC_CONFLICT_IMPL::add_further_entry(int conflict_id, FITCC_ZIC_CONFLICT_ENTRY entry)
{
    // Rejects an id that was never handed out. After a flush the vectors are empty, so even id 0
    // fails until a new conflict is created; from then on an old 0 would silently mean the new
    // conflict.
    INTERNAL_ASSERT_TEXT(conflict_id >= 0 && conflict_id < static_cast<int>(m_conflicts.size()), "fc");
    entry.conflict_id = static_cast<unsigned>(conflict_id);
    m_conflicts[conflict_id]->push_back(std::make_unique<FITCC_ZIC_CONFLICT_ENTRY>(std::move(entry)));
}

int FITCC_ZIC_CONFLICT_IMPL::create_new_conflict(const CDB_ATOM_NODE* atom, const std::string& setting,
                                                 const std::string& value, e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type)
{
    // The leading 0 is a placeholder that add_first_entry() replaces with the real id.
    return add_first_entry({0, name_of(atom), setting, value, type, HONORED});
}

int FITCC_ZIC_CONFLICT_IMPL::create_new_conflict(const CDB_ATOM_NODE* atom, const HDB_ASSIGNMENT* assignment)
{
    // Only the setting, value and type of the description are used; the honored entry is named
    // after the atom, not after the assignment's target.
    const DESCRIPTION d = describe(assignment);
    return create_new_conflict(atom, d.setting, d.value, d.type);
}

template <class PROPERTY>
int FITCC_ZIC_CONFLICT_IMPL::create_new_conflict(const CDB_ATOM_NODE* atom, PROPERTY property)
{
    const DESCRIPTION d = describe(atom, property);
    return create_new_conflict(atom, d.setting, d.value, d.type);
}

void FITCC_ZIC_CONFLICT_IMPL::add_conflict(int conflict_id, const std::string& name, const std::string& setting,
                                           const std::string& value, e_FITCC_ZIC_CONFLICT_ENTRY_TYPE type,
                                           e_FITCC_ZIC_CONFLICT_ENTRY_STATUS status)
{
    add_further_entry(conflict_id, {0, name, setting, value, type, status});
}

// Here the assignment's target does become the entry's name, as there is no atom to take one from.
void FITCC_ZIC_CONFLICT_IMPL::add_conflict(int conflict_id, const HDB_ASSIGNMENT* assignment)
{
    const DESCRIPTION d = describe(assignment);
    add_conflict(conflict_id, d.name, d.setting, d.value, d.type, IGNORED);
}

template <class PROPERTY>
void FITCC_ZIC_CONFLICT_IMPL::add_conflict(int conflict_id, const CDB_ATOM_NODE* atom, PROPERTY property)
{
    const DESCRIPTION d = describe(atom, property);
    add_conflict(conflict_id, d.name, d.setting, d.value, d.type, IGNORED);
}

// Builds the whole table first, then hands it to the report, and clears the collected entries
// last, since the rows are made from them.
bool FITCC_ZIC_CONFLICT_IMPL::flush(const char* table_name)
{
    if (!table_name)
        table_name = RDB_ZIC_CONFLICT_TABLE;
    // With nothing collected it returns before the environment or the report is touched, so no
    // empty table is created.
    if (m_entries.empty())
        return true;

    const CMP_FACADE* facade = FITCC_ENV::get_env()->get_cmp();
    RDB_FOLDER_OBJECT* results_folder = facade->get_report()->get_current_folder();
    INTERNAL_ASSERT(results_folder != NULL);
    const HDB_CMP_ACTION_PT_INSTANCE* cap = facade->get_cap_instance();
    const HDB_INSTANCE_NAME* root = cap ? cap->get_rooted_at() : nullptr;

    // The table's name is prefixed with that of the results folder, even when the table ends up in
    // the section folder of the incremental report.
    std::unique_ptr<RDB_TABLE_OBJECT> table_object = rdb_create_table(results_folder->get_name() + " " + table_name);
    INTERNAL_ASSERT(table_object);
    // The header has the four columns of the ignored entry first and then the four of the honored
    // one; the rows below must keep this order.
    table_object->add_row(rdb_create_row(
        {RDB_ZIC_CONFLICT_BAD_NAME, RDB_ZIC_CONFLICT_BAD_SETTING, RDB_ZIC_CONFLICT_BAD_VALUE, RDB_ZIC_CONFLICT_BAD_TYPE,
         RDB_ZIC_CONFLICT_OK_NAME, RDB_ZIC_CONFLICT_OK_SETTING, RDB_ZIC_CONFLICT_OK_VALUE, RDB_ZIC_CONFLICT_OK_TYPE}));
    INTERNAL_ASSERT_TEXT(m_next_id > 0, "n > 0");

    int num_rows = 0;
    // The honored entry is repeated on the row of each entry it beat. If conflict 0 has two
    // ignored entries and conflict 1 has none, the table gets two rows, both ending with the
    // honored entry of conflict 0, and conflict 1 does not appear.
    for (unsigned id = 0; id < m_next_id; ++id) {
        const FITCC_ZIC_CONFLICT_ENTRY* first = m_entries.at(id).get();
        INTERNAL_ASSERT_TEXT(first, "f");
        const auto* further = m_conflicts.at(id).get();
        INTERNAL_ASSERT_TEXT(further, "fc");
        for (const auto& c : *further) {
            INTERNAL_ASSERT(c);
            table_object->add_row({name_cell(root, c->name), RDB_TABLE_STRING_ELEMENT(c->setting),
                                   RDB_TABLE_STRING_ELEMENT(c->value), RDB_TABLE_STRING_ELEMENT(type_text(c->type)),
                                   name_cell(root, first->name), RDB_TABLE_STRING_ELEMENT(first->setting),
                                   RDB_TABLE_STRING_ELEMENT(first->value),
                                   RDB_TABLE_STRING_ELEMENT(type_text(first->type))});
            ++num_rows;
        }
    }
    // Conflicts that were created but received no further entry at all do not pass: at least one
    // of them must have produced a row.
    INTERNAL_ASSERT_TEXT(num_rows > 0, "n > 0");

    RDB_FOLDER_OBJECT* target_folder = target_folder_of(results_folder);
    // When merging, this function keeps ownership of its table, which is destroyed on return;
    // otherwise the folder takes it over. The pointer must not be used after the move.
    if (rdb_object_exists_in_folder(target_folder, table_object.get()))
        rdb_merge_tables(target_folder, table_object.get());
    else
        target_folder->add_object_to_list(std::move(table_object));

    // All three are reset together, or the next id would no longer match its place in the vectors.
    m_conflicts.clear();
    m_entries.clear();
    m_next_id = 0;
    return true;
}

// Fills a table from the design's pins and flushes it, which must leave the object empty.
bool FITCC_ZIC_CONFLICT_IMPL::test_me()
{
    DEBUG_PRINTF("FITCC_ZIC_CONFLICT_IMPL::test_me()");
    INTERNAL_ASSERT(m_entries.empty());
    INTERNAL_ASSERT(m_conflicts.empty());
    const FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT(env);
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom->is_pin())
            continue;
        // Each pin makes one conflict with two ignored entries, hence two rows: three pins give
        // six. A design without pins adds nothing, and flush() then returns early with true.
        const int id = create_new_conflict(atom, CGA_ENUM_IO_STANDARD);
        add_conflict(id, "abc", "def", "ghi", ZSF_ASSIGNMENT, IGNORED);
        add_conflict(id, "zyx", "wvu", "tsr", HDL_ASSIGNMENT, IGNORED);
    }
    const bool ok = flush("FITCC_ZIC_CONFLICT_TEST");
    INTERNAL_ASSERT(m_entries.empty());
    INTERNAL_ASSERT(m_conflicts.empty());
    return ok;
}
