// The pre-fit difference: its construction, the driver, the two files that one compile leaves the next, and the name
// tables of the old and the current netlist.
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"

#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_location.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

// Compares the current compile's pre-fit netlist with the one an earlier compile left on disk, and
// does all of it from inside the constructor. The driver writes the current netlist and its names
// out, reads the old pair back, and goes on to the structural difference, the old post-fit
// netlist, the atom mapping, the unused constraints and the design-change clusters only while each
// step succeeds. Atoms of the two netlists are matched through name tables in which an ambiguous
// name maps to null. The small queries at the end answer from the tables and the device data that
// the object keeps afterwards.
const int FITCC_PREFIT_DIFF::k_delay_chain_parameters[4] = {12, 13, 146, 147};

namespace {

// What the name file writes for an output without a name.
constexpr const char* k_unnamed_oterm = "null";
// The switches' defaults.
constexpr float k_default_prefit_diff_threshold = 0.2f;
constexpr float k_default_design_change_multiplier = 1.5f;
constexpr int k_default_min_design_change_cluster_size = 5;

// A switch given as a decimal text, or the default when it is unset.
float read_float_switch(const char* name, float default_value)
{
    const std::string text = cfg_get_value(name);
    // Only an empty text selects the default. Text that does not begin with a number makes atof
    // return 0, so a setting of "abc" yields 0 and not, say, 0.2.
    return text.empty() ? default_value : static_cast<float>(std::atof(text.c_str()));
}

// The name by which the name file knows an atom: its own name, else its hierarchy path.
std::string get_atom_file_name(const CDB_ATOM_NODE* atom)
{
    // Writer and reader agree on names only through this choice. An atom without an instance name
    // still gets a line, because the reader counts one line for each atom.
    if (const HDB_INSTANCE_NAME* name = atom->get_instance_name())
        return name->get_short_hpath();
    return atom->get_string_hpath();
}

} // namespace

// Switches, family checks and device data must all be set before run_diff() is called at the end,
// since the difference runs on this half-built object. Without an environment or a facade nothing
// is compared and m_valid keeps its initial value.
FITCC_PREFIT_DIFF::FITCC_PREFIT_DIFF(FITCC_ENV* env) : m_env(env), m_facade(env ? env->get_cmp() : nullptr)
{
    m_debug_msg = cfg_is_on("iwap_debug_msg");
    m_verbose_debug_msg = cfg_is_on("iwap_verbose_debug_msg");
    m_min_design_change_cluster_size = static_cast<std::uint32_t>(
        cfg_get_int_value("iwap_min_design_change_cluster_size", k_default_min_design_change_cluster_size));
    m_prefit_diff_threshold = read_float_switch("iwap_prefit_diff_threshold", k_default_prefit_diff_threshold);
    m_design_change_multiplier = read_float_switch("iwap_design_change_multiplier", k_default_design_change_multiplier);

    // Both checks are on for these two base families alone; without an environment they stay off.
    const bool checks_family = m_env && (m_env->get_base_family_code() == DEV_FAMILY_OBRELV ||
                                         m_env->get_base_family_code() == DEV_FAMILY_HALVERNV);
    m_check_lutram_criticality = checks_family;
    m_check_io_standards = checks_family;

    // Having no current device is tolerated and leaves the place and hierarchy pointers unset,
    // which get_location_of_gid() allows for. Once there is a device, each link of the chain down
    // to the hierarchy must exist.
    if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device()) {
        const DEV_DIE_INFO* die_info = device->get_die_info();
        INTERNAL_ASSERT_TEXT(die_info, "dev_die_info != NULL");
        const DDKN_DIE_INFO* ddkn_die_info = die_info->get_ddkn_die_info();
        INTERNAL_ASSERT_TEXT(ddkn_die_info != nullptr, "ddkn_die_info != NULL");
        m_place_info = ddkn_die_info->get_place_info();
        INTERNAL_ASSERT_TEXT(m_place_info != nullptr, "m_place_info != NULL");
        m_hierarchy_info = m_place_info->get_hierarchy_info();
        INTERNAL_ASSERT_TEXT(m_hierarchy_info != nullptr, "m_hierarchy_info != NULL");
    }

    if (m_facade)
        m_valid = run_diff();
}

FITCC_PREFIT_DIFF::~FITCC_PREFIT_DIFF() = default;

std::string FITCC_PREFIT_DIFF::get_output_base_name() const
{
    INTERNAL_ASSERT(m_facade);
    return m_facade->get_output_base_name();
}

