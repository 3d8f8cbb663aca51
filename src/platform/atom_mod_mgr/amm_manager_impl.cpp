/*
 * Decides which atoms and outputs an optimization may change, and keeps timing records of
 * connections that can be saved and read back. Protection is a set of reason bits for each output,
 * gathered from settings, clock loads, partition crossings and explicit marks; the atom's preserve
 * level is added when a query is made, and the operation then selects the reasons that count. A
 * build only schedules the walk over the outputs, which runs at the first query that needs stored
 * protection or at the first reported change to the netlist or names. Preserve levels and
 * connection records are stored in separate segments of an archive. One live manager serves the
 * program, while managers created from disk belong to their caller.
 */
#include "platform/atom_mod_mgr/amm_manager_impl.h"

#include "platform/base/debug_print.h"
#include "platform/base/developer_file.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_segment.h"
#include "platform/persist/pdb_streamed_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_short_paths.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

constexpr PDB_SEGMENT_INFO k_cache_segment{"atom preservation levels", ".amm", 1};
constexpr PDB_SEGMENT_INFO k_connection_segment{"connection records", ".amm_iterm", 1};

// These are also the only reasons that look_up_reasons_of_settings() can give, which lets them
// share a byte with the mark in the settings table.
constexpr AMM_REASON_SET k_asked_for_by_user = amm_reason_set({AMM_REASON_DONT_TOUCH, AMM_REASON_SYNTHESIS_PRESERVE});
// A preserved register, a clock driver, a partition crossing and a locked location are left out,
// so they do not stop the operations that use this set as their mask.
constexpr AMM_REASON_SET k_untouchable = amm_reason_set(
    {AMM_REASON_DONT_TOUCH, AMM_REASON_PLACEMENT_PRESERVED, AMM_REASON_ROUTING_PRESERVED, AMM_REASON_TILES_PRESERVED});

constexpr struct {
    e_AMM_PROTECTION_REASON reason;
    const char* text;
} k_reason_texts[] = {
    {AMM_REASON_DONT_TOUCH, "netlist optimizations are not allowed"},
    {AMM_REASON_SYNTHESIS_PRESERVE, "the register is preserved"},
    {AMM_REASON_DRIVES_CLOCK, "it drives a clock"},
    {AMM_REASON_PARTITION_BOUNDARY, "it feeds another partition"},
    {AMM_REASON_PLACEMENT_PRESERVED, "its placement is preserved"},
    {AMM_REASON_ROUTING_PRESERVED, "its routing is preserved"},
    {AMM_REASON_TILES_PRESERVED, "its power tiles are preserved"},
    {AMM_REASON_LOCKED_TO_LAB, "it is locked to a location"},
};

// The texts follow the order of the table, not that in which reasons were found: a clock driver
// that also crosses a boundary gives "it drives a clock, it feeds another partition". A reason
// without a row adds no text.
std::string describe(AMM_REASON_SET reasons)
{
    std::vector<const char*> texts;
    for (const auto& row : k_reason_texts)
        if (reasons & amm_reason_set({row.reason}))
            texts.push_back(row.text);
    return fmt::format("{}", fmt::join(texts, ", "));
}

// The result is a mask for the reasons found. If an atom only drives a clock, the mask of a manual
// duplication leaves 0 and the change is allowed, while the default mask keeps the bit and the
// change is refused.
AMM_REASON_SET get_reasons_that_forbid(e_AMM_ATOM_MOD_OPS op)
{
    switch (op) {
    // What the user asks for by name is done unless the user has also forbidden it.
    case AMM_OP_MANUAL_DUPLICATION:
    case AMM_OP_CHANGE_ATOM_TYPE: return k_untouchable;
    // The atom itself stays where it is.
    case AMM_OP_INVERT_INPUT:
    case AMM_OP_BUFFER_INPUT: return ~amm_reason_set({AMM_REASON_LOCKED_TO_LAB});
    default: return ~AMM_REASON_SET{0};
    }
}

// Levels build on each other: preserved routing implies preserved placement, and the default case
// adds the tiles. The user's own requests are masked out there, since a level does not come from a
// setting.
AMM_REASON_SET get_reasons_of_level(e_AMM_ATOM_MOD_PRESERVE_LEVEL level)
{
    switch (level) {
    case AMM_PRESERVE_NOTHING: return 0;
    case AMM_PRESERVE_PLACEMENT: return amm_reason_set({AMM_REASON_PLACEMENT_PRESERVED});
    case AMM_PRESERVE_ROUTING: return amm_reason_set({AMM_REASON_PLACEMENT_PRESERVED, AMM_REASON_ROUTING_PRESERVED});
    default: return k_untouchable & ~k_asked_for_by_user;
    }
}

AMM_REASON_SET look_up_reasons_of_settings(const HDB_INSTANCE_NAME* name)
{
    AMM_REASON_SET reasons = 0;
    // A missing option is no objection; only an explicit AMM-relevant value of "never allow"
    // forbids optimization.
    const HDB_ENUM_OPTION* optimization = HDB_ENUM_OPTION::get_enum_option(name, ACF_NETLIST_OPTIMIZATION);
    if (optimization && optimization->get_value() == ACF_VALUE_NEVER_ALLOW)
        reasons |= amm_reason_set({AMM_REASON_DONT_TOUCH});
    if (HDB_BOOL_OPTION::is_on(name, ACF_PRESERVE_REGISTER))
        reasons |= amm_reason_set({AMM_REASON_SYNTHESIS_PRESERVE});
    return reasons;
}

