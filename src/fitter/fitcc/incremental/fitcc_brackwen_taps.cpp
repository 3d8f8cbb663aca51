// Which outputs of a fitted netlist can be tapped, and what the primitives' port maps are not to be trusted on.
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_brackwen_impl.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_util.h"

#include <vector>

namespace {

// The memory cell's mode in which its port map misjudges its data outputs.
constexpr DEV_PHYS_IMPL_ENUM k_misjudged_memory_mode = static_cast<DEV_PHYS_IMPL_ENUM>(3);
// Values of CGA_ENUM_PLL_TYPE whose outputs the port map misjudges.
constexpr int k_misjudged_pll_types[] = {6, 1};

// Wires from which a new route can branch.
bool reaches_general_routing(DEV_ELEMENT_ENUM element)
{
    switch (element) {
    case DEV_ELEMENT_LOCAL_LINE:
    case DEV_ELEMENT_BLOCK_OUTPUT_BUFFER:
    case DEV_ELEMENT_ROW_WIRE_SHORT:
    case DEV_ELEMENT_COLUMN_WIRE_SHORT:
    case DEV_ELEMENT_ROW_WIRE:
    case DEV_ELEMENT_COLUMN_WIRE:
    case DEV_ELEMENT_ROW_WIRE_MEDIUM:
    case DEV_ELEMENT_ROW_WIRE_LONG:
    case DEV_ELEMENT_COLUMN_WIRE_MEDIUM:
    case DEV_ELEMENT_DIRECT_LINK:
    case DEV_ELEMENT_RAM_OUTPUT_BUFFER:
    case DEV_ELEMENT_SPINE_CLOCK_WIRE: return true;
    default: return element >= DEV_ELEMENT_GLOBAL_CLOCK && element <= DEV_ELEMENT_IO_ROW_CLOCK;
    }
}

bool is_register(const CDB_ATOM_NODE* atom)
{
    return atom->is_lcell_ff() || atom->is_ff();
}

// A register packed into a mode of its block that leaves no way out to general routing.
bool is_packed_register(const CDB_ATOM_NODE* atom)
{
    if (!is_register(atom) || !atom->is_modal())
        return false;
    // The mode is a search of the atom's parameters, so it is read once.
    const DEV_PHYS_IMPL_ENUM mode = atom->get_mode();
    return mode != DEV_PHYS_IMPL_LAB_FF && mode != DEV_PHYS_IMPL_UNPACKED_FF;
}

bool is_carry_port(const CDB_ATOM_OTERM* oterm)
{
    return oterm->is_used_as(DB_CARRY_OUT) || oterm->is_used_as(DB_CARRY_OUT0) || oterm->is_used_as(DB_CARRY_OUT1);
}

// A register whose single load is the data input of a LUT-RAM reaches it on a dedicated wire.
bool feeds_only_lut_ram_data(const CDB_ATOM_OTERM* oterm)
{
    const CDB_ATOM_ITERM* load = oterm->get_first_fanout();
    return load->get_my_node()->is_lutram() && (load->is_used_as(DB_PORT_A_DATA_IN) || load->is_used_as(DB_DATA_IN));
}

void clear_tappable_flag(HDB_INSTANCE_NAME* name)
{
    if (!name)
        return;
    name->clear_flags(HDB_INSTANCE_NAME_FLAG::TAPPABLE);
    if (HDB_INSTANCE_NAME* group = name->get_group(); group && group != name)
        group->clear_flags(HDB_INSTANCE_NAME_FLAG::TAPPABLE);
}

bool is_tappable_status(BW_ASSIGN_STATUS status)
{
    return status == BW_ASSIGN_INITIALIZED || status == BW_ASSIGN_SWITCHED_TO_COMB_OUT;
}

} // namespace

struct FITCC_BRACKWEN_IMPL::TAP_COUNTS {
    int tappable = 0;
    int positive_discrepancies = 0; // the port map says tappable, the routing does not
    int negative_discrepancies = 0; // the routing says tappable, the port map does not
};

void FITCC_BRACKWEN_IMPL::clear_all_atom_oterm_tappable_flags() const
{
    INTERNAL_ASSERT(m_atom_netlist);
    bw_msg_vdebug("Clearing tappable flag all oterms...");
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes()) {
        clear_tappable_flag(atom->get_instance_name());
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            clear_tappable_flag(oterm->get_instance_name());
    }
}

