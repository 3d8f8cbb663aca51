// The atoms that the previous fit created and the wiring it chose: which duplicates to rebuild, how to reconnect the
// inputs that they fed, and the order of the data inputs of reused LUTs.
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <map>

namespace {

// The data inputs of a LUT, by usage.
constexpr int k_first_lut_data_usage = 12;
// Both ends of the range count, so the usages 12 to 18 give seven data inputs. Inputs outside it
// are compared by rotate_lut_inputs but not moved.
constexpr int k_last_lut_data_usage = 18;
// Ports that tie a LUT into a carry or shared-arithmetic chain, whose order the chain fixes.
constexpr DB_INPUT_PORT_TYPE k_carry_in = DB_CARRY_IN;
constexpr DB_OUTPUT_PORT_TYPE k_carry_out = DB_CARRY_OUT;
constexpr DB_INPUT_PORT_TYPE k_share_in = DB_SHARE_IN;
constexpr DB_OUTPUT_PORT_TYPE k_share_out = DB_SHARE_OUT;

// Gives the name that an atom carries itself. The methods below take the names of previous
// post-fit atoms from get_old_name by id instead, so the two kinds of name meet only in string
// comparisons.
std::string name_of(const CDB_ATOM_NODE* atom)
{
    return atom->get_string_hpath();
}

bool is_lut_data_input(const CDB_ATOM_ITERM* iterm)
{
    const int usage = iterm->get_any_usage_as();
    return usage >= k_first_lut_data_usage && usage <= k_last_lut_data_usage;
}

// A chain port counts only when it is connected; a LUT that merely has the port can still be
// rotated. Each port is first checked with implements before its terminal is fetched.
bool is_in_carry_chain(const CDB_ATOM_NODE* lut)
{
    return (lut->implements(k_carry_in) && cdb_is_connected(lut->get_input_term_by_type(k_carry_in))) ||
           (lut->implements(k_carry_out) && cdb_is_connected(lut->get_output_term_by_type(k_carry_out))) ||
           (lut->implements(k_share_in) && cdb_is_connected(lut->get_input_term_by_type(k_share_in))) ||
           (lut->implements(k_share_out) && cdb_is_connected(lut->get_output_term_by_type(k_share_out)));
}

} // namespace

// ---- Reusable duplicates.

