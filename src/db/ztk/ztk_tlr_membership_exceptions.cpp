/*
 * Decides which atoms the membership comparison should leave alone.
 * identify_ignore_membership_nodes() walks the netlist once beforehand and collects atoms whose
 * assignments or carry connections tie them elsewhere, together with some registers they drive.
 * is_known_ts_member_exception() is asked later, about a single atom whose region already differs
 * from its membership, and looks at the atom's option, its origin and its nearness to pins.
 * Neither keeps state between calls.
 */
#include "db/ztk/ztk_tlr_membership_exceptions.h"

#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_lcell_util.h"

namespace {

using ATOM_SET = std::unordered_set<const CDB_ATOM_NODE*>;
using NAMES = std::vector<const HDB_INSTANCE_NAME*>;

constexpr ACF_VARIABLE_TYPE_ENUM k_packing_efforts[] = {ACF_DSP_REGISTER_PACKING_EFFORT,
                                                        ACF_IO_REGISTER_PACKING_EFFORT};
constexpr ACF_VARIABLE_TYPE_ENUM k_packing_requests[] = {ACF_FAST_INPUT_REGISTER, ACF_FAST_OUTPUT_REGISTER,
                                                         ACF_FAST_ENABLE_REGISTER, ACF_FAST_TERMINATION_REGISTER,
                                                         ACF_FAST_DDIO_REGISTER};

/// The atom's own comes first. Some may be null.
NAMES names_of(const CDB_ATOM_NODE& atom)
{
    NAMES names = {atom.get_instance_name()};
    for (const CDB_ATOM_OTERM* output : atom.oterms())
        names.push_back(output->get_instance_name());
    return names;
}

// The first name that carries the option wins, so a setting on the atom itself goes before one on
// its outputs. Null means that no name has it.
const HDB_OPTION* find_option(const NAMES& names, ACF_VARIABLE_TYPE_ENUM variable)
{
    for (const HDB_INSTANCE_NAME* name : names) {
        if (const HDB_OPTION* option = HDB_OPTION::get_option(name, variable))
            return option;
    }
    return nullptr;
}

// A carry input counts by its presence alone, while a carry output must also be connected.
bool is_in_carry_chain(const CDB_ATOM_NODE& atom)
{
    return atom.get_any_input_term_at_type(DB_CARRY_IN) ||
           cdb_is_connected(atom.get_output_term_by_type(DB_CARRY_OUT0)) ||
           cdb_is_connected(atom.get_output_term_by_type(DB_CARRY_OUT1));
}

// Looks through wires that the router created, however many follow each other, and stops at any
// other node. If the output feeds a wire that feeds a register, the register is added and the wire
// is not. Logic between the output and a register hides that register.
void add_registers_driven_by(const CDB_ATOM_OTERM* first, ATOM_SET& atoms)
{
    for (std::vector<const CDB_ATOM_OTERM*> stack = {first}; !stack.empty();) {
        const CDB_ATOM_OTERM* oterm = stack.back();
        stack.pop_back();
        INTERNAL_ASSERT(oterm);
        for (const CDB_ATOM_ITERM* input : oterm->fanouts()) {
            const CDB_ATOM_NODE* node = input->get_my_node();
            if (CUT_LCELL_UTIL::atom_is_router_created_wire(node))
                stack.push_back(node->get_preferred_oterm());
            else if (node->is_ff())
                atoms.insert(node);
        }
    }
}

const CDB_ATOM_NODE* first_destination(const CDB_ATOM_OTERM* output)
{
    return cdb_is_connected(output) ? output->get_first_fanout()->get_my_node() : nullptr;
}

// Follows the first fanout of an output for at most two steps, which reaches a pin directly or
// behind one node such as a buffer. An atom that drives nothing counts if it is an output itself.
bool drives_output_pin(const CDB_ATOM_NODE& atom)
{
    const CDB_ATOM_NODE* f1_node = first_destination(atom.get_preferred_oterm());
    if (!f1_node)
        return atom.is_output();
    return f1_node->is_output() || std::ranges::any_of(f1_node->oterms(), [](const CDB_ATOM_OTERM* output) {
               const CDB_ATOM_NODE* f2_node = first_destination(output);
               return f2_node && f2_node->is_output();
           });
}

// Goes back from the data input, or from DB_SDATA when there is none, to the atom that drives it,
// passing over wires the router created. Null when the atom has no such input.
const CDB_ATOM_NODE* data_source_of(const CDB_ATOM_NODE& atom)
{
    if (!atom.implements(DB_DATA_IN))
        return nullptr;
    const CDB_ATOM_ITERM* input = atom.get_input_term_by_type(DB_DATA_IN);
    if (!input)
        input = atom.get_input_term_by_type(DB_SDATA);
    return input ? CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(input)->get_source_node() : nullptr;
}

// Looks back two steps at most, so a pin is found directly or behind one atom.
bool is_fed_by_input_pin(const CDB_ATOM_NODE& atom)
{
    const CDB_ATOM_NODE* f1_node = data_source_of(atom);
    const CDB_ATOM_NODE* f2_node = f1_node ? data_source_of(*f1_node) : nullptr;
    return (f1_node && f1_node->is_input()) || (f2_node && f2_node->is_input());
}

} // namespace

