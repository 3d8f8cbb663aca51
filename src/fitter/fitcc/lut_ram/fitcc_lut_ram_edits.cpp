/*
 * Edits the atom netlist on behalf of a LUT-RAM conversion: it puts new atoms into the design and
 * moves or copies terminals to them from the atoms they replace. A new atom needs its preferred
 * output terminal before insert_atom, because its name and its report row are read from there.
 * Insertion then passes on the old atoms' options, constraints and partition, which is why the old
 * atoms must still exist at that point. The name hash and the id map are shared with the
 * conversion code, which clears or sets them around each run. When there is a boundary port
 * manager, the terminal edits keep it in step.
 */
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/lut_ram/fitcc_lut_ram_utility.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/hdb_action_point.h"

#include <algorithm>

namespace {

// The name belongs to the preferred output terminal, not to the atom, so the atom must have such a
// terminal. The result can be null, for which insert_atom tests.
HDB_INSTANCE_NAME* name_of(const CDB_ATOM_NODE* atom)
{
    return atom->get_preferred_oterm()->get_instance_name();
}

// An atom without a clock-enable terminal does not count as having a grounded one.
bool has_grounded_clock_enable(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(DB_CLOCK_ENABLE);
    return (atom->is_ff() || atom->is_lutram()) && enable && enable->is_gnd();
}

// Looks one connection back from the data input and one connection on from the register output. A
// register that reaches a LUT-RAM only through a further atom, as in register to LUT to LUT-RAM,
// is not next to it.
bool is_next_to_lut_ram(const CDB_ATOM_NODE* ff_atom)
{
    if (const CDB_ATOM_NODE* source = ff_atom->get_source_node(DB_DATA_IN); source && source->is_lutram())
        return true;
    const CDB_ATOM_OTERM* output = ff_atom->get_output_term_by_type(DB_REG_OUT);
    return output && std::ranges::any_of(output->fanouts(), [](const CDB_ATOM_ITERM* fanout) {
               return fanout->get_my_node()->is_lutram();
           });
}

} // namespace

// Null means that no atom was inserted under this name since the hash was last cleared. A caller
// that wants to share atoms asks here first, since inserting a second one under the same name is
// an internal error.
CDB_ATOM_NODE* FITCC_LUT_RAM_UTILITY::get_hash_entry(const std::string& hash_name) const
{
    const auto entry = m_atom_hash.find(hash_name);
    return entry != m_atom_hash.end() ? entry->second : nullptr;
}

// The one old atom becomes a span over this parameter, which lives as long as the call does.
void FITCC_LUT_RAM_UTILITY::insert_atom(CDB_ATOM_NODE* old_atom, CDB_ATOM_NODE* new_atom, const std::string* hash_name,
                                        bool add_to_created_from_map)
{
    INTERNAL_ASSERT(old_atom->get_preferred_oterm() != 0);
    insert_atom(std::span(&old_atom, 1), new_atom, hash_name, add_to_created_from_map);
}

void FITCC_LUT_RAM_UTILITY::insert_atom(std::span<CDB_ATOM_NODE* const> old_atom_list, CDB_ATOM_NODE* new_atom,
                                        const std::string* hash_name, bool add_to_created_from_map)
{
    INTERNAL_ASSERT(new_atom->get_preferred_oterm() != 0);
    if (m_verbose && has_grounded_clock_enable(new_atom))
        DEBUG_PRINTF("LUTRAM ATOM MOD: Found a grounded clock enable on atom %s(#%d)",
                     new_atom->get_string_hpath().c_str(), new_atom->get_id());
    // With partitions in use, the list must not be empty: the new atom gets the first old atom's
    // partition before the design takes it in. The loop below records the partition again for each
    // old atom, so for old atoms in partitions 1 and 2 the last one recorded is 2.
    if (m_env->get_boundary_port_manager()) {
        INTERNAL_ASSERT_TEXT(!old_atom_list.empty(), "num_old_atom > 0");
        take_partition_of(old_atom_list.front(), new_atom);
    }
    m_env->get_design()->insert_atom(new_atom, true);

    if (HDB_INSTANCE_NAME* name = name_of(new_atom))
        name->get_flags().clear_flag(HDB_INSTANCE_NAME_FLAG::REUSABLE);
    // emplace leaves an existing entry alone, so a duplicate shows up as a failed insertion and
    // not as a silently replaced atom. A null hash_name keeps the atom out of the hash.
    if (hash_name) {
        const bool is_new = m_atom_hash.emplace(*hash_name, new_atom).second;
        INTERNAL_ASSERT_TEXT(is_new, "Found duplicate atom entry!");
    }
    if (m_verbose)
        DEBUG_PRINTF("LUTRAM ATOM MOD: Made new atom %s(#%d)", new_atom->get_string_hpath().c_str(),
                     new_atom->get_id());
    FITCC_RDB_NETLIST_MOD row(name_of(new_atom), new_atom->get_wysiwyg_type(), FITCC_RDB_CREATED);
    row.set_output_port(new_atom->get_preferred_oterm()->get_port_type());
    get_lut_ram_rdb_table()->add_netlist_modification(row);

    // Each old atom adds its own pair to the id map: atom 90 made from 12 and 15 adds (90, 12) and
    // (90, 15). The map is null when the caller of the conversion wants none, and also while input
    // registers are being duplicated.
    for (CDB_ATOM_NODE* old_atom : old_atom_list) {
        if (name_of(new_atom))
            inherit_from(old_atom, new_atom, add_to_created_from_map);
        if (m_new_atom_id_map)
            m_new_atom_id_map->emplace_back(new_atom->get_id(), old_atom->get_id());
        take_partition_of(old_atom, new_atom);
    }
    // The test reads the connections as they stand now, so a register has to be wired to its
    // LUT-RAM before it is inserted to be marked.
    if (new_atom->is_ff() && is_next_to_lut_ram(new_atom))
        mark_ff_atom_as_dont_touch(new_atom);
}

