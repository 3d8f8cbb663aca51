/*
 * Lists the assignments that the fit made no use of, as a table in the results folder with one
 * warning. Entries come from two sides: callers hand in assignments they know to be ignored, and
 * flush sweeps the chip and the entities for those whose VISITED flag is still clear. That flag,
 * kept on the assignments themselves, is the state all passes share, so the object must be built
 * before the fitter reads its options and flushed after. After an incomplete fit, the sweep is
 * preceded by a pass that marks what reaches a node. Assignments in IP cores and repeated
 * attributes can be excused.
 */
#include "fitter/fitcc/reports/fitcc_ignored_assignments_report.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/reports/fitcc_results_folder.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/ids/acf_variable_type.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"

#include <set>
#include <unordered_set>
#include <vector>

namespace {

// Fetched anew at each use and not stored, so the report holds no pointer to an environment.
const FITCC_ENV* get_live_env()
{
    const FITCC_ENV* fitcc_env = FITCC_ENV::get_env();
    INTERNAL_ASSERT(fitcc_env != NULL);
    return fitcc_env;
}

// A property may differ from section to section; one section that has it is enough, and a variable
// without sections has none.
bool holds_in_some_section(ACF_VARIABLE_TYPE_ENUM variable,
                           bool (*property)(ACF_VARIABLE_TYPE_ENUM, ACF_SECTION_TYPE_ENUM))
{
    return std::ranges::any_of(acf_get_variable_section_types(variable),
                               [&](ACF_SECTION_TYPE_ENUM section) { return property(variable, section); });
}

// Without a target there is no node that an assignment could fail to reach, so such variables are
// kept out of the report.
bool is_fitter_variable_with_target(ACF_VARIABLE_TYPE_ENUM variable)
{
    const ACF_FILE_CATEGORY_ENUM category = acf_get_file_category(variable);
    return (category == ACF_CATEGORY_FITTER || category == ACF_CATEGORY_LOCATIONS) &&
           holds_in_some_section(variable, acf_variable_takes_target);
}

// Synthesis reads these too, which must not count as their use.
bool is_fast_register_variable(ACF_VARIABLE_TYPE_ENUM variable)
{
    return variable == ACF_FAST_INPUT_REGISTER || variable == ACF_FAST_OUTPUT_REGISTER ||
           variable == ACF_FAST_ENABLE_REGISTER;
}

bool is_ip_source(const HDB_SOURCE_COMPONENT* entity)
{
    // An entity without a source file counts as the user's own, so its assignments are reported.
    const HDB_SOURCE_FILE* file = entity->get_file();
    return file && (file->test_flag(HDB_SOURCE_FILE::IP_CORE) || file->test_flag(HDB_SOURCE_FILE::BLOCK_FUNCTION) ||
                    file->test_flag(HDB_SOURCE_FILE::CORVANI_IP));
}

// The node's own name comes first, then those of its outputs that differ from it. Two outputs may
// still bring the same name twice, which does no harm, as the callers only set marks.
std::vector<const HDB_INSTANCE_NAME*> get_names_of(const CDB_ATOM_NODE* atom)
{
    std::vector<const HDB_INSTANCE_NAME*> names{atom->get_instance_name()};
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        if (output->get_instance_name() != names.front())
            names.push_back(output->get_instance_name());
    // Nulls go last because the loop compares with the first element, which has to exist even for
    // a node without a name.
    std::erase(names, nullptr);
    return names;
}

const HDB_ASSIGNMENT* get_assignment_of(const HDB_OPTION* option)
{
    INTERNAL_ASSERT(option != 0);
    INTERNAL_ASSERT(option->get_assignment() != 0);
    return option->get_assignment();
}

std::string get_path(const HDB_INSTANCE_NAME* name)
{
    return name ? name->get_short_hpath() : std::string();
}

const char* get_origin_text(const HDB_ASSIGNMENT* assignment)
{
    // Tested first, so an assignment with both flags is shown as a default.
    if (assignment->test_flag(HDB_ASSIGNMENT::DEFAULT))
        return RDB_IGNORED_ASSIGNMENTS_SOURCE_DEFAULT;
    if (assignment->test_flag(HDB_ASSIGNMENT::FROM_COMPILER))
        return RDB_IGNORED_ASSIGNMENTS_SOURCE_COMPILER_OR_HDL;
    return RDB_IGNORED_ASSIGNMENTS_SOURCE_ZSF;
}

// The cells must stand in the order of the heading row in flush: name, entity, from, to, value,
// source. The entity cell is empty for a section that belongs to no entity.
RDB_ROW make_report_row(const HDB_ASSIGNMENT* assignment)
{
    const HDB_SECTION* section = assignment->get_section();
    INTERNAL_ASSERT(section != NULL);
    return {acf_get_variable_ui_name_string(assignment->get_acf_type()),
            section->get_entity() ? section->get_entity()->get_name() : std::string(),
            assignment->get_source_str(),
            assignment->get_target_str(),
            assignment->get_value_str(),
            get_origin_text(assignment)};
}

} // namespace

