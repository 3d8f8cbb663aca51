/*
 * Collects the fitter's netlist changes and publishes them as a report table. Rows enter through
 * add_netlist_modification, which fills in a missing reason from a stack and a missing operation
 * from the current one, then either folds the row into the latest row of the same node or stores
 * it. Storage is ordered by node name. On flush the rows are written to the results folder,
 * replayed in the order of their creation into the keypoints database if one is open, and then
 * discarded. The destructor flushes too, and expects every pushed reason to have been popped.
 */
#include "fitter/fitcc/reports/fitcc_rdb_table.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/expert/fitcc_regtest_values.h"
#include "fitter/fitcc/reports/fitcc_kpt_utility.h"
#include "fitter/fitcc/reports/fitcc_results_folder.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_action_point.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"

namespace {

// Indexed by operation, so the order must match the enumeration. The size check below catches a
// missing or surplus text but not two swapped ones.
constexpr const char* k_operation_texts[] = {
    "No Table",
    RDB_OE_DUPLICATION,
    RDB_PHYSICAL_SYNTHESIS,
    RDB_REGISTER_PACKING,
    RDB_LCELL_INSERTION_LOGIC_DUPLICATION,
    RDB_PLACEMENT,
    RDB_MANUAL_LOGIC_DUPLICATION,
    RDB_IO_REGISTER_OPTIMIZATION,
    "Brackwen",
    "Power Optimization",
    RDB_PLL_MERGING,
    "Invalid Table",
};
static_assert(std::size(k_operation_texts) == FITCC_MAX_TABLE + 1);

// Indexed by action. Different actions can share a text, as "modified" shows, so the text in a
// report does not identify the action.
constexpr const char* k_action_texts[] = {
    RDB_MODIFIED_ACTION,
    RDB_CREATED_ACTION,
    RDB_DELETED_ACTION,
    RDB_MODIFIED_ACTION,
    RDB_DUPLICATED_ACTION,
    RDB_INVERTED_ACTION,
    RDB_PACKED_REGISTER_ACTION,
    RDB_RETIMED_REGISTER_ACTION,
    RDB_PIPELINED_ASYNCHRONOUS_SIGNAL_ACTION,
    RDB_MERGED_REGISTER_ACTION,
    RDB_GLITCH_ABSORB_PIPELINE_ACTION,
    RDB_MERGED_PLL_ACTION,
    RDB_MERGED_ACTION,
    "",
};
static_assert(std::size(k_action_texts) == FITCC_RDB_MAX_ACTION + 1);

// Indexed by reason. The "Invalid reason" in the middle holds a position: without it each later
// text would move to the wrong reason.
constexpr const char* k_reason_texts[] = {
    "No reason",
    RDB_LOCATION_ASSIGNMENT_REASON,
    RDB_FAST_INPUT_REGISTER_ASSIGNMENT_REASON,
    RDB_FAST_OUTPUT_REGISTER_ASSIGNMENT_REASON,
    RDB_FAST_OUTPUT_ENABLE_REGISTER_ASSIGNMENT_REASON,
    RDB_FAST_OCT_REGISTER_ASSIGNMENT_REASON,
    RDB_TIMING_OPTIMIZATION_REASON,
    RDB_ROUTABILITY_OPTIMIZATION_REASON,
    RDB_CARRY_CHAIN_LEGALIZATION_REASON,
    RDB_MANUAL_LOGIC_DUP_ASSIGNMENT_REASON,
    "Brackwen register pipelining",
    "Invalid reason",
    RDB_MIGRATION_REASON,
    "Power reduction",
    "PLL Source Synchronous assignment",
    "Area optimization",
    RDB_PLL_USAGE_OPTIMIZATION_REASON,
    RDB_FITTER_PERIPHERY_PLACEMENT_REASON,
    "Invalid reason",
};
static_assert(std::size(k_reason_texts) == FITCC_RDB_MAX_REASON + 1);

enum class SURVIVOR { NEITHER, PREVIOUS_ROW, NEW_ROW };

// Says what remains when a row arrives for a node whose latest row is already stored. Created then
// deleted leaves nothing, modified then deleted leaves only the deletion, and created then
// modified leaves only the creation.
struct REWRITE_RULE {
    FITCC_RDB_TABLE_ACTION_ENUM previous;
    FITCC_RDB_TABLE_ACTION_ENUM next;
    SURVIVOR survivor;
};

// Any other two rows of one node both stay. Retiming and pipelining create the node that they name.
constexpr REWRITE_RULE k_rewrite_rules[] = {
    {FITCC_RDB_CREATED, FITCC_RDB_DELETED, SURVIVOR::NEITHER},
    {FITCC_RDB_RETIMED_REGISTER, FITCC_RDB_DELETED, SURVIVOR::NEITHER},
    {FITCC_RDB_PIPELINED_ASYNCHRONOUS_SIGNAL, FITCC_RDB_DELETED, SURVIVOR::NEITHER},
    {FITCC_RDB_DELETED, FITCC_RDB_DELETED, SURVIVOR::NEW_ROW},
    {FITCC_RDB_MODIFIED, FITCC_RDB_DELETED, SURVIVOR::NEW_ROW},
    {FITCC_RDB_CREATED, FITCC_RDB_MODIFIED, SURVIVOR::PREVIOUS_ROW},
    {FITCC_RDB_MODIFIED, FITCC_RDB_MODIFIED, SURVIVOR::PREVIOUS_ROW},
    {FITCC_RDB_RETIMED_REGISTER, FITCC_RDB_MODIFIED, SURVIVOR::PREVIOUS_ROW},
    {FITCC_RDB_PIPELINED_ASYNCHRONOUS_SIGNAL, FITCC_RDB_MODIFIED, SURVIVOR::PREVIOUS_ROW},
    {FITCC_RDB_INVERTED, FITCC_RDB_MODIFIED, SURVIVOR::NEW_ROW},
};

// Used for both filing and lookup, so that get_rdb_table searches for the very name that flush
// gave.
std::string get_table_name(const RDB_FOLDER_OBJECT* folder)
{
    return folder->get_name() + " " + RDB_NETLIST_OPTIMIZATIONS;
}

// A name in the report must outlive the fit, also when its atom did not.
RDB_TABLE_ELEMENT make_name_cell(HDB_INSTANCE_NAME* name)
{
    if (name)
        name->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::POST_FITTING);
    return RDB_TABLE_INAME_ELEMENT(name);
}

