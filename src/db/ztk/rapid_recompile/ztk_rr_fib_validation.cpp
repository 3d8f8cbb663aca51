// Stage 3: which candidates bound the change. A pair of the current netlist and the fit is valid when the node did
// not change and its terminals agree in all three netlists, up to the inputs that the fitter may have permuted.
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"

#include "db/ztk/rapid_recompile/ztk_rr_debug.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <algorithm>

namespace {

// Shown in a failure message when the comparison did not name a port.
constexpr const char* k_no_port = "N/A";

bool is_fitter_generated(const HDB_INSTANCE_NAME* name)
{
    return name->check_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
}

// An id that has no name gives an empty string, so the removal message can be printed without a
// test for null.
std::string name_of_id(std::uint32_t name_id)
{
    const HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(name_id);
    return name ? name->get_short_hpath() : std::string();
}

// Searches the list of pairs from the front and returns the partner of the first match, or null.
// The lists hold the terminals of a single node, so a linear walk is enough.
CDB_ATOM_ITERM* find_partner(const ZTK_RR_FIB_MANAGER::ITERM_MAP& map, const CDB_ATOM_ITERM* iterm)
{
    const auto found = std::find_if(map.begin(), map.end(), [iterm](const auto& pair) { return pair.first == iterm; });
    return found == map.end() ? nullptr : found->second;
}

} // namespace

// Pairs each candidate of the fit with one of the current netlist and hands the pair to
// validate_common_fib, which makes the final decision. Candidates are matched by name id first,
// and otherwise through the names they were derived from. The result is the size of the current
// netlist's valid set, which can be smaller than the "common" count, as that includes pairs that
// fail.
unsigned ZTK_RR_FIB_MANAGER::validate_fibs()
{
    GEN_PROFILER profile("ZTK", "validate_fibs");
    report("FIBS: Beginning validate_fibs");
    // Has to come before the pairing, or a retimed register could still be matched through a
    // parent's name.
    remove_fitter_retimed_fibs();
    if (m_dump_file || m_fib_debug)
        print_diagnostics();

    unsigned common = 0;
    std::vector<std::pair<CDB_ATOM_NODE*, CDB_ATOM_NODE*>> deferred;
    // Nearly every candidate of the fit pairs, and each pair joins the valid sets, the hybrid one twice.
    const std::size_t candidates = m_fibs[PFIT_NETLIST].size();
    for (const int kind : {CMAP_NETLIST, PMAP_NETLIST, PFIT_NETLIST})
        m_valid_fibs[kind].reserve(m_valid_fibs[kind].size() + candidates);
    m_valid_fibs[HYBRID_NETLIST].reserve(m_valid_fibs[HYBRID_NETLIST].size() + 2 * candidates);
    // Validation adds to the valid sets and the pairs only; the candidate maps stay as they are, so the fit's is walked
    // where it lies rather than copied entry by entry.
    for (const auto& [name_id, pfit_node] : m_fibs[PFIT_NETLIST].in_order()) {
        // The same name id in both netlists is the strongest match, so the pair is validated at
        // once and no parent is looked up.
        if (CDB_ATOM_NODE* const* direct = m_fibs[CMAP_NETLIST].find(name_id)) {
            ++common;
            validate_common_fib(*direct, pfit_node);
            continue;
        }
        // A name alone is not enough for an indirect match: a derived name may belong to another
        // kind of atom, so the types must agree as well.
        const auto of_same_type = [&](std::uint32_t id) -> CDB_ATOM_NODE* {
            CDB_ATOM_NODE* const* found = m_fibs[CMAP_NETLIST].find(id);
            return found && (*found)->get_atom_type() == pfit_node->get_atom_type() ? *found : nullptr;
        };
        CDB_ATOM_NODE* candidate = nullptr;
        // A dummy in the fit is looked up through its parent dummy and that node's name id, not
        // through the chain of synthesized names.
        if (is_any_dummy_fib(pfit_node, false)) {
            candidate = of_same_type(get_parent_dummy_fib(pfit_node, PFIT_NETLIST)->get_instance_name_id());
        } else {
            std::vector<std::uint32_t> parent_ids;
            get_synthesized_parent_name_ids(HDB_NAME_MGR::get_iname(name_id), &parent_ids);
            // The ids come nearest first, and the first that has a current candidate of the same
            // type wins. If c was made from b and b from a, and the current netlist has just a,
            // then b finds nothing and a is chosen.
            for (const std::uint32_t id : parent_ids)
                if ((candidate = of_same_type(id)) != nullptr)
                    break;
        }
        if (candidate) {
            ++common;
            deferred.emplace_back(candidate, pfit_node);
        } else {
            // Not an error: the candidate is reported and left out, and so does not bound the
            // change.
            report("FIBS: Candidate pfit fib (id = %u, name = %s) not a duplicate or found in cmap",
                   pfit_node->get_id(), pfit_node->get_string_hpath().c_str());
        }
    }
    // Duplicates are validated after every directly paired boundary.
    for (const auto& [cfib, pfit_fib] : deferred)
        validate_common_fib(cfib, pfit_fib);

    const auto num_valid = static_cast<unsigned>(m_valid_fibs[CMAP_NETLIST].size());
    ztk_debug_print("FIBS: Found %u valid fibs (common=%u)", num_valid, common);
    ztk_rr_file_print(m_dump_file, "FIBS: Found %u valid fibs (common=%u)", num_valid, common);
    // Kept for the end, because the pairing and the deferred validation above still work with the
    // inserted dummies.
    remove_all_inserted_dummy_fibs(false);
    return num_valid;
}

