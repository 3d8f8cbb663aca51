/*
 * Copies one pseudo-randomly chosen register of a netlist and moves one of its loads to the copy.
 * The selection gathers the registers that qualify, draws one and then one of its fanout nodes,
 * and hands both to the duplication step. That step works through the atom modification manager,
 * first as a trial and then for real. The netlist is borrowed and must outlive the object.
 */
#include "db/ztk/rapid_recompile/ztk_rr_ff_duplicator.h"

#include "db/ztk/ztk_debug.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/internal_error.h"
#include "platform/base/random.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_util.h"

#include <vector>

namespace {

// Core registers, which may be copied anywhere.
bool is_valid_ff(const CDB_ATOM_NODE* node)
{
    if (!node->is_ff() || !node->is_modal())
        return false;
    const DEV_PHYS_IMPL_ENUM mode = node->get_mode();
    if (mode != DEV_PHYS_IMPL_LAB_FF && mode != DEV_PHYS_IMPL_UNPACKED_FF)
        return false;
    const CDB_ATOM_OTERM* oterm = node->get_preferred_oterm();
    // More than one load is required, so that the original still drives something after one has
    // moved to the copy.
    return oterm && oterm->get_number_of_fanout() > 1;
}

std::size_t pick(int random_value, std::size_t count)
{
    // The cast keeps a negative random value from giving a negative remainder: -1 becomes
    // 4294967295, which modulo 10 picks index 5. The count must not be zero, which both callers
    // make sure of first.
    return static_cast<std::size_t>(static_cast<unsigned>(random_value)) % count;
}

} // namespace

ZTK_RR_FF_DUPLICATOR::ZTK_RR_FF_DUPLICATOR(CDB_ATOM_NETLIST* netlist) : m_netlist(netlist)
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "n");
}

bool ZTK_RR_FF_DUPLICATOR::duplicate_random_ff()
{
    INTERNAL_ASSERT_TEXT(m_netlist != nullptr, "m_netlist");
    std::vector<CDB_ATOM_NODE*> valid_ffs;
    for (CDB_ATOM_NODE* node : m_netlist->nodes())
        if (is_valid_ff(node))
            valid_ffs.push_back(node);
    ztk_debug_print("RR_FF_DUP: Found %d valid_ffs", static_cast<int>(valid_ffs.size()));
    if (valid_ffs.empty()) {
        ztk_debug_print("No valid FFs found to duplicate");
        return true;
    }
    // The same sequence in every run, so that a failure can be repeated.
    GEN_RAND random(0);
    const std::size_t index = pick(random.get_rand(), valid_ffs.size());
    CDB_ATOM_NODE* ff = valid_ffs[index];
    ztk_debug_print("RR_FF_DUP: Randomly selected index %d, node %d (%s)", static_cast<int>(index), ff->get_id(),
                    ff->get_string_hpath().c_str());
    const CDB_ATOM_OTERM* oterm = ff->get_preferred_oterm();
    INTERNAL_ASSERT_TEXT(oterm != nullptr, "oterm");
    // Holds one entry per driven input, so a node fed twice by the register is listed twice and is
    // twice as likely to be drawn.
    std::vector<CDB_ATOM_NODE*> fanout_nodes;
    for (const CDB_ATOM_ITERM* fanout : oterm->fanouts()) {
        CDB_ATOM_NODE* node = fanout->get_my_node();
        INTERNAL_ASSERT_TEXT(node != nullptr, "fanout_node");
        fanout_nodes.push_back(node);
    }
    INTERNAL_ASSERT_TEXT(fanout_nodes.size() > 1, "num_valid_fanout > 1");
    CDB_ATOM_NODE* fanout_node = fanout_nodes[pick(random.get_rand(), fanout_nodes.size())];
    INTERNAL_ASSERT_TEXT(fanout_node != nullptr, "fanout_node");
    return duplicate_ff(ff, fanout_node);
}

bool ZTK_RR_FF_DUPLICATOR::duplicate_ff(CDB_ATOM_NODE* ff, CDB_ATOM_NODE* fanout_node)
{
    AMM_ATOM_MOD_MANAGER* amm = DRL_BIND("atom_mod_mgr", amm_create)(AMM_MODE_NORMAL, m_netlist, nullptr);
    INTERNAL_ASSERT_TEXT(amm != nullptr, "amm");
    // The utility is created from the manager only after the build.
    amm->build(false);
    AMM_ATOM_MOD_UTILITY* utility = amm->create_utility(AMM_ALGORITHM_DUPLICATION);
    INTERNAL_ASSERT_TEXT(utility != nullptr, "atom_util");
    CDB_ATOM_OTERM* src_oterm = ff->get_preferred_oterm();
    INTERNAL_ASSERT_TEXT(src_oterm != nullptr, "src_oterm");

    // The trial run asks whether the register can be copied, without a place for the copy. The
    // flag must be cleared again, or the real call below would only check too.
    utility->set_check_only(true);
    const bool can_duplicate = utility->duplicate_atom(ff, nullptr);
    utility->set_check_only(false);
    bool result = true;
    if (can_duplicate) {
        // The register gives up its placement before it is copied. This happens only after the
        // trial succeeded, so a refused register stays where it was.
        CUT_UTIL::unplace_postfit_node(ff, true);
        CDB_ATOM_NODE* duplicate = nullptr;
        utility->duplicate_atom(ff, &duplicate);
        INTERNAL_ASSERT_TEXT(duplicate != nullptr, "dup_ff");
        m_netlist->add_node(duplicate);
        ztk_debug_print("Created duplicate FF %d (%s)", duplicate->get_id(), duplicate->get_string_hpath().c_str());
        CDB_ATOM_OTERM* dup_oterm = duplicate->get_preferred_oterm();
        INTERNAL_ASSERT_TEXT(dup_oterm != nullptr, "dup_oterm");
        result = utility->move_fanouts(src_oterm, dup_oterm, fanout_node);
    }
    // The utility belongs to the manager and has to be returned before the manager itself is
    // destroyed. A refused copy also comes through here and reports true.
    amm->destroy_utility(utility);
    DRL_BIND("atom_mod_mgr", amm_destroy)();
    return result;
}
