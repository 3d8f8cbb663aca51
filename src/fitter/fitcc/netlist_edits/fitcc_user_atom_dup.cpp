/*
 * Gives a user-named copy of a source atom to each target that asks for one. The constructor
 * decides which of two engines makes the copies, the atom modification utility or the design
 * itself, and work() then walks the outputs of the netlist's atoms and turns their options into
 * requests. A request holds a source output that feeds the target. An engine answers it with the
 * output that now drives the target, and record_duplication does the bookkeeping both engines
 * share. A map from output names to outputs, filled at the first assignment and extended with new
 * copies, lets several targets share one copy.
 */
#include "fitter/fitcc/netlist_edits/fitcc_user_atom_dup.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_action_point.h"

#include <algorithm>

namespace {

// Read in two places: is_family_supported() lets the switch admit a family that lacks the trait,
// while the constructor uses it to choose the engine, with a default that depends on the family.
constexpr const char* k_use_utility_switch = "fitcc_use_atom_mod_utility_for_user_duplication";

// The families whose logic cell holds its look-up table and its register in one atom.
bool has_combined_logic_cells(DEV_FAMILY_ENUM family)
{
    return family == DEV_FAMILY_HALVERNJW || family == DEV_FAMILY_FLASH_LOGIC || family == DEV_FAMILY_PENDROW ||
           family == DEV_FAMILY_FLASH_LOGIC_II || family == DEV_FAMILY_DASKIN;
}

// With its closing bar; 0 for a path of one level.
std::size_t get_parent_path_length(const std::string& path)
{
    // For "top|sub|reg" the last bar is at index 7, so the answer is 8: the first 8 characters are
    // "top|sub|" and the rest is "reg". For plain "reg" it is 0, so the whole string is the leaf.
    const std::size_t bar = path.rfind('|');
    return bar == std::string::npos ? 0 : bar + 1;
}

// Inputs that nothing drives are left out. A source that feeds two inputs appears twice, which
// does no harm because the list is only searched.
std::vector<const HDB_INSTANCE_NAME*> names_of_sources(const CDB_ATOM_NODE* atom)
{
    std::vector<const HDB_INSTANCE_NAME*> names;
    for (const CDB_ATOM_ITERM* input : atom->iterms())
        if (input->get_source())
            names.push_back(input->get_source()->get_instance_name());
    return names;
}

} // namespace

// One assignment, resolved in the netlist.
struct FITCC_USER_ATOM_DUP::REQUEST {
    // The flag VISITED is set on this assignment once it is acted on, which sets it apart from
    // those that were only read.
    HDB_ASSIGNMENT* assignment;
    // Null when no input of the target is driven by source_name. process_assignment() drops such a
    // request at once, so the methods below and both engines may dereference it freely.
    CDB_ATOM_OTERM* source;
    std::string source_name;
    CDB_ATOM_NODE* target;
    std::string target_path;

    CDB_ATOM_NODE* source_atom() const { return source->get_my_node(); }
    // The copy stands beside the source, wherever the assignment's value puts it.
    std::string leaf() const
    {
        // The path in front of the leaf is thrown away: the values "x|reg_dup" and "reg_dup" both
        // give "reg_dup", and "x|" gives an empty string.
        const std::string& value = assignment->get_value_str();
        return value.substr(get_parent_path_length(value));
    }
    std::string copy_name() const
    {
        // With a source reported as "top|u1|reg" and the value "x|reg_dup", the parent path
        // "top|u1|" is kept and the name becomes "top|u1|reg_dup". This string is also the key
        // under which the copy is looked up and entered in the map.
        const std::string path = fitcc_get_report_name(source_atom())->get_short_hpath();
        return path.substr(0, get_parent_path_length(path)) + leaf();
    }
};