// Holds the whole state of one report: the constructor resets the flags it relies on,
// add_ignored_assignment collects during the fit, and flush completes the list and writes it.
class FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL {
public:
    FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL();

    void add_ignored_assignment(const HDB_ASSIGNMENT* ignored_assignment, const HDB_ASSIGNMENT* other_assignment,
                                const CDB_ATOM_NODE* atom);
    void add_ignored_assignment(const HDB_OPTION* ignored_option, const HDB_OPTION* other_option,
                                const CDB_ATOM_NODE* atom);
    void flush(bool fit_succeeded);

private:
    class NETLIST_NAMES;
    class DUPLICATE_FINDER;

    bool is_reportable(const HDB_ASSIGNMENT* assignment) const;
    void collect(bool fit_succeeded);
    void visit_assignments_of_netlist(const NETLIST_NAMES& names) const;
    void collect_from_entities(const NETLIST_NAMES& names);
    void record_unless_excused(const HDB_ASSIGNMENT* assignment, bool is_excused);
    enum TRACE_KIND { IS_RECORDED, IS_LEFT_OUT };
    void trace(const HDB_ASSIGNMENT* assignment, TRACE_KIND kind) const;

    // In the order of recording, which is also the order of the table's rows.
    std::vector<FITCC_IGNORED_ASSIGNMENTS_REPORT_ENTRY> m_entries;
    // The assignments in m_entries, kept as a set so that each gets one row at most.
    std::unordered_set<const HDB_ASSIGNMENT*> m_recorded;
    // Filled once by the constructor, as the test for a variable walks its sections and would
    // otherwise run for each assignment.
    std::set<ACF_VARIABLE_TYPE_ENUM> m_reportable_types;
    bool m_debug;
};

FITCC_IGNORED_ASSIGNMENTS_REPORT::FITCC_IGNORED_ASSIGNMENTS_REPORT()
    : m_impl(std::make_unique<FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL>())
{}

// Defaulted here, where the implementation class is complete, because a std::unique_ptr cannot
// delete an incomplete type.
FITCC_IGNORED_ASSIGNMENTS_REPORT::~FITCC_IGNORED_ASSIGNMENTS_REPORT() = default;

void FITCC_IGNORED_ASSIGNMENTS_REPORT::add_ignored_assignment(const HDB_ASSIGNMENT* ignored_assignment,
                                                              const HDB_ASSIGNMENT* other_assignment,
                                                              const CDB_ATOM_NODE* atom)
{
    m_impl->add_ignored_assignment(ignored_assignment, other_assignment, atom);
}

void FITCC_IGNORED_ASSIGNMENTS_REPORT::add_ignored_assignment(const HDB_OPTION* ignored_option,
                                                              const HDB_OPTION* other_option, const CDB_ATOM_NODE* atom)
{
    m_impl->add_ignored_assignment(ignored_option, other_option, atom);
}

