/*
 * Works out whether the current part is a Castline device or a prototype for one, and answers
 * look-ups of global clocks and MAC cluster regions. The public class owns one implementation
 * object and forwards its queries to it. Construction fetches the database, netlist and device
 * pointers, reads the debug setting and then sets the part flags, which later calls only read.
 * Look-ups by name give -1 or an empty string on another part, an empty table or an absent name.
 * Clock buffer queries instead assert that the part is not Castline.
 */
#include "fitter/fitcc/incremental/fitcc_cl_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_cl_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/base/version_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <cstdarg>
#include <sstream>

namespace {

// The dot belongs to the value, because the extension is appended straight to the output base
// name: "top" gives "top.macr".
constexpr std::string_view k_region_file_extension = ".macr";
// Only the space counts, so trim leaves tabs and line ends in place.
constexpr std::string_view k_trimmed_characters = " ";
// The two select inputs of a clock buffer.
constexpr int k_num_clock_select_inputs = 2;

} // namespace

// ---- The front

FITCC_CL_UTILITY::FITCC_CL_UTILITY(FITCC_ENV* env) : m_impl(std::make_unique<FITCC_CL_UTILITY_IMPL>(env))
{
    INTERNAL_ASSERT(m_impl != 0);
}

// Defined here because the unique_ptr needs the complete FITCC_CL_UTILITY_IMPL to destroy it, and
// the public header only declares that class.
FITCC_CL_UTILITY::~FITCC_CL_UTILITY()
{
    INTERNAL_ASSERT(m_impl != 0);
}

bool FITCC_CL_UTILITY::is_castline_prototype_compilation() const
{
    return m_impl->is_castline_prototype_compilation();
}

bool FITCC_CL_UTILITY::is_castline_from_migrated_netlist() const
{
    return m_impl->is_castline_from_migrated_netlist();
}

bool FITCC_CL_UTILITY::is_castline_from_vzm() const
{
    return m_impl->is_castline_from_vzm();
}

bool FITCC_CL_UTILITY::read_castline_prototype_information()
{
    return m_impl->read_castline_prototype_information();
}

bool FITCC_CL_UTILITY::gclk_file_exists() const
{
    return m_impl->gclk_file_exists();
}

bool FITCC_CL_UTILITY::macr_file_exists() const
{
    return m_impl->macr_file_exists();
}

int FITCC_CL_UTILITY::num_gclks_used() const
{
    return m_impl->num_gclks_used();
}

int FITCC_CL_UTILITY::num_mac_regions() const
{
    return m_impl->num_mac_regions();
}

int FITCC_CL_UTILITY::find_gclk_index(const std::string& clock_name) const
{
    return m_impl->find_gclk_index(clock_name);
}

std::string FITCC_CL_UTILITY::get_mac_cluster_region(const CDB_ATOM_NODE* mac_atom) const
{
    return m_impl->get_mac_cluster_region(mac_atom);
}

std::string FITCC_CL_UTILITY::get_mac_cluster_region(const std::string& mac_atom_name) const
{
    return m_impl->get_mac_cluster_region(mac_atom_name);
}

// ---- Construction

FITCC_CL_UTILITY_IMPL::FITCC_CL_UTILITY_IMPL(FITCC_ENV* env) : m_env(env), m_msgr(env)
{
    DEBUG_PRINTF("Initialising Castline utility");
    // The pointers fetched here are borrowed: the destructor frees none of them. The entry comes
    // first because the netlist is obtained through it.
    m_chip_db_entry = m_env->get_chip_db_entry();
    INTERNAL_ASSERT_TEXT(m_chip_db_entry, "m_chip_db_entry != NULL");
    m_atom_netlist = m_chip_db_entry->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(m_atom_netlist, "m_atom_netlist != NULL");
    m_cmp = m_env->get_cmp();
    INTERNAL_ASSERT_TEXT(m_cmp, "m_cmp != NULL");
    m_design = m_env->get_design();
    INTERNAL_ASSERT(m_design != 0);
    m_incremental_utility = m_env->get_netlist_reuse_utility();
    INTERNAL_ASSERT(m_incremental_utility != 0);
    m_dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(m_dev_device != 0);
    // This is the stem of the region file's name, so an empty one is refused here and not when the
    // file is written.
    m_action_point_name = m_cmp->get_output_base_name();
    INTERNAL_ASSERT(!m_action_point_name.empty());
    // These calls come last: initialization reads the chip database entry fetched above, and
    // m_debug must be set before cl_msg_vdebug can print.
    cfg_settings_on_ini_variables();
    initialization();
}