void FITCC_PREFIT_DIFF::populate_duplicates_info()
{
    // Works in two passes whose order matters. The first marks the current inputs that a duplicate
    // used to feed and creates one record per register; the second handles the dedicated
    // connections and can only fill in or erase records that the first pass made.
    const GEN_PROFILER profiler("FITCC", "populate_duplicates_info");
    // An atom that feeds a changed RAM gets no duplicate, and feeds none.
    std::unordered_map<std::string, CDB_ATOM_NODE*> eligible;
    int num_not_eligible = 0;
    for (CDB_ATOM_NODE* atom : get_current_netlist()->nodes()) {
        bool feeds_changed_ram = false;
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                const CDB_ATOM_NODE* sink = fanout->get_my_node();
                // A RAM counts as changed when it has no valid constraint. One such RAM among all
                // the fanouts is enough to keep the atom out of the table, both as a register to
                // duplicate and as a sink.
                feeds_changed_ram = feeds_changed_ram || (sink && sink->is_ram() && !has_valid_constraint(sink));
            }
        }
        if (feeds_changed_ram)
            ++num_not_eligible;
        else
            eligible[name_of(atom)] = atom;
    }
    DEBUG_PRINTF("%d nodes are not eligible for intra-ALE duplication", num_not_eligible);

    // Each old input is traced back by name: the source's name without its duplicate suffix gives
    // the register, the sink's name gives the cell it fed. Both must be eligible in the current
    // netlist and keep a valid constraint, otherwise the old duplicate is not rebuilt for this
    // input.
    for (const CDB_ATOM_ITERM* old_iterm : m_old_postfit_iterms_fed_by_duplicates) {
        INTERNAL_ASSERT_TEXT(old_iterm && old_iterm->get_source(), "curr_iterm && curr_iterm->get_source()");
        std::string register_name;
        const bool is_src_a_duplicate = split_name_at_suffix(
            get_old_name(old_iterm->get_source()->get_my_node()->get_id()), "DUPLICATE", &register_name);
        INTERNAL_ASSERT(is_src_a_duplicate);
        std::string sink_name = get_old_name(old_iterm->get_my_node()->get_id());
        // A sink that is itself a duplicate has no counterpart in the current netlist yet. Such
        // pairs are left to repair_duplicate_driver, which handles only them.
        if (split_name_at_suffix(sink_name, "DUPLICATE"))
            continue;
        // A sink named "x~feeder" is looked up as "x". The same string can be argument and result
        // because the name parameter is passed by value.
        split_name_at_suffix(sink_name, "feeder", &sink_name);

        const auto source = eligible.find(register_name);
        if (source == eligible.end())
            continue;
        if (!has_valid_constraint(source->second)) {
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("the new prefit node has been changed, so not creating the duplicate from %s",
                             register_name.c_str());
            continue;
        }
        const auto sink = eligible.find(sink_name);
        if (sink == eligible.end())
            continue;
        if (!has_valid_constraint(sink->second)) {
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("the new prefit sink has been changed, so not creating the duplicate to %s",
                             sink_name.c_str());
            continue;
        }
        // The record is made only when the current sink really has an input driven by the
        // register. Several matching inputs are all marked, but try_emplace leaves the register
        // with a single record.
        for (const CDB_ATOM_ITERM* iterm : sink->second->iterms()) {
            const CDB_ATOM_NODE* driver = iterm->get_source_node();
            if (!driver || name_of(driver) != register_name)
                continue;
            m_iterms_fed_by_duplicates.insert(iterm);
            m_reusable_intra_ale_duplicates.try_emplace(register_name,
                                                        FITCC_REUSABLE_INTRA_ALE_DUPLICATE_INFO{register_name});
        }
    }

    // Here the table is keyed by the name of the driving atom. If "c" used to feed "r~DUPLICATE",
    // the sink name becomes "r", and the first fanout of c's preferred output that belongs to "r"
    // is marked as dedicated.
    for (CDB_ATOM_NODE* atom : get_current_netlist()->nodes()) {
        const std::string name = name_of(atom);
        const auto dedicated = m_old_postfit_dedicated_duplicate_iterms.find(name);
        if (dedicated == m_old_postfit_dedicated_duplicate_iterms.end())
            continue;
        std::string sink_name = get_old_name(dedicated->second->get_my_node()->get_id());
        split_name_at_suffix(sink_name, "DUPLICATE", &sink_name);
        const CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
        if (!preferred)
            continue;
        for (const CDB_ATOM_ITERM* fanout : preferred->fanouts()) {
            const CDB_ATOM_NODE* sink = fanout->get_my_node();
            if (!sink || name_of(sink) != sink_name)
                continue;
            m_dedicated_iterms_fed_by_duplicates.insert(fanout);
            if (const auto record = m_reusable_intra_ale_duplicates.find(sink_name);
                record != m_reusable_intra_ale_duplicates.end()) {
                // The driver becomes the other half of the sink's ALE, and its own record is
                // dropped, so that the two do not each ask for a duplicate. With "c" feeding "r",
                // the record of "r" gets c as partner and any record of "c" goes.
                record->second.partner = atom;
                m_reusable_intra_ale_duplicates.erase(name);
            }
            break;
        }
    }
    DEBUG_PRINTF("populate_duplicates_info: m_iterms_fed_by_duplicates size = %d, m_dedicated_iterms_fed_by_duplicates "
                 "= %d",
                 static_cast<int>(m_iterms_fed_by_duplicates.size()),
                 static_cast<int>(m_dedicated_iterms_fed_by_duplicates.size()));
}

// The pointer leads into the map itself, so changes made through it persist. It stays usable as
// long as the record is not erased, since a std::map does not move its elements on insertion.
FITCC_REUSABLE_INTRA_ALE_DUPLICATE_INFO* FITCC_PREFIT_DIFF::get_reusable_intra_ale_duplicate(const std::string& name)
{
    const auto found = m_reusable_intra_ale_duplicates.find(name);
    return found == m_reusable_intra_ale_duplicates.end() || found->second.used ? nullptr : &found->second;
}

// The record is flagged and kept, after which get_reusable_intra_ale_duplicate returns null for
// the name. A name without a record is ignored.
void FITCC_PREFIT_DIFF::mark_duplicate_used(const std::string& name)
{
    if (const auto found = m_reusable_intra_ale_duplicates.find(name); found != m_reusable_intra_ale_duplicates.end())
        found->second.used = true;
}