// The check must come first, because action, operation and reason index the text arrays. The nine
// cells follow the heading row in flush, and the two have to change together. An indented row uses
// the short path as plain text, so that spaces can be put in front of it.
RDB_ROW make_report_row(const FITCC_RDB_NETLIST_MOD& mod)
{
    mod.check_is_complete();
    const unsigned indent = mod.get_indent_size();
    return {indent > 0 ? RDB_TABLE_ELEMENT(std::string(indent, ' ') + mod.get_node_name()->get_short_hpath())
                       : make_name_cell(mod.get_node_name()),
            k_action_texts[mod.get_action()],
            k_operation_texts[mod.get_operation()],
            k_reason_texts[mod.get_reason()],
            mod.get_port_str(),
            mod.get_miu_source_oport_inst_name(),
            make_name_cell(mod.get_dest_node_name()),
            mod.get_dest_port_str(),
            mod.get_miu_dest_oport_inst_name()};
}

} // namespace

FITCC_RDB_TABLE::FITCC_RDB_TABLE(const FITCC_ENV* env) : m_env(env)
{
    // The rows must exist before the exercises below. Those end in a flush that discards the
    // container, and the next added row sets it up again.
    set_up_report_table();

    // Only the first table of a run exercises the rules (a test program starts a run for each test).
    static std::uint64_t s_exercised_run = 0;
    const std::uint64_t run = cfg_read_once_generation();
    // The exchange is evaluated first, so the run counts as seen even outside regression test
    // mode.
    if (std::exchange(s_exercised_run, run) == run || !tst_is_regtest_mode())
        return;
    if (const std::string path = fitcc_tst_get_general_value("FITCC_RDB_TABLE_TEST_NAME"); !path.empty()) {
        DEBUG_PRINTF("fitcc_rdb_table_regtest_exercises begin");
        exercise_rewrite_rules(path);
        DEBUG_PRINTF("fitcc_rdb_table_regtest_exercises end");
    }
}

// Rows still pending are filed before the check that pushes and pops were balanced.
FITCC_RDB_TABLE::~FITCC_RDB_TABLE()
{
    flush();
    INTERNAL_ASSERT(m_reasons.size() == 0);
}

void FITCC_RDB_TABLE::set_up_report_table()
{
    DEBUG_PRINTF("Setting up the report table!");
    m_netlist_mods.emplace();
}

// Reasons nest: the latest one applies until it is popped, and then the one below it applies
// again.
void FITCC_RDB_TABLE::push_reason(FITCC_RDB_TABLE_REASON_ENUM reason)
{
    INTERNAL_ASSERT(FITCC_RDB_NO_REASON < reason && reason < FITCC_RDB_MAX_REASON);
    m_reasons.push_back(reason);
}

void FITCC_RDB_TABLE::pop_reason()
{
    INTERNAL_ASSERT(m_reasons.size() > 0);
    m_reasons.pop_back();
}