// Opens the report table and chooses the engine for the life of the object. Leaving early keeps
// m_amu null, and the other methods test that pointer to learn which engine is in use.
FITCC_USER_ATOM_DUP::FITCC_USER_ATOM_DUP(FITCC_ENV* env)
    : m_fitcc_env(env), m_fitcc_design(env->get_design()), m_rdb_table(env),
      m_show_connections(cfg_is_on("user_atom_dup_show_connections")),
      m_show_all_debug_msgs(cfg_is_on("user_atom_dup_show_all_debug_msgs"))
{
    DEBUG_PRINTF("Constructing FITCC_USER_ATOM_DUP.");
    m_rdb_table.set_fitcc_rdb_table_algorithm(FITCC_MANUAL_LOGIC_DUPLICATION_TABLE);
    m_rdb_table.push_reason(FITCC_RDB_MANUAL_LOGIC_DUP_ASSIGNMENT);
    // Unless the switch says otherwise, families with combined logic cells have the design make
    // the copies and the rest use the utility.
    if (!cfg_is_on(k_use_utility_switch, !has_combined_logic_cells(env->get_internal_family_code())))
        return;

    DEBUG_PRINTF("FITCC_USER_ATOM_DUP --> Found fitcc_use_atom_mod_utility_for_user_duplication=ON");
    DEBUG_PRINTF("New API in AMM_ATOM_MOD_UTILITY will be used will be used to perform logic duplication");
    // The utility keeps company with the address of m_rdb_table. The table is a member, so it is
    // destroyed only after the destructor's body has given the utility back.
    m_amu = env->create_atom_mod_utility_for_algorithm(AMM_ALGORITHM_DUPLICATION, &m_rdb_table);
    INTERNAL_ASSERT(m_amu != NULL);
    m_amu->set_operation(AMM_OPERATION_MANUAL_DUPLICATION);
}

FITCC_USER_ATOM_DUP::~FITCC_USER_ATOM_DUP()
{
    DEBUG_PRINTF("Destructing FITCC_USER_ATOM_DUP.");
    // The table is flushed while the reason pushed in the constructor is still in force. The pop
    // balances that push.
    m_rdb_table.flush();
    m_rdb_table.pop_reason();
    if (m_amu)
        m_fitcc_env->free_atom_mod_utility_for_algorithm(m_amu);
}

bool FITCC_USER_ATOM_DUP::is_family_supported() const
{
    return cfg_is_on(k_use_utility_switch) ||
           DEV_FAMILY_MANAGER().test_trait_of(m_fitcc_env->get_internal_family_code(),
                                              DEV_FAMILY_TRAIT_HAS_MANUAL_LOGIC_DUPLICATION);
}

// An unsupported family counts as success, since nothing was asked of it that failed.
bool FITCC_USER_ATOM_DUP::work()
{
    if (!is_family_supported())
        return true;
    DEBUG_PRINTF("Attempting to read DUPLICATE_ATOM ESF assignments.");
    // A name holds options of the variable only where an assignment of it reaches the name: a project without one has
    // nothing to duplicate, and its atoms' names need not be looked through.
    const CDB_ATOM_NETLIST& atoms = m_fitcc_env->get_atom_netlist()->nodes();
    // The scan stops at the first atom that answers false. That happens only when
    // prepare_for_first_assignment() refuses, so an assignment that cannot be followed does not
    // keep the later ones from being tried.
    const bool succeeded = !has_duplication_assignments() ||
                           std::all_of(atoms.begin(), atoms.end(),
                                       [&](const CDB_ATOM_NODE* atom) { return process_assignments_to(atom); });

    DEBUG_PRINTF("Manual Logic Duplication duplicated %d atom(s)", m_num_duplicated);
    if (cfg_is_on("fitcc_dump_post_manual_logic_duplication_constraints"))
        m_fitcc_design->dump_user_location_constraints("fitcc_post_manual_logic_duplicaton_constraints.echo");
    return succeeded;
}

bool FITCC_USER_ATOM_DUP::has_duplication_assignments() const
{
    return std::ranges::any_of(m_fitcc_env->get_cap()->get_all_assignments(), [](const HDB_ASSIGNMENT* assignment) {
        return assignment->get_acf_type() == ACF_DUPLICATE_ATOM;
    });
}

