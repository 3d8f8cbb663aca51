// The design's life: its records, the element tables and the fitter-preparation mode.
#include "fitter/fitcc/design/fitcc_design.h"

#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/design/fitcc_flr_propagate_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/reports/fitcc_ignored_assignments_report.h"
#include "fitter/fitcc/reports/fitcc_tlr_conflict_report.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hut_util.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>

// Static tables shared by all FITCC_DESIGN objects and indexed by element enum. Each new design
// refills them, so they describe the device of the design constructed last.
std::vector<bool> FITCC_DESIGN::s_is_atom_level;
std::vector<bool> FITCC_DESIGN::s_uses_three_coordinates;
bool FITCC_DESIGN::s_has_element_601 = false;

namespace {

// 99 per cent of what an int holds.
constexpr int k_max_unique_pin_id = 2126008811;

bool comes_from_block_function(const HDB_INSTANCE_NAME* name)
{
    const HDB_SOURCE_FILE* file = HUT_UTIL::find_source_file(name);
    // A name without a source file counts as not coming from a block function and is listed with
    // the other names.
    return file && file->test_flag(HDB_SOURCE_FILE::BLOCK_FUNCTION);
}

// The names are sets, so equal names appear once and in sorted order, while count goes up for
// every atom. It can therefore exceed the number of names listed.
struct UNSUPPORTED_ATOMS {
    int count = 0;
    std::set<std::string> block_function_names;
    std::set<std::string> other_names;
};

} // namespace

FITCC_DESIGN::FITCC_DESIGN(FITCC_ENV* env) : m_env(env)
{
    DEBUG_PRINTF("Initialising a FITCC_DESIGN object . . .");
    INTERNAL_ASSERT(m_env != 0);
    INTERNAL_ASSERT(m_env->get_atom_netlist() != 0);
    // Runs before read_switches, so nothing in it may depend on the debug switches of this object.
    load_basic_atom_information();
    m_flr_propagate_util = std::make_unique<FITCC_FLR_PROPAGATE_UTIL>(m_env);
    m_tlr_rpt_panel = std::make_unique<FITCC_TLR_CONFLICT_REPORT>();
    m_ignored_assignments_report = std::make_unique<FITCC_IGNORED_ASSIGNMENTS_REPORT>();
    // Must precede load_element_tables, which consults m_atom_assign_debug to decide whether to
    // print its tables.
    read_switches();
    load_element_tables();
    DEBUG_PRINTF("Done initialising FITCC_DESIGN object . . .");
}

FITCC_DESIGN::~FITCC_DESIGN()
{
    // Leaving the mode posts the messages held back during preparation, which would otherwise be
    // lost with the object.
    if (m_in_fitter_preparation_mode)
        exit_fitter_preparation_mode();
}

void FITCC_DESIGN::read_switches()
{
    m_netlist_change_debug = cfg_is_on("fitcc_design_netlist_change_debug");
    m_atom_assign_debug = cfg_is_on("fitcc_atom_assign_debug");
    m_verbose_debug = cfg_is_on("fitcc_design_verbose_debug");
    m_dump_user_location_constraints = cfg_is_on("fitcc_dump_user_location_constraints");
    m_tessel_old_style = cfg_is_on("tessel_old_style");
    m_always_enforce_compatible_location_constraints =
        cfg_is_on("fitcc_always_enforce_compatible_location_constraints");
    m_flr_propagate_debug = cfg_is_on("fitcc_flr_propagate_debug");
    m_no_demote_ec_assignments = cfg_is_on("fitcc_no_demote_ec_assignments");
    m_prefer_absolute_asgns = cfg_is_on("fitcc_prefer_absolute_asgns", true);
    m_merge_tlr_and_csf_location_constraints = cfg_is_on("fit_merge_tlr_and_csf_location_constraints");
    m_merge_locked_tlr_and_location = cfg_is_on("fitcc_merge_locked_tlr_and_location", true);
    m_always_use_third = cfg_is_on("fitcc_always_use_third");
    m_dump_netlist_cookie = cfg_is_on("fitcc_dump_netlist_cookie");
    m_consider_max_fanout_requirements = cfg_is_on("fitcc_consider_max_fanout_requirements");
}