// Called only for rows that bring no reason of their own, so the stack may be empty while others
// are added.
FITCC_RDB_TABLE_REASON_ENUM FITCC_RDB_TABLE::get_current_reason() const
{
    INTERNAL_ASSERT_TEXT(
        !m_reasons.empty(),
        "Someone forgot to set a reason and possibly operationfor FITCC_RDB_TABLE, e.g. like SPR 147306");
    return m_reasons.back();
}

// Works on a copy, because the caller's row is constant and may lack a reason or an operation.
// Values that the row already has win over the table's current ones.
void FITCC_RDB_TABLE::add_netlist_modification(const FITCC_RDB_NETLIST_MOD& row)
{
    // clear leaves no container behind, so the first row after a flush creates a new one.
    if (!m_netlist_mods)
        set_up_report_table();

    FITCC_RDB_NETLIST_MOD netlist_mod = row;
    if (netlist_mod.get_reason() == FITCC_RDB_NO_REASON)
        netlist_mod.set_reason(get_current_reason());
    if (netlist_mod.get_operation() == FITCC_NO_TABLE)
        netlist_mod.set_operation(m_current_operation);
    // Fails when neither the row nor the table has an operation, for instance when a row without
    // one is added right after a flush.
    INTERNAL_ASSERT(netlist_mod.get_operation() > FITCC_NO_TABLE && netlist_mod.get_operation() < FITCC_MAX_TABLE);

    if (!fold_into_previous_row(netlist_mod))
        m_netlist_mods->insert(std::move(netlist_mod));
}

// True when nothing of the new row is left to add.
bool FITCC_RDB_TABLE::fold_into_previous_row(const FITCC_RDB_NETLIST_MOD& netlist_mod)
{
    // A newly built row has the highest index, so its place is just behind the stored rows of the
    // same node, and the element before that place is the node's latest row. With indexes 4 and 9
    // stored, a row with index 12 is compared with 9 only.
    const auto place = m_netlist_mods->lower_bound(netlist_mod);
    if (place == m_netlist_mods->begin())
        return false;
    const auto previous = std::prev(place);
    // The neighbour may belong to another node whose name sorts earlier.
    if (previous->get_node_name_id() != netlist_mod.get_node_name_id())
        return false;

    for (const REWRITE_RULE& rule : k_rewrite_rules) {
        if (rule.previous != previous->get_action() || rule.next != netlist_mod.get_action())
            continue;
        if (rule.survivor != SURVIVOR::PREVIOUS_ROW)
            m_netlist_mods->erase(previous);
        // Depends on the rule alone, since the iterator may have just been erased. NEITHER erases
        // and returns true, so nothing is added; NEW_ROW erases and returns false, so the caller
        // inserts; PREVIOUS_ROW keeps the old row and returns true.
        return rule.survivor != SURVIVOR::NEW_ROW;
    }
    return false;
}

// Does nothing while no operation is current, so callers need not test for that themselves.
// Otherwise the atom must not be null.
void FITCC_RDB_TABLE::place_this_atom_in_fitcc_rdb_table(const CDB_ATOM_NODE* atom, FITCC_RDB_TABLE_ACTION_ENUM action)
{
    if (m_current_operation == FITCC_NO_TABLE)
        return;
    INTERNAL_ASSERT(atom);
    static const CFG_READ_ONCE<bool> s_use_atom_name("fitcc_rdb_table_use_atom_instance_name");
    const HDB_INSTANCE_NAME* name = s_use_atom_name ? atom->get_instance_name() : fitcc_get_report_name(atom);
    add_netlist_modification({name, atom->get_wysiwyg_type(), action});
}

// The reasons stay on their stack, because a scope that pushed one may still be open and will pop
// it. The operation is dropped, so it has to be set again before atoms are placed.
void FITCC_RDB_TABLE::clear()
{
    m_netlist_mods.reset();
    m_current_operation = FITCC_NO_TABLE;
}

// By name, except that the rows of merged PLLs fill their places in the order in which they were built: each PLL is
// followed by its indented outputs.
std::vector<const FITCC_RDB_NETLIST_MOD*> FITCC_RDB_TABLE::get_rows_in_report_order() const
{
    // These pointers refer to the stored rows and last only until clear.
    std::vector<const FITCC_RDB_NETLIST_MOD*> rows;
    std::vector<const FITCC_RDB_NETLIST_MOD*> pll_rows;
    for (const FITCC_RDB_NETLIST_MOD& row : *m_netlist_mods) {
        rows.push_back(&row);
        if (row.get_action() == FITCC_RDB_MERGED_PLL)
            pll_rows.push_back(&row);
    }
    // Suppose the rows by name are PLL row 7, a deletion and PLL row 5. The PLL rows sort to 5, 7
    // and refill the two PLL slots, giving 5, the deletion, 7. Both loops test the same action, so
    // there are as many rows as slots.
    std::ranges::sort(pll_rows, FITCC_RDB_NETLIST_MOD_CHRONO_COMPARATOR());

    auto next_pll_row = pll_rows.begin();
    for (const FITCC_RDB_NETLIST_MOD*& row : rows)
        if (row->get_action() == FITCC_RDB_MERGED_PLL)
            row = *next_pll_row++;
    return rows;
}