// Looks at one atom as the target: gathers the options on its outputs, drops those whose source
// does not feed it, and passes the rest on one by one.
bool FITCC_USER_ATOM_DUP::process_assignments_to(const CDB_ATOM_NODE* atom)
{
    // Few atoms are to be duplicated, so the names of the sources are found only for those, before any copy is made.
    std::optional<std::vector<const HDB_INSTANCE_NAME*>> source_names;
    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        // Reading does not mark the assignments, so that one that is not followed is reported as ignored.
        std::vector<HDB_OPTION*> options =
            HDB_OPTION::get_multi_options(output->get_instance_name(), ACF_DUPLICATE_ATOM, false);
        if (options.empty())
            continue;
        // Filled at most once for the atom, so the list keeps describing the inputs as they were
        // before its first request. A source that a copy has since replaced still passes the
        // filter below, and process_assignment() then finds that it no longer drives the target.
        if (!source_names)
            source_names = names_of_sources(atom);
        // Options whose source does not resolve to an instance name move to the front, and both
        // groups keep their own order. The order matters, because an earlier request can change
        // what drives the target for a later one.
        std::ranges::stable_partition(options, std::not_fn(&HDB_OPTION::cast_source_to_iname));
        for (const HDB_OPTION* option : options) {
            const HDB_INSTANCE_NAME* source = option->cast_source_to_iname();
            // If a and b feed the atom, an option from c is passed over here without a message and
            // stays unmarked. An option with no instance name as its source cannot be filtered
            // this way and goes on with its source string.
            if (source && std::ranges::find(*source_names, source) == source_names->end())
                continue;
            HDB_ASSIGNMENT* assignment = option->get_assignment();
            if (!process_assignment(source ? source->get_short_hpath() : assignment->get_source_str(), output,
                                    assignment))
                return false;
        }
    }
    return true;
}

// Does the costly work that is wanted only once an assignment is really met. A false answer ends
// the whole run.
bool FITCC_USER_ATOM_DUP::prepare_for_first_assignment()
{
    if (!m_fitcc_env->tdc_is_on()) {
        DEBUG_PRINTF("Cannot perform Manual Logic Duplication when TDC is off.");
        WFITCC_FITCC_CANNOT_RUN_USER_ATOM_DUP_WHEN_TDC_IS_OFF.post();
        return false;
    }
    // Must come before the first lookup, as process_assignment() treats a name missing from the
    // map as an invalid source.
    populate_string_to_oterm_map();
    const FITCC_TDC_UTILITY* tdc_utility = m_fitcc_env->get_tdc_utility_or_create_if_necessary();
    INTERNAL_ASSERT_TEXT(tdc_utility, "m_tdc_utility");
    // The legality checker is brought up to date with the timing utility before either engine asks
    // whether an atom may be changed.
    m_fitcc_env->get_atom_mod_drc()->refresh_if_necessary(tdc_utility);
    return true;
}

// Resolves the names and picks the engine. It answers false only when the preparation fails; a bad
// source, a missing path or a refused copy lets the next assignment proceed.
bool FITCC_USER_ATOM_DUP::process_assignment(const std::string& source_name, const CDB_ATOM_OTERM* target_oterm,
                                             HDB_ASSIGNMENT* assign)
{
    // The flag is cleared before the preparation runs, so the preparation is tried once whatever
    // its outcome.
    if (std::exchange(m_first_assignment, false) && !prepare_for_first_assignment())
        return false;

    const std::string target_path = target_oterm->get_string_hpath();
    if (m_show_all_debug_msgs)
        DEBUG_PRINTF("Checking assignment %s (%s) -> %s (%s) : DUPLICATE_ATOM = %s", assign->get_source_str().c_str(),
                     source_name.c_str(), assign->get_target_str().c_str(), target_path.c_str(),
                     assign->get_value_str().c_str());

    // There are two separate questions here: whether an output of this name exists at all, and,
    // further down, whether it feeds this target. They lead to different warnings.
    const CDB_ATOM_OTERM* named_source = get_string_to_oterm_map(source_name);
    if (!named_source) {
        DEBUG_PRINTF("Invalid source atom %s", source_name.c_str());
        WFITCC_FITCC_USER_ATOM_DUP_INVALID_SOURCE.post(source_name);
        return true;
    }

    CDB_ATOM_NODE* target = target_oterm->get_my_node();
    const REQUEST request{assign, get_source_oterm(target, source_name), source_name, target, target_path};
    if (!request.source) {
        // A wildcard pairs many nodes that have nothing to do with each other.
        if (assign->get_source_str() == source_name && assign->get_target_str() == target_path) {
            DEBUG_PRINTF("No path exists between %s and %s", source_name.c_str(), target_path.c_str());
            warn(WFITCC_FITCC_USER_ATOM_DUP_NO_PATH_EXISTS(source_name, target_path), named_source->get_my_node());
        }
        return true;
    }

    show_connections("Checking source connections (before)", request.source_atom());
    // A null driver means that the target was not given a copy, so nothing is recorded or counted.
    if (CDB_ATOM_OTERM* driver = m_amu ? perform_duplication_new_api(request) : perform_duplication(request))
        record_duplication(request, driver);
    return true;
}