ATOM_SET identify_ignore_membership_nodes(const CDB_ATOM_NETLIST* atom_netlist, DEV_FAMILY_ENUM base_family)
{
    INTERNAL_ASSERT(atom_netlist);
    const bool locations_count = cfg_is_on("tlr_correctness_location_awareness", true);
    // Only for these two families does a low packing effort also exempt the registers behind the
    // atom.
    const bool packs_next_register = base_family == DEV_FAMILY_SORREL || base_family == DEV_FAMILY_QUILLON;
    ATOM_SET ignored;
    for (const CDB_ATOM_NODE* atom : *atom_netlist) {
        const NAMES names = names_of(*atom);
        const auto has_location = [](const HDB_INSTANCE_NAME* name) { return HDB_LOCATION_OPTION::get_option(name); };
        const auto is_set = [&](ACF_VARIABLE_TYPE_ENUM variable) { return find_option(names, variable); };
        // One reason is enough, and it may sit on any of the atom's names. Locations count unless
        // the setting turns them off.
        if ((locations_count && std::ranges::any_of(names, has_location)) || is_in_carry_chain(*atom) ||
            std::ranges::any_of(k_packing_requests, is_set))
            ignored.insert(atom);

        // An effort assignment exempts the atom whatever its value; the value matters only for the
        // registers that follow. On either family above, an atom with low effort whose registered
        // output feeds a flip-flop brings both into the set.
        for (const ACF_VARIABLE_TYPE_ENUM variable : k_packing_efforts) {
            const HDB_OPTION* effort = find_option(names, variable);
            if (!effort)
                continue;
            ignored.insert(atom);
            const CDB_ATOM_OTERM* register_output = atom->get_output_term_by_type(DB_REG_OUT);
            if (packs_next_register && register_output &&
                acf_string_to_enum_type(effort->get_value_str()) == ACF_VALUE_LOW)
                add_registers_driven_by(register_output, ignored);
        }
    }
    DEBUG_PRINTF("Ignoring TLR CORRECTNESS TEST membership check for %d of %d nodes", static_cast<int>(ignored.size()),
                 atom_netlist->size());
    return ignored;
}

// Some grounds hold wherever the fit put the atom, others only if it put it in no region at all.
// The order of the tests below keeps the two kinds apart.
bool is_known_ts_member_exception(const CDB_ATOM_NODE* atom, int result_id, DEV_FAMILY_ENUM base_family)
{
    DEBUG_PRINTF("Checking %d %d for known exception...", atom->get_id(), result_id);
    const CDB_ATOM_OTERM* output = atom->get_preferred_oterm();
    // The option is looked up on the name of the preferred output, not on the atom's own name as a
    // fallback.
    const HDB_INSTANCE_NAME* name = output ? output->get_instance_name() : nullptr;
    if (HDB_ENUM_OPTION::get_value_or(name, ACF_XR_IGNORE_MEMBERSHIP, ACF_VALUE_OFF) == ACF_VALUE_ON ||
        atom->test_bit(CDB_ATOM_BITS_ROUTER_CREATED))
        return true;
    // An atom that ended up in a wrong region gets no excuse from being near a pin.
    if (result_id != CDB_DFP_RESULT::k_no_region)
        return false;
    // These families pull the logic next to a pin out of its region.
    const bool follows_pins = base_family == DEV_FAMILY_PENDROWII || base_family == DEV_FAMILY_DASKIN;
    return atom->is_io_buf() || (follows_pins && (drives_output_pin(*atom) || is_fed_by_input_pin(*atom)));
}