// One clock load is enough, even among many data loads; an output without fanout drives no clock.
bool drives_clock(const CDB_ATOM_OTERM* oterm)
{
    return std::ranges::any_of(oterm->fanouts(), [](const CDB_ATOM_ITERM* load) {
        return load->is_used_as(DB_CLOCK) || load->is_used_as(DB_CLOCK0) || load->is_used_as(DB_CLOCK1);
    });
}

// Explains the objections to whoever asked to hear them, and answers no.
bool refuse(AMM_REASON_SET objections, const std::string& name, const char* request, AMM_REASON_SET* reasons,
            std::vector<MSG_PTR>* messages, bool verbose)
{
    // Reasons are added to what the caller already holds, so one set can collect the objections of
    // several requests; the caller has to initialize it.
    if (reasons)
        *reasons |= objections;
    // The text is put together only when someone will read it, as checks often run without a
    // listener.
    if (messages || verbose) {
        const std::string text = fmt::format("{} cannot modify node \"{}\": {}", request ? request : "The Fitter", name,
                                             describe(objections));
        if (verbose)
            DEBUG_PRINTF("%s", text.c_str());
        if (messages)
            messages->push_back(MSG_POST::make_text(MSG_POST_INFO, text));
    }
    return false;
}

// Compares each item with the first. An empty list agrees, because the predicate, and with it
// front(), is then never called.
template <class ITEM, class PROPERTY>
bool all_agree(const std::vector<ITEM>& items, const char* request, const char* what, PROPERTY property)
{
    const bool agree =
        std::ranges::all_of(items, [&](const ITEM& item) { return property(item) == property(items.front()); });
    if (!agree && request)
        DEBUG_PRINTF("%s: the nodes differ in their %s", request, what);
    return agree;
}

// Makes a text by which a later change of the inputs can be noticed, for example
// "3[0]=top|a;3[1]=1;" for port type 3 with a signal on index 0 and VCC on index 1. Unconnected
// inputs are left out, so connecting one changes the text too.
std::string describe_inputs(const CDB_ATOM_NODE* atom)
{
    std::string text;
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->is_connected())
            text += fmt::format("{}[{}]={};", static_cast<int>(iterm->get_port_type()), iterm->get_literal_index(),
                                iterm->get_source() ? iterm->get_source()->get_string_hpath()
                                : iterm->is_vcc()   ? "1"
                                                    : "0");
    return text;
}

PDB_ARCHIVE get_cache_archive(const char* name)
{
    return PDB_ARCHIVE(fmt::format("{}.{}", gen_get_db_dir_full_name(), name ? name : DBM_TYPE_CMP));
}

// The records describe a fit. The stage after synthesis has none of its own, and finds those of the last fit.
PDB_ARCHIVE get_connection_archive(const char* database_type)
{
    INTERNAL_ASSERT(database_type != nullptr);
    // The view makes the comparison below one of characters rather than of pointers.
    const std::string_view type = database_type;
    return get_cache_archive(type == DBM_TYPE_MAP ? DBM_TYPE_CMP : database_type);
}

} // namespace

// The mode must be set before a netlist is attached, because attach() derives the starting levels
// from it. Clearing the utilities ends the life of each pointer that create_utility() returned.
void AMM_MANAGER_IMPL::reset(e_AMM_MODE mode)
{
    m_mode = mode;
    m_utilities.clear();
    attach(nullptr, nullptr);
}

void AMM_MANAGER_IMPL::attach(CDB_ATOM_NETLIST* netlist, BPM_BOUNDARY_PORT_MANAGER* partitions)
{
    // This comes before the netlist is replaced: waiting marks point to outputs of the old
    // netlist, and the watches set up for it must be withdrawn.
    free_information();
    m_netlist = netlist;
    m_partitions = partitions;
    m_timing_is_off = false;
    m_dont_touch_inputs.clear();
    m_preserve_levels.clear();
    m_iterm_info.clear();
    m_settings_of_names.clear();
    if (!m_netlist)
        return;
    std::vector<AMM_PRESERVE_LEVELS::ENTRY> levels;
    levels.reserve(m_netlist->size());
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        levels.push_back({atom->get_id(), get_initial_preserve_level(atom)});
    m_preserve_levels.assign(std::move(levels));
}