CDB_ATOM_NETLIST* FITCC_PREFIT_DIFF::get_current_netlist() const
{
    INTERNAL_ASSERT(m_env);
    CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    return netlist;
}

// ---- The driver.

bool FITCC_PREFIT_DIFF::run_diff()
{
    INTERNAL_ASSERT(m_facade);
    // A failure does not return early: the flag only skips the later comparison steps, so that the
    // current netlist is still written and the cleanup at the end still runs.
    bool success = true;

    const std::string base_name = get_output_base_name();
    if (!FIO_FILE_SYSTEM::exists(gen_generate_pdb_filename(base_name, "oprefit"))) {
        DEBUG_PRINTF("No Prefit Netlist from previous compile, dumping out current prefit netlist and skipping Rapid "
                     "Recompile...");
        success = false;
    }

    // Writable: the mapping collects RAM atoms that the conversion to LUT-RAM changes later.
    CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(m_facade->get_cap_instance());
    INTERNAL_ASSERT(db_entries);
    CDB_CHIP_DB_ENTRY* chip_db_entry = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip_db_entry);
    CDB_ATOM_NETLIST* current_netlist = chip_db_entry->get_atom_netlist();
    INTERNAL_ASSERT(current_netlist);

    // Written even when there is no old netlist to compare with, and before the mapping starts.
    // The "t" names differ from the "o" names read below, so this write leaves the old pair
    // intact. A failed write is reported to the user but does not change the result of the
    // comparison.
    write_out_prefit_netlist(gen_generate_pdb_filename(base_name, "tprefit"), current_netlist);

    // The tables below hold raw pointers into this netlist, so they may be used only until it is
    // reset further down.
    std::unique_ptr<CDB_ATOM_NETLIST> old_netlist;
    NAME_TO_NODE old_name_to_node;
    NODE_TO_NAME old_node_to_name;
    OTERM_TO_NAME old_oterm_to_name;
    if (success) {
        old_netlist = load_netlist_from_disk(gen_generate_pdb_filename(base_name, "oprefit"), &old_name_to_node,
                                             &old_node_to_name, &old_oterm_to_name);
        success = old_netlist != nullptr;
    }
    if (success) {
        NAME_TO_NODE new_name_to_node;
        NODE_TO_NAME new_node_to_name;
        // Atoms are looked up by name in both directions; output names of the current netlist are
        // not collected.
        build_name_tables(current_netlist, &new_name_to_node, &new_node_to_name, nullptr);

        NODE_SET old_fibs;
        NODE_SET new_fibs;
        DEBUG_PRINTF("mapping old fibs to old rtl netlist");
        // The old atoms take their names from the table that was read from the name file; the
        // current ones are passed without a table.
        collect_fib_nodes(old_netlist.get(), &old_node_to_name, &old_fibs);
        DEBUG_PRINTF("mapping old fibs to new rtl netlist");
        collect_fib_nodes(current_netlist, nullptr, &new_fibs);

        success = fitcc_prefit_structural_diff(old_netlist.get(), current_netlist, old_fibs, old_node_to_name,
                                               new_node_to_name, new_name_to_node, new_fibs);
        if (success)
            success = load_old_postfit_netlist();
        if (success) {
            build_mapping(old_netlist.get(), current_netlist, old_node_to_name, old_name_to_node);
            // The highest atom id in the current netlist: ids 3, 9 and 7 give 9, and an empty
            // netlist gives 0.
            m_max_node_id = 0;
            for (const CDB_ATOM_NODE* atom : current_netlist->nodes())
                m_max_node_id = std::max(m_max_node_id, static_cast<std::uint32_t>(atom->get_id()));
            // The mapping and the late-atom pass read the verdict, which the constructor stores only afterwards.
            m_valid = true;
            update_and_print_unused_constraints(true);
            make_design_change_clusters();
        }
    }
    // The old pre-fit atoms go with their netlist, and so do the mapping's pointers to them.
    old_netlist.reset();
    m_new_to_old_mapping.clear();

    DEBUG_PRINTF("prefit_diff: success = %d", success ? 1 : 0);
    return success;
}

// ---- The files.