// Does nothing without a partition manager. With one, an old atom that has no partition is an
// internal error.
void FITCC_LUT_RAM_UTILITY::take_partition_of(const CDB_ATOM_NODE* old_atom, const CDB_ATOM_NODE* new_atom) const
{
    BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager();
    if (!partitions)
        return;
    const int pid = partitions->get_node_partition(old_atom);
    INTERNAL_ASSERT(pid != BPM_OPEN);
    partitions->set_node_partition(new_atom->get_id(), pid);
}

// The caller has made sure that the new atom has a name. The old atom's name, options and location
// constraints are read here, so the RAM atoms are deleted only after their replacements are built.
void FITCC_LUT_RAM_UTILITY::inherit_from(CDB_ATOM_NODE* old_atom, CDB_ATOM_NODE* new_atom, bool add_to_created_from_map)
{
    HDB_INSTANCE_NAME* old_atom_name = fitcc_get_report_name(old_atom);
    HDB_INSTANCE_NAME* new_atom_name = name_of(new_atom);
    inform_world_of_changed_atom(old_atom_name, new_atom_name);
    m_env->get_design()->copy_atom_location_constraints(old_atom, new_atom, false, false);
    if (FITCC_ATOM_MOD_DRC* drc = m_env->get_atom_mod_drc())
        drc->update_atom_mod_info_for_duplicated_atom(new_atom, old_atom);
    // An atom that took over the old one's name was not created from it: that would be a cycle.
    if (add_to_created_from_map && new_atom_name != old_atom_name)
        m_env->get_atom_netlist()->add_new_atom_to_created_from_map(new_atom_name->get_short_hpath(),
                                                                    old_atom_name->get_short_hpath());
}

// The options are copied in every case, the timing assignments only when tdc_is_on() holds;
// otherwise the timing utility is not even asked for.
void FITCC_LUT_RAM_UTILITY::inform_world_of_changed_atom(HDB_INSTANCE_NAME* old_atom_name,
                                                         HDB_INSTANCE_NAME* new_atom_name) const
{
    new_atom_name->duplicate_options_of(old_atom_name);
    if (!m_env->tdc_is_on())
        return;
    FITCC_TDC_UTILITY* timing = m_env->get_tdc_utility_or_create_if_necessary(CAN_IGNORE_CHANGES);
    timing->copy_tan_timing_assignments(old_atom_name, new_atom_name);
    timing->set_deletion_of_tan_timing_assignments_during_rebuild(true);
}

// Keeps netlist optimization off this register by an assignment in the source component of the
// top-level entity, with the register's path taken from that entity. The register needs an
// instance name, and the top-level entity a source component.
void FITCC_LUT_RAM_UTILITY::mark_ff_atom_as_dont_touch(const CDB_ATOM_NODE* ff_atom) const
{
    INTERNAL_ASSERT(ff_atom != 0);
    INTERNAL_ASSERT(ff_atom->is_ff());
    HDB_INSTANCE_NAME* iname = ff_atom->get_instance_name();
    INTERNAL_ASSERT(iname != 0);
    const HDB_INSTANCE_NAME* top_level_entity_name = m_env->get_cap()->get_rooted_at();
    HDB_SOURCE_COMPONENT* top_level_src_comp = top_level_entity_name->get_source_component();
    INTERNAL_ASSERT(top_level_src_comp != 0);

    HDB_ASSIGNMENT* created_asgn =
        top_level_src_comp->create_section(ACF_SECTION_INSTANCE_OPTIONS)
            ->create_assignment({ACF_NETLIST_OPTIMIZATION, acf_enum_type_to_string(ACF_VALUE_NEVER_ALLOW),
                                 iname->get_hierarchy_path(top_level_entity_name)});
    created_asgn->create_option(iname);
    // The user made no such assignment, so it must not be reported as ignored.
    created_asgn->set_flag(HDB_ASSIGNMENT::FROM_COMPILER);
    created_asgn->set_flag(HDB_ASSIGNMENT::VISITED);
}