// An atom that is not placed has nothing to preserve. For placed atoms a mode other than normal
// overrides the partitions; only in normal mode does the level of the atom's partition decide.
e_AMM_ATOM_MOD_PRESERVE_LEVEL AMM_MANAGER_IMPL::get_initial_preserve_level(const CDB_ATOM_NODE* atom) const
{
    if (!atom->is_placed())
        return AMM_PRESERVE_NOTHING;
    if (m_mode != AMM_MODE_NORMAL)
        return m_mode == AMM_MODE_PLACEMENT_ONLY ? AMM_PRESERVE_PLACEMENT : AMM_PRESERVE_ROUTING;
    const int partition = get_partition(atom);
    // An atom outside the partitions is treated as preserving the netlist only, which the default
    // case turns into AMM_PRESERVE_NOTHING. The test also keeps m_partitions from being
    // dereferenced when it is null, as get_partition() then returns BPM_OPEN.
    switch (partition == BPM_OPEN ? BPM_PRESERVE_NETLIST : m_partitions->get_partition(partition).level) {
    case BPM_PRESERVE_PLACEMENT:
    case BPM_PRESERVE_COMPATIBLE_PLACEMENT: return AMM_PRESERVE_PLACEMENT;
    case BPM_PRESERVE_ROUTING:
    case BPM_PRESERVE_COMPATIBLE_ROUTING: return AMM_PRESERVE_ROUTING;
    case BPM_PRESERVE_ROUTING_AND_TILES: return AMM_PRESERVE_TILES;
    default: return AMM_PRESERVE_NOTHING;
    }
}

int AMM_MANAGER_IMPL::get_partition(const CDB_ATOM_NODE* atom) const
{
    return m_partitions ? m_partitions->get_node_partition(atom) : BPM_OPEN;
}

void AMM_MANAGER_IMPL::inherit_partition(const CDB_ATOM_NODE* copy, const CDB_ATOM_NODE* original)
{
    // Assigning a partition can change which outputs cross a boundary, so waiting rules are
    // applied while the partitions are still as they were.
    apply_deferred_rules();
    if (const int partition = get_partition(original); partition != BPM_OPEN)
        m_partitions->set_node_partition(copy->get_id(), partition);
}

// An atom in no partition counts as different from one in a partition: a driver in partition 2
// with loads in partition 2 and in BPM_OPEN crosses a boundary. Without loads or without a
// partition manager, nothing does.
bool AMM_MANAGER_IMPL::crosses_partition_boundary(const CDB_ATOM_OTERM* oterm) const
{
    return m_partitions && std::ranges::any_of(oterm->fanouts(), [&](const CDB_ATOM_ITERM* load) {
               return get_partition(load->get_my_node()) != get_partition(oterm->get_my_node());
           });
}

// Remembers one byte for each name id, so that settings are not searched again for names shared by
// many queries. When the table has to grow, an id of 100 in a table of 100 entries makes it 200
// long, the larger of 101 and 200.
AMM_REASON_SET AMM_MANAGER_IMPL::get_reasons_of_settings(const HDB_INSTANCE_NAME* name) const
{
    static_assert(k_asked_for_by_user < k_settings_looked_up, "the reasons of settings fit below the mark");
    if (!name)
        return 0;
    // A new stamp means that settings may have changed, and since any name could be affected the
    // whole table is dropped.
    if (const std::uint64_t stamp = name->get_cap_inst()->get_settings_stamp(); stamp != m_settings_stamp) {
        m_settings_of_names.clear();
        m_settings_stamp = stamp;
    }
    // The names come in the order of their ids as the atoms are walked, so the table doubles rather than growing by
    // one for each name.
    if (name->get_id() >= m_settings_of_names.size())
        m_settings_of_names.resize(std::max<std::size_t>(name->get_id() + 1, 2 * m_settings_of_names.size()));
    // Zero means that the name has not been looked up. A name without reasons stores the mark
    // alone, which is not zero, so its empty answer is remembered as well; the mark is removed
    // before returning.
    std::uint8_t& known = m_settings_of_names[name->get_id()];
    if (!known)
        known = k_settings_looked_up | static_cast<std::uint8_t>(look_up_reasons_of_settings(name));
    return known & ~k_settings_looked_up;
}

AMM_REASON_SET AMM_MANAGER_IMPL::apply_rules(const CDB_ATOM_OTERM* oterm) const
{
    const HDB_INSTANCE_NAME* atom_name = oterm->get_my_node()->get_instance_name();
    return apply_rules(oterm, atom_name, get_reasons_of_settings(atom_name));
}

// Settings are looked up for every output, so the atom's own name and its settings come from the caller, and an output
// that bears that name is not looked up again.
AMM_REASON_SET AMM_MANAGER_IMPL::apply_rules(const CDB_ATOM_OTERM* oterm, const HDB_INSTANCE_NAME* atom_name,
                                             AMM_REASON_SET of_atom_name) const
{
    const HDB_INSTANCE_NAME* name = oterm->get_instance_name();
    AMM_REASON_SET reasons = of_atom_name;
    // A setting on either name protects the output, so the two sets are joined.
    if (name != atom_name)
        reasons |= get_reasons_of_settings(name);
    // Register preservation has no meaning for an output that is not registered, even if the
    // setting stands on the atom's name. This has to follow the joining above to cover both names.
    if (!oterm->is_registered())
        reasons &= ~amm_reason_set({AMM_REASON_SYNTHESIS_PRESERVE});
    // The clock rule needs a build that asked for timing rules, and set_timing_off() silences it
    // for the outputs examined afterwards.
    if (m_has_timing_rules && !m_timing_is_off && drives_clock(oterm))
        reasons |= amm_reason_set({AMM_REASON_DRIVES_CLOCK});
    if (crosses_partition_boundary(oterm))
        reasons |= amm_reason_set({AMM_REASON_PARTITION_BOUNDARY});
    return reasons;
}