// ---- Duplicate drivers.

int FITCC_PREFIT_DIFF::repair_duplicate_driver(const std::unordered_map<std::uint32_t, CDB_ATOM_NODE*>& location_map,
                                               const CDB_ATOM_ITERM* old_iterm) const
{
    // Translates an old connection between two duplicates into the current netlist by location.
    // Suppose "r~DUPLICATE" at location 40 fed "s~DUPLICATE" at 52: the current atoms at 40 and 52
    // are looked up, and each input of the atom at 52 that is driven by another atom named "r" is
    // moved to the one at 40.
    const CDB_ATOM_NODE* old_source = old_iterm->get_source()->get_my_node();
    const CDB_ATOM_NODE* old_sink = old_iterm->get_my_node();
    const std::string source_name = get_old_name(old_source->get_id());
    const std::string sink_name = get_old_name(old_sink->get_id());
    // An old atom without a recorded location yields k_no_location. The map built by
    // fix_up_connectivity has no such key, so the lookups below then miss and nothing is changed.
    const auto gid_of = [this](const CDB_ATOM_NODE* atom) {
        const auto found = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(atom->get_id()));
        return found == m_old_postfit_locations_by_id.end() ? k_no_location : found->second;
    };
    std::string base_name;
    const bool is_src_a_duplicate = split_name_at_suffix(source_name, "DUPLICATE", &base_name);
    INTERNAL_ASSERT(is_src_a_duplicate);
    if (!split_name_at_suffix(sink_name, "DUPLICATE"))
        return 0;
    const auto correct = location_map.find(gid_of(old_source));
    if (correct == location_map.end())
        return 0;
    if (m_verbose_debug_msg) {
        DEBUG_PRINTF("src_node_name = %s", source_name.c_str());
        DEBUG_PRINTF("sink_node_name = %s", sink_name.c_str());
    }
    CDB_ATOM_NODE* correct_new_src_node = correct->second;
    INTERNAL_ASSERT(correct_new_src_node);
    const auto new_sink = location_map.find(gid_of(old_sink));
    if (new_sink == location_map.end())
        return 0;

    int count = 0;
    for (CDB_ATOM_ITERM* iterm : new_sink->second->iterms()) {
        const CDB_ATOM_NODE* driver = iterm->get_source_node();
        if (!driver)
            continue;
        if (m_verbose_debug_msg)
            DEBUG_PRINTF("iterm driven by node %d %s", driver->get_id(), name_of(driver).c_str());
        // Inputs that already have the right driver are left alone, which also makes a repeated
        // call for the same old input harmless. Inputs driven by a signal of another name belong
        // to other connections.
        if (driver == correct_new_src_node || name_of(driver) != base_name)
            continue;
        if (m_verbose_debug_msg)
            DEBUG_PRINTF("warning! the iterm is driven by %s, instead of by %s!!!", name_of(driver).c_str(),
                         source_name.c_str());
        // The output is looked up before the input is disconnected. If the atom lacks it, the
        // input keeps its present driver instead of being left open.
        CDB_ATOM_OTERM* output =
            correct_new_src_node->get_output_term_by_type(old_iterm->get_source()->get_any_usage_as(), 0);
        if (!output)
            continue;
        iterm->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
        output->insert_fanout(iterm);
        ++count;
    }
    return count;
}

// The optional table takes precedence over the atom's own name, so that atoms of a netlist loaded
// with separate names can be printed under those. Unconnected inputs are not listed.
void FITCC_PREFIT_DIFF::print_node_info(const CDB_ATOM_NODE* node, bool show_inputs, bool show_outputs,
                                        const NODE_TO_NAME* names) const
{
    const auto name = [names](const CDB_ATOM_NODE* atom) {
        if (names) {
            if (const auto found = names->find(atom); found != names->end())
                return found->second;
        }
        return name_of(atom);
    };
    DEBUG_PRINTF("NODE_INFO: %s id %d type %d", name(node).c_str(), node->get_id(), node->get_basic_type());
    if (show_inputs) {
        for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
            if (const CDB_ATOM_NODE* source = iterm->get_source_node())
                DEBUG_PRINTF("   iterm(%d) = %s type %d from oterm port %d", iterm->get_port_type(),
                             name(source).c_str(), source->get_basic_type(), iterm->get_source()->get_port_type());
        }
    }
    if (show_outputs) {
        for (const CDB_ATOM_OTERM* oterm : node->oterms()) {
            for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
                if (const CDB_ATOM_NODE* sink = fanout->get_my_node(); sink && fanout->get_source())
                    DEBUG_PRINTF("   oterm(feeds %d) feeds node %s, %d", fanout->get_port_type(), name(sink).c_str(),
                                 sink->get_basic_type());
            }
        }
    }
}