// Reports current candidates that lack a counterpart of the same name id and atom type, and
// changes nothing. It runs after the retimed registers were dropped, so a name removed there shows
// up as missing from the fit. A candidate absent from pmap is reported for that alone.
void ZTK_RR_FIB_MANAGER::print_diagnostics() const
{
    for (const auto& [name_id, cmap_node] : m_fibs[CMAP_NETLIST].in_order()) {
        const auto of_same_type = [&](int db_type) -> const CDB_ATOM_NODE* {
            CDB_ATOM_NODE* const* found = m_fibs[db_type].find(name_id);
            return found && (*found)->get_atom_type() == cmap_node->get_atom_type() ? *found : nullptr;
        };
        const CDB_ATOM_NODE* pmap_node = of_same_type(PMAP_NETLIST);
        if (!pmap_node)
            report("FIBS: Candidate cmap fib (id = %u, name = %s) not matched in pmap", cmap_node->get_id(),
                   cmap_node->get_string_hpath().c_str());
        else if (!of_same_type(PFIT_NETLIST))
            report("FIBS: Candidate cmap fib (id = %u, name = %s) matched in pmap (id = %u, name = %s) but not pfit",
                   cmap_node->get_id(), cmap_node->get_string_hpath().c_str(), pmap_node->get_id(),
                   pmap_node->get_string_hpath().c_str());
    }
}

// Registers that the fitter retimed cannot pair: they and the fitter-made names that they derive from are dropped.
void ZTK_RR_FIB_MANAGER::remove_fitter_retimed_fibs()
{
    // Ids are collected first and erased later, because the checks need the parents still in the
    // map. If retimed registers b1 and b2 both derive from a, erasing a while handling b1 would
    // leave b2 without a parent to compare with; b2 would then pass as a simple duplicate and
    // stay.
    std::vector<std::uint32_t> removals;
    for (const auto& [name_id, pfit_fib] : m_fibs[PFIT_NETLIST].in_order()) {
        INTERNAL_ASSERT_TEXT(pfit_fib != nullptr, "pfit_fib");
        const HDB_INSTANCE_NAME* name = pfit_fib->get_instance_name();
        INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
        // Only a register with a fitter-made, derived name that the current netlist does not have
        // is suspect. One whose name the current netlist knows is left for the direct match.
        if (!pfit_fib->is_ff() || !name->get_synthesis_source() || !is_fitter_generated(name) ||
            m_fibs[CMAP_NETLIST].contains(name_id))
            continue;
        std::vector<std::uint32_t> parent_ids;
        get_synthesized_parent_name_ids(name, &parent_ids);
        // A plain copy of its parents is not retimed, so it stays and can be paired through a
        // parent's name in validate_fibs.
        if (parent_ids.empty() || is_simple_duplicate_of_parents(pfit_fib, &parent_ids, &m_fibs[PFIT_NETLIST]))
            continue;
        removals.push_back(name_id);
        removals.insert(removals.end(), parent_ids.begin(), parent_ids.end());
    }
    for (const std::uint32_t name_id : removals) {
        // Two removed registers may share a parent, and a parent need not be a candidate at all.
        // The test keeps the message to ids that are still in the map.
        if ((m_fib_debug || m_dump_file) && m_fibs[PFIT_NETLIST].contains(name_id)) {
            const std::string name = name_of_id(name_id);
            if (m_dump_file)
                ztk_rr_file_print(m_dump_file,
                                  "FIBS: Removing fitter modified excluding simple duplicates FIB id = %d; name = %s",
                                  static_cast<int>(name_id), name.c_str());
            else
                ztk_debug_print("FIBS: Removing fitter modified excluding simple duplicates FIB id = %d; name = %s",
                                static_cast<int>(name_id), name.c_str());
        }
        m_fibs[PFIT_NETLIST].erase(name_id);
    }
    const auto removed = static_cast<unsigned>(removals.size());
    ztk_debug_print("FIBS: Removed %u fitter retimed FIBs", removed);
    ztk_rr_file_print(m_dump_file, "FIBS: Removed %u fitter retimed FIBs", removed);
}

