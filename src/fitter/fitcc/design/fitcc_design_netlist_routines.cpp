// FITCC_DESIGN: terminals, atoms and names.
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/env/fitcc_family_utilities.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/stack_trace.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int k_traced_frames = 10;
constexpr double k_atom_table_headroom = 1.05;
// No atom has the largest int for its id, so the ids below it are all that the table of atom records need hold: the
// headroom that an insertion adds beyond its id stops there, where the largest id that the table holds still fits
// in an int.
constexpr double k_most_atom_ids = std::numeric_limits<int>::max();
constexpr const char* k_duplicate_extension = "_Duplicate";

// Hands the name back unchanged so that it can wrap a return value or an argument. The setting is
// read once for the whole run, so changing it later has no effect.
HDB_INSTANCE_NAME* traced(const char* stage, HDB_INSTANCE_NAME* name)
{
    static const CFG_READ_ONCE<bool> s_debug("fitcc_unique_names_debug");
    if (s_debug)
        DEBUG_PRINTF("fitcc_unique_names_debug: %s %s, flags %s", stage, name->get_short_hpath().c_str(),
                     name->get_flags().to_string().c_str());
    return name;
}

// The name with that extension, unless it is taken.
HDB_INSTANCE_NAME* claim_synthesized_name(HDB_INSTANCE_NAME* iname, const std::string& ext, bool reuse)
{
    HDB_INSTANCE_NAME* existing = iname->find_synthesized_name(ext);
    if (!existing)
        return traced("Created", iname->create_synthesized_name(ext));
    traced("Existing", existing);
    // A null result means that the name exists and may not be shared. Reuse takes both the
    // caller's consent and the REUSABLE flag on the existing name.
    return reuse && existing->check_flag(HDB_INSTANCE_NAME_FLAG::REUSABLE) ? traced("Reusing", existing) : nullptr;
}

// A Daskin cell reads input C only in one of its modes, and not while the register's feedback takes that place.
void select_data_c(CDB_ATOM_NODE* atom)
{
    if (!cdb_is_connected(atom->get_input_term_by_type(DB_DATA_C)))
        return;
    INTERNAL_ASSERT_TEXT(!atom->test_bit(CDB_ATOM_BITS_QFBK_MODE), "!this->is_in_qfbk_mode(atom)");
    // The switch is made only where arithmetic mode is legal for the atom and not yet set. The
    // normal mode bit is cleared in the same step so that the two modes are not both set.
    if (atom->bit_is_legal(CDB_ATOM_BITS_ARITHMETIC_MODE) && !atom->test_bit(CDB_ATOM_BITS_ARITHMETIC_MODE)) {
        atom->clear_bit(CDB_ATOM_BITS_NORMAL_MODE);
        atom->set_bit(CDB_ATOM_BITS_ARITHMETIC_MODE);
    }
}

} // namespace

// The connection edits below report here the atoms at both ends, since a changed connection alters
// the driver as well as the receiver.
void FITCC_DESIGN::mark_modified(const CDB_ATOM_NODE* atom) const
{
    m_env->indicate_that_atom_netlist_is_modified(atom->get_id(), false);
}

// Callers test m_netlist_change_debug first, so the text is not even formatted when tracing is
// off. The stack trace depends on m_verbose_debug in addition.
void FITCC_DESIGN::trace_netlist_change(const std::string& event) const
{
    DEBUG_PRINTF("%s: %s", "m_netlist_change_debug", event.c_str());
    if (m_verbose_debug)
        DEBUG_PRINTF("Stack trace: %s", err_get_stack_trace(k_traced_frames).c_str());
}

void FITCC_DESIGN::disconnect_iterm(CDB_ATOM_ITERM* iterm)
{
    INTERNAL_ASSERT(iterm != 0);
    mark_modified(iterm->get_my_node());
    // The driver has to be looked up and marked before the disconnection, because afterwards the
    // input no longer leads to it. An input without a driver marks only its own atom.
    if (const CDB_ATOM_NODE* source = iterm->get_source_node())
        mark_modified(source);
    iterm->disconnect_from_source();
}

void FITCC_DESIGN::insert_fanout(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm)
{
    INTERNAL_ASSERT(iterm != 0);
    INTERNAL_ASSERT(oterm != 0);
    mark_modified(iterm->get_my_node());
    mark_modified(oterm->get_my_node());
    oterm->insert_fanout(iterm);
}