void FITCC_IGNORED_ASSIGNMENTS_REPORT::flush(bool fit_succeeded)
{
    m_impl->flush(fit_succeeded);
}

// The names that the netlist bears, with every instance and bus that holds one, gathered when first asked for: only an
// assignment from a source and an attribute that may stand twice ask, and a project without either need not walk
// every atom's names.
class FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::NETLIST_NAMES {
public:
    // Keeps only the pointer; the netlist must live until the last question is asked.
    explicit NETLIST_NAMES(const CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {}

    bool contains(const HDB_INSTANCE_NAME* name) const
    {
        if (!m_is_gathered)
            gather();
        return is_marked(name);
    }

private:
    void gather() const
    {
        // One bit for each name id given out so far. A name made after this point has an id past
        // the end, which is_marked takes as absent.
        m_is_present.assign(HDB_NAME_MGR::get_next_iname_id(), false);
        for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
            for (const HDB_INSTANCE_NAME* name : get_names_of(atom))
                mark(name);
        m_is_gathered = true;
    }
    bool is_marked(const HDB_INSTANCE_NAME* name) const
    {
        return name->get_id() < m_is_present.size() && m_is_present[name->get_id()];
    }
    void mark(const HDB_INSTANCE_NAME* name) const
    {
        // A marked name has its parents marked as well, so the climb can stop at the first mark.
        // After a|b|c has marked c, b and a, the name a|b|d marks d and stops at b, which keeps
        // the whole walk near one visit per name.
        for (; name && !is_marked(name); name = name->get_parent()) {
            // Set before the step into the group, so that a path leading back to this name ends
            // here.
            m_is_present[name->get_id()] = true;
            mark(name->get_group());
        }
    }

    const CDB_ATOM_NETLIST* m_netlist;
    mutable std::vector<bool> m_is_present; // by name id
    mutable bool m_is_gathered = false;
};

// An attribute in the source is given to each name of its signal, of which only one reaches the netlist.
class FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::DUPLICATE_FINDER {
public:
    // Indexes the options of one section by their own target; is_covered later looks them up by
    // the alternate name of another option's target. The section is read only here, but the names
    // must outlive the finder.
    DUPLICATE_FINDER(const HDB_SECTION* section, const NETLIST_NAMES& names) : m_names(names)
    {
        for (const HDB_ASSIGNMENT* assignment : section->get_assignments()) {
            if (!is_spelt_out_attribute(assignment))
                continue;
            for (const HDB_OPTION* option : assignment->get_generated_options())
                m_assignments.emplace(key_of(option, option->cast_target_to_iname()), assignment);
        }
    }

    // One covered option is enough to excuse the whole assignment; an assignment that generated no
    // options is not excused.
    bool is_possible_duplicate(const HDB_ASSIGNMENT* assignment) const
    {
        return is_spelt_out_attribute(assignment) &&
               std::ranges::any_of(assignment->get_generated_options(),
                                   [&](const HDB_OPTION* option) { return is_covered(option); });
    }

private:
    // Variable, value, target and source.
    using KEY = std::tuple<ACF_VARIABLE_TYPE_ENUM, std::string_view, HDB_NAME_ID, HDB_NAME_ID>;

    static bool is_spelt_out_attribute(const HDB_ASSIGNMENT* assignment)
    {
        // With a wildcard at either end, the assignment does not name one signal, so it neither
        // excuses another nor is excused.
        return assignment->test_flag(HDB_ASSIGNMENT::FROM_COMPILER) &&
               !assignment->test_flag(HDB_ASSIGNMENT::WILDCARD_TARGET) &&
               !assignment->test_flag(HDB_ASSIGNMENT::WILDCARD_SOURCE);
    }