// Nearest first, the names that the fitter derived the name from, up to an ordinary or a current boundary's name.
void ZTK_RR_FIB_MANAGER::get_synthesized_parent_name_ids(const HDB_INSTANCE_NAME* name,
                                                         std::vector<std::uint32_t>* ids) const
{
    INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
    INTERNAL_ASSERT_TEXT(ids != nullptr, "parent_name_ids");
    ids->clear();
    const HDB_INSTANCE_NAME* source = name->get_synthesis_source();
    // The list stays empty when the name has no source, was not made by the fitter, or already
    // belongs to a current boundary; callers read an empty list as "no parents".
    if (!source || !is_fitter_generated(name) || m_fibs[CMAP_NETLIST].contains(HDB_NAME_MGR::get_iname_id(name)))
        return;
    // Example: c was made from b and b from a, where c and b are fitter-made and a is ordinary.
    // The result is b, a. If b is also a current boundary's name, the walk ends there with b
    // alone. The name at which it stops is itself part of the list.
    const HDB_INSTANCE_NAME* current = name;
    while (true) {
        const std::string current_path = current->get_short_hpath();
        const std::string source_path = source->get_short_hpath();
        ztk_rr_file_print(m_dump_file, "FIBS: Found fitter-generated FIB name %s, synthesized from %s",
                          current_path.c_str(), source_path.c_str());
        if (m_fib_debug)
            ztk_debug_print("FIBS: Found fitter-generated FIB name %s, synthesized from %s", current_path.c_str(),
                            source_path.c_str());
        // The source just tells whether the climb can go on; the next name comes from the parent
        // lookup below. A fitter-made name without a source ends the walk and adds nothing more.
        source = current->get_synthesis_source();
        if (!source)
            return;
        current = ztk_rr_get_parent_iname(current, &m_synthesis_index);
        INTERNAL_ASSERT_TEXT(current != nullptr, "parent_iname");
        ids->push_back(HDB_NAME_MGR::get_iname_id(current));
        if (!is_fitter_generated(current) || m_fibs[CMAP_NETLIST].contains(HDB_NAME_MGR::get_iname_id(current)))
            return;
    }
}

// True when the register matches each parent that is still a candidate of the fit. Parents missing
// from the map are skipped, so the answer is also true when none of them is there, and the walk
// ends at the first mismatch.
bool ZTK_RR_FIB_MANAGER::is_simple_duplicate_of_parents(const CDB_ATOM_NODE* pfit_fib,
                                                        const std::vector<std::uint32_t>* ids, const FIB_MAP* pfit_fibs)
{
    INTERNAL_ASSERT_TEXT(pfit_fib != nullptr, "pfit_fib");
    INTERNAL_ASSERT_TEXT(ids != nullptr, "parent_name_ids");
    INTERNAL_ASSERT_TEXT(pfit_fibs != nullptr, "pfit_fibs");
    bool is_simple = true;
    for (const std::uint32_t id : *ids) {
        if (!is_simple)
            break;
        if (CDB_ATOM_NODE* const* parent = pfit_fibs->find(id))
            is_simple = is_simple_duplicate(pfit_fib, *parent);
    }
    return is_simple;
}