void FITCC_DESIGN::delete_fanout(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm)
{
    INTERNAL_ASSERT(iterm != 0);
    INTERNAL_ASSERT(oterm != 0);
    mark_modified(iterm->get_my_node());
    mark_modified(oterm->get_my_node());
    oterm->delete_fanout(iterm);
}

// The same as delete_fanout() with the two arguments in the opposite order.
void FITCC_DESIGN::break_connection_between_iterm_and_oterm(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm)
{
    delete_fanout(iterm, oterm);
}

// Creates or fetches the two terminals by port and joins them. If the input already has a driver,
// the caller must have passed disconnect_dst as true; the assertion keeps an existing connection
// from being replaced unnoticed.
void FITCC_DESIGN::connect_atoms_at_specified_ports(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom,
                                                    DB_OUTPUT_PORT_TYPE src_port, DB_INPUT_PORT_TYPE dst_port,
                                                    bool disconnect_dst)
{
    INTERNAL_ASSERT(src_atom != 0);
    INTERNAL_ASSERT(dst_atom != 0);
    mark_modified(dst_atom);
    mark_modified(src_atom);
    CDB_ATOM_OTERM* src_oterm = src_atom->create_output_term(src_port);
    CDB_ATOM_ITERM* dst_iterm = dst_atom->create_input_term(dst_port);
    if (dst_iterm->is_connected()) {
        INTERNAL_ASSERT(disconnect_dst);
        // Goes through disconnect_iterm() so that the former driver is marked as modified too; the
        // marks above cover only the new pair.
        disconnect_iterm(dst_iterm);
    }
    dst_iterm->insert_fanin(src_oterm);
}

// In the atom's order of its inputs.
std::vector<CDB_ATOM_ITERM*> FITCC_DESIGN::get_list_of_iterms_driven_by_oterm_on_node(const CDB_ATOM_OTERM* oterm,
                                                                                      const CDB_ATOM_NODE* atom)
{
    std::vector<CDB_ATOM_ITERM*> iterms;
    for (CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->get_source() == oterm)
            iterms.push_back(iterm);
    return iterms;
}

void FITCC_DESIGN::connect_oterm_based_on_path(const CDB_ATOM_OTERM* old_oterm, CDB_ATOM_NODE* atom,
                                               CDB_ATOM_OTERM* new_oterm)
{
    // The inputs are gathered into a list of their own before the first is moved, so rewiring does
    // not disturb the walk over the atom's terminals. One atom can use the same output on several
    // inputs, and all of them move.
    for (CDB_ATOM_ITERM* iterm : get_list_of_iterms_driven_by_oterm_on_node(old_oterm, atom))
        new_oterm->insert_fanout(iterm);
}

// A terminal has one port type, so it has one use, and the atom orders its inputs by port itself; the terminals of the
// atom's routing element stand for the atom's own, so they follow without being told. The routing netlist keeps no
// index of the multiplexer that feeds an input without a node of its own in the route: it derives that index from the
// input's port, so the index goes with the port, and one kept with the terminal would contradict the port it now has.
void FITCC_DESIGN::swap_iterms_connected_to_ports(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE a, DB_INPUT_PORT_TYPE b)
{
    INTERNAL_ASSERT(atom != 0);
    // Swapping a port with itself returns before the atom is marked, so it does not count as a
    // change to the netlist.
    if (a == b)
        return;
    mark_modified(atom);
    atom->swap_input_ports(a, b);
    // Must follow the swap, because select_data_c() looks at what is connected to input C now.
    // Only this family needs the mode adjusted.
    if (m_env->get_base_family_code() == DEV_FAMILY_DASKIN)
        select_data_c(atom);
    // The atom records which port carries its latch enable, and that record has to move with the
    // signal. If it names a, it becomes b, and the other way round; a latch enable on a third port
    // is left alone.
    const DB_INPUT_PORT_TYPE latch_enable = cut_get_atom_latch_info(atom).enable_port;
    if (latch_enable == a || latch_enable == b)
        atom->set(CGA_INT_LATCH_ENABLE_PORT, latch_enable == a ? b : a);
}