    // The target is passed in, not taken from the option, because the index is built with the
    // option's own target and searched with its alternate name.
    static KEY key_of(const HDB_OPTION* option, const HDB_INSTANCE_NAME* target)
    {
        // The key only views the value's text, which therefore has to outlive the finder.
        return {option->get_acf_type(), option->get_value_str(), HDB_NAME_MGR::get_iname_id(target),
                HDB_NAME_MGR::get_iname_id(option->cast_source_to_iname())};
    }

    // Say p and q are alternate names of one signal, both carry the same attribute, and only q is
    // in the netlist. The option on p is covered: p is absent, and the key with q in its place
    // finds the other assignment. The option on q is not, so if it went unused it is still
    // reported.
    bool is_covered(const HDB_OPTION* option) const
    {
        const HDB_INSTANCE_NAME* target = option->cast_target_to_iname();
        if (!target || m_names.contains(target))
            return false;
        const HDB_INSTANCE_NAME* alternate = target->get_alternate_name();
        // Without a second name there is nothing to search for, and a name that is its own
        // alternate would only find options on the same target.
        if (!alternate || alternate == target)
            return false;
        const auto [first, last] = m_assignments.equal_range(key_of(option, alternate));
        // The match has to come from another assignment; one that targets both names itself must
        // not serve as its own excuse.
        return std::any_of(first, last, [&](const auto& entry) { return entry.second != option->get_assignment(); });
    }