// Runs for a reused copy as well as a new one, so the count is of requests carried out, not of
// atoms created.
void FITCC_USER_ATOM_DUP::record_duplication(const REQUEST& request, CDB_ATOM_OTERM* driver)
{
    show_connections("Checking old source connections(after)", request.source_atom());
    show_connections("Checking new source connections", driver->get_my_node());

    // An entry for the source's own root would close a cycle.
    const std::string name = driver->get_string_hpath();
    // A name that is its own root has no origin entered yet. Suppose r_dup came from r and a
    // request now moves a target from r_dup to r: the root of r is r, but so is the root of r_dup,
    // and no entry is made. An entry would give r, r_dup, r, and get_root_created_from_name()
    // would never end.
    if (get_root_created_from_name(name) == name && name != get_root_created_from_name(request.source_name)) {
        DEBUG_PRINTF("Adding new node to created from map");
        m_fitcc_env->get_atom_netlist()->add_new_atom_to_created_from_map(name, request.source_name);
    }
    // Done here only when the design made the copy, as no utility is then involved.
    if (!m_amu)
        m_fitcc_env->get_atom_mod_drc()->update_atom_mod_info_for_duplicated_atom(driver->get_my_node(),
                                                                                  request.source_atom());
    ++m_num_duplicated;
}

// The engine without the utility. It must itself connect the copy, insert it in the design and
// file its report row. Permission is asked even when an existing copy would do.
CDB_ATOM_OTERM* FITCC_USER_ATOM_DUP::perform_duplication(const REQUEST& request)
{
    const bool is_allowed = may_modify(request, [&] {
        return m_fitcc_env->get_atom_mod_drc()->atom_mod_allowed_for_operation(
            request.source, AMM_OP_MANUAL_DUPLICATION, "Manual Logic Duplication");
    });
    if (!is_allowed)
        return nullptr;
    // Marked only after permission is given, so a refused assignment keeps its unmarked state.
    request.assignment->set_flag(HDB_ASSIGNMENT::VISITED);
    // The fan-outs are counted while the target still hangs on the source.
    warn_of_single_fanout(request);
    if (CDB_ATOM_OTERM* existing = get_string_to_oterm_map(request.copy_name()))
        return connect_to_existing_copy(request, existing);

    // The copy's output is found by the port type of the source's output, so that the target moves
    // to the matching port of an atom with several.
    const DB_OUTPUT_PORT_TYPE port = request.source->get_any_usage_as();
    HDB_INSTANCE_NAME* name = create_copy_name(request);
    CDB_ATOM_NODE* copy =
        name ? m_fitcc_design->duplicate_oterm(request.source_atom(), port, name, false, false) : nullptr;
    CDB_ATOM_OTERM* driver = copy ? copy->get_output_term_by_type(port) : nullptr;
    if (!driver)
        return nullptr;
    m_fitcc_design->connect_oterm_based_on_path(request.source, request.target, driver);
    m_fitcc_design->insert_atom(copy, true);
    // A later request for the same name finds this driver and connects to it instead of making a
    // second copy.
    set_string_to_oterm_map(request.copy_name(), driver);
    file_row(request.source, driver);
    return driver;
}

// The utility's callback enters the copy in the design and files its row.
CDB_ATOM_OTERM* FITCC_USER_ATOM_DUP::perform_duplication_new_api(const REQUEST& request)
{
    // An existing copy is used before any permission test, since the source atom need not be
    // duplicated again.
    if (CDB_ATOM_OTERM* existing = get_string_to_oterm_map(request.copy_name())) {
        request.assignment->set_flag(HDB_ASSIGNMENT::VISITED);
        return connect_to_existing_copy(request, existing);
    }

    const bool is_allowed = may_modify(request, [&] {
        // A trial run: with check-only on, the utility is asked whether it would duplicate the
        // atom. The mode must be off again before the real call below, which has to produce a
        // copy.
        m_amu->set_check_only(true);
        const bool would_duplicate = m_amu->duplicate_atom(request.source_atom(), nullptr);
        m_amu->set_check_only(false);
        return would_duplicate;
    });
    if (!is_allowed)
        return nullptr;
    request.assignment->set_flag(HDB_ASSIGNMENT::VISITED);

    HDB_INSTANCE_NAME* name = create_copy_name(request);
    CDB_ATOM_NODE* copy = nullptr;
    // Both the answer and the pointer are checked, because the copy is dereferenced straight
    // after.
    if (!name || !m_amu->duplicate_atom(request.source_atom(), &copy, name) || !copy)
        return nullptr;
    CDB_ATOM_OTERM* driver = copy->get_output_term_by_type(request.source->get_any_usage_as());
    if (!driver)
        return nullptr;
    m_amu->move_fanouts(request.source, driver, request.target);
    set_string_to_oterm_map(request.copy_name(), driver);
    warn_of_single_fanout(request);
    return driver;
}