// The second assertion makes sure that the terminal handed back really serves the port, before a
// caller connects it.
CDB_ATOM_ITERM* FITCC_LUT_RAM_UTILITY::set_input_term_by_type_and_create_if_necessary(CDB_ATOM_NODE* node,
                                                                                      DB_INPUT_PORT_TYPE port_type,
                                                                                      std::uint16_t literal_index)
{
    INTERNAL_ASSERT(node->implements(port_type));
    CDB_ATOM_ITERM* new_iterm = node->create_input_term(port_type, literal_index);
    INTERNAL_ASSERT(new_iterm->is_used_as(port_type));
    return new_iterm;
}

// The name set here is what name_of() finds if this terminal is the atom's preferred output, so it
// has to be in place before insert_atom.
CDB_ATOM_OTERM* FITCC_LUT_RAM_UTILITY::create_new_oterm(CDB_ATOM_NODE* node, DB_OUTPUT_PORT_TYPE port_type,
                                                        std::uint16_t literal_index, const HDB_INSTANCE_NAME* name)
{
    INTERNAL_ASSERT(node->implements(port_type));
    CDB_ATOM_OTERM* new_oterm = node->create_output_term(port_type, literal_index);
    INTERNAL_ASSERT(new_oterm->is_used_as(port_type));
    new_oterm->set_instance_name(name);
    return new_oterm;
}

// An unconnected source terminal creates nothing on the new atom. The source keeps its own
// connection; move_iterm is the variant that cuts it.
void FITCC_LUT_RAM_UTILITY::copy_iterm(const CDB_ATOM_ITERM* old_iterm, CDB_ATOM_NODE* new_atom,
                                       std::uint16_t literal_index, DB_INPUT_PORT_TYPE port_type)
{
    INTERNAL_ASSERT(old_iterm != 0 && new_atom != 0);
    if (!old_iterm->is_connected())
        return;
    CDB_ATOM_ITERM* new_iterm = set_input_term_by_type_and_create_if_necessary(new_atom, port_type, literal_index);
    if (m_verbose)
        DEBUG_PRINTF("LUTRAM NET MOD: move/copy iterm from port %s to port %s, literal_index:%d",
                     WYS_INFO::get_port_type_debug_string(old_iterm->get_any_usage_as()).c_str(),
                     WYS_INFO::get_port_type_debug_string(port_type).c_str(), old_iterm->get_literal_index());
    new_iterm->connect_like(*old_iterm);
    // The new terminal can stay global only if the old one is global and has a source; in the
    // other cases the type is reset after connect_like, which would otherwise have the last word.
    if (!old_iterm->is_global() || !old_iterm->get_source())
        new_iterm->set_global(CDB_GLOBAL_TYPE_NONE);
    if (BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager())
        partitions->set_iterm_boundary_port(new_iterm, partitions->get_iterm_boundary_port(old_iterm));
}

// The copy comes first because it reads the fan-in and the boundary port that the next steps take
// away from the old terminal.
void FITCC_LUT_RAM_UTILITY::move_iterm(CDB_ATOM_ITERM* old_iterm, CDB_ATOM_NODE* new_atom, std::uint16_t literal_index,
                                       DB_INPUT_PORT_TYPE port_type)
{
    copy_iterm(old_iterm, new_atom, literal_index, port_type);
    old_iterm->remove_fanin();
    if (BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager())
        partitions->set_iterm_boundary_port(old_iterm, BPM_OPEN);
}

// The old output must have a name. The new one takes over that name with the inversion, flags and
// fan-outs, so the atoms downstream see the same signal. The old terminal's name is not cleared
// here, so both can carry it until the old atom is deleted.
void FITCC_LUT_RAM_UTILITY::move_oterm(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm)
{
    INTERNAL_ASSERT(old_oterm != 0 && new_oterm != 0);
    if (m_verbose)
        DEBUG_PRINTF("LUTRAM NET MOD: move oterm of type:%s, literal_index:%d",
                     WYS_INFO::get_port_type_debug_string(old_oterm->get_any_usage_as()).c_str(),
                     new_oterm->get_literal_index());
    const HDB_INSTANCE_NAME* orig_oterm_name = old_oterm->get_instance_name();
    INTERNAL_ASSERT(orig_oterm_name != 0);
    new_oterm->set_instance_name(orig_oterm_name);
    new_oterm->set_invert(old_oterm->is_inverted());
    new_oterm->set_flags(old_oterm->get_flags());
    new_oterm->adopt_fanouts(old_oterm);
    if (BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager())
        partitions->replace_boundary_port_oterm(old_oterm, new_oterm);
}

// The new terminal is made at literal index 0. For another index, call create_new_oterm and
// move_oterm separately.
CDB_ATOM_OTERM* FITCC_LUT_RAM_UTILITY::create_and_move_oterm(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_NODE* new_atom,
                                                             DB_OUTPUT_PORT_TYPE port_type)
{
    INTERNAL_ASSERT(old_oterm != 0 && new_atom != 0);
    CDB_ATOM_OTERM* new_oterm = create_new_oterm(new_atom, port_type, 0, old_oterm->get_instance_name());
    move_oterm(old_oterm, new_oterm);
    return new_oterm;
}
