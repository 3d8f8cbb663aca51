// What an earlier fit left in the netlist that the design never had: the router's wire atoms, and clock buffers that
// drive nothing any more.
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_clkbuf_fix_atom_netlist.h"
#include "platform/placement/fmain_env.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

namespace {

// Takes leftover atoms of an earlier fit out of the netlist: wire atoms with one input and one
// output are bypassed, and post-fit clock buffers without fan-out are swept. A bypass settles the
// boundary ports of the atom's terms around handing its fan-out to its source, and leaves the
// deletion to the caller. Both clean-ups collect their atoms in a walk over the netlist and delete
// them after it. The two recursive walks change nothing in the netlist; they gather chains of
// router wires into the caller's list.
FITCC_ENV* current_env()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT_TEXT(env != nullptr, "m_env");
    return env;
}

bool drives_nothing(const CDB_ATOM_NODE* atom)
{
    // An atom with no outputs at all counts as driving nothing too.
    return std::ranges::none_of(atom->oterms(), &CDB_ATOM_OTERM::has_fanout);
}

// In a structured ASIC, a source without a port, or one whose port feeds a port that is mapped to an earlier
// compile's, keeps the atom's port instead of giving its destinations theirs.
bool source_port_blocks_bypass(const BPM_BOUNDARY_PORT_MANAGER& partitions, const CDB_ATOM_OTERM* src)
{
    const int src_port = partitions.get_oterm_boundary_port(src);
    if (src_port == BPM_OPEN)
        return true;
    // One mapped child is enough: with children 7 and 9, of which only 9 has a mapping, the answer
    // is true. A source port without children does not block.
    return std::any_of(partitions.child_ports_begin(src_port), partitions.child_ports_end(src_port),
                       [&](int port) { return partitions.get_boundary_port_mapping(port) != BPM_OPEN; });
}

} // namespace

// Joins the atom's source directly to its destinations and moves the boundary ports to match. The
// atom itself stays in the netlist, without fan-out, until the caller deletes it. False means that
// it was left untouched.
bool FITCC_ZIC_UTILITY::remove_router_created_atom(CDB_ATOM_NODE* atom)
{
    const FITCC_ENV* env = current_env();
    // With several inputs or outputs there is no single source to pair with a single fan-out, so
    // the atom is refused before any port or connection changes.
    if (std::ranges::distance(atom->iterms()) != 1 || std::ranges::distance(atom->oterms()) != 1) {
        DEBUG_PRINTF("Atom %d was created by the router on a previous compile!", atom->get_id());
        return false;
    }
    CDB_ATOM_ITERM* in = *atom->iterms().begin();
    CDB_ATOM_OTERM* out = *atom->oterms().begin();
    CDB_ATOM_OTERM* src = in->get_source();
    INTERNAL_ASSERT_TEXT(src != nullptr, "src_oterm");
    const bool structured = env->get_device()->is_structured_asic_family();

    BPM_BOUNDARY_PORT_MANAGER* partitions = env->get_boundary_port_manager();
    bool moves_destinations = true;
    int out_port = BPM_OPEN;
    if (partitions) {
        const int in_port = partitions->get_iterm_boundary_port(in);
        out_port = partitions->get_oterm_boundary_port(out);
        // An input port is passed on only when the output has none; if both sides have one, the
        // branch for the output port decides. If neither has one, only the connections move.
        if (in_port != BPM_OPEN && out_port == BPM_OPEN) {
            // The destinations take over the port on which the atom's input sat.
            partitions->set_iterm_boundary_port(in, BPM_OPEN);
            for (CDB_ATOM_ITERM* destination : out->fanouts())
                partitions->set_iterm_boundary_port(destination, in_port);
        } else if (out_port != BPM_OPEN) {
            // Only a structured ASIC can keep the port here; in other families the destinations
            // are always moved off it.
            if (structured)
                moves_destinations = !source_port_blocks_bypass(*partitions, src);
            if (moves_destinations) {
                // A destination on port 5 that is mapped to 8 goes to 8; one without a port, or
                // whose port has no mapping, stays as it is. This has to precede the adoption
                // below, which takes away the fan-out that is walked here.
                for (CDB_ATOM_ITERM* destination : out->fanouts())
                    if (const int port = partitions->get_iterm_boundary_port(destination); port != BPM_OPEN)
                        if (const int mapped = partitions->get_boundary_port_mapping(port); mapped != BPM_OPEN)
                            partitions->set_iterm_boundary_port(destination, mapped);
                partitions->delete_virtual_port(out_port);
            }
        }
    }
    src->adopt_fanouts(out, false);
    // The source takes the atom's place at the port that the atom drove.
    if (partitions && !moves_destinations && out_port != BPM_OPEN) {
        partitions->replace_boundary_port_oterm(out, src);
        // The port is deleted only if the atom's output still sits on it after the replacement.
        if (partitions->get_oterm_boundary_port(out) == out_port)
            partitions->delete_virtual_port(out_port);
    }
    return true;
}