void FITCC_DESIGN::load_element_tables() const
{
    // Refills every entry, so nothing remains from an earlier device. The extra place makes
    // DEV_ELEMENT_MAX itself a valid index. Elements that the loop below does not visit stay false
    // in both tables.
    s_is_atom_level.assign(DEV_ELEMENT_MAX + 1, false);
    s_uses_three_coordinates.assign(DEV_ELEMENT_MAX + 1, false);
    s_has_element_601 = false;

    const bool composites_might_use_third = m_env->get_device()->get_third_coordinate_enum() != DEV_LOCATION_SUB_LOC;
    if (m_atom_assign_debug)
        DEBUG_PRINTF(" FDH: composite block %s", composites_might_use_third ? "might use third coord (like Borell)"
                                                                            : "may not use third coord (like Daskin)");

    const DEV_BASIC_INFO* basic_info = m_env->get_device()->get_dev_device()->get_basic_info();
    // Only placeable kinds, which the die knows before it adds its routing elements: the engine adds them.
    for (const DEV_ELEMENT_DESC* desc : basic_info->get_placeable_elements()) {
        const DEV_ELEMENT_ENUM element = desc->get_element_enum();
        const bool is_composite = desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE);
        s_is_atom_level[element] = !is_composite;
        // An atom-level element uses three coordinates on any device. A composite does so only if
        // the device's third coordinate is something other than a sub-location and its own
        // description does not rule it out.
        s_uses_three_coordinates[element] =
            !is_composite ||
            (composites_might_use_third && !desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_NO_THIRD_COORDINATE));
        // Accumulates over the loop, so one matching element is enough and later ones cannot reset
        // it.
        s_has_element_601 |= element == DEV_ELEMENT_LUTRAM;
        if (m_atom_assign_debug)
            DEBUG_PRINTF(" FDH: %-20s %-15s %-15s", dstr_get_debug_string(element).c_str(),
                         is_composite ? "composite," : "atom level,",
                         s_uses_three_coordinates[element] ? "uses 3 coords" : "uses 2 coords");
    }
}

void FITCC_DESIGN::free_atom_information()
{
    m_atom_information_vector = decltype(m_atom_information_vector)();
    // Both directions start again from zero, so loading does not continue the numbering of an
    // earlier load.
    m_next_unique_pin_id = {};
}

void FITCC_DESIGN::load_basic_atom_information()
{
    DEBUG_PRINTF("Loading basic atom information...");
    free_atom_information();
    // Atom ids serve directly as indices, so the highest id decides the size: if it is 99, 100
    // places are needed however few atoms there are.
    const int num_ids = get_max_atom_id(/*rescan=*/true) + 1;
    // Prints a note when less than half of the ids are in use and carries on. With 40 atoms and
    // ids up to 99, 80 < 100 holds and the note appears.
    if (2 * get_num_atoms() < num_ids)
        DEBUG_PRINTF("FITCC_DESIGN::load_basic_atom_information: Warning: Atom ID numbering is sparse, "
                     "m_atom_information_vector implementation should be changed.");
    m_atom_information_vector.resize(num_ids);
    m_atom_information_vector.reserve(static_cast<std::size_t>(get_num_atoms()));

    std::vector<const CDB_ATOM_NODE*> unsupported_atoms;
    for (CDB_ATOM_NODE* atom_node : m_env->get_atom_netlist()->nodes()) {
        // An atom the device cannot take does not end the loop. All of them are collected first,
        // so that the report can group them.
        if (create_atom_information(atom_node))
            continue;
        DEBUG_PRINTF("No location on device accepts atom %d of type %s", atom_node->get_id(),
                     WYS_INFO::get_wysiwyg_string_name(atom_node->get_wysiwyg_type()));
        unsupported_atoms.push_back(atom_node);
    }
    report_unsupported_atoms(unsupported_atoms);
    DEBUG_PRINTF("Finished loading basic atom information.");
}

// Gives the atom its record and its range of pin ids in each direction. False means that no
// sub-location accepts its type.
bool FITCC_DESIGN::create_atom_information(CDB_ATOM_NODE* atom_node)
{
    INTERNAL_ASSERT(static_cast<size_t>(atom_node->get_id()) < m_atom_information_vector.size());
    // The place must still be empty, so two atoms with the same id are caught here.
    INTERNAL_ASSERT(m_atom_information_vector[atom_node->get_id()] == 0);
    ATOM_INFORMATION* information = &m_atom_information_vector.create(atom_node);

    const FITCC_DEVICE* device = m_env->get_device();
    const CDB_WYSIWYG_TYPE type = atom_node->get_wysiwyg_type();
    // The record already exists at this point. An unsupported atom thus keeps its entry in the
    // vector but uses up no pin ids.
    if (device->get_num_sub_locations_which_accept_atoms_of_type(type) < 1)
        return false;
    for (const PORT_PIN_DIRECTION direction : {FITCC_DEVICE::DRIVER, FITCC_DEVICE::RECEIVER}) {
        // Each direction has its own counter, so a driving and a receiving pin may carry the same
        // number. An atom's ids in one direction are consecutive: if the counter is at 10 and the
        // type has two pins, they get 10 and 11 and the next free id is 12.
        information->first_unique_pin_id[direction] = m_next_unique_pin_id[direction];
        m_next_unique_pin_id[direction] += device->get_num_physical_pins_driving_in_this_direction(type, direction);
        // Must follow the step past the type's own pins, because it numbers from the counter
        // onwards.
        number_own_pins(*information, direction);
        // Tested after the extra pins are added, so the limit covers the atom's whole range in
        // this direction.
        INTERNAL_ASSERT_TEXT(m_next_unique_pin_id[direction] <= k_max_unique_pin_id,
                             "FITCC_DESIGN::load_basic_atom_information: Running out of pin IDs.");
    }
    return true;
}