FITCC_CL_UTILITY_IMPL::~FITCC_CL_UTILITY_IMPL()
{
    DEBUG_PRINTF("~FITCC_CL_UTILITY_IMPL()");
}

void FITCC_CL_UTILITY_IMPL::cfg_settings_on_ini_variables()
{
    m_debug = cfg_is_on("fitcc_cl_debug_msg");
}

// Sorts the part into one of three cases. A structured ASIC companion of the Castline family sets
// m_is_castline_part, one of the Daskin family sets m_is_prototype_part, and otherwise both stay
// false. The two flags are therefore never true together.
void FITCC_CL_UTILITY_IMPL::initialization()
{
    if (DEV_PART_MANAGER().test_part_trait_of(m_chip_db_entry->get_part_enum(),
                                              DEV_PART_TRAIT_STRUCTURED_ASIC_COMPANION)) {
        if (m_env->get_internal_family_code() == DEV_FAMILY_CASTLINE) {
            m_is_castline_part = true;
            // On a Castline part exactly one of the two origins holds, since the second is the
            // negation of the first. On other parts both keep their false defaults.
            m_from_migrated_netlist = m_env->is_castline_compile_using_post_fit_netlist();
            m_from_vzm = !m_from_migrated_netlist;
        } else if (m_env->get_internal_family_code() == DEV_FAMILY_DASKIN) {
            m_is_prototype_part = true;
        }
    }
    // Both strings go into the header of the region file. They are built for each kind of part,
    // although writing that file requires a prototype part.
    m_palvor_version = ver_get_corvani_product_name() + " " + ver_get_version() + " " + ver_get_build_number_string();
    INTERNAL_ASSERT(!m_palvor_version.empty());
    m_legal_notice = ver_get_one_line_legal_notice();
    INTERNAL_ASSERT(!m_legal_notice.empty());
}

bool FITCC_CL_UTILITY_IMPL::read_castline_prototype_information()
{
    INTERNAL_ERROR("Obsolete");
}

// ---- Global clocks

int FITCC_CL_UTILITY_IMPL::num_gclks_used() const
{
    const int count = static_cast<int>(m_gclks.size());
    // The plural starts at two, so the debug line reads "0 GCLK", "1 GCLK" or "2 GCLKs".
    cl_msg_vdebug("%d GCLK%s", count, count >= 2 ? "s" : "");
    return count;
}

int FITCC_CL_UTILITY_IMPL::find_gclk_index(const std::string& clock_name) const
{
    cl_msg_vdebug("Finding GCLK index for %s ...", clock_name.c_str());
    // The two reasons are tested together so that the message can name both when an empty table
    // meets a part that is not Castline.
    if (m_gclks.empty() || !m_is_castline_part) {
        cl_msg_vdebug("%s%s", m_gclks.empty() ? "No GCLK information. " : "",
                      m_is_castline_part ? "" : "Not Castline part");
        return -1;
    }
    const auto found = m_gclks.find(clock_name);
    if (found == m_gclks.end()) {
        cl_msg_vdebug("No GCLK found for %s", clock_name.c_str());
        return -1;
    }
    const int gclk_index = found->second;
    // -1 is the answer for a miss, so a negative index in the table could not be told from "not
    // found".
    INTERNAL_ASSERT(gclk_index > -1);
    cl_msg_vdebug("... %s - GCLK%d", clock_name.c_str(), gclk_index);
    return gclk_index;
}

// ---- MAC cluster regions