// The flag is kept in step with the origin of the name: a user name clears FLAG_NAMED_BY_COMPILER
// and any other sets it, so renaming an output twice leaves the flag of the last call.
void FITCC_DESIGN::set_oterm_name(CDB_ATOM_OTERM* oterm, const HDB_INSTANCE_NAME* name, bool is_user_name)
{
    INTERNAL_ASSERT(oterm != 0);
    mark_modified(oterm->get_my_node());
    oterm->set_instance_name(name);
    if (is_user_name)
        oterm->clear_flags(CDB_ATOM_OTERM::FLAG_NAMED_BY_COMPILER);
    else
        oterm->set_flags(CDB_ATOM_OTERM::FLAG_NAMED_BY_COMPILER);
}

void FITCC_DESIGN::set_post_fit_atom_bit_info()
{
    const CDB_ATOM_NETLIST* atom_netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist != NULL);
    // Atom types for which the post-fit bit is not legal are passed over instead of being forced
    // to carry it.
    for (CDB_ATOM_NODE* atom : atom_netlist->nodes())
        if (atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT))
            atom->set_bit(CDB_ATOM_BITS_POST_FIT);
}

// Returns quietly when the setting is off, when there is no partition manager, in customer builds,
// and when the atom has a partition. Otherwise it is an internal error, so new atoms need their
// partition before insert_atom() is called.
void FITCC_DESIGN::check_partition_is_assigned(const CDB_ATOM_NODE* atom_node) const
{
    static const CFG_READ_ONCE<bool> s_checked("fitcc_assert_unset_partition_id", true);
    const BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager();
    if (!s_checked || !partitions || gen_debug_is_customer_build() ||
        partitions->get_node_partition(atom_node->get_id()) != BPM_OPEN)
        return;
    DEBUG_PRINTF("ERROR: atom %d (%s) has not been assigned to a partition!", atom_node->get_id(),
                 atom_node->get_string_hpath().c_str());
    INTERNAL_ERROR("Assign the atom to a partition before calling FITCC_DESIGN::insert_atom()");
}

// Adds the atom to the netlist, gives it a record in the table indexed by atom id, and then loads
// what depends on it. The return value speaks only of the user constraints: if loading them yields
// false, the atom stays inserted and the remaining steps still run.
bool FITCC_DESIGN::insert_atom(CDB_ATOM_NODE* atom_node, bool load_user_constraints)
{
    CDB_ATOM_NETLIST* atom_netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist != NULL);
    INTERNAL_ASSERT(atom_node != 0);
    check_partition_is_assigned(atom_node);
    atom_netlist->add_node(atom_node);
    atom_node->set_chip_entry(m_env->get_chip_db_entry());

    const int atom_id = atom_node->get_id();
    if (std::cmp_greater_equal(atom_id, m_atom_information_vector.size())) {
        // Grows to five percent beyond the new id, so that a run of insertions does not resize
        // each time. For id 100 this is 101 * 1.05 = 106.05, cut to 106 slots. For small ids the
        // cut removes the headroom but never the slot itself: id 0 gives 1.05 and so one slot.
        m_atom_information_vector.resize(
            static_cast<std::size_t>(std::min((atom_id + 1) * k_atom_table_headroom, k_most_atom_ids)));
        // Checked only when the table grows. With 106 slots, 50 atoms give 100 and trigger the
        // warning, while 53 atoms give 106 and do not.
        if (std::cmp_less(2 * atom_netlist->size(), m_atom_information_vector.size()))
            DEBUG_PRINTF("FITCC_DESIGN::load_basic_atom_information: Warning: Atom ID numbering is sparse, "
                         "m_atom_information_vector implementation should be changed.");
    }
    // The slot must be empty, so inserting a second atom under an id still in use stops here
    // instead of replacing the first one's record.
    INTERNAL_ASSERT(m_atom_information_vector[atom_id] == 0);
    create_atom_information(atom_node);

    const bool loaded = !load_user_constraints || load_user_constraint_information_for_one_atom(atom_node, true);
    load_clock_region_usage_for_atom(atom_node);
    mark_modified(atom_node);
    // The atom may arrive with its outputs already connected, so the atoms it drives are marked as
    // changed along with it.
    for (const CDB_ATOM_OTERM* oterm : atom_node->oterms())
        for (const CDB_ATOM_ITERM* fanout : oterm->fanouts())
            mark_modified(fanout->get_my_node());
    if (m_netlist_change_debug)
        trace_netlist_change(stl_sprintf("created atom %d name %s", atom_id, get_atom_debug_name(atom_id).c_str()));
    return loaded;
}