// The entries of all atoms share one array, and those of one atom form a list linked by places.
// Places count from one, so place 1 is m_entries[0]. The second member of the result tells the
// caller that the entry is new and its rules are still to be applied.
AMM_MANAGER_IMPL::PROTECTION_ENTRY AMM_MANAGER_IMPL::PROTECTIONS::find_or_add(int atom_id, std::uint32_t port_and_index)
{
    std::uint32_t& first = m_first_of_atom[atom_id];
    for (std::uint32_t place = first; place != k_no_entry;) {
        ENTRY& entry = m_entries[place - 1];
        if (entry.port_and_index == port_and_index)
            return {entry.reasons, false};
        place = entry.next;
    }
    // The new entry's place is the size after insertion, which must still fit in 32 bits.
    INTERNAL_ASSERT(m_entries.size() < std::numeric_limits<std::uint32_t>::max());
    // New entries go to the front of the atom's list. With 9 entries stored and the atom's list
    // starting at place 4, the new one gets next = 4 and the list then starts at place 10.
    ENTRY& entry = m_entries.emplace_back(ENTRY{.port_and_index = port_and_index, .next = first});
    first = static_cast<std::uint32_t>(m_entries.size());
    return {entry.reasons, true};
}

void AMM_MANAGER_IMPL::PROTECTIONS::clear()
{
    m_first_of_atom.clear();
    m_entries.clear();
}

AMM_MANAGER_IMPL::PROTECTION_ENTRY AMM_MANAGER_IMPL::find_or_add_protection(const CDB_ATOM_OTERM* oterm)
{
    // The port type takes the upper 16 bits and the index the lower ones: port type 3 with index 5
    // gives 3 * 65536 + 5 = 196613. Two outputs of an atom stay distinct as long as the index is
    // below 65536.
    const std::uint32_t port_and_index =
        static_cast<std::uint32_t>(oterm->get_port_type()) << 16 | oterm->get_literal_index();
    return m_protection.find_or_add(oterm->get_my_node()->get_id(), port_and_index);
}

// Returns the set itself, so callers can add or remove reasons in place. An output created after
// the walk has its rules applied when it is first asked for; from then on the stored set is
// returned, even if its loads have changed meanwhile.
AMM_REASON_SET& AMM_MANAGER_IMPL::stored_protection(const CDB_ATOM_OTERM* oterm)
{
    apply_deferred_rules();
    const auto [reasons, is_new] = find_or_add_protection(oterm);
    if (is_new)
        reasons = apply_rules(oterm);
    return reasons;
}

void AMM_MANAGER_IMPL::set_timing_off()
{
    // Outputs that were waiting since the build still get their clock reasons; reversing these two
    // steps would lose them.
    apply_deferred_rules();
    m_timing_is_off = true;
}

// Discards earlier protection, unlike rebuild_incrementally(). The timing flag is set after
// free_information(), which clears it, and the rules are deferred before the custom rules run, so
// marks made by those wait along with the rest.
void AMM_MANAGER_IMPL::build(bool with_timing_rules)
{
    INTERNAL_ASSERT(m_netlist);
    free_information();
    m_has_timing_rules = with_timing_rules;
    m_is_valid = true;
    defer_rules();
    apply_custom_rules();
}

// Protection is only ever added, so what a copy inherited from its original stays.
void AMM_MANAGER_IMPL::rebuild_incrementally()
{
    INTERNAL_ASSERT(m_netlist);
    // Ends a pending deferral first, so that its marks are stored now and the walk it had
    // scheduled does not run again later.
    apply_deferred_rules();
    apply_rules_to_every_output();
    m_is_valid = true;
    apply_custom_rules();
}

void AMM_MANAGER_IMPL::apply_rules_to_every_output()
{
    m_protection.reserve(static_cast<std::size_t>(m_netlist->size()));
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const HDB_INSTANCE_NAME* atom_name = atom->get_instance_name();
        // Looked up once for the atom and passed on to each of its outputs.
        const AMM_REASON_SET of_atom_name = get_reasons_of_settings(atom_name);
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            find_or_add_protection(oterm).reasons |= apply_rules(oterm, atom_name, of_atom_name);
    }
}

void AMM_MANAGER_IMPL::apply_custom_rules()
{
    for (AMM_CUSTOM_RULE* rule : m_custom_rules)
        rule->process_atoms_with_lab_constraints(this);
}

// The flag makes queries run the walk, and the two watches make a change run it. Both are needed:
// without the watches, the rules would be applied to a netlist or names other than those the build
// was asked about.
void AMM_MANAGER_IMPL::defer_rules()
{
    m_rules_are_deferred = true;
    cdb_watch_next_netlist_change(&on_change_while_deferred, this);
    hdb_watch_next_naming_change(&on_change_while_deferred, this);
}

// A netlist is passed only when one is being destroyed. If it is the manager's own, its outputs
// are going away, so the walk is skipped and the marks that point to them are dropped; any other
// event applies the rules.
void AMM_MANAGER_IMPL::on_change_while_deferred(void* manager, const void* destroyed_netlist)
{
    auto* deferring = static_cast<AMM_MANAGER_IMPL*>(manager);
    if (destroyed_netlist && destroyed_netlist == deferring->m_netlist) {
        deferring->stop_deferring();
        deferring->m_deferred_marks.clear();
        return;
    }
    deferring->apply_deferred_rules();
}