std::string FITCC_CL_UTILITY_IMPL::get_mac_cluster_region(const CDB_ATOM_NODE* mac_atom) const
{
    INTERNAL_ASSERT(mac_atom != NULL);
    const CDB_ATOM_OTERM* mac_atom_oterm = mac_atom->get_preferred_oterm();
    INTERNAL_ASSERT(mac_atom_oterm != NULL);
    // Regions are keyed by the name of the atom's preferred oterm, so the atom needs one with a
    // non-empty name even on a part that has no regions.
    const std::string mac_atom_name = mac_atom_oterm->get_string_hpath();
    INTERNAL_ASSERT(!mac_atom_name.empty());
    // The result is already bound to be empty here; the look-up is still called because it prints
    // the reason. The atom's type matters only once a match is possible.
    if (!m_is_castline_part || m_mac_regions.empty())
        return look_up_mac_region(mac_atom_name);
    if (!mac_atom->is_mac_mult() && !mac_atom->is_mac_out()) {
        cl_msg_vdebug("MACR: %s is NOT a MAC atom", mac_atom_name.c_str());
        return {};
    }
    return look_up_mac_region(mac_atom_name);
}

std::string FITCC_CL_UTILITY_IMPL::get_mac_cluster_region(const std::string& mac_atom_name) const
{
    // The name is used as the key unchanged, without the test for a MAC atom that the other
    // overload makes.
    return look_up_mac_region(mac_atom_name);
}

std::string FITCC_CL_UTILITY_IMPL::look_up_mac_region(const std::string& mac_atom_name) const
{
    if (!m_is_castline_part) {
        cl_msg_vdebug("MACR: Not Castline part");
        return {};
    }
    if (m_mac_regions.empty()) {
        cl_msg_vdebug("MACR: No MAC regions");
        return {};
    }
    const auto found = m_mac_regions.find(mac_atom_name);
    if (found == m_mac_regions.end())
        return {};
    const std::string& mac_region = found->second;
    // Callers read an empty string as "no region", so the table must not hold an empty region
    // name.
    INTERNAL_ASSERT(!mac_region.empty());
    return mac_region;
}

bool FITCC_CL_UTILITY_IMPL::write_mac_cluster_region_file()
{
    // Only a prototype part may write the file; a Castline part stops at this assertion.
    INTERNAL_ASSERT(m_is_prototype_part);
    const std::string file_name = m_action_point_name + std::string(k_region_file_extension);
    cl_msg_vdebug(".... Dumping Castline MAC cluster region information to %s", file_name.c_str());
    std::ostringstream file;
    file << "# " << file_name << '\n'
         << "# " << m_palvor_version << '\n'
         << "# " << m_legal_notice << '\n'
         << "# Region Name\n"
         << "#\n";
    // The map goes from atom to region, but the region is written first: the entry "mult1" with
    // region "R2" becomes the line "R2 mult1".
    for (const auto& [atom_name, region_name] : m_mac_regions)
        file << region_name << ' ' << atom_name << '\n';
    // An empty table is no failure: the file is still written, with the header lines alone.
    if (m_mac_regions.empty())
        cl_msg_vdebug("MACR: No MAC cluster region information to dump - creating blank file");
    return gen_write_developer_file(file_name, file.str());
}

// ---- Clock buffers

bool FITCC_CL_UTILITY_IMPL::is_atom_nontrivial_clkbuf(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT(!m_is_castline_part);
    INTERNAL_ASSERT(atom != NULL);
    if (!atom->is_clkbuf())
        return false;
    // One select connected to anything but logical ground makes the buffer nontrivial. An
    // unconnected select counts the same as a grounded one.
    for (int index = 0; index < k_num_clock_select_inputs; ++index) {
        const CDB_ATOM_ITERM* select = atom->get_input_term_by_type(DB_CLOCK_SELECT, index);
        if (cdb_is_connected(select) && !select->is_logical_gnd())
            return true;
    }
    // A buffer whose selects are idle is trivial only when its clock input is connected.
    return !cdb_is_connected(atom->get_input_term_by_type(DB_IN_CLOCK));
}