// ---- Connectivity.

void FITCC_PREFIT_DIFF::fix_up_connectivity(NODE_SET* rotated)
{
    // Atoms must have their locations before this runs, because the repair finds them by location.
    // Repair comes before rotation: a LUT input still on the original register instead of its
    // duplicate would show a different source location, and rotate_lut_inputs would then leave
    // that LUT alone.
    const GEN_PROFILER profiler("FITCC", "fix_up_connectivity");
    std::unordered_map<std::uint32_t, CDB_ATOM_NODE*> by_location;
    for (CDB_ATOM_NODE* atom : get_current_netlist()->nodes()) {
        // Unplaced atoms all share k_no_location and would overwrite one another under one key,
        // which old atoms without a location would then match.
        if (atom->get_location_index() != k_no_location)
            by_location[atom->get_location_index()] = atom;
    }
    int num_repaired = 0;
    const auto repair = [&](const CDB_ATOM_ITERM* old_iterm) {
        INTERNAL_ASSERT_TEXT(old_iterm && old_iterm->get_source(), "curr_iterm && curr_iterm->get_source()");
        num_repaired += repair_duplicate_driver(by_location, old_iterm);
    };
    for (const CDB_ATOM_ITERM* old_iterm : m_old_postfit_iterms_fed_by_duplicates)
        repair(old_iterm);
    for (const auto& [name, old_iterm] : m_old_postfit_dedicated_duplicate_iterms)
        repair(old_iterm);
    DEBUG_PRINTF("fixed up %d iterms fed by duplicates", num_repaired);
    // The setting turns off only the rotation; the drivers repaired above stay repaired, and the
    // caller's set is left as it was.
    if (cfg_is_on("iwap_disable_lut_rotation"))
        return;

    INTERNAL_ASSERT_TEXT(m_env && m_env->get_design(), "design != NULL");
    int num_extended = 0;
    int num_carry = 0;
    int num_unlocked = 0;
    for (CDB_ATOM_NODE* lut : get_current_netlist()->nodes())
        rotate_lut_inputs(lut, rotated, &num_extended, &num_carry, &num_unlocked);
    DEBUG_PRINTF("prefit_diff lut rotated %d nodes, skipped %d extended luts, %d carry shares, and %d unlocked srcs",
                 static_cast<int>(rotated->size()), num_extended, num_carry, num_unlocked);
}