// Two registers count as duplicates when each input of alpha has a counterpart on beta with the
// same driver, and their outputs compare equal. Anything that is not a register fails at once.
bool ZTK_RR_FIB_MANAGER::is_simple_duplicate(const CDB_ATOM_NODE* alpha, const CDB_ATOM_NODE* beta)
{
    INTERNAL_ASSERT_TEXT(alpha != nullptr, "alpha");
    INTERNAL_ASSERT_TEXT(beta != nullptr, "beta");
    if (!alpha->is_ff() || !beta->is_ff())
        return false;
    for (const CDB_ATOM_ITERM* a : alpha->iterms()) {
        // A synchronous load tied to supply is permanently on, so the register simply takes its
        // synchronous data on each clock. That equals a plain data input, and beta need not have
        // such a terminal.
        if (a->get_port_type() == DB_SLOAD && a->is_vcc())
            continue;
        std::vector<DB_INPUT_PORT_TYPE> types;
        get_equivalent_port_types(beta, a, &types);
        INTERNAL_ASSERT_TEXT(!types.empty(), "!tr.empty()");
        const CDB_ATOM_ITERM* b = nullptr;
        for (const DB_INPUT_PORT_TYPE type : types) {
            if (!beta->implements(type))
                continue;
            // When alpha's input is driven, the search goes on past an undriven terminal on beta.
            // If a's data input is connected, while beta has its data input open and its
            // synchronous data driven, the latter is taken. Without such a match, the result of
            // the last type tried is used.
            b = beta->get_input_term_by_type(type, a->get_literal_index());
            if (b && (!a->get_source() || b->get_source()))
                break;
        }
        if (!b)
            return false;
        // Drivers are compared behind wires that the router inserted, since two copies of a
        // register may be routed differently and still take the same signal.
        const CDB_ATOM_ITERM* wire_a = CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(a);
        const CDB_ATOM_ITERM* wire_b = CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(b);
        INTERNAL_ASSERT_TEXT(wire_a != nullptr && wire_b != nullptr, "wire_iterm");
        if (wire_a->get_source() != wire_b->get_source())
            return false;
    }
    return compare_fib_oterms(alpha, beta, true);
}

// A register's data input and its synchronous data input may stand for each other.
void ZTK_RR_FIB_MANAGER::get_equivalent_port_types(const CDB_ATOM_NODE* node, const CDB_ATOM_ITERM* iterm,
                                                   std::vector<DB_INPUT_PORT_TYPE>* types)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "n");
    INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
    INTERNAL_ASSERT_TEXT(types != nullptr, "tr");
    types->clear();
    // The terminal's own type comes first, because is_simple_duplicate takes the first one that
    // suits. It also means that the list is not empty, which that caller asserts.
    types->push_back(iterm->get_port_type());
    if (iterm->get_any_usage_as() != iterm->get_port_type())
        types->push_back(iterm->get_any_usage_as());
    // The test looks at the last entry, so a usage that differs from the port type decides. A data
    // input used as such gives data, synchronous data; another port used as synchronous data gives
    // that port, synchronous data, data.
    if (types->back() == DB_DATA_IN)
        types->push_back(DB_SDATA);
    else if (types->back() == DB_SDATA)
        types->push_back(DB_DATA_IN);
}