int FITCC_CL_UTILITY_IMPL::get_global_clkbuf_used(const CDB_ATOM_ITERM* iterm) const
{
    // Finds the clock by walking the routing backwards from the input until a global clock element
    // turns up. The source atom must already have a legal location, and the part must not be
    // Castline.
    INTERNAL_ASSERT(!m_is_castline_part);
    INTERNAL_ASSERT(iterm->get_source() != NULL);
    const CDB_ATOM_NODE* src_atom = iterm->get_source()->get_my_node();
    INTERNAL_ASSERT(src_atom != NULL);
    const std::uint32_t src_atom_gid = src_atom->get_location_index();
    INTERNAL_ASSERT(src_atom_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_DIE_INFO* die = m_dev_device->get_die_info();

    // Each step moves from a terminal to the node that drives it, then to that node's own single
    // input. A missing or unconnected terminal ends the walk with -1.
    const CDB_RE_OBJECT* term = iterm->get_equivalent_re_iterm();
    while (term && term->is_connected() && term->get_source()) {
        const CDB_RE_NODE* node = term->get_source_node();
        const std::uint32_t gid = node->get_global_id();
        const bool is_atom_terminal = node->is_src_or_dest();
        // The die is asked for an element only when the node is not an atom terminal. For a
        // terminal a default value stands in, and the walk ends below.
        const DEV_ELEMENT_ENUM element = is_atom_terminal ? DEV_ELEMENT_ENUM{} : die->get_element_enum(gid);
        if (src_atom->is_clkbuf()) {
            // For a clock buffer the number comes from the buffer's own location, but it is
            // returned only after the walk has met a global clock element. A negative line number
            // gives up at once.
            const int clock_line = die->get_int_data(src_atom_gid, DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER);
            if (clock_line < 0)
                return -1;
            if (element == DEV_ELEMENT_GLOBAL_CLOCK)
                return clock_line;
        } else if (element == DEV_ELEMENT_GLOBAL_CLOCK) {
            // With any other source the Y coordinate of the global clock element serves as the
            // clock's number.
            const int glb_clk_num = die->get_location(gid)[DEV_LOCATION_Y];
            INTERNAL_ASSERT(glb_clk_num > -1);
            return glb_clk_num;
        }
        // Meeting a local or fast clock, or an atom terminal, before a global clock means that no
        // global clock feeds the input.
        if (element == DEV_ELEMENT_LOCAL_CLOCK || element == DEV_ELEMENT_FAST_CLOCK || is_atom_terminal)
            return -1;
        term = node->get_single_iterm();
    }
    return -1;
}

void FITCC_CL_UTILITY_IMPL::trim(std::string* text)
{
    const std::size_t first = text->find_first_not_of(k_trimmed_characters);
    // Text that is empty or all spaces has no first character to keep, so it is cleared before the
    // erasing below, which needs a valid position.
    if (first == std::string::npos) {
        text->clear();
        return;
    }
    // The tail goes first, because erasing the front would shift the positions: with "  ab " first
    // is 2, the tail erase leaves "  ab" and the front erase leaves "ab".
    text->erase(text->find_last_not_of(k_trimmed_characters) + 1);
    text->erase(0, first);
}

// ---- Messages

void FITCC_CL_UTILITY_IMPL::post_fitcc_message(MSG_PTR msg)
{
    // The message is moved in and posted at once; clearing afterwards lets the next call start
    // with an empty messenger.
    m_msgr.add_msg(std::move(msg));
    m_msgr.post();
    m_msgr.clear();
}

void FITCC_CL_UTILITY_IMPL::cl_msg_vdebug(const char* format, ...) const
{
    // Returning early skips the formatting, but callers have already evaluated their arguments, so
    // those must be valid even with debugging off.
    if (!m_debug)
        return;
    va_list args;
    va_start(args, format);
    DEBUG_PRINTF("Castline: %s", stl_vsprintf(format, args).c_str());
    va_end(args);
}
