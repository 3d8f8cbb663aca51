// What the pre-fit difference reads of the previous compile's post-fit netlist, and the questions that it answers by
// name from those tables.
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cga_interface.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"

#include <cstdlib>

namespace {

// The input usage that marks a wire LUT which feeds nothing the next compile can rebuild.
constexpr int k_unrebuildable_feeder_usage = 0x2408;
// The RAM usage codes, by the port that the RAM occupied.
constexpr int k_unknown_ram_usage = 0;

// A port outside 0 to 2 gives the same 0 as a port that could not be read, so the code alone does
// not tell the two apart: port 2 becomes 3, port 5 becomes 0.
int ram_usage_code(const CDB_ATOM_NODE* atom)
{
    int port = 0;
    if (!cga_current_interface()->get_enum_data(atom, CGA_ENUM_RAM_PHYSICAL_PORT, &port))
        return k_unknown_ram_usage;
    // Ports 0, 1 and 2 are kept as 1, 2 and 3; 0 stands for none.
    return port >= 0 && port <= 2 ? port + 1 : k_unknown_ram_usage;
}

std::string name_of(const CDB_ATOM_NODE* atom)
{
    // An atom may have no instance name; it then gets an empty name, and the null pointer is not
    // followed.
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    return name ? name->get_short_hpath() : std::string();
}

} // namespace

bool FITCC_PREFIT_DIFF::load_old_postfit_netlist()
{
    // Reads the old post-fit netlist beside the current one and fills the lookup tables from it.
    // False means that there was no old result to read or that it was made for another device; the
    // tables are not filled then.
    INTERNAL_ASSERT(m_facade);
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(m_facade->get_cap_instance());
    INTERNAL_ASSERT(db_entries);
    const CDB_CHIP_DB_ENTRY* current_chip = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(current_chip);
    CDB_ATOM_NETLIST* current_netlist = current_chip->get_atom_netlist();
    // The netlist in use and the next atom id are static state of CDB_ATOM_NODE. The current
    // netlist must be the active one on entry, since it is the one made active again at the end.
    INTERNAL_ASSERT_TEXT(CDB_ATOM_NODE::get_netlist() == current_netlist,
                         "CDB_ATOM_NODE::get_netlist() == curr_netlist");
    // Saved before the old netlist is read, so that the numbering of new atoms can continue from
    // here afterwards.
    const int next_id = CDB_ATOM_NODE::get_next_id();

    bool result = false;
    HDB_CMP_ACTION_PT_INSTANCE* old_cap = m_facade->load_cap_instance(get_output_base_name(), CMP_STAGE_PREVIOUS_FIT);
    // A missing old action point leaves the pointer null. That is an ordinary outcome, and control
    // still reaches the restoring steps at the end.
    std::unique_ptr<CDB_DB_ENTRIES> old_entries =
        old_cap ? CDB_CMP_ENTRY::read_named_db_entries(old_cap, CDB_CMP_ENTRY::POST_FIT_COMPARISON) : nullptr;
    if (old_entries) {
        // The old atoms' names resolve in the old action point.
        HDB_NAME_MGR::open_cap_inst(old_cap);
        const CDB_CHIP_DB_ENTRY* old_chip = old_entries->get_chip_db_entry(0);
        INTERNAL_ASSERT(old_chip);
        // Locations belong to one device, so those of another part could not be reused. The user
        // gets a message and the result stays false.
        if (old_chip->get_part_enum() != current_chip->get_part_enum()) {
            IFITCC_FITCC_IWAP_DEVICE_NOT_EQUAL_TO_PROJECT_DEVICE(dstr_get_user_string(old_chip->get_part_enum()),
                                                                 dstr_get_user_string(current_chip->get_part_enum()))
                ->post();
        } else {
            result = true;
            // Collected through the plain pointer before ownership moves. The move does not
            // relocate the entries, so m_old_postfit_netlist and the atom pointers in the tables
            // stay valid for as long as m_old_postfit_entries owns them.
            collect_old_postfit_info(old_entries.get());
            m_old_postfit_entries = std::move(old_entries);
            collect_fib_nodes(m_old_postfit_netlist, nullptr, nullptr);
        }
        // Closed on both branches and after all the collecting, because reading the old atoms'
        // names needs the old action point to be open.
        HDB_NAME_MGR::close_cap_inst();
    }
    // Both restoring steps are reached from each outcome above, as the function has no early
    // return. Without them, later work on atoms would continue with the old netlist and its
    // numbering.
    CDB_ATOM_NODE::set_netlist(current_netlist);
    CDB_ATOM_NODE::reset_next_id(next_id);
    return result;
}