// Checks run one after another, and the input pairs and valid sets are filled after the last one,
// so a rejected pair leaves no trace in them. The names of cfib and pfit_fib may differ, as a
// duplicate in the fit is paired with the node it came from.
bool ZTK_RR_FIB_MANAGER::validate_common_fib(CDB_ATOM_NODE* cfib, CDB_ATOM_NODE* pfit_fib)
{
    INTERNAL_ASSERT_TEXT(cfib != nullptr, "cfib");
    INTERNAL_ASSERT_TEXT(pfit_fib != nullptr, "pfit_fib");
    // The names serve only the lines that tell why a boundary fails, and a partition's boundaries nearly all pass.
    const auto name = [](const CDB_ATOM_NODE* node) { return node->get_string_hpath(); };
    CDB_ATOM_NODE* pmap_fib = nullptr;
    // The middle netlist is searched under the current node's name, not under the fit's, which may
    // be one that the fitter made up.
    if (CDB_ATOM_NODE* const* pmap_entry = m_fibs[PMAP_NETLIST].find(cfib->get_instance_name_id())) {
        pmap_fib = *pmap_entry;
        INTERNAL_ASSERT_TEXT(pmap_fib != nullptr, "pmap_fib");
    }
    // A changed node cannot bound the change, since the boundary has to be logic that both
    // netlists share.
    if (cfib->test_flags(ZTK_RR_CHANGED_MARK)) {
        report("FIBS: common fib cmap[%u] type(%d) name = %s was changed by user", cfib->get_id(),
               cfib->get_atom_type(), name(cfib).c_str());
        return false;
    }
    // A node that is absent from pmap gives no way to relate its inputs to the fit's, so it is
    // rejected even without the changed mark.
    if (!pmap_fib) {
        ztk_debug_print(
            "FIBS: common fib cmap[%u] type (%d) name = %s not marked changed in cmap but not found in pmap",
            cfib->get_id(), cfib->get_atom_type(), name(cfib).c_str());
        return false;
    }
    if (!compare_fib_oterms(cfib, pfit_fib, true)) {
        report("FIBS: common fib type(%d) %s and %s have different oterms (cmap[%u] v. pfit[%u])",
               cfib->get_atom_type(), name(cfib).c_str(), name(pfit_fib).c_str(), cfib->get_id(), pfit_fib->get_id());
        return false;
    }
    // The two lists are members that are reused from one pair to the next, which spares an
    // allocation each time. They must be cleared first, or terminals of the previous node would be
    // found as partners.
    ITERM_MAP& cmap_to_pmap = m_comparison_room.cmap_to_pmap;
    cmap_to_pmap.clear();
    std::string port = k_no_port;
    if (!compare_fib_iterms(cfib, pmap_fib, false, &cmap_to_pmap, &port)) {
        report("FIBS: common fib type(%d) %s and %s have different iterms on port %s (cmap[%u] v. pmap[%u])",
               cfib->get_atom_type(), name(cfib).c_str(), name(pmap_fib).c_str(), port.c_str(), cfib->get_id(),
               pmap_fib->get_id());
        return false;
    }
    ITERM_MAP& pmap_to_pfit = m_comparison_room.pmap_to_pfit;
    pmap_to_pfit.clear();
    // Reset so that a failure here does not show the port text of the comparison before.
    port = k_no_port;
    if (!compare_fib_iterms(pmap_fib, pfit_fib, true, &pmap_to_pfit, &port)) {
        report("FIBS: common fib type(%d) %s and %s have different iterms on port %s (cmap[%u], pmap[%u] v. pfit[%u])",
               pmap_fib->get_atom_type(), name(pmap_fib).c_str(), name(pfit_fib).c_str(), port.c_str(), cfib->get_id(),
               pmap_fib->get_id(), pfit_fib->get_id());
        return false;
    }
    // Each current input must reach a terminal of the fit by way of pmap. This is tested for all
    // of them before any is recorded, so that a gap at the last input does not leave half a node
    // in m_fib_inputs.
    for (const auto& [cmap_iterm, pmap_iterm] : cmap_to_pmap)
        if (!find_partner(pmap_to_pfit, pmap_iterm)) {
            report("FIBS: Could not find cmap to pfit iterm mapping for port %d on FIB id = %d; name = %s",
                   pmap_iterm->get_port_type(), cfib->get_id(), name(cfib).c_str());
            return false;
        }
    // The same outputs already compared equal above with the last argument true, so this call has
    // to succeed. It stands behind the last early return and thus runs for accepted pairs alone.
    INTERNAL_ASSERT_TEXT(compare_fib_oterms(cfib, pfit_fib, false), "ok");
    for (const auto& [cmap_iterm, pmap_iterm] : cmap_to_pmap) {
        // Joins the two mappings: if current input c1 matches p1 in pmap, and p1 matches f2 in the
        // fit because inputs were permuted, the pair c1, f2 is recorded. The current terminal goes
        // first and the fit's second.
        CDB_ATOM_ITERM* pfit_iterm = find_partner(pmap_to_pfit, pmap_iterm);
        INTERNAL_ASSERT_TEXT(pfit_iterm != nullptr, "pmap_iiter != pmap_iiter_end");
        m_fib_inputs.emplace_back(cmap_iterm, pfit_iterm);
    }
    m_valid_fibs[CMAP_NETLIST].insert(cfib);
    m_valid_fibs[PMAP_NETLIST].insert(pmap_fib);
    m_valid_fibs[PFIT_NETLIST].insert(pfit_fib);
    // The hybrid set takes both nodes, since either one may survive at this boundary.
    m_valid_fibs[HYBRID_NETLIST].insert(cfib);
    m_valid_fibs[HYBRID_NETLIST].insert(pfit_fib);
    return true;
}
