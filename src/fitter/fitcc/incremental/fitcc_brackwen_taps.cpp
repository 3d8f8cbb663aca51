// Which outputs of a fitted netlist can be tapped.
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_brackwen.h"
#include "platform/base/debug_print.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_instance_name.h"

namespace {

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

bool is_packed_register(const CDB_ATOM_NODE* atom)
{
    return is_register(atom) && atom->is_modal() && atom->get_mode() != DEV_PHYS_IMPL_LAB_FF &&
           atom->get_mode() != DEV_PHYS_IMPL_UNPACKED_FF;
}

// What the primitive's port map says, which is only compared with what the routing shows.
bool is_atom_oterm_probeable(const CDB_ATOM_OTERM* oterm)
{
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    return atom->implements(oterm->get_port_type()) && atom->get_atom_type() != CDB_ATOM_BOUNDARY_PORT_ENUM &&
           WYS_INFO::is_port_tappable(atom->get_wysiwyg_type(), oterm->get_port_type());
}

void clear_tappable_flag(HDB_INSTANCE_NAME* name)
{
    for (HDB_INSTANCE_NAME* flagged : {name, name ? name->get_group() : nullptr})
        if (flagged)
            flagged->get_flags().clear_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE);
}

} // namespace

struct FITCC_BRACKWEN::TAP_COUNTS {
    int tappable = 0;
    int only_by_port_map = 0;
    int only_by_routing = 0;
};

void FITCC_BRACKWEN::clear_all_atom_oterm_tappable_flags() const
{
    bw_msg_vdebug("Clearing tappable flag all oterms...");
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        clear_tappable_flag(atom->get_instance_name());
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            clear_tappable_flag(oterm->get_instance_name());
    }
}

void FITCC_BRACKWEN::update_oterm_hdb_instance_tappable_flags() const
{
    GEN_PROFILER profile("Fitter - Other", "Updating tappable flag settings");
    clear_all_atom_oterm_tappable_flags();
    if (m_env->get_chip_db_entry()->is_re_netlist_empty())
        return;

    TAP_COUNTS counts;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            HDB_INSTANCE_NAME* name = oterm->get_instance_name();
            if (name && (m_allow_probing_all_signals || is_tappable(oterm, &counts)))
                name->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE);
        }
    }
    DEBUG_PRINTF("Number of tappable oterms: %d, Number of non-tappable oterms: %d, number of wys pos disc: %d, "
                 "number of wys neg disc: %d",
                 counts.tappable, 0, counts.only_by_port_map, counts.only_by_routing);
}

bool FITCC_BRACKWEN::is_tappable(const CDB_ATOM_OTERM* oterm, TAP_COUNTS* counts) const
{
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    if (atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO))
        return false;
    const bool is_reachable = !needs_route_check(oterm) || passes_route_check(oterm, counts);
    if (!is_reachable || is_packed_register(atom) || atom->is_pseudo_diff_out())
        return false;
    ++counts->tappable;
    return true;
}

// A used output of a logic element has a way out, unless it is on a dedicated wire.
bool FITCC_BRACKWEN::needs_route_check(const CDB_ATOM_OTERM* oterm) const
{
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    if (!(atom->is_lcell_comb() || is_register(atom)) || !oterm->has_fanout())
        return true;
    if (oterm->is_used_as(DB_CARRY_OUT) || oterm->is_used_as(DB_CARRY_OUT0) || oterm->is_used_as(DB_CARRY_OUT1)) {
        if (m_debug)
            bw_msg_vdebug("Can't tap a carry port: %s", oterm->get_string_hpath().c_str());
        return true;
    }
    if (oterm->is_used_as(DB_REG_OUT) && oterm->has_fanout_exactly(1)) {
        const CDB_ATOM_ITERM* load = oterm->get_first_fanout();
        return load->get_my_node()->is_lutram() &&
               (load->is_used_as(DB_PORT_A_DATA_IN) || load->is_used_as(DB_DATA_IN));
    }
    bw_msg_vdebug("Route check overridden");
    return false;
}

bool FITCC_BRACKWEN::passes_route_check(const CDB_ATOM_OTERM* oterm, TAP_COUNTS* counts) const
{
    const CDB_RE_OBJECT* root = oterm->get_equivalent_re_oterm();
    const CDB_RE_OBJECT* first_hop = root ? root->get_first_fanout() : nullptr;
    const bool is_possible = first_hop && is_incremental_route_possible(first_hop->get_my_node());
    if (is_possible != is_atom_oterm_probeable(oterm)) {
        bw_msg_vdebug("!!! WYS says the opposite");
        ++(is_possible ? counts->only_by_routing : counts->only_by_port_map);
    }
    if (!is_possible && is_register(oterm->get_my_node()) && oterm->is_registered())
        bw_msg_vdebug("registered oterm not tappable");
    return is_possible;
}

// Follows the routing, through input buffers too, until it meets a wire from which a new route could branch.
bool FITCC_BRACKWEN::is_incremental_route_possible(const CDB_RE_NODE* first_node) const
{
    const DEV_DIE_INFO* die = m_env->get_device()->get_dev_device()->get_die_info();
    std::vector<const CDB_RE_NODE*> pending{first_node};
    while (!pending.empty()) {
        const CDB_RE_NODE* node = pending.back();
        pending.pop_back();
        if (node->get_atom() && !node->get_atom()->is_io_ibuf())
            continue;
        if (node->get_global_id() == DEV_ILLEGAL_GLOBAL_ID) {
            bw_msg_vdebug("found a valid re without a globalid");
            continue;
        }
        const DEV_ELEMENT_ENUM element = die->get_element_enum(node->get_global_id());
        if (reaches_general_routing(element)) {
            bw_verbose_msg_vdebug("fans out to v or h");
            return true;
        }
        bw_verbose_msg_vdebug("does not fan out to v or h, %s", dstr_get_debug_string(element).c_str());
        for (const CDB_RE_OBJECT* output : node->oterms())
            for (const CDB_RE_OBJECT* fanout : output->fanouts())
                pending.push_back(fanout->get_my_node());
    }
    return false;
}