// The walk comes first and the marks after it, in the order in which they were made, as when the build made them.
void AMM_MANAGER_IMPL::apply_deferred_rules()
{
    if (!m_rules_are_deferred)
        return;
    // The flag must be cleared before the marks are replayed. Otherwise mark_oterm() would put
    // them back in the waiting list instead of storing them.
    stop_deferring();
    apply_rules_to_every_output();
    // The marks are moved out of the member, which is left empty for the next build.
    for (const auto& [oterm, reason] : std::exchange(m_deferred_marks, {}))
        mark_oterm(oterm, reason);
}

// Leaves the waiting marks alone: the caller decides whether to replay them or drop them.
void AMM_MANAGER_IMPL::stop_deferring()
{
    m_rules_are_deferred = false;
    cdb_stop_watching_netlist_changes(this);
    hdb_stop_watching_naming_changes(this);
}

// Forgets protection only; preserve levels and connection records survive it, so a rebuild keeps
// them.
void AMM_MANAGER_IMPL::free_information()
{
    if (m_rules_are_deferred)
        stop_deferring();
    m_deferred_marks.clear();
    m_protection.clear();
    m_is_valid = m_has_timing_rules = false;
}

// Works out the boundary reason anew from the present partitions. It is taken away from an output
// before it is tested again, so one that no longer crosses loses it, while its other reasons stay.
// Before a build there is nothing to update.
void AMM_MANAGER_IMPL::update_partition_boundary_info()
{
    if (!m_is_valid)
        return;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            stored_protection(oterm) &= ~amm_reason_set({AMM_REASON_PARTITION_BOUNDARY});
            if (crosses_partition_boundary(oterm))
                mark_oterm(oterm, AMM_REASON_PARTITION_BOUNDARY);
        }
    }
}

// Outputs are paired by port type and index, and one without a counterpart gains nothing. The
// reasons are copied because the rules could not find them all on the copy: explicit marks belong
// to the original, and a fresh copy has no loads yet that would show a clock or a boundary.
void AMM_MANAGER_IMPL::note_duplicate(const CDB_ATOM_NODE* copy, const CDB_ATOM_NODE* original)
{
    for (const CDB_ATOM_OTERM* oterm : copy->oterms())
        if (const CDB_ATOM_OTERM* twin =
                original->get_output_term_by_type(oterm->get_port_type(), oterm->get_literal_index()))
            stored_protection(oterm) |= stored_protection(twin);
}

// A mark made while the rules wait is kept until they are applied; the output stands until then, as destroying it would
// change the netlist.
void AMM_MANAGER_IMPL::mark_oterm(const CDB_ATOM_OTERM* oterm, e_AMM_PROTECTION_REASON reason)
{
    if (m_rules_are_deferred) {
        m_deferred_marks.emplace_back(oterm, reason);
        return;
    }
    stored_protection(oterm) |= amm_reason_set({reason});
}

// The level is added here and not stored with the other reasons, so set_preserve_level() takes
// effect at the next query and a lowered level leaves no trace.
AMM_REASON_SET AMM_MANAGER_IMPL::get_protection(const CDB_ATOM_OTERM* oterm)
{
    return stored_protection(oterm) | get_reasons_of_level(get_preserve_level(oterm->get_my_node()->get_id()));
}

// One protected output protects the whole atom. An atom without outputs is protected by its level
// alone.
AMM_REASON_SET AMM_MANAGER_IMPL::get_atom_protection(const CDB_ATOM_NODE* atom)
{
    AMM_REASON_SET reasons = get_reasons_of_level(get_preserve_level(atom->get_id()));
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        reasons |= stored_protection(oterm);
    return reasons;
}

// The caller's reasons and messages are touched only on refusal. For instance, an atom that is
// merely locked to a location may have an input inverted, because that bit is masked out for
// AMM_OP_INVERT_INPUT, but is refused under the default mask.
bool AMM_MANAGER_IMPL::atom_mod_allowed(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_OPS op, const char* request,
                                        AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose)
{
    const AMM_REASON_SET objections = get_atom_protection(atom) & get_reasons_that_forbid(op);
    return objections == 0 || refuse(objections, atom->get_string_hpath(), request, reasons, messages, verbose);
}

// Judges this one output and the level of its atom, so it can allow a change where the check of
// the whole atom refuses because of a sibling output.
bool AMM_MANAGER_IMPL::atom_mod_allowed(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* request,
                                        AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose)
{
    const AMM_REASON_SET objections = get_protection(oterm) & get_reasons_that_forbid(op);
    return objections == 0 || refuse(objections, oterm->get_string_hpath(), request, reasons, messages, verbose);
}

bool AMM_MANAGER_IMPL::atoms_share_partition(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request)
{
    return all_agree(atoms, request, "partitions", [&](const CDB_ATOM_NODE* atom) { return get_partition(atom); });
}