void FITCC_RDB_TABLE::flush()
{
    if (!table_has_data()) {
        DEBUG_PRINTF("fitcc RDB table has run, but not done anything!");
        // Even without rows this is needed, to drop the current operation.
        clear();
        return;
    }

    RDB_FOLDER_OBJECT* results_folder = fitcc_get_results_folder(m_env);
    auto table = rdb_create_table(get_table_name(results_folder));
    table->add_row({RDB_NODE_COL, RDB_ACTION_COL, RDB_OPERATION_COL, RDB_REASON_COL, RDB_NODE_PORT_COL,
                    RDB_NODE_PORT_INST_NAME_COL, RDB_DEST_NODE_COL, RDB_DEST_NODE_PORT_COL,
                    RDB_DEST_NODE_PORT_INST_NAME_COL});
    std::vector<const FITCC_RDB_NETLIST_MOD*> rows = get_rows_in_report_order();
    for (const FITCC_RDB_NETLIST_MOD* row : rows)
        table->add_row(make_report_row(*row));

    // The utility is fetched once per flush, so its register names are gathered at most once for
    // the whole batch.
    if (FITCC_KPT_UTILITY* keypoints = FITCC_KPT_UTILITY::get_kpt_utility()) {
        // Sorting in place is possible only now that the report rows have been made. The database
        // receives the changes in the order in which they were built, not by name.
        std::ranges::sort(rows, FITCC_RDB_NETLIST_MOD_CHRONO_COMPARATOR());
        for (const FITCC_RDB_NETLIST_MOD* row : rows)
            keypoints->add_netlist_mod(row);
    }
    rdb_add_or_merge_table(results_folder, std::move(table));
    // Has to come last, because the row pointers refer to what it destroys.
    clear();
}

// Finds only what has been flushed; rows still being collected are not in this table.
RDB_TABLE_OBJECT* FITCC_RDB_TABLE::get_rdb_table()
{
    RDB_FOLDER_OBJECT* results_folder = fitcc_get_results_folder(FITCC_ENV::get_env());
    return rdb_get_table_by_name(results_folder, get_table_name(results_folder), false);
}

// Files every action followed by a modification and by a deletion, for the regression harness to read in the report.
void FITCC_RDB_TABLE::exercise_rewrite_rules(const std::string& node_path)
{
    const HDB_INSTANCE_NAME* name = m_env->get_cap()->get_rooted_at()->find_in_descendants(node_path);
    if (!name) {
        DEBUG_PRINTF("fitcc_rdb_table_regtest_exercises %s does not exist", node_path.c_str());
        return;
    }
    constexpr e_FITCC_RDB_TABLE_LIST k_operations[] = {
        FITCC_REGISTER_PACKING_TABLE, FITCC_PHYSICAL_SYNTHESIS_TABLE,       FITCC_LCELL_INSERTION_TABLE,
        FITCC_PLACEMENT_TABLE,        FITCC_MANUAL_LOGIC_DUPLICATION_TABLE, FITCC_IO_REGISTER_OPTIMIZATION_TABLE};

    // The rows built below name no reason, so one must be on the stack. It is popped at the end to
    // satisfy the destructor.
    push_reason(FITCC_RDB_TIMING_OPTIMIZATION);
    std::size_t round = 0;
    for (const int second : {FITCC_RDB_MODIFIED, FITCC_RDB_DELETED}) {
        for (int first = FITCC_RDB_CREATED; first < FITCC_RDB_MAX_ACTION; ++first) {
            // Set anew in each round because flush clears it. The operations rotate: round 0 takes
            // the first of the six and round 7 the second.
            m_current_operation = k_operations[round++ % std::size(k_operations)];
            DEBUG_PRINTF("  Test rewrite rule under %s", k_operation_texts[m_current_operation]);
            for (const int action : {first, second}) {
                // The action is set afterwards, because there are no atoms to name in the row of a merged PLL.
                FITCC_RDB_NETLIST_MOD row(name, CDB_MAXIMUM_WYSIWYG_TYPE_ENUM, FITCC_RDB_MODIFIED);
                row.m_action = static_cast<FITCC_RDB_TABLE_ACTION_ENUM>(action);
                add_netlist_modification(row);
                DEBUG_PRINTF("      %s", k_action_texts[action]);
            }
            // All rounds use the same node, so without a flush here the first row of the next
            // round could fold into what this one left.
            flush();
        }
    }
    pop_reason();
}