void FITCC_PREFIT_DIFF::write_out_prefit_netlist(const std::string& file_name, const CDB_ATOM_NETLIST* netlist) const
{
    const GEN_PROFILER profiler("FITCC", "write_out_prefit_netlist");
    INTERNAL_ASSERT(netlist);

    // One line for each output of an atom, then one for the atom itself, in netlist order. An atom
    // "a" with outputs "a~x" and an unnamed one gives the lines "a~x", "null", "a". The file holds
    // no ids, so load_netlist_from_disk() must walk in exactly this order.
    std::string names;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            const HDB_INSTANCE_NAME* name = oterm->get_instance_name();
            // The placeholder keeps the line count right; leaving the line out would shift every
            // later name by one.
            names += name ? name->get_short_hpath() : k_unnamed_oterm;
            names += '\n';
        }
        names += get_atom_file_name(atom);
        names += '\n';
    }
    const std::string names_file = gen_generate_pdb_filename(get_output_base_name(), "tpnames");
    std::error_code ignored; // a folder that cannot be made shows in the write
    std::filesystem::create_directories(std::filesystem::path(names_file).parent_path(), ignored);
    // A pair that cannot be written, as on a full disk, is the user's error that fails the run, not a programming
    // fault: the next compile then finds no pair and reuses nothing.
    if (std::string error; !fio_write_file(names_file, names, &error)) {
        msg_post_error(error);
        return;
    }
    // The netlist goes out after its names, so a failed name write returns before this point and
    // no new netlist is written without them. If this write fails instead, the names file stays
    // behind.
    try {
        cdb_save_atom_netlist(file_name, *netlist);
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        DEBUG_PRINTF("An error occurred while writing the database: %s", failure.what());
        msg_post_error(failure.what());
    }
}

std::unique_ptr<CDB_ATOM_NETLIST> FITCC_PREFIT_DIFF::load_netlist_from_disk(const std::string& file_name,
                                                                            NAME_TO_NODE* name_to_node,
                                                                            NODE_TO_NAME* node_to_name,
                                                                            OTERM_TO_NAME* oterm_to_name) const
{
    const GEN_PROFILER profiler("FITCC", "load_netlist_from_disk");
    const std::string names_file = gen_generate_pdb_filename(get_output_base_name(), "opnames");

    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    try {
        // An unreadable database is not fatal: null makes run_diff() skip the comparison and
        // report no success.
        netlist = cdb_load_atom_netlist(file_name);
    } catch (const PDB_DATABASE_EXCEPTION& failure) {
        DEBUG_PRINTF("%s", failure.what());
        return nullptr;
    }
    if (!netlist)
        return nullptr;

    // The names come one a line in the order in which the netlist keeps its atoms and outputs; a line may be of any
    // length, and lines missing at the end read as empty names.
    std::ifstream in(names_file, std::ios::binary);
    // A names file that cannot be opened does not fail the load either: every read then gives an
    // empty name. With two or more atoms the empty name collides with itself and ends up null in
    // the name table.
    const auto read_name = [&in] {
        std::string line;
        if (!std::getline(in, line))
            line.clear();
        return line;
    };
    std::vector<std::string> collisions;
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            // The line is read even when the caller wants no output names, because it has to be
            // consumed before the atom's own line comes up.
            std::string name = read_name();
            if (oterm_to_name)
                (*oterm_to_name)[oterm] = std::move(name);
        }
        std::string name = read_name();
        if (node_to_name)
            (*node_to_name)[atom] = name;
        if (name_to_node) {
            if (name_to_node->contains(name))
                collisions.push_back(name);
            (*name_to_node)[name] = atom;
        }
    }
    // Collided names are cleared only after the loop, since each later atom of the same name
    // overwrites the entry. They stay in the table as null instead of being erased, so whoever
    // looks a name up must expect a null atom.
    if (name_to_node) {
        for (const std::string& name : collisions)
            (*name_to_node)[name] = nullptr;
    }
    return netlist;
}