// Only what the user asked for is compared; atoms that differ in clock loads, boundaries or
// preserved placement still agree.
bool AMM_MANAGER_IMPL::atoms_share_protection(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request)
{
    return all_agree(atoms, request, "protection",
                     [&](const CDB_ATOM_NODE* atom) { return get_atom_protection(atom) & k_asked_for_by_user; });
}

// The source alone would not do: inputs tied to VCC and to ground may both lack one, and two
// inputs on the same source differ if only one is inverted.
bool AMM_MANAGER_IMPL::iterms_share_source(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request)
{
    return all_agree(iterms, request, "signals", [](const CDB_ATOM_ITERM* iterm) {
        return std::tuple(iterm->get_source(), iterm->is_vcc(), iterm->is_gnd(), iterm->is_inverted());
    });
}

e_AMM_ATOM_MOD_PRESERVE_LEVEL AMM_MANAGER_IMPL::get_preserve_level(int atom_id) const
{
    return m_preserve_levels.get(atom_id);
}

void AMM_MANAGER_IMPL::set_preserve_level(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level)
{
    m_preserve_levels.set(atom_id, level);
}

// Adds the number of protected outputs to the counter, so a caller can sum over many atoms and has
// to start it at zero.
void AMM_MANAGER_IMPL::profile_atom(const CDB_ATOM_NODE* atom, int* num_protected)
{
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        *num_protected += get_protection(oterm) != 0;
}

// Takes the snapshot that verify_dont_touch_atoms() compares with later. Atoms are kept by id
// rather than by pointer, so that one deleted in between can be reported.
void AMM_MANAGER_IMPL::record_dont_touch_atoms()
{
    m_dont_touch_inputs.clear();
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        if (get_atom_protection(atom) & k_untouchable)
            m_dont_touch_inputs.emplace(atom->get_id(), describe_inputs(atom));
}

// Sources are compared by their path, so an input counts as rewired when the path of its source
// differs from the recorded one. Atoms that became protected after the snapshot are not checked.
void AMM_MANAGER_IMPL::verify_dont_touch_atoms()
{
    for (const auto& [atom_id, inputs] : m_dont_touch_inputs) {
        const CDB_ATOM_NODE* atom = m_netlist->get_node_by_id(atom_id);
        if (!atom || describe_inputs(atom) != inputs)
            INTERNAL_ERROR_FMT("Protected atom {} was {}", atom_id, atom ? "rewired" : "deleted");
    }
}

// Writes a line for each output with at least one reason, such as "12 top|reg: it drives a clock",
// and includes the reasons that come from the preserve level.
void AMM_MANAGER_IMPL::dump(const std::string& file_name)
{
    std::string text;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            if (const AMM_REASON_SET reasons = get_protection(oterm))
                text += fmt::format("{} {}: {}\n", atom->get_id(), oterm->get_string_hpath(), describe(reasons));
    gen_write_developer_file(file_name, text);
}

// A compile that preserves nothing leaves no cache, and removes that of an earlier one.
void AMM_MANAGER_IMPL::write_cached_information(const char* name)
{
    write_cached_information(get_cache_archive(name));
}

void AMM_MANAGER_IMPL::write_cached_information(const PDB_ARCHIVE& archive)
{
    try {
        if (m_preserve_levels.empty())
            archive.remove(k_cache_segment);
        else
            pdb_write_segment(archive.filename(k_cache_segment), k_cache_segment,
                              [&](PDB_SEGMENT_WRITER& out) { m_preserve_levels.save(out); });
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        // The failure is posted and goes no further, so callers get no sign of it.
        msg_post_error(failure.what());
    }
}

bool AMM_MANAGER_IMPL::read_cached_information(const char* name)
{
    return read_cached_information(get_cache_archive(name));
}

// A missing segment returns false without a message, as there may simply be no cache; a segment
// that cannot be read also posts a warning.
bool AMM_MANAGER_IMPL::read_cached_information(const PDB_ARCHIVE& archive)
{
    if (!archive.exists(k_cache_segment))
        return false;
    try {
        pdb_read_segment(archive.filename(k_cache_segment), k_cache_segment,
                         [&](PDB_SEGMENT_READER& in) { m_preserve_levels.load(in); });
        return true;
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        msg_post_warning(failure.what());
        return false;
    }
}

std::string AMM_MANAGER_IMPL::iterm_atom_name(const CDB_ATOM_ITERM* iterm)
{
    std::string name;
    write_iterm_atom_name(iterm, name);
    return name;
}

// The name is the key under which a connection is recorded, so it has to come out the same when
// the record is written and when it is looked up. An unnamed atom with id 42 becomes "#42".
void AMM_MANAGER_IMPL::write_iterm_atom_name(const CDB_ATOM_ITERM* iterm, std::string& name)
{
    INTERNAL_ASSERT(iterm != nullptr);
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    // Callers may reuse one buffer for many inputs; what it held before must not end up in the
    // name.
    name.clear();
    if (const HDB_INSTANCE_NAME* instance = atom->get_instance_name())
        instance->append_short_hpath(name);
    // An atom without a name can be found again only in its own compile, by its id.
    if (name.empty())
        fmt::format_to(std::back_inserter(name), "#{}", atom->get_id());
}