void FITCC_PREFIT_DIFF::collect_old_postfit_info(CDB_DB_ENTRIES* post_fit_db_entries)
{
    INTERNAL_ASSERT_TEXT(post_fit_db_entries, "post_fit_db_entries");
    const CDB_CHIP_DB_ENTRY* chip = post_fit_db_entries->get_chip_db_entry(0);
    m_old_postfit_netlist = chip ? chip->get_atom_netlist() : nullptr;
    INTERNAL_ASSERT_TEXT(m_old_postfit_netlist, "m_old_postfit_netlist");

    // The LUT-RAM cells come first so that the size of the name table, read right after, is their
    // number; the table is expected to be empty before.
    collect_old_lutram_cells();
    int num_valid_locations = static_cast<int>(m_old_postfit_name_to_id.size());
    int num_lutrams = num_valid_locations;
    int num_ram_usages = 0;
    int num_rams = 0;
    collect_old_locations(&num_valid_locations, &num_ram_usages, &num_rams);
    int num_duplicates = 0;
    // Must follow collect_old_locations, because the duplicates are compared with their sinks by
    // the coordinates recorded there.
    collect_old_duplicates(&num_duplicates);

    DEBUG_PRINTF("found %d out of %d valid locations from postfit netlist", num_valid_locations,
                 m_old_postfit_netlist->size());
    DEBUG_PRINTF("recorded %d out of %d ram usages", num_ram_usages, num_rams);
    DEBUG_PRINTF("found %d duplicated nodes", num_duplicates);
    DEBUG_PRINTF("found %d lutrams", num_lutrams);
    DEBUG_PRINTF("found %d wirelut destinations", static_cast<int>(m_old_postfit_wirelut_destinations.size()));
    DEBUG_PRINTF("found %d io standards for pins", static_cast<int>(m_old_postfit_io_standards.size()));
}

// The LUT-RAM cells that the previous fit made of RAMs; the first cell of each stands for its RAM's base name.
void FITCC_PREFIT_DIFF::collect_old_lutram_cells()
{
    for (const CDB_ATOM_NODE* atom : m_old_postfit_netlist->nodes()) {
        const std::string name = name_of(atom);
        std::string base_name;
        if (!atom->is_lutram() || !split_name_at_suffix(name, "FITTER_CREATED_MEMLAB_CELL", &base_name))
            continue;
        if (m_verbose_debug_msg)
            DEBUG_PRINTF("lutram name = %s, lutram base name = %s", name.c_str(), base_name.c_str());
        // Of the cells 0, 1 and 2 of one RAM, only the id of cell 0 is stored under the base name,
        // while all three are entered under their own names below.
        if (split_name_at_suffix(name, "FITTER_CREATED_MEMLAB_CELL0"))
            m_lutram_base_name_to_id[base_name] = atom->get_id();
        m_old_postfit_name_to_id[name] = atom->get_id();
    }
}