// Returns true on every path, so the result does not tell whether any atom was removed. It
// requires a structured ASIC and an empty routing-element netlist.
bool FITCC_ZIC_UTILITY::cleanup_router_inserted_atoms()
{
    FITCC_ENV* env = current_env();
    INTERNAL_ASSERT_TEXT(!env->get_chip_db_entry()->get_re_netlist()->has_nodes(),
                         "!m_env->get_chip_db_entry()->get_re_netlist()->has_nodes()");
    CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "m_netlist");
    INTERNAL_ASSERT_TEXT(env->get_device()->is_structured_asic_family(), "is_structured_asic");

    // Wires in a row need no special order: each bypass reads the atom's present source and
    // fan-out, so a chain shrinks by one link at a time, whichever end comes first.
    std::vector<CDB_ATOM_NODE*> bypassed;
    for (CDB_ATOM_NODE* atom : netlist->nodes())
        if (CUT_LCELL_UTIL::atom_is_router_created_wire(atom) && remove_router_created_atom(atom))
            bypassed.push_back(atom);
    if (bypassed.empty())
        return true;
    DEBUG_PRINTF("Removing %d atoms created by router during a previous compile", static_cast<int>(bypassed.size()));
    FITCC_DESIGN* design = env->get_design();
    INTERNAL_ASSERT_TEXT(design != nullptr, "design");
    // Deletion waits until here because the loop above is still walking the netlist's nodes.
    for (CDB_ATOM_NODE* atom : bypassed) {
        INTERNAL_ASSERT_TEXT(atom != nullptr, "atom");
        if (remove_router_created_atom(atom))
            design->delete_atom(atom, true);
    }
    return true;
}

// A chain of router-created wires above the atom, the farthest first.
void FITCC_ZIC_UTILITY::remove_router_created_atom_recurse_fanin(CDB_ATOM_NODE* atom,
                                                                 std::vector<CDB_ATOM_NODE*>* atoms)
{
    // The first atom that is no router wire ends the walk and is not added; if the starting atom
    // is none, the list stays as it was.
    if (!CUT_LCELL_UTIL::atom_is_router_created_wire(atom))
        return;
    for (const CDB_ATOM_ITERM* input : atom->iterms())
        if (CDB_ATOM_NODE* source = input->get_source_node())
            remove_router_created_atom_recurse_fanin(source, atoms);
    // Added after its sources: for wires A, B and C in a row, a call on C appends A, B, C.
    atoms->push_back(atom);
}

// The mirror of the walk above, towards the loads: for the same row, a call on A appends C, B, A,
// so a wire comes after those that it feeds.
void FITCC_ZIC_UTILITY::remove_router_created_atom_recurse_fanout(CDB_ATOM_NODE* atom,
                                                                  std::vector<CDB_ATOM_NODE*>* atoms)
{
    if (!CUT_LCELL_UTIL::atom_is_router_created_wire(atom))
        return;
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        for (const CDB_ATOM_ITERM* destination : output->fanouts())
            remove_router_created_atom_recurse_fanout(destination->get_my_node(), atoms);
    atoms->push_back(atom);
}

// A post-fit clock buffer that drives nothing goes, unless the family fitter paired it with a buffer that still
// drives something, or with one that is no post-fit atom.
void FITCC_ZIC_UTILITY::sweep_unused_postfit_clkbufs()
{
    if (cfg_is_on("zic_keep_unused_postfit_clkbufs") ||
        DEV_FAMILY_MANAGER().test_trait_of(m_facade->get_chip_entry()->get_internal_family_enum(),
                                           DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT))
        return;
    INTERNAL_ASSERT_TEXT(m_env != nullptr, "m_env");
    FITCC_DESIGN* design = m_env->get_design();
    INTERNAL_ASSERT_TEXT(design != nullptr, "design");
    INTERNAL_ASSERT_TEXT(m_netlist != nullptr, "m_netlist");

    // Stays empty when the family fitter has no pair table, and each buffer is then judged by its
    // own fan-out alone.
    std::unordered_map<int, int> partners;
    if (const FMAIN_CLKBUF_FIX_ATOM_NETLIST* pairs = FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist())
        for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
            int partner = -1;
            if (atom->is_clkbuf() && pairs->get_partner_atom_id(atom->get_id(), &partner)) {
                // Entered both ways, so that either buffer finds the other even if the table
                // answers for one of them only: 12 paired with 40 gives 12 to 40 and 40 to 12. An
                // entry already there is kept.
                partners.emplace(atom->get_id(), partner);
                partners.emplace(partner, atom->get_id());
            }
        }

    // Nothing is deleted while buffers are being judged, so both halves of an idle pair see each
    // other and go together. It also means that a buffer whose only load is an idle buffer stays
    // in this sweep, since it still has fan-out when it is looked at.
    std::vector<CDB_ATOM_NODE*> unused;
    for (CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        if (!atom->is_clkbuf() || !ZTK_RR_UTILITY::is_post_fit_atom(atom) || !drives_nothing(atom))
            continue;
        if (const auto pair = partners.find(atom->get_id()); pair != partners.end()) {
            // The partner is looked up by id in the design and has to exist; a pair that names a
            // missing atom stops the fit here.
            const CDB_ATOM_NODE* partner = design->get_cdb_atom_node(pair->second);
            INTERNAL_ASSERT_TEXT(partner != nullptr, fmt::format("partner node {}", pair->second).c_str());
            if (!ZTK_RR_UTILITY::is_post_fit_atom(partner) || !drives_nothing(partner))
                continue;
        }
        unused.push_back(atom);
    }
    DEBUG_PRINTF("Found %d unused post-fit clkbufs", static_cast<int>(unused.size()));
    // Deleted in the reverse of the order in which the walk found them.
    for (auto atom = unused.rbegin(); atom != unused.rend(); ++atom) {
        INTERNAL_ASSERT_TEXT(*atom != nullptr, "node");
        DEBUG_PRINTF("Removing unused-post-fit clkbuf %d %s", (*atom)->get_id(), (*atom)->get_string_hpath().c_str());
        design->delete_atom(*atom, true);
    }
}