// Does the same with shared path storage. Its text must match that of write_iterm_atom_name(), or
// a record created through one would not be found through the other.
void AMM_MANAGER_IMPL::get_iterm_atom_name(const CDB_ATOM_ITERM* iterm, std::string* name, HDB_SHORT_PATHS& paths) const
{
    INTERNAL_ASSERT(iterm != nullptr);
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    paths.write(atom->get_instance_name(), *name);
    // As write_iterm_atom_name() names an atom without a name.
    if (name->empty())
        fmt::format_to(std::back_inserter(*name), "#{}", atom->get_id());
}

AMM_CONNECTION_RECORDS::KEY AMM_MANAGER_IMPL::get_iterm_key(const CDB_ATOM_ITERM* iterm, std::string_view atom_name)
{
    return {atom_name, static_cast<int>(iterm->get_port_type()), iterm->get_literal_index()};
}

AMM_ITERM_INFO* AMM_MANAGER_IMPL::get_iterm_info(const CDB_ATOM_ITERM* iterm)
{
    const std::string atom_name = iterm_atom_name(iterm);
    return m_iterm_info.find(get_iterm_key(iterm, atom_name));
}

AMM_ITERM_INFO* AMM_MANAGER_IMPL::create_iterm_info(const CDB_ATOM_ITERM* iterm)
{
    return create_iterm_info(iterm, iterm_atom_name(iterm));
}

// Returns the existing record if the connection already has one, so a second call does not reset
// its values. The pointer should not be kept across attach() or read_iterm_info(), which empty or
// replace the table.
AMM_ITERM_INFO* AMM_MANAGER_IMPL::create_iterm_info(const CDB_ATOM_ITERM* iterm, std::string_view atom_name)
{
    return &m_iterm_info.find_or_add(get_iterm_key(iterm, atom_name)).record;
}

AMM_ITERM_INFO* AMM_MANAGER_IMPL::create_iterm_info(const CDB_ATOM_ITERM* iterm, AMM_RECORDED_ATOM atom)
{
    // The atom is already known to the table, so the name in the key stays empty and only the port
    // and index are used.
    const AMM_CONNECTION_RECORDS::KEY key = get_iterm_key(iterm, {});
    return &m_iterm_info.find_or_add(atom, key.port, key.index).record;
}

bool AMM_MANAGER_IMPL::write_iterm_info(const char* database_type)
{
    return write_iterm_info(get_connection_archive(database_type));
}

bool AMM_MANAGER_IMPL::write_iterm_info(const PDB_ARCHIVE& archive)
{
    return pdb_try([&] {
        // An empty table removes the segment, so that a later read does not pick up the records of
        // an earlier run.
        if (m_iterm_info.empty()) {
            archive.remove(k_connection_segment);
            return;
        }
        pdb_write_segment(archive.filename(k_connection_segment), k_connection_segment,
                          [this](PDB_SEGMENT_WRITER& out) { write_iterm_records(out); });
    });
}

void AMM_MANAGER_IMPL::write_iterm_records(PDB_SEGMENT_WRITER& out) const
{
    // The count comes first because read_iterm_info() loops by it. The order of the fields below
    // must also match the order in which that method reads them.
    out(static_cast<std::uint64_t>(m_iterm_info.size()));
    // Each record's bytes as cereal would write its fields one by one: the name's count and bytes, then the fields of
    // a fixed size at once.
    m_iterm_info.for_each([&](std::string_view atom_name, int port, int index, const AMM_ITERM_INFO& info) {
        out.save_fixed(static_cast<std::uint64_t>(atom_name.size()));
        out.saveBinary(atom_name.data(), atom_name.size());
        out.save_fixed(port, index, info.slack, info.hold_slack, info.slack_ratio, info.min_delay_budget,
                       info.max_delay_budget);
    });
}

// What the write throws is thrown again at the commit, where the write would have thrown it.
void AMM_MANAGER_IMPL::write_iterm_info_ahead(const char* database_type)
{
    // Drops a write that was prepared earlier and never committed.
    m_iterm_info_ahead.reset();
    std::string path = get_connection_archive(database_type).filename(k_connection_segment);
    // Nothing is prepared in these cases, and commit_iterm_info() falls back to an ordinary write,
    // which also handles the removal for an empty table.
    if (m_iterm_info.empty() || !PDB_STREAMED_FILE::can_stream(path))
        return;
    // The entry is made before the write starts, so that a failure has a place to be kept. The
    // records should be final by now: a commit to the same path uses this file without looking at
    // the table again.
    RECORDS_WRITTEN_AHEAD& ahead = m_iterm_info_ahead.emplace(RECORDS_WRITTEN_AHEAD{std::move(path), {}, {}});
    try {
        ahead.file.emplace(pdb_write_segment_uncommitted(
            ahead.path, k_connection_segment, [this](PDB_SEGMENT_WRITER& out) { write_iterm_records(out); },
            FIO_DURABILITY::FLUSHED, FIO_AT_STOP::REMOVED));
    } catch (...) {
        ahead.failure = std::current_exception();
    }
}