// Puts each signal of a reused LUT back on the data input that it had in the previous fit, so that the previous
// routing still applies. Only a LUT whose sources all keep their locations, and are the previous LUT's sources, moves.
void FITCC_PREFIT_DIFF::rotate_lut_inputs(CDB_ATOM_NODE* lut, NODE_SET* rotated, int* num_extended, int* num_carry,
                                          int* num_unlocked)
{
    if (!has_valid_constraint(lut) || !lut->is_lcell_comb())
        return;
    if (lut->bit_is_legal(CDB_ATOM_BITS_EXTENDED_LUT) && lut->test_bit(CDB_ATOM_BITS_EXTENDED_LUT)) {
        ++*num_extended;
        return;
    }
    if (is_in_carry_chain(lut)) {
        ++*num_carry;
        return;
    }
    // The current source of each input, by its location.
    std::vector<std::pair<CDB_ATOM_ITERM*, std::uint32_t>> inputs;
    // Counts per location rather than a plain set, so that a source feeding two inputs differs
    // from one feeding a single input. Control inputs are counted along with data inputs.
    std::map<std::uint32_t, std::uint32_t> current_counts;
    bool all_locked = true;
    for (CDB_ATOM_ITERM* iterm : lut->iterms()) {
        const CDB_ATOM_NODE* source = iterm->get_source_node();
        if (!source)
            continue;
        inputs.emplace_back(iterm, source->get_location_index());
        ++current_counts[source->get_location_index()];
        // One source that may still move, or that the fitter created, rules out the whole LUT. The
        // counter therefore rises once per LUT, however many such sources it has.
        all_locked =
            all_locked && has_valid_constraint(source) && !split_name_at_suffix(name_of(source), "FITTER_CREATED");
    }
    if (!all_locked) {
        ++*num_unlocked;
        return;
    }
    // The reused location leads to the old atom that occupied it. at() throws for an atom without
    // an entry, so this lookup must stay behind the has_valid_constraint test at the top.
    const auto old_found = m_old_postfit_locations_to_node.find(m_reused_constraints.at(lut->get_id()));
    if (old_found == m_old_postfit_locations_to_node.end() || !old_found->second->is_lcell_comb())
        return;
    const CDB_ATOM_NODE* old_lut = old_found->second;
    const auto old_gid_of = [this](const CDB_ATOM_NODE* atom) {
        const auto found = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(atom->get_id()));
        return found == m_old_postfit_locations_by_id.end() ? k_no_location : found->second;
    };
    std::map<std::uint32_t, std::uint32_t> old_counts;
    for (const CDB_ATOM_ITERM* iterm : old_lut->iterms()) {
        if (const CDB_ATOM_NODE* source = iterm->get_source_node())
            ++old_counts[source->get_location_index()];
    }
    // The sources must match in location and in number before any input is moved. Old counts of 40
    // once and 41 twice against current counts of 40, 41 and 42 once each mean different wiring,
    // for which no reordering would restore the old routes.
    if (old_counts != current_counts)
        return;

    FITCC_DESIGN* design = m_env->get_design();
    bool is_rotated = false;
    // Suppose ports A, B and C had sources at 40, 41 and 42 and now have 41, 40 and 42. The input
    // on A carries 41, which the old LUT had on B, so A and B are swapped. That settles both
    // signals, and the remaining inputs need no swap.
    for (const auto& [iterm, gid] : inputs) {
        if (!is_lut_data_input(iterm))
            continue;
        const DB_INPUT_PORT_TYPE port = iterm->get_port_type();
        const CDB_ATOM_ITERM* old_same = old_lut->get_input_term_by_type(port);
        if (old_same && old_same->get_source_node() && old_gid_of(old_same->get_source_node()) == gid)
            continue;
        for (const CDB_ATOM_ITERM* old_iterm : old_lut->iterms()) {
            const CDB_ATOM_NODE* old_source = old_iterm->get_source_node();
            if (!is_lut_data_input(old_iterm) || !old_source || old_gid_of(old_source) != gid)
                continue;
            const DB_INPUT_PORT_TYPE other = old_iterm->get_port_type();
            const CDB_ATOM_ITERM* mine = lut->get_input_term_by_type(other);
            // Matters when one source feeds several inputs. A port that already carries this
            // signal is passed over, and the search goes on to the next old port with the same
            // source, so that a correct input is not displaced.
            if (mine && mine->get_source_node() && mine->get_source_node()->get_location_index() == gid)
                continue;
            design->swap_iterms_connected_to_ports(lut, port, other);
            is_rotated = true;
            break;
        }
    }
    // Checks the result port by port, control inputs included, since these were compared by count
    // but never moved. A mismatch is only written to the debug output; the swaps are not undone.
    for (const CDB_ATOM_ITERM* iterm : lut->iterms()) {
        const CDB_ATOM_NODE* source = iterm->get_source_node();
        if (!source)
            continue;
        const CDB_ATOM_ITERM* old_same = old_lut->get_input_term_by_type(iterm->get_port_type());
        const CDB_ATOM_NODE* old_source = old_same ? old_same->get_source_node() : nullptr;
        if (!old_source) {
            DEBUG_PRINTF("port %d is unconnected, and it shoudln't be for node %d", iterm->get_port_type(),
                         lut->get_id());
            print_node_info(lut, true, false, nullptr);
        } else if (old_gid_of(old_source) != source->get_location_index()) {
            DEBUG_PRINTF("Something is wrong.. old node %s is not feeding port %d of new node %s!",
                         get_old_name(old_source->get_id()).c_str(), iterm->get_port_type(), name_of(lut).c_str());
            DEBUG_PRINTF("expecting node %s", name_of(source).c_str());
        }
    }
    // Only a LUT with at least one swap enters the set, so one whose order already matched is not
    // reported to the caller as changed.
    if (is_rotated)
        rotated->insert(lut);
}