    const NETLIST_NAMES& m_names;
    // A multimap, as several assignments may share variable, value, target and source, and
    // is_covered has to see them all to find one that is not its own.
    std::multimap<KEY, const HDB_ASSIGNMENT*> m_assignments;
};

FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL()
    : m_debug(cfg_is_on("fitcc_ignored_assignments_report_debug"))
{
    for (const ACF_VARIABLE_TYPE_ENUM variable : acf_get_variables())
        if (is_fitter_variable_with_target(variable))
            m_reportable_types.insert(variable);

    // Clears what was marked before this object existed, so only reads from here on count. Built
    // too late, it would wipe the fitter's own marks and report assignments that were used. Those
    // without a target are passed over, as is_reportable drops them anyway.
    for (HDB_ASSIGNMENT* assignment : get_live_env()->get_cap()->get_all_assignments())
        if (is_fast_register_variable(assignment->get_acf_type()) && !assignment->get_target_str().empty())
            assignment->clear_flag(HDB_ASSIGNMENT::VISITED);
}

void FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::add_ignored_assignment(const HDB_ASSIGNMENT* ignored_assignment,
                                                                   const HDB_ASSIGNMENT* other_assignment,
                                                                   const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(ignored_assignment != NULL);
    // The first record wins: a later call for the same assignment is dropped along with its atom
    // and its other assignment. This also keeps the sweep in flush from listing again what a
    // caller has handed in.
    if (!m_recorded.insert(ignored_assignment).second)
        return;
    m_entries.push_back({atom, ignored_assignment, other_assignment});
    if (!m_debug)
        return;
    trace(ignored_assignment, IS_RECORDED);
    for (const HDB_OPTION* option : ignored_assignment->get_generated_options())
        DEBUG_PRINTF("    Generated option s from [%s] to [%s]", get_path(option->cast_source_to_iname()).c_str(),
                     get_path(option->cast_target_to_iname()).c_str());
}

// Goes from the option to the assignment behind it, so several ignored options of one assignment
// end up as a single row.
void FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::add_ignored_assignment(const HDB_OPTION* ignored_option,
                                                                   const HDB_OPTION* other_option,
                                                                   const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(ignored_option != 0);
    INTERNAL_ASSERT(ignored_option->get_assignment() != 0);
    // The other option may be null, but one that is given must have an assignment.
    add_ignored_assignment(ignored_option->get_assignment(), other_option ? get_assignment_of(other_option) : nullptr,
                           atom);
}

void FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::flush(bool fit_succeeded)
{
    static const CFG_READ_ONCE<bool> s_is_enabled("fitcc_ignored_assignments_report", true);
    // When switched off, flush neither sweeps nor clears, so recorded entries simply stay in the
    // object.
    if (!s_is_enabled)
        return;
    // Comes before the test for emptiness, because the sweep may supply the only entries there
    // are.
    collect(fit_succeeded);
    // Without entries there is neither a table nor a warning.
    if (m_entries.empty())
        return;

    auto table = rdb_create_table(RDB_IGNORED_ASSIGNMENTS_TABLE);
    table->add_row({RDB_IGNORED_ASSIGNMENTS_IGNORED_NAME, RDB_IGNORED_ASSIGNMENTS_IGNORED_ENTITY,
                    RDB_IGNORED_ASSIGNMENTS_IGNORED_FROM, RDB_IGNORED_ASSIGNMENTS_IGNORED_TO,
                    RDB_IGNORED_ASSIGNMENTS_IGNORED_VALUE, RDB_IGNORED_ASSIGNMENTS_IGNORED_SOURCE});
    // Only the ignored assignment reaches the table; the atom and the other assignment of an entry
    // are not shown.
    for (const FITCC_IGNORED_ASSIGNMENTS_REPORT_ENTRY& entry : m_entries)
        table->add_row(make_report_row(entry.ignored));
    // Hands the table over to the folder, so every row has to be in it by now.
    fitcc_get_results_folder(get_live_env())->add_object_to_list(std::move(table));
    WFITCC_FITCC_IGNORED_ASSIGNMENT.post();

    m_entries.clear();
    m_recorded.clear();
    // With no types left, is_reportable refuses everything, so a second flush sweeps up nothing
    // and writes only what callers have added since.
    m_reportable_types.clear();
}

bool FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::is_reportable(const HDB_ASSIGNMENT* assignment) const
{
    return m_reportable_types.contains(assignment->get_acf_type()) && !assignment->get_target_str().empty();
}

void FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::collect(bool fit_succeeded)
{
    const FITCC_ENV* env = get_live_env();
    // Shared by all the passes below, so the names are gathered at most once per flush.
    const NETLIST_NAMES names(env->get_atom_netlist());

    // Only a complete fit has read every assignment that it has a use for.
    const bool was_complete_fit = fit_succeeded && !env->is_io_smart_recompile() && !env->get_eco()->is_eco_compile() &&
                                  !env->get_cmp()->is_periphery_only();
    // Has to run before the two sweeps, since they read the flags that it sets.
    if (!was_complete_fit)
        visit_assignments_of_netlist(names);

    // Assignments of the chip get no excuse; the tests for IP cores and duplicates apply to
    // entities only.
    for (const HDB_ASSIGNMENT* assignment : env->get_cap()->get_chip()->get_assignments())
        if (is_reportable(assignment))
            record_unless_excused(assignment, false);
    collect_from_entities(names);
}

// Gives the benefit of the doubt to every assignment that reaches a node.
void FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::visit_assignments_of_netlist(const NETLIST_NAMES& names) const
{
    const FITCC_ENV* env = get_live_env();
    // Limits the walk below to variables that can still change the outcome, since it asks for each
    // of them at every name of every node. The flag is worked out once here instead of at each
    // lookup.
    std::map<ACF_VARIABLE_TYPE_ENUM, bool> is_point_to_point; // of the variables that have an unvisited assignment
    for (const HDB_ASSIGNMENT* assignment : env->get_cap()->get_all_assignments()) {
        const ACF_VARIABLE_TYPE_ENUM variable = assignment->get_acf_type();
        if (is_reportable(assignment) && !assignment->test_flag(HDB_ASSIGNMENT::VISITED))
            is_point_to_point[variable] = holds_in_some_section(variable, acf_variable_takes_src_dest);
    }

    const auto visit_connections_to = [&](const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable) {
        for (const HDB_OPTION* option : HDB_OPTION::get_multi_options(name, variable, false)) {
            const HDB_INSTANCE_NAME* source = option->cast_source_to_iname();
            HDB_ASSIGNMENT* assignment = option->get_assignment();
            // The target is known to be in the netlist, so the source decides. An option from a to
            // b, where only b is present, leaves the assignment unvisited and so reported; one
            // with no source or a wildcard source gets the mark.
            if (!source || names.contains(source) || assignment->test_flag(HDB_ASSIGNMENT::WILDCARD_SOURCE))
                assignment->set_flag(HDB_ASSIGNMENT::VISITED);
        }
    };
    for (const CDB_ATOM_NODE* atom : env->get_atom_netlist()->nodes()) {
        for (const HDB_INSTANCE_NAME* name : get_names_of(atom)) {
            for (const auto& [variable, has_source] : is_point_to_point) {
                if (has_source)
                    visit_connections_to(name, variable);
                else
                    HDB_OPTION::get_option(name, variable); // marks what it finds
            }
        }
    }
}

void FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::collect_from_entities(const NETLIST_NAMES& names)
{
    static const bool s_skip_foreign_ip_assignments =
        cfg_is_on("fitcc_ignored_assignments_report_skip_assignments_not_in_family_for_ip_files", true);
    static const bool s_skip_duplicates =
        cfg_is_on("fitcc_ignored_assignments_report_skip_possible_duplicated_assignments", true);

    const FITCC_ENV* env = get_live_env();
    for (const HDB_SOURCE_COMPONENT* entity : env->get_cap()->get_source_components()) {
        // A core is written for many families, and its user cannot edit it.
        const bool is_ip = s_skip_foreign_ip_assignments && is_ip_source(entity);
        for (const HDB_SECTION* section : entity->get_sections()) {
            // Built for each section before its loop, as the twin of an assignment may come later
            // in the list. Twins in different sections do not excuse each other.
            const DUPLICATE_FINDER duplicates(section, names);
            for (const HDB_ASSIGNMENT* assignment : section->get_assignments()) {
                if (!is_reportable(assignment))
                    continue;
                // Only a variable that does not include the current family excuses an assignment
                // of an IP core; one that does include it is reported like the user's own.
                const bool is_foreign =
                    is_ip && !acf_variable_includes_family(assignment->get_acf_type(), env->get_internal_family_code());
                // The duplicate test comes last because it may set off the gathering of all
                // netlist names.
                record_unless_excused(
                    assignment, is_foreign || (s_skip_duplicates && duplicates.is_possible_duplicate(assignment)));
            }
        }
    }
}

void FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::record_unless_excused(const HDB_ASSIGNMENT* assignment, bool is_excused)
{
    // A set flag or an excuse keeps the assignment out. The sweep knows no atom and no competing
    // assignment, hence the two nulls.
    if (!is_excused && !assignment->test_flag(HDB_ASSIGNMENT::VISITED))
        add_ignored_assignment(assignment, nullptr, nullptr);
    else if (m_debug)
        trace(assignment, IS_LEFT_OUT);
}

// The passes trace what they leave out as visited, excused assignments too.
void FITCC_IGNORED_ASSIGNMENTS_REPORT_IMPL::trace(const HDB_ASSIGNMENT* assignment, TRACE_KIND kind) const
{
    const char* name = assignment->get_name();
    const char* value = assignment->get_value_str().c_str();
    const char* source = assignment->get_source_str().c_str();
    const char* target = assignment->get_target_str().c_str();
    // The wording follows the kind passed in, not the flag: an assignment handed in by a caller is
    // traced as unvisited even if it has been read.
    if (kind == IS_RECORDED)
        DEBUG_PRINTF("FITCC_IGNORED_ASSIGNMENTS_REPORT Unvisited set %s of %s from [%s] to [%s]", name, value, source,
                     target);
    else
        DEBUG_PRINTF("FITCC_IGNORED_ASSIGNMENTS_REPORT Visited set %s of %s from [%s] to [%s]", name, value, source,
                     target);
}