// One walk clears every atom's and output's flag and judges each output. A name can be an atom's and an output's
// at once, and may be another atom's group, so the names judged tappable are kept and flagged only once the walk
// has cleared them all, as if every flag had been cleared first. The ids of the names resolve in the action point
// that is open, which the walk finds once rather than for each of them.
void FITCC_BRACKWEN_IMPL::update_oterm_hdb_instance_tappable_flags() const
{
    GEN_PROFILER profile("Fitter - Other", "Updating tappable flag settings");
    INTERNAL_ASSERT(m_atom_netlist);
    bw_msg_vdebug("Clearing tappable flag all oterms...");
    const bool judges_outputs = !m_chip_db_entry->is_re_netlist_empty();
    const HDB_CMP_ACTION_PT_INSTANCE* names = HDB_NAME_MGR::get_cap_inst();
    const auto name_of = [names](HDB_NAME_ID id) { return names ? names->get_instance_name(id) : nullptr; };

    TAP_COUNTS counts;
    std::vector<HDB_INSTANCE_NAME*> tappable;
    if (judges_outputs)
        tappable.reserve(m_atom_netlist->size());
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes()) {
        HDB_INSTANCE_NAME* atom_name = name_of(atom->get_instance_name_id());
        clear_tappable_flag(atom_name);
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            INTERNAL_ASSERT(oterm != 0);
            HDB_INSTANCE_NAME* name = name_of(oterm->get_instance_name_id());
            // Nearly every output bears its atom's name, whose flag is clear already.
            if (name != atom_name)
                clear_tappable_flag(name);
            if (judges_outputs && name && is_tappable(atom, oterm, &counts))
                tappable.push_back(name);
        }
    }
    for (HDB_INSTANCE_NAME* name : tappable)
        name->set_flags(HDB_INSTANCE_NAME_FLAG::TAPPABLE);
    if (!judges_outputs)
        return;
    DEBUG_PRINTF("Number of tappable oterms: %d, Number of non-tappable oterms: %d, number of wys pos disc: %d, "
                 "number of wys neg disc: %d",
                 counts.tappable, 0, counts.positive_discrepancies, counts.negative_discrepancies);
}

// Whether a named output can be tapped; probing every signal makes each one tappable without counting it.
bool FITCC_BRACKWEN_IMPL::is_tappable(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, TAP_COUNTS* counts) const
{
    if (m_allow_probing_all_signals)
        return true;
    if (atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO))
        return false;
    BW_ASSIGN_STATUS status = find_tap_status(atom, oterm, counts);
    if (is_packed_register(atom))
        status = BW_ASSIGN_NOT_TAPPABLE;
    if (atom->is_pseudo_diff_out() || !is_tappable_status(status))
        return false;
    ++counts->tappable;
    return true;
}

// A used output of a logic element has a way out, unless it is on a dedicated wire; every other output must show
// one in its routing.
BW_ASSIGN_STATUS FITCC_BRACKWEN_IMPL::find_tap_status(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm,
                                                      TAP_COUNTS* counts) const
{
    if (!(atom->is_lcell_comb() || is_register(atom)) || !oterm->has_fanout())
        return route_check(atom, oterm, counts);
    if (is_carry_port(oterm)) {
        // The output's path is made only for a message that is shown.
        if (m_debug)
            bw_msg_vdebug("Can't tap a carry port: %s", oterm->get_string_hpath().c_str());
        return route_check(atom, oterm, counts);
    }
    if (oterm->is_used_as(DB_REG_OUT) && oterm->has_fanout_exactly(1))
        return feeds_only_lut_ram_data(oterm) ? route_check(atom, oterm, counts) : BW_ASSIGN_INITIALIZED;
    // Most outputs come here, so the message is not even called for without debugging.
    if (m_debug)
        bw_msg_vdebug("Route check overridden");
    return BW_ASSIGN_INITIALIZED;
}

// The routing's answer is weighed against the port map's, which only the outputs checked here need: most outputs
// of the logic are tappable without a check.
BW_ASSIGN_STATUS FITCC_BRACKWEN_IMPL::route_check(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm,
                                                  TAP_COUNTS* counts) const
{
    const bool is_probeable = is_atom_oterm_probeable(atom, oterm);
    // An output without a routing counterpart has no route to branch from.
    const CDB_RE_OBJECT* root = oterm->get_equivalent_re_oterm();
    const CDB_RE_OBJECT* first_fanout = root ? root->get_first_fanout() : nullptr;
    if (first_fanout && is_incremental_route_possible(first_fanout->get_my_node())) {
        if (!is_probeable) {
            bw_msg_vdebug("!!! WYS says the opposite");
            ++counts->negative_discrepancies;
        }
        return BW_ASSIGN_INITIALIZED;
    }
    if (is_probeable) {
        bw_msg_vdebug("!!! WYS says the opposite");
        ++counts->positive_discrepancies;
    }
    if (is_register(atom) && oterm->is_registered())
        bw_msg_vdebug("registered oterm not tappable");
    return BW_ASSIGN_NOT_TAPPABLE;
}