void FITCC_PREFIT_DIFF::collect_old_locations(int* num_valid_locations, int* num_ram_usages, int* num_rams)
{
    for (CDB_ATOM_NODE* atom : m_old_postfit_netlist->nodes()) {
        const std::uint32_t gid = atom->get_location_index();
        const std::string name = name_of(atom);
        const auto id = static_cast<std::uint32_t>(atom->get_id());
        // An atom without a location is left out of all the tables filled here, so an id found in
        // m_old_postfit_locations_by_id has a legal location.
        if (gid == k_no_location) {
            DEBUG_PRINTF("node %s has no legal location!!!! whyyyy", name.c_str());
            continue;
        }
        m_old_postfit_locations_by_id[id] = gid;
        // One atom is kept for each location and one id for each name; if several share a key, the
        // last one visited stays.
        m_old_postfit_locations_to_node[gid] = atom;
        m_old_postfit_name_to_id[name] = atom->get_id();
        m_old_postfit_id_to_name[atom->get_id()] = name;
        m_old_postfit_basic_types[id] = atom->get_basic_type();

        if (atom->get_basic_type() == CDB_KIND_CLKBUF)
            m_old_postfit_clkctrl_by_name[name] = atom;
        if (atom->get_basic_type() == CDB_KIND_IO_PAD && (atom->is_input() || atom->is_bidir())) {
            FITCC_DELAY_CHAIN_INFO info;
            for (int i = 0; i < 4; ++i) {
                // apply_delay_chain_assignments skips a setting that still holds this marker, so
                // that an unread value is never written to a current atom.
                info.settings[i] = k_unread_delay_setting;
                cga_current_interface()->get_uint_data(
                    atom, static_cast<CGA_UINT_DATA_ENUM>(k_delay_chain_parameters[i]), &info.settings[i]);
            }
            m_old_postfit_delay_chain_info[name] = info;
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("new_delay_info node %s, values %d %d %d %d", name.c_str(),
                             static_cast<int>(info.settings[0]), static_cast<int>(info.settings[1]),
                             static_cast<int>(info.settings[2]), static_cast<int>(info.settings[3]));
        }
        if (atom->is_pin() || atom->is_io_pad()) {
            const int standard = atom->get_io_standard();
            m_old_postfit_io_standards[name] = standard;
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("io pin %s has standard %d", name.c_str(), standard);
        }
        if (atom->is_ram()) {
            m_old_postfit_ram_usages[id] = ram_usage_code(atom);
            ++*num_ram_usages;
            ++*num_rams;
        }
        // RAM and DSP atoms and names that begin with '~' leave here, with their locations already
        // recorded. They enter neither the LAB counts nor the wire LUT table, and they are not
        // added to the number of valid locations.
        if (atom->is_mac() || atom->is_mac_out() || atom->is_ram() || name.starts_with('~'))
            continue;

        const std::uint32_t lab = get_location_of_gid(gid);
        if (split_name_at_suffix(name, "feeder")) {
            const CDB_ATOM_ITERM* input = nullptr;
            for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
                // The first input that is not tied to a constant is taken as the signal that the
                // wire LUT passes on.
                if (!iterm->is_vcc_or_gnd()) {
                    input = iterm;
                    break;
                }
            }
            // A wire LUT with constant inputs only, or with this usage, is not remembered as a
            // destination and is not counted as a valid location.
            if (!input || input->get_any_usage_as() == k_unrebuildable_feeder_usage)
                continue;
            const CDB_ATOM_OTERM* dest_oterm = atom->get_preferred_oterm();
            INTERNAL_ASSERT_TEXT(dest_oterm, "dest_oterm");
            const CDB_ATOM_ITERM* dest_iterm = dest_oterm->get_first_fanout();
            INTERNAL_ASSERT_TEXT(dest_iterm, "dest_iterm");
            // The key is the location of the atom that the wire LUT feeds and the value is the
            // usage of the wire LUT's own input. Only the first fan-out is recorded, so a wire LUT
            // must drive at least one input.
            m_old_postfit_wirelut_destinations[dest_iterm->get_my_node()->get_location_index()] =
                input->get_any_usage_as();
        } else if (!split_name_at_suffix(name, "DUPLICATE")) {
            // Feeders and duplicates are left out, so the count of a LAB covers its remaining
            // atoms.
            ++m_old_postfit_lab_node_counts[lab];
        }
        ++*num_valid_locations;
    }
}

// The registers that the previous fit duplicated, and the inputs that each duplicate fed: inside its ALE (the two
// halves of one ALE share x and y and have the sub-locations 2k and 2k + 1) or elsewhere.
void FITCC_PREFIT_DIFF::collect_old_duplicates(int* num_duplicates)
{
    const auto coordinates_of = [this](const CDB_ATOM_NODE* atom, int* x, int* y, int* z) {
        *x = *y = *z = -1;
        const auto found = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(atom->get_id()));
        if (found != m_old_postfit_locations_by_id.end())
            get_gid_location(found->second, x, y, z);
    };
    for (const CDB_ATOM_NODE* atom : m_old_postfit_netlist->nodes()) {
        const std::string name = name_of(atom);
        std::string base_name;
        // The wire LUT of a duplicate can carry both suffixes; it is not a duplicated register and
        // is skipped.
        if (!split_name_at_suffix(name, "DUPLICATE", &base_name) || split_name_at_suffix(name, "feeder"))
            continue;
        m_old_postfit_duplicated_names[base_name] = 1;
        int x = 0;
        int y = 0;
        int z = 0;
        coordinates_of(atom, &x, &y, &z);
        const CDB_ATOM_OTERM* dup_oterm = atom->get_preferred_oterm();
        INTERNAL_ASSERT_TEXT(dup_oterm != nullptr, "dup_oterm != 0");
        for (CDB_ATOM_ITERM* fanout : dup_oterm->fanouts()) {
            const CDB_ATOM_NODE* sink = fanout->get_my_node();
            if (!sink)
                continue;
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("duplicate feeds node %s, %d", name_of(sink).c_str(), sink->get_basic_type());
            int sink_x = 0;
            int sink_y = 0;
            int sink_z = 0;
            coordinates_of(sink, &sink_x, &sink_y, &sink_z);
            // Sub-locations 6 and 7 belong to one ALE: they differ by 1 and the lower one is even.
            // 7 and 8 also differ by 1, but the lower one is odd, so they lie in two ALEs. Two
            // atoms without locations both have -1, differ by 0 and do not match.
            const bool same_ale =
                x == sink_x && y == sink_y && std::abs(z - sink_z) == 1 && std::min(z, sink_z) % 2 == 0;
            if (same_ale) {
                if (m_verbose_debug_msg)
                    DEBUG_PRINTF("found dedicated connection!!!!!");
                // One connection is kept for each base name, so a later one in the same ALE
                // replaces it. The stored inputs point into the old netlist and depend on its
                // lifetime.
                m_old_postfit_dedicated_duplicate_iterms[base_name] = fanout;
            } else {
                m_old_postfit_iterms_fed_by_duplicates.push_back(fanout);
            }
        }
        ++*num_duplicates;
    }
}