void FITCC_PREFIT_DIFF::build_name_tables(const CDB_ATOM_NETLIST* netlist, NAME_TO_NODE* name_to_node,
                                          NODE_TO_NAME* node_to_name, OTERM_TO_NAME* oterm_to_name) const
{
    // Unlike the tables read from the name file, these leave out atoms and outputs that have no
    // instance name: no hierarchy path and no "null" stands in for them.
    std::vector<std::string> collisions;
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (oterm_to_name) {
            for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
                if (const HDB_INSTANCE_NAME* name = oterm->get_instance_name())
                    (*oterm_to_name)[oterm] = name->get_short_hpath();
            }
        }
        const HDB_INSTANCE_NAME* instance_name = atom->get_instance_name();
        if (!instance_name) {
            if (m_verbose_debug_msg)
                DEBUG_PRINTF("WARNING: there is no instance name for node %d", atom->get_id());
            continue;
        }
        const std::string name = instance_name->get_short_hpath();
        if (node_to_name)
            (*node_to_name)[atom] = name;
        if (name_to_node) {
            if (name_to_node->contains(name)) {
                if (m_verbose_debug_msg)
                    DEBUG_PRINTF("WARNING: trying to insert node %d %s, but its hash name %s already exists!",
                                 atom->get_id(), name.c_str(), name.c_str());
                collisions.push_back(name);
            }
            (*name_to_node)[name] = atom;
        }
    }
    if (!name_to_node)
        return;
    for (const std::string& name : collisions) {
        CDB_ATOM_NODE*& atom = (*name_to_node)[name];
        // A name shared by three atoms is listed twice; the second time its entry is already null,
        // and skipping it keeps the message to one for each name.
        if (!atom)
            continue;
        if (m_verbose_debug_msg)
            DEBUG_PRINTF("collided names: removing name %s from the list", name.c_str());
        atom = nullptr;
    }
}

// ---- Names and locations.

bool FITCC_PREFIT_DIFF::split_name_at_suffix(std::string name, const char* pattern, std::string* base)
{
    // Only the part after the last tilde is searched. The name is taken by value, so the view into
    // it stays valid even if the caller passes the same string as the result.
    const std::size_t tilde = name.rfind('~');
    if (tilde == std::string::npos)
        return false;
    const std::string_view suffix = std::string_view(name).substr(tilde + 1);
    const std::size_t offset = suffix.find(pattern);
    if (offset == std::string_view::npos)
        return false;
    // The pattern may stand anywhere in the suffix. For "bar", "ram~bar" has offset 0 and gives
    // "ram", tilde dropped; "ram~foo_bar" has offset 4 and gives the first 3 + 1 + 4 = 8
    // characters, "ram~foo_".
    if (base)
        *base = offset == 0 ? name.substr(0, tilde) : name.substr(0, tilde + 1 + offset);
    return true;
}

std::string FITCC_PREFIT_DIFF::get_base_name(const std::string& name)
{
    // Cuts at the last tilde only: "a~b~c" gives "a~b", and a name without a tilde comes back
    // unchanged.
    const std::size_t tilde = name.rfind('~');
    return tilde == std::string::npos ? name : name.substr(0, tilde);
}

void FITCC_PREFIT_DIFF::get_gid_location(std::uint32_t gid, int* x, int* y, int* sub_location) const
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_DIE_INFO* die_info = device ? device->get_die_info() : nullptr;
    INTERNAL_ASSERT_TEXT(die_info, "dev_die_info != NULL");
    // For k_no_location the lookup is skipped and the outputs come from a default-constructed
    // location. A current device is needed even then.
    DEV_LOCATION location;
    if (gid != k_no_location)
        die_info->get_location(gid, &location);
    // Which coordinate counts as the third depends on the device; without an environment or its
    // device it is the sub-location.
    const DEV_LOCATION_ENUM third =
        m_env && m_env->get_device() ? m_env->get_device()->get_third_coordinate_enum() : DEV_LOCATION_SUB_LOC;
    if (x)
        *x = location[DEV_LOCATION_X];
    if (y)
        *y = location[DEV_LOCATION_Y];
    if (sub_location)
        *sub_location = location[third];
}

std::uint32_t FITCC_PREFIT_DIFF::get_location_of_gid(std::uint32_t gid) const
{
    // Without hierarchy data the answer is k_no_location, the same as for an atom that has no
    // place.
    if (!m_hierarchy_info || gid == k_no_location)
        return k_no_location;
    return m_hierarchy_info->get_top_level_parent(gid);
}

bool FITCC_PREFIT_DIFF::has_valid_constraint(const CDB_ATOM_NODE* atom) const
{
    const auto found = m_reused_constraints.find(static_cast<std::uint32_t>(atom->get_id()));
    // An entry alone is not enough: one that holds k_no_location counts as no constraint.
    return found != m_reused_constraints.end() && found->second != k_no_location;
}

std::string FITCC_PREFIT_DIFF::get_old_name(int old_id) const
{
    const auto found = m_old_postfit_id_to_name.find(old_id);
    // An unknown id gives an empty string, which a caller cannot tell from a stored empty name.
    return found == m_old_postfit_id_to_name.end() ? std::string() : found->second;
}