bool FITCC_BRACKWEN_IMPL::is_atom_oterm_probeable(const CDB_ATOM_NODE* atom_node,
                                                  const CDB_ATOM_OTERM* atom_oterm) const
{
    return atom_node->implements(atom_oterm->get_port_type()) &&
           atom_node->get_atom_type() != CDB_ATOM_BOUNDARY_PORT_ENUM &&
           WYS_INFO::is_port_tappable(atom_node->get_wysiwyg_type(), atom_oterm->get_port_type());
}

// Follows the routing, through input buffers too, until it meets a wire from which a new route could branch.
bool FITCC_BRACKWEN_IMPL::is_incremental_route_possible(const CDB_RE_NODE* node) const
{
    const DEV_DIE_INFO* die = m_env->get_device()->get_dev_device()->get_die_info();
    std::vector<const CDB_RE_NODE*> pending{node};
    while (!pending.empty()) {
        const CDB_RE_NODE* current = pending.back();
        pending.pop_back();
        if (current->get_atom() && !current->get_atom()->is_io_ibuf())
            continue;
        if (current->get_global_id() == DEV_ILLEGAL_GLOBAL_ID) {
            bw_msg_vdebug("found a valid re without a globalid");
            continue;
        }
        const DEV_ELEMENT_ENUM element = die->get_element_enum(current->get_global_id());
        if (reaches_general_routing(element)) {
            bw_verbose_msg_vdebug("fans out to v or h");
            return true;
        }
        bw_verbose_msg_vdebug("does not fan out to v or h, %s", dstr_get_debug_string(element).c_str());
        // Visited in order: the first output's first fan-out is taken first.
        const std::size_t first_new = pending.size();
        for (const CDB_RE_OBJECT* output : current->oterms())
            for (const CDB_RE_OBJECT* fanout : output->fanouts())
                pending.push_back(fanout->get_my_node());
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first_new), pending.end());
    }
    return false;
}

// True where the primitive's port map marks an output as tappable that must not be trusted.
bool FITCC_BRACKWEN_IMPL::catch_tappable_mistakes_in_wysiwyg(const CDB_ATOM_NODE* atom_node,
                                                             const CDB_ATOM_OTERM* atom_oterm) const
{
    INTERNAL_ASSERT(atom_node != NULL);
    const int usage = atom_oterm->get_port_type();
    const auto is_transceiver_io = [&] { return atom_node->is_pin() && m_incremental_utility->is_hssi_pin(atom_node); };
    bool mistaken = false;
    switch (atom_node->get_atom_type()) {
    case CDB_ATOM_DKN_IO_ENUM:
    case CDB_ATOM_WENDLE_IO_ENUM:
    case CDB_ATOM_LWB_IO_ENUM: mistaken = is_transceiver_io(); break;
    case CDB_ATOM_DKN_RAM_ENUM:
    case CDB_ATOM_LWB_RAM_ENUM:
    case CDB_ATOM_PENDROWII_RAM_ENUM:
        mistaken = atom_node->get_mode() == k_misjudged_memory_mode && usage == DB_PORT_A_DATA_OUT;
        break;
    case CDB_ATOM_DKN_PLL_ENUM: {
        const int pll_type = atom_node->get_or(CGA_ENUM_PLL_TYPE, -1);
        if (std::ranges::find(k_misjudged_pll_types, pll_type) != std::end(k_misjudged_pll_types))
            mistaken = true;
        else
            mistaken = m_env->get_internal_family_code() == DEV_FAMILY_PENDROW && usage != DB_LOCKED;
        break;
    }
    case CDB_ATOM_DKN_LVDS_RX_ENUM:
    case CDB_ATOM_LWB_LVDS_RX_ENUM: mistaken = usage == DB_LOCKED; break;
    default: break;
    }
    return mistaken || atom_node->is_mac_mult() || CUT_UTIL::is_observable(atom_oterm) ||
           (!cdb_is_connected(atom_oterm) && !atom_node->is_pin() && !atom_node->is_lcell());
}