bool AMM_MANAGER_IMPL::commit_iterm_info(const char* database_type)
{
    // Taken out of the member, so each prepared file is used at most once and a further commit
    // writes the records afresh.
    std::optional<RECORDS_WRITTEN_AHEAD> ahead = std::exchange(m_iterm_info_ahead, std::nullopt);
    const PDB_ARCHIVE archive = get_connection_archive(database_type);
    // The paths are compared, not the types: a write prepared for DBM_TYPE_MAP matches a commit
    // for DBM_TYPE_CMP, since both lead to the same archive. On a mismatch the records are written
    // now.
    if (!ahead || ahead->path != archive.filename(k_connection_segment))
        return write_iterm_info(archive);
    return pdb_try([&] {
        // Thrown inside pdb_try(), so a failure of the early write is handled like one of a direct
        // write.
        if (ahead->failure)
            std::rethrow_exception(ahead->failure);
        ahead->file->commit();
    });
}

bool AMM_MANAGER_IMPL::read_iterm_info(const char* database_type)
{
    return read_iterm_info(get_connection_archive(database_type));
}

bool AMM_MANAGER_IMPL::read_iterm_info(const PDB_ARCHIVE& archive)
{
    if (!archive.exists(k_connection_segment))
        return false;
    try {
        // Records are read into a separate table that replaces the member only after the last one
        // has arrived. A failure halfway leaves the previous records as they were.
        AMM_CONNECTION_RECORDS records;
        pdb_read_segment(archive.filename(k_connection_segment), k_connection_segment, [&](PDB_SEGMENT_READER& in) {
            std::uint64_t count = 0;
            in(count);
            std::string atom_name;
            for (std::uint64_t record = 0; record < count; ++record) {
                int port = 0;
                int index = 0;
                AMM_ITERM_INFO info;
                in(atom_name, port, index, info.slack, info.hold_slack, info.slack_ratio, info.min_delay_budget,
                   info.max_delay_budget);
                // Of two records of one connection, the first holds.
                if (const auto added = records.find_or_add({atom_name, port, index}); added.is_new)
                    added.record = info;
            }
        });
        m_iterm_info = std::move(records);
        return true;
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        msg_post_warning(failure.what());
        return false;
    }
}

// Both reads run before their results are joined; joining the calls directly with || would skip
// the records whenever the levels were found. One of the two is enough for success.
bool AMM_MANAGER_IMPL::load_from_disk(const std::string& base_name)
{
    const PDB_ARCHIVE archive(base_name);
    const bool has_levels = read_cached_information(archive);
    const bool has_records = read_iterm_info(archive);
    return has_levels || has_records;
}

// The result speaks for the connection records alone; a failure to write the levels is only posted
// as an error.
bool AMM_MANAGER_IMPL::save_to_disk(const std::string& base_name)
{
    const PDB_ARCHIVE archive(base_name);
    write_cached_information(archive);
    return write_iterm_info(archive);
}

// Both accepted algorithms get the same kind of utility. The manager keeps ownership, and the
// pointer stays valid until destroy_utility() or reset().
AMM_ATOM_MOD_UTILITY* AMM_MANAGER_IMPL::create_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm)
{
    INTERNAL_ASSERT(algorithm == AMM_ALGORITHM_DUPLICATION || algorithm == AMM_ALGORITHM_PERIPHERY);
    return m_utilities.emplace_back(amm_make_duplication_utility(this)).get();
}

void AMM_MANAGER_IMPL::destroy_utility(AMM_ATOM_MOD_UTILITY* utility)
{
    std::erase_if(m_utilities, [&](const auto& kept) { return kept.get() == utility; });
}

// Created at the first call and kept until the program ends, so its address never changes and
// callers may hold on to it.
static AMM_MANAGER_IMPL& live_manager()
{
    static AMM_MANAGER_IMPL s_manager;
    return s_manager;
}

AMM_ATOM_MOD_MANAGER* amm_create(e_AMM_MODE mode, CDB_ATOM_NETLIST* netlist, BPM_BOUNDARY_PORT_MANAGER* partitions)
{
    // Reset comes first, since the levels assigned while attaching depend on the new mode. A
    // second amm_create() reuses the same object, so the state behind pointers from the first call
    // is replaced.
    live_manager().reset(mode);
    live_manager().attach(netlist, partitions);
    return &live_manager();
}

AMM_ATOM_MOD_MANAGER* amm_get_instance()
{
    return &live_manager();
}

// Only empties the live manager. amm_get_instance() still returns it afterwards, without a
// netlist.
void amm_destroy()
{
    live_manager().reset(AMM_MODE_NORMAL);
}

// The caller owns the result and hands it back to amm_free(). Without a name it is an empty
// manager; with a name it is null if neither levels nor records could be read.
AMM_ATOM_MOD_MANAGER* amm_create_from_disk(const char* name)
{
    auto manager = std::make_unique<AMM_MANAGER_IMPL>();
    if (!name)
        return manager.release();
    // Both are read before the test below, so a manager that has levels gets its records too. If
    // neither is there, the unique_ptr deletes the manager on return.
    const bool has_levels = manager->read_cached_information(name);
    const bool has_records = manager->read_iterm_info(name);
    return has_levels || has_records ? manager.release() : nullptr;
}

void amm_free(AMM_ATOM_MOD_MANAGER* manager)
{
    // The live manager is a static object and must not be deleted; amm_destroy() is the call for
    // it.
    INTERNAL_ASSERT(manager != &live_manager());
    delete manager;
}