// Only a relative of the source is sure to carry the same signal.
CDB_ATOM_OTERM* FITCC_USER_ATOM_DUP::connect_to_existing_copy(const REQUEST& request, CDB_ATOM_OTERM* existing)
{
    // The map also holds outputs that were in the netlist from the start, so a name match alone
    // does not show that the two are related. If reg_dup came from reg, both roots are reg and the
    // move is allowed; an unrelated output is its own root, and the request ends with a warning.
    const std::string copy_name = request.copy_name();
    const std::string source_root = get_root_created_from_name(request.source_name);
    const std::string copy_root = get_root_created_from_name(copy_name);
    if (source_root != copy_root) {
        DEBUG_PRINTF("Root source name %s, root value name %s", source_root.c_str(), copy_root.c_str());
        DEBUG_PRINTF("Creating possible illegal path between %s and %s", copy_name.c_str(),
                     request.target_path.c_str());
        warn(WFITCC_FITCC_USER_ATOM_DUP_POSSIBLE_ILLEGAL_PATH(copy_name, request.target_path), existing->get_my_node());
        return nullptr;
    }
    // When the value names the source itself, the target is already connected as asked. Nothing
    // moves, yet the output is returned and the request counts as carried out.
    if (existing != request.source) {
        m_fitcc_design->connect_oterm_based_on_path(request.source, request.target, existing);
        m_fitcc_env->indicate_that_atom_netlist_is_modified(request.target->get_id(), false);
    }
    return existing;
}

// The answer for the last source atom stands, whatever has been done to the atom since.
bool FITCC_USER_ATOM_DUP::may_modify(const REQUEST& request, const std::function<bool()>& test)
{
    if (m_show_all_debug_msgs) {
        DEBUG_PRINTF("Changing assignment value to %s", request.copy_name().c_str());
        DEBUG_PRINTF("Calling FITCC_ATOM_MOD_DRC(%s)", request.source_name.c_str());
    }
    const int atom_id = request.source_atom()->get_id();
    // The stored id is empty at first and compares unequal to any number, so the first request
    // always tests. Three requests in a row for atom 12 test once; the sequence 12, 15, 12 tests
    // three times, as only the last answer is kept.
    if (std::exchange(m_last_tested_atom_id, atom_id) != atom_id)
        m_last_test_allowed = test();
    if (!m_last_test_allowed)
        DEBUG_PRINTF("Cannot touch atom %s", request.source_name.c_str());
    return m_last_test_allowed;
}