// ---- Facts by name.

int FITCC_PREFIT_DIFF::recurse_through_outputs(const CDB_ATOM_NODE* node) const
{
    // Examines just the node that it is given and goes no further. The answer is the id of cell 0
    // of the LUT-RAM whose base name is the register's name, or -1 for a null node, for one that
    // is no register and for an unknown name.
    if (!node)
        return -1;
    const std::string name = node->get_string_hpath();
    if (m_verbose_debug_msg)
        DEBUG_PRINTF("recurse_through_outputs, node is %s type %d", name.c_str(), node->get_basic_type());
    if (!node->is_ff() && !node->is_lcell_ff())
        return -1;
    const auto found = m_lutram_base_name_to_id.find(name);
    if (found == m_lutram_base_name_to_id.end())
        return -1;
    if (m_verbose_debug_msg)
        DEBUG_PRINTF("found %s in the lutram base name hash", name.c_str());
    return found->second;
}

void FITCC_PREFIT_DIFF::restore_io_standard(CDB_ATOM_NODE* node) const
{
    // Gives a pin or pad the I/O standard that it had in the previous fit, found by its name.
    // Without the check option, or for a name that the old netlist did not have, the node is left
    // as it is.
    if (!m_check_io_standards)
        return;
    INTERNAL_ASSERT(node);
    if (!node->is_pin() && !node->is_io_pad())
        return;
    const auto found = m_old_postfit_io_standards.find(node->get_string_hpath());
    if (found == m_old_postfit_io_standards.end())
        return;
    const int old_standard = found->second;
    DEBUG_PRINTF("3, %d", old_standard);
    CGA_INTERFACE* parameters = cga_current_interface();
    parameters->set_enum_data(node, CGA_ENUM_IO_STANDARD, old_standard);
    // The standard is read back because the write may not take effect. A difference is only
    // reported; the caller is not told.
    int standard = -1;
    parameters->get_enum_data(node, CGA_ENUM_IO_STANDARD, &standard);
    if (standard != old_standard)
        DEBUG_PRINTF("tried to set iostd to %d but failed because it's currently %d", old_standard, standard);
}

void FITCC_PREFIT_DIFF::collect_pre_placement_constraints(std::map<std::string, std::uint32_t>* gids) const
{
    // Adds to the caller's map and does not clear it: entries with other names stay, and an equal
    // name gets the old location.
    int count = 0;
    for (const auto& [name, id] : m_old_postfit_name_to_id) {
        if (!split_name_at_suffix(name, "CLKENA"))
            continue;
        const auto found = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(id));
        // Names and locations must agree: an id in the name table without a location entry stops
        // here.
        INTERNAL_ASSERT_TEXT(found != m_old_postfit_locations_by_id.end(), "m_old_postfit_locations_by_id.exists(id)");
        if (found->second == k_no_location)
            continue;
        DEBUG_PRINTF("pre placement constraint: %s = %d", name.c_str(), static_cast<int>(found->second));
        (*gids)[name] = found->second;
        ++count;
    }
    DEBUG_PRINTF("Found %d pre placement constraints", count);
}

bool FITCC_PREFIT_DIFF::clock_control_matches_location(const std::string& name, std::uint32_t gid) const
{
    // Tells whether an old clock control block whose name contains the given text was placed at
    // exactly this location.
    for (const auto& [old_name, atom] : m_old_postfit_clkctrl_by_name) {
        INTERNAL_ASSERT_TEXT(atom, "atom");
        // The name may occur anywhere in the old one, so "clk" accepts "top|clk~clkctrl" and also
        // "top|clk2~clkctrl". Several old blocks can pass, hence a block at another location does
        // not end the search.
        if (old_name.find(name) == std::string::npos)
            continue;
        if (!split_name_at_suffix(old_name, "clkctrl") && !split_name_at_suffix(old_name, "clk_delay_ctrl"))
            continue;
        const auto found = m_old_postfit_locations_by_id.find(static_cast<std::uint32_t>(atom->get_id()));
        INTERNAL_ASSERT_TEXT(found != m_old_postfit_locations_by_id.end(),
                             "m_old_postfit_locations_by_id.exists(atom->get_id())");
        if (found->second == gid)
            return true;
    }
    // Reached when no block passes the name tests as well as when those that pass lie elsewhere;
    // the caller gets the same answer for both.
    return false;
}