// Drops the design's own data about the atom in either case; remove_from_netlist decides whether
// the node goes as well. The id is saved at the start because it is still needed while the rest is
// taken apart.
void FITCC_DESIGN::delete_atom(CDB_ATOM_NODE* atom, bool remove_from_netlist)
{
    INTERNAL_ASSERT(atom != 0);
    const int atom_id = atom->get_id();
    INTERNAL_ASSERT(atom_id >= 0 && atom_id <= get_max_atom_id());
    if (m_netlist_change_debug)
        trace_netlist_change(stl_sprintf("deleting atom %d name %s", atom_id, get_atom_debug_name(atom_id).c_str()));
    mark_modified(atom);
    clear_clock_region_usage_for_atom(atom);
    m_atom_information_vector.erase(atom_id);

    CDB_CHIP_DB_ENTRY* db_entry = m_env->get_chip_db_entry();
    INTERNAL_ASSERT(db_entry != NULL);
    if (U2B_CONFIG_DB* configs = db_entry->get_u2b_config_db())
        configs->remove_entry(atom);
    // The node is only flagged for deletion here. It remains in the netlist, and its partition
    // entry and the region id in the DFP result are left as they are.
    if (!remove_from_netlist) {
        atom->set_flags(CDB_NODE_FLAG_DELETE);
        return;
    }
    if (BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager())
        partitions->remove_node(atom);
    db_entry->get_dfp_result()->clear_atom_tlr_id(atom_id);
    // Has to come last, since the partition manager above still takes the node itself and the
    // pointer must not be used after this.
    CDB_ATOM_NODE::delete_node(atom);
}

// Tries the plain extension first and then numbered ones. With reuse, a name that exists and is
// flagged reusable is returned, so the result is then not necessarily a new one.
HDB_INSTANCE_NAME* FITCC_DESIGN::create_unique_synthesized_name(HDB_INSTANCE_NAME* iname, const char* ext, bool reuse)
{
    INTERNAL_ASSERT(iname);
    INTERNAL_ASSERT(ext);
    HDB_INSTANCE_NAME* name = claim_synthesized_name(iname, ext, reuse);
    while (!name) {
        // A null from claim_synthesized_name() means that the name is taken, so the lookup of the
        // plain extension finds something here. That name supplies the number: if it gives 2,
        // "_Duplicate_2" is tried next. The loop ends only because each call is expected to give
        // another number.
        const int suffix = iname->find_synthesized_name(ext)->get_next_suffix_number();
        name = claim_synthesized_name(iname, stl_sprintf("%s_%d", ext, suffix), reuse);
    }
    return name;
}

CDB_ATOM_NODE* FITCC_DESIGN::duplicate_oterm(CDB_ATOM_NODE* node, DB_OUTPUT_PORT_TYPE port_type,
                                             HDB_INSTANCE_NAME* name, bool family_option, bool fresh_names)
{
    INTERNAL_ASSERT(port_type == ::DB_COMB_OUT || port_type == ::DB_REG_OUT);
    INTERNAL_ASSERT(node);
    FITCC_ATOM_DUP_UTILITY* atom_dup_util = FITCC_ENV::get_atom_dup_util();
    INTERNAL_ASSERT(atom_dup_util);
    // Asked before any name is derived, so a refusal returns null without leaving unused names
    // behind.
    if (!atom_dup_util->can_duplicate_oterm(node, port_type, name))
        return nullptr;

    static const CFG_READ_ONCE<bool> s_name_the_atom_too("duplicate_oterm_use_new_iname_for_atom_name", true);
    const auto derive_from = [&](HDB_INSTANCE_NAME* original) {
        // The sense is inverted: asking for fresh names means not reusing, and without that a
        // reusable name from an earlier duplication may serve again.
        return create_unique_synthesized_name(original, k_duplicate_extension, !fresh_names);
    };
    // A given name goes to the atom only if the setting allows it; otherwise the atom gets a name
    // derived from its own. The output below takes a given name regardless of the setting.
    HDB_INSTANCE_NAME* atom_name = name && s_name_the_atom_too ? name : derive_from(node->get_instance_name());
    // Without a given name, the base is the name of the node's preferred output, whichever
    // port_type is being duplicated.
    HDB_INSTANCE_NAME* oterm_name = name ? name : derive_from(node->get_preferred_oterm()->get_instance_name());
    return atom_dup_util->duplicate_oterm(node, port_type, atom_name, oterm_name, family_option);
}