// Null for a value that ends in a bar.
HDB_INSTANCE_NAME* FITCC_USER_ATOM_DUP::create_copy_name(const REQUEST& request) const
{
    if (request.leaf().empty())
        return nullptr;
    DEBUG_PRINTF("Duplicating atom %s", request.source_name.c_str());
    // A name already present in the hierarchy is reused. Otherwise one is created under the
    // source's parent, in line with the path that copy_name() builds.
    HDB_INSTANCE_NAME* name = m_fitcc_env->get_cap()->get_rooted_at()->find_in_descendants(request.copy_name());
    if (!name)
        name = HDB_INSTANCE_NAME::create_name(request.source->get_instance_name()->get_parent(), request.leaf(),
                                              HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
    DEBUG_PRINTF("Calling FITCC_DESIGN::duplicate_oterm(%s, %s, %s)", request.source_name.c_str(),
                 request.target_path.c_str(), request.copy_name().c_str());
    return name;
}

// Both ports are read from the source, because the copy's output was selected by that same type.
void FITCC_USER_ATOM_DUP::file_row(const CDB_ATOM_OTERM* source, const CDB_ATOM_OTERM* copy)
{
    FITCC_RDB_NETLIST_MOD row(source->get_instance_name(), source->get_my_node()->get_wysiwyg_type(),
                              FITCC_RDB_DUPLICATED);
    row.set_output_port(source->get_any_usage_as());
    row.set_dest_node(copy->get_instance_name());
    row.set_dest_wys_type(copy->get_my_node()->get_wysiwyg_type());
    row.set_dest_output_port(source->get_any_usage_as());
    m_rdb_table.add_netlist_modification(row);
}

void FITCC_USER_ATOM_DUP::warn_of_single_fanout(const REQUEST& request) const
{
    // The count covers the outputs of the whole atom, not just the one that feeds the target.
    if (get_number_of_fanouts(request.source_atom()) != 1)
        return;
    DEBUG_PRINTF("Source atom only has one fanout %s", request.source_name.c_str());
    warn(WFITCC_FITCC_USER_ATOM_DUP_ONLY_ONE_FANOUT(request.source_name), request.source_atom());
}

void FITCC_USER_ATOM_DUP::warn(MSG_PTR warning, const CDB_ATOM_NODE* atom) const
{
    FITCC_MSGR msgr(m_fitcc_env);
    msgr.add_msg(std::move(warning), atom);
    msgr.post();
}

void FITCC_USER_ATOM_DUP::show_connections(const char* title, const CDB_ATOM_NODE* atom_node) const
{
    if (!m_show_connections)
        return;
    DEBUG_PRINTF("%s", title);
    const std::string path = atom_node->get_string_hpath();
    for (const CDB_ATOM_ITERM* input : atom_node->iterms())
        if (input->get_source())
            DEBUG_PRINTF("%s -> %s", input->get_source()->get_string_hpath().c_str(), path.c_str());
    for (const CDB_ATOM_OTERM* output : atom_node->oterms())
        for (const CDB_ATOM_ITERM* fanout : output->fanouts())
            DEBUG_PRINTF("%s -> %s", path.c_str(), fanout->get_my_node()->get_string_hpath().c_str());
}

// Outputs without an instance name are left out and so cannot be named as a source or be taken for
// an existing copy.
void FITCC_USER_ATOM_DUP::populate_string_to_oterm_map()
{
    for (const CDB_ATOM_NODE* atom : m_fitcc_env->get_atom_netlist()->nodes())
        for (CDB_ATOM_OTERM* output : atom->oterms())
            if (output->get_instance_name())
                set_string_to_oterm_map(output->get_string_hpath(), output);
}

void FITCC_USER_ATOM_DUP::set_string_to_oterm_map(const std::string& name, CDB_ATOM_OTERM* atom_oterm)
{
    // The first output entered under a name stays; a later one with the same name changes nothing.
    m_string_to_oterm_map.try_emplace(name, atom_oterm);
}

CDB_ATOM_OTERM* FITCC_USER_ATOM_DUP::get_string_to_oterm_map(const std::string& name) const
{
    const auto found = m_string_to_oterm_map.find(name);
    return found == m_string_to_oterm_map.end() ? nullptr : found->second;
}

// Follows the origins until a name has none: with c from b and b from a, the answer for c is a.
// The walk ends only if the entries form no cycle, which the test in record_duplication() guards.
std::string FITCC_USER_ATOM_DUP::get_root_created_from_name(std::string name) const
{
    for (std::string origin; m_fitcc_env->get_atom_netlist()->get_created_from_name(name, &origin);)
        name = origin;
    return name;
}

// Returns the first driven input's source whose path equals the name, or null. It reads the
// present connections, so earlier moves of this target show in the answer.
CDB_ATOM_OTERM* FITCC_USER_ATOM_DUP::get_source_oterm(const CDB_ATOM_NODE* atom_node, const std::string& name)
{
    for (const CDB_ATOM_ITERM* input : atom_node->iterms())
        if (input->get_source() && input->get_source()->get_string_hpath() == name)
            return input->get_source();
    return nullptr;
}

// An atom whose two outputs feed 2 and 1 inputs answers 3.
int FITCC_USER_ATOM_DUP::get_number_of_fanouts(const CDB_ATOM_NODE* atom)
{
    int count = 0;
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        count += output->get_number_of_fanout();
    return count;
}