// The type's pins come first; then each term of a port that the type does not number gets one of its own.
void FITCC_DESIGN::number_own_pins(ATOM_INFORMATION& information, PORT_PIN_DIRECTION direction)
{
    const CDB_ATOM_NODE& atom = *information.atom;
    const FITCC_DEVICE::PORT_NUMBERING numbering =
        m_env->get_device()->get_port_numbering(atom.get_wysiwyg_type(), direction);
    const auto number = [&](int port_type, int index) {
        // Terms with the same port type and literal index share one pin, so a repeated pair does
        // not use up another id.
        if (information.find_own_pin(direction, port_type, index))
            return;
        // The number is stored relative to the atom's first id. If the range starts at 10 and the
        // counter stands at 12, the pin gets 2, just past the type's pins 0 and 1. The counter
        // moves on only afterwards.
        information.own_pins.push_back({direction, port_type, index,
                                        m_next_unique_pin_id[direction] - information.first_unique_pin_id[direction]});
        ++m_next_unique_pin_id[direction];
    };
    // Nearly every term is of a port that the type numbers, which is passed over without a call.
    if (direction == FITCC_DEVICE::DRIVER) {
        for (const CDB_ATOM_OTERM* output : atom.oterms())
            if (!numbering.numbers(output->get_any_usage_as()))
                number(output->get_any_usage_as(), output->get_literal_index());
    } else {
        for (const CDB_ATOM_ITERM* input : atom.iterms())
            if (!numbering.numbers(input->get_any_usage_as()))
                number(input->get_any_usage_as(), input->get_literal_index());
    }
}

void FITCC_DESIGN::report_unsupported_atoms(const std::vector<const CDB_ATOM_NODE*>& atoms) const
{
    // The type is part of the key only for atoms that name no element at all.
    std::map<std::pair<DEV_ELEMENT_ENUM, std::string>, UNSUPPORTED_ATOMS> groups;
    for (const CDB_ATOM_NODE* atom : atoms) {
        const HDB_INSTANCE_NAME* atom_node_inst = atom->get_instance_name();
        INTERNAL_ASSERT(atom_node_inst != 0);
        // Indexing creates the group for the first atom of its kind, and later atoms of the same
        // element and type name join it.
        UNSUPPORTED_ATOMS& group = groups[{atom->get_default_dev_element(), get_atom_type_name(atom, /*debug=*/false)}];
        ++group.count;
        (comes_from_block_function(atom_node_inst) ? group.block_function_names : group.other_names)
            .insert(atom_node_inst->get_short_hpath());
    }

    for (const auto& [kind, group] : groups) {
        // One message is built for each group, with the atom names attached below it. Names from
        // block functions come first, and an empty set adds nothing.
        const MSG_PTR msg = EFITCC_NO_ATOMS_OF_GIVEN_TYPE_MAY_BE_PLACED_ON_DEVICE(
            group.count, kind.second, m_env->get_device()->get_device_name());
        for (const std::string& name : group.block_function_names)
            msg->add_msg(IFITCC_FITCC_UNSUPPORTED_ATOM_NAME_BLOCKFUNCTION_SOURCE(name));
        for (const std::string& name : group.other_names)
            msg->add_msg(IFITCC_FITCC_UNSUPPORTED_ATOM_NAME_WYSIWYG_SOURCE(name));
        // Posted once all names are attached, so that the message goes out complete.
        msg->post();
    }
}

bool FITCC_DESIGN::enter_fitter_preparation_mode()
{
    // The mode does not nest: entering it twice without leaving is an internal error. The return
    // value is true on every normal return.
    INTERNAL_ASSERT_TEXT(!m_in_fitter_preparation_mode, "FITCC_DESIGN already in fitter_preparation_mode()");
    m_in_fitter_preparation_mode = true;
    return true;
}

bool FITCC_DESIGN::exit_fitter_preparation_mode()
{
    INTERNAL_ASSERT_TEXT(m_in_fitter_preparation_mode,
                         "FITCC_DESIGN asked to leave fitter_preparation mode, but not in that mode!");
    // Posts the groups held back during the mode and then empties the table, so the next
    // preparation starts without them and no group is posted twice.
    for (const auto& [number, group] : m_fitter_preparation_messages)
        group->post();
    m_fitter_preparation_messages.clear();
    m_in_fitter_preparation_mode = false;
    // The alias graph is cleared on leaving, so a later usage load has to build its aliases again,
    // as load_usage_for_entire_design does at its start.
    FITCC_CLOCK_REGION_CHECKER::clear_oterm_aliases();
    return true;
}

const char* FITCC_DESIGN::printf_string_to_cstr(const char* format, ...)
{
    // One buffer serves all calls, so the returned text lasts only until the next call, and a
    // caller who needs it longer must copy it. Two calls within one argument list would yield the
    // same pointer. The caller must not free it.
    static char s_buffer[16384];
    va_list args;
    va_start(args, format);
    // Text that does not fit is cut to 16383 characters, and the terminating zero takes the last
    // place.
    std::vsnprintf(s_buffer, sizeof s_buffer, format, args);
    va_end(args);
    return s_buffer;
}
