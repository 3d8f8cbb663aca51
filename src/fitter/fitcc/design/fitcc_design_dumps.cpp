// The design as text, for developers.
#include "fitter/fitcc/design/fitcc_design.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/env/fitcc_netlist_utils.h"
#include "platform/base/debug_print.h"
#include "platform/base/developer_file.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_xacto_region_list.h"

#include <map>
#include <sstream>

namespace {

// The heading goes out once, ahead of the per-atom entries of dump_locations_annotated_on_atoms,
// and its two notes explain the ids and the SUBLOCATION value printed there.
constexpr const char* k_placement_dump_heading =
    "Placement Annotated on Atom Netlist\n"
    "-----------------------------------\n"
    "\n"
    "NOTE #1: The following atom ids and atom names match up with the atom netlist dump\n"
    "         <design name>.post_fit_netlist. To dump this atom netlist, you need\n"
    "         to have 'fitcc_dump_post_fit_netlist = on' in your palvor.ini file.\n"
    "\n"
    "NOTE #2: If SUBLOCATION = -1, this implies that the atom actually represents\n"
    "         a composite block and having a sublocation does not make any sense.\n"
    "         This could happen with Daskin RAMs since they go through a special\n"
    "         operation which converts all RAM slices at an (x, y) location into 1\n"
    "         large RAM atom at that (x, y) location.\n"
    "\n";

} // namespace

// Works in two passes over one text buffer: the first prints each atom's constraint and notes
// which region it belongs to, the second prints the regions with the members noted. The region
// list must exist even if no atom has a region, because the second pass asks it for its size
// regardless.
void FITCC_DESIGN::dump_user_location_constraints(const std::string& file_name) const
{
    std::ostringstream out;
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    // Keyed by region id and filled in atom id order, so the members of a region are later listed
    // in that order too.
    std::map<int, std::vector<std::string>> members;
    out << "----- User Constraints on Atoms -----\n";
    for (const CDB_ATOM_NODE* atom : get_atoms_in_id_order()) {
        const int atom_id = get_atom_id(atom);
        const FMAIN_LOCATION_CONSTRAINT& constraint = get_atom_location_constraint(atom_id);
        out << fmt::format("\nAtom #{}: {}\n", atom_id, get_atom_name(atom_id));
        constraint.dump(out);
        out << '\n';
        // FMAIN_XACTO_OPEN marks an atom without a region, which gets no region line and joins no
        // member list. An atom 7 named foo in region 2 prints a "Region #2" line here and appears
        // as "7 (foo)" under region 2 below.
        if (const int region_id = get_atom_region_id(atom_id); region_id != FMAIN_XACTO_OPEN) {
            out << fmt::format("  Region #{}: {}\n", region_id, regions->get_name(region_id));
            members[region_id].push_back(fmt::format("{} ({})", atom_id, get_atom_name(atom_id)));
        }
        const auto text_of = [&](FMAIN_LOCATION_CONSTRAINT::SET_ENUM set) {
            return constraint.get_locked_for_set(set).get_descriptive_location_string();
        };
        out << "Hard Constraint: " << text_of(FMAIN_LOCATION_CONSTRAINT::HARD_SET) << '\n'
            << "Soft Constraint: " << text_of(FMAIN_LOCATION_CONSTRAINT::SOFT_SET) << '\n'
            << "Source:          " << constraint.get_descriptive_source_string() << '\n';
    }

    out << "\n----------- Xacto Regions -----------\n";
    for (int id = 0; id < regions->get_num_xacto_regions(); ++id) {
        out << '\n';
        regions->dump_xacto_region(out, id);
        // The separator's eleven spaces match the width of the "Members:   " label, so further
        // members line up under the first. Testing contains() before the subscript keeps
        // members[id] from creating an empty entry for a region without atoms.
        out << "Members:   "
            << (members.contains(id) ? fmt::format("{}", fmt::join(members[id], "\n           ")) : "<none>") << '\n';
    }
    gen_write_developer_file(file_name, out.str());
}

void FITCC_DESIGN::dump_current_atom_netlist_to_atm_file(const std::string& file_name) const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Dump atom netlist");
    fitcc_write_atm_file(m_env->get_chip_db_entry(), file_name);
}

// Each atom needs a legal location with a descriptor on the die, so this is for use after
// placement; an unplaced atom trips the assertions instead of being skipped. The text is gathered
// in memory and written in one call at the end.
void FITCC_DESIGN::dump_locations_annotated_on_atoms(const char* file_name) const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Dump locations annotated on atoms");
    std::ostringstream out;
    const FITCC_DEVICE* device = m_env->get_device();
    const DEV_DIE_INFO* dev_die_info = device->get_dev_device()->get_die_info();
    out << k_placement_dump_heading;
    for (const CDB_ATOM_NODE* atom : get_atoms_in_id_order()) {
        out << fmt::format("Atom #{}: {}\n", atom->get_id(), get_atom_name(atom->get_id()));
        const DEV_GLOBAL_ID placed_at_gid = atom->get_location_index();
        INTERNAL_ASSERT(placed_at_gid != DEV_ILLEGAL_GLOBAL_ID);
        INTERNAL_ASSERT_TEXT(dev_die_info->get_element_desc(placed_at_gid), "element_desc != 0");
        const DEV_LOCATION location = dev_die_info->get_location(placed_at_gid);
        // The device says which coordinate serves as the third one, so the index is looked up and
        // not fixed as X and Y are. A location with X 12, Y 5 and third coordinate 3 prints "X =
        // 12, Y = 5, SUBLOCATION = 3".
        out << fmt::format("Placement: X = {}, Y = {}, SUBLOCATION = {}\n\n", location[DEV_LOCATION_X],
                           location[DEV_LOCATION_Y], location[device->get_third_coordinate_enum()]);
    }
    gen_write_developer_file(file_name, out.str());
}

// Prints to the debug output and not to a file, and accepts a null atom so that it can be called
// with the result of a failed lookup.
void FITCC_DESIGN::dump_atom_assignments(const CDB_ATOM_NODE* atom_node) const
{
    if (!atom_node) {
        DEBUG_PRINTF("NO SUCH ATOM!");
        return;
    }
    const int atom_id = get_atom_id(atom_node);
    // The tests run from the weakest to the strongest assumption: the id must lie in the range of
    // the table, then an atom must be recorded under it, and only then is its constraint fetched.
    // Moving the constraint lookup up would ask for the data of an atom that may have none.
    if (atom_id > get_max_atom_id())
        DEBUG_PRINTF("NO INFORMATION ON SUCH ATOM (id: %d)!", atom_id);
    else if (!get_cdb_atom_node(atom_id))
        DEBUG_PRINTF("Information on atom id %d missing!", atom_id);
    else if (const FMAIN_LOCATION_CONSTRAINT& constraint = get_atom_location_constraint(atom_id);
             constraint.has_constraint())
        DEBUG_PRINTF("Atom %s is user assigned to %s due to %s.", get_atom_debug_name(atom_id).c_str(),
                     constraint.get_descriptive_location_string().c_str(),
                     constraint.get_descriptive_source_string().c_str());
    else
        DEBUG_PRINTF("Atom %s has no constraints", get_atom_debug_name(atom_id).c_str());
}
