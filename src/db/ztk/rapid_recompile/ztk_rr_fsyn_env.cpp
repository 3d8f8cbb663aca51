/*
 * Connects one chip's atom netlist, its device data and the atom modification manager to the
 * CSYN_ENV base. The constructor indexes the netlist's atoms by id, and insertion and deletion
 * then keep that table, the netlist and the caller's list of inserted atoms in step. Permission
 * queries ask the manager first and then narrow its answer to the duplication of registers. Site
 * and element queries read the place data of the device that m_device holds. Timing queries go to
 * a separate utility, created on request, which copies slacks from the manager once and answers
 * from that copy.
 */
#include "db/ztk/rapid_recompile/ztk_rr_fsyn_env.h"

#include "db/ztk/rapid_recompile/ztk_rr_fsyn_impl.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/ztk_debug.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_type.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The array size comes from k_num_option_strings. An extra string without raising that constant
// does not compile, while raising the constant alone leaves a null pointer in the last slot.
constexpr std::array<const char*, ZTK_RR_FSYN_ENV::k_num_option_strings> k_option_strings = {
    "|REP(NP=1:NI=1:MAX_OPS=50)", "|REP(NP=1:NI=1:MAX_OPS=20:SRT=0.250)", "|REP(NP=1:NI=1:MAX_OPS=20:SRT=0.500)"};
// Refusals for these reasons only keep the placement or routing of the previous fit, which a copy may give up.
constexpr AMM_REASON_SET k_preservation_reasons = 0x1E000;
// Distances are reported in the units that the expert expects of a grid step.
constexpr float k_distance_scale = 1e12f;
constexpr int k_progress_start = 0;
constexpr int k_progress_end = 100;
constexpr int k_chip_index = 0;

} // namespace

// The manager, chip and list of inserted atoms are borrowed, so they must outlive this object. The
// modification utility is different: it is created here and given back in the destructor.
ZTK_RR_FSYN_ENV::ZTK_RR_FSYN_ENV(CMP_FACADE* cmp, CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap,
                                 AMM_ATOM_MOD_MANAGER* amm, const IDU_PARTITION* partition,
                                 std::vector<CDB_ATOM_NODE*>* inserted_atoms)
    : CSYN_ENV(cmp, k_chip_index), m_amm(amm), m_inserted_atoms(inserted_atoms),
      m_debug(cfg_is_on("rr_fsyn_debug", false))
{
    INTERNAL_ASSERT_TEXT(cmp != nullptr, "cmp");
    INTERNAL_ASSERT_TEXT(chip != nullptr, "chip");
    INTERNAL_ASSERT_TEXT(cap != nullptr, "cap");
    INTERNAL_ASSERT_TEXT(partition != nullptr, "p");
    INTERNAL_ASSERT_TEXT(inserted_atoms != nullptr, "inserted_atoms");
    m_chip = chip;
    m_cap = cap;
    m_atom_netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(m_atom_netlist != nullptr, "m_atom_netlist");
    // Needs m_chip and m_atom_netlist, so it can only run after both are set.
    index_atoms();
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "amm");
    m_amu = m_amm->create_utility(AMM_ALGORITHM_DUPLICATION);
    INTERNAL_ASSERT_TEXT(m_amu != nullptr, "m_amu");
    m_device = std::make_unique<ZTK_RR_DEVICE_SCOPE>(chip->get_part_enum());
    const DDKN_DIE_INFO* die_info = m_device->get_device()->get_die_info()->get_ddkn_die_info();
    INTERNAL_ASSERT_TEXT(die_info != nullptr, "di");
    const DDKN_PLACE_INFO* place_info = die_info->get_place_info();
    INTERNAL_ASSERT_TEXT(place_info != nullptr, "ddkn_place_info");
    // The place info was just checked for null, so the grid size can be read once here and kept.
    m_nx = place_info->get_nx();
    m_ny = place_info->get_ny();
    if (m_debug)
        m_amm->dump("amm_fsyn.dump");
}

// The utility goes back to the manager that created it, so the manager must still exist at this
// point.
ZTK_RR_FSYN_ENV::~ZTK_RR_FSYN_ENV()
{
    m_device.reset();
    m_amm->destroy_utility(m_amu);
}

// Makes two passes, because the table can only be sized once the largest id is known. Ids 0, 2 and
// 5 give a table of six slots, with slots 1, 3 and 4 left null. An empty netlist leaves largest_id
// at -1, which gives an empty table and a next id of 0.
void ZTK_RR_FSYN_ENV::index_atoms()
{
    int largest_id = -1;
    for (CDB_ATOM_NODE* node : m_atom_netlist->nodes()) {
        largest_id = std::max(largest_id, node->get_id());
        if (!node->get_chip_entry())
            node->set_chip_entry(m_chip);
    }
    // The id counter belongs to the CDB_ATOM_NODE class and not to this netlist. Moving it past
    // the largest id keeps atoms created later from taking a slot that is already in use.
    CDB_ATOM_NODE::reset_next_id(largest_id + 1);
    m_nodes_by_id.assign(static_cast<std::size_t>(largest_id + 1), nullptr);
    for (CDB_ATOM_NODE* node : m_atom_netlist->nodes())
        m_nodes_by_id[static_cast<std::size_t>(node->get_id())] = node;
}

// Null covers an id outside the table, a gap in the numbering and an atom that has been deleted,
// so callers have to test the result.
CDB_ATOM_NODE* ZTK_RR_FSYN_ENV::get_atom(int atom_id) const
{
    if (atom_id < 0 || atom_id >= get_num_atom_ids())
        return nullptr;
    return m_nodes_by_id[static_cast<std::size_t>(atom_id)];
}

std::string ZTK_RR_FSYN_ENV::get_atom_name(int atom_id) const
{
    const CDB_ATOM_NODE* atom = get_atom(atom_id);
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
    return name->get_short_hpath(HDB_HPATH_DISPLAY);
}

// Enters a finished atom in the netlist, the id table and the caller's list. The table has to be
// updated here because get_atom reads nothing else.
bool ZTK_RR_FSYN_ENV::insert_atom(CDB_ATOM_NODE* atom, bool /*flag*/)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    if (m_debug)
        ztk_debug_print("ZTK_RR_FSYN::insert_atom( %d, %s )", atom->get_id(), atom->get_string_hpath().c_str());
    // The netlist files an atom by its kind itself: bidirectional, output, input or other.
    m_atom_netlist->add_node(atom);
    // Growing to twice the id leaves room for the next insertions, so the table is not resized for
    // each one. With 10 slots, inserting id 10 grows it to 20, and ids 11 to 19 then fit as they
    // are. The new slots start as null.
    if (atom->get_id() >= get_num_atom_ids())
        m_nodes_by_id.resize(2 * static_cast<std::size_t>(atom->get_id()), nullptr);
    m_nodes_by_id[static_cast<std::size_t>(atom->get_id())] = atom;
    m_inserted_atoms->push_back(atom);
    m_netlist_modified = true;
    return true;
}

// Clears the references to the atom held here, in the netlist and in the block map, and destroys
// the atom last. The pointer is invalid for the caller afterwards.
void ZTK_RR_FSYN_ENV::delete_atom(CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    if (m_debug)
        ztk_debug_print("ZTK_RR_FSYN::delete_atom( %d, %s )", atom->get_id(), atom->get_string_hpath().c_str());
    if (atom->get_id() < get_num_atom_ids())
        m_nodes_by_id[static_cast<std::size_t>(atom->get_id())] = nullptr;
    // An inserted atom that is destroyed must not reach the callback, which reads its list afterwards.
    std::erase(*m_inserted_atoms, atom);
    // As for insertion, the netlist knows the atom's kind itself.
    m_atom_netlist->delete_node(atom);
    // A chip may have no block map netlist, in which case there is nothing to detach.
    if (U2B_BCM_NETLIST* block_map = m_chip->get_bcm_netlist())
        block_map->detach_cdb_atom_node(atom);
    m_netlist_modified = true;
    // Must stay last, since the steps above still use the atom or its address.
    CDB_ATOM_NODE::delete_node(atom);
}

// Copies the atom and reconnects those inputs of the copy that hang on router-created wires.
// Returns null if no copy could be made. The copy is not entered in the id table or the inserted
// list here; insert_atom does that. The usage argument is only traced.
CDB_ATOM_NODE* ZTK_RR_FSYN_ENV::duplicate_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE usage)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    INTERNAL_ASSERT_TEXT(m_amu != nullptr, "m_amu");
    ztk_debug_print("ZTK_RR_FSYN: duplicate_oterm %d %d", atom->get_id(), usage);
    CDB_ATOM_NODE* copy = ztk_rr_duplicate_atom(m_amu, atom);
    if (!copy)
        return nullptr;
    // A copy is fed from before the router's wires, which belong to the original's routing.
    for (CDB_ATOM_ITERM* iterm : copy->iterms()) {
        // An unconnected input, or one driven by an ordinary atom, keeps the connection it got
        // from the copying.
        const CDB_ATOM_NODE* source = iterm->get_source_node();
        if (!source || !CUT_LCELL_UTIL::atom_is_router_created_wire(source))
            continue;
        const CDB_ATOM_ITERM* wire_input = CUT_LCELL_UTIL::get_wire_lut_iterm(source);
        if (!wire_input || !wire_input->get_source())
            continue;
        // If driver D feeds wire W and W feeds this input, the input leaves W and becomes a fanout
        // of D. The test above has already made sure that D exists, so the input is not cut loose
        // without a new source.
        iterm->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
        wire_input->get_source()->insert_fanout(iterm);
    }
    return copy;
}

// The reference points into data of the device held by m_device, so it must not be kept beyond
// this object's lifetime.
const DDKN_PLACE_INFO& ZTK_RR_FSYN_ENV::place_info() const
{
    INTERNAL_ASSERT_TEXT(m_device && m_device->get_device(), "m_dev_device");
    const DDKN_DIE_INFO* die_info = m_device->get_device()->get_die_info()->get_ddkn_die_info();
    const DDKN_PLACE_INFO* place_info = die_info ? die_info->get_place_info() : nullptr;
    INTERNAL_ASSERT_TEXT(place_info != nullptr, "pi");
    return *place_info;
}

// The places of a type are those of the blocks made for it, and of the multi-purpose blocks that can stand in for
// such a block.
int ZTK_RR_FSYN_ENV::get_num_sites_of_atom_type(int wysiwyg_type) const
{
    // Unknown block names map to this same value in the loop below, so without this early return
    // they would all count as matches.
    if (wysiwyg_type == CDB_MAXIMUM_WYSIWYG_TYPE_ENUM)
        return 0;
    const DDKN_PLACE_INFO& places = place_info();
    const DEV_BASIC_INFO* basic_info = m_device->get_device()->get_basic_info();
    std::vector<DEV_ELEMENT_ENUM> elements;
    DEV_ELEMENT_ENUM key = DEV_ELEMENT_MAX;
    for (const DDKN_BLK_TYPE_INFO* block_type : places.get_blk_type_info_list()) {
        const std::string& name = block_type->get_associated_block_type_name();
        if (name.empty())
            continue;
        // A name that is no atom type maps to none, which is how this netlist tells an unknown name.
        const CDB_WYSIWYG_TYPE type = WYS_INFO::get_wysiwyg_type_for_string(name);
        INTERNAL_ASSERT_TEXT(type >= 0 && type <= CDB_MAXIMUM_WYSIWYG_TYPE_ENUM,
                             "wysiwyg_type >= 0 && wysiwyg_type < CDB_MAXIMUM_WYSIWYG_TYPE_ENUM");
        if (type != wysiwyg_type)
            continue;
        elements.push_back(block_type->get_element_enum());
        // Remembers the matched element for the second pass, which compares the purposes of
        // multi-purpose blocks with it.
        key = block_type->get_element_enum();
    }
    for (const DDKN_BLK_TYPE_INFO* block_type : places.get_blk_type_info_list()) {
        if (!block_type->is_multi_purpose())
            continue;
        const DEV_ELEMENT_DESC* desc = basic_info->get_element_by_enum(block_type->get_element_enum());
        if (!desc || !desc->is_valid_2d_int_enum(DEV_ELEMENT_DESC_2D_INT_PURPOSES))
            continue;
        for (const std::vector<int>& row : desc->get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PURPOSES)) {
            INTERNAL_ASSERT_TEXT(row.size() == 2, "row.size() == 2");
            // The first number of a row is the element the block can stand in for. Stopping at the
            // first hit keeps a block with several matching rows from being added repeatedly in
            // this pass.
            if (row[0] == key) {
                elements.push_back(block_type->get_element_enum());
                break;
            }
        }
    }
    int sites = 0;
    for (const DEV_ELEMENT_ENUM element : elements) {
        const DEV_ELEMENT_DESC* desc = basic_info->get_element_by_enum(element);
        INTERNAL_ASSERT_TEXT(desc != nullptr, "element_desc != 0");
        // An element without a total count adds 0 instead of failing.
        sites += desc->get_int_data_or(DEV_ELEMENT_DESC_INT_TOTAL_COUNT, 0);
    }
    return sites;
}

// Returns 0 both when the coordinates have no location and when the location has no block, so a
// caller cannot tell the two apart.
int ZTK_RR_FSYN_ENV::get_element_at(int x, int y, int z) const
{
    const DDKN_PLACE_INFO& places = place_info();
    const DEV_GLOBAL_ID gid = places.get_global_id(x, y, z);
    // The largest id value means that there is no location at these coordinates, so it must not be
    // used to look up a block.
    if (gid == std::numeric_limits<DEV_GLOBAL_ID>::max())
        return 0;
    const DDKN_PLACE_BLOCK* block = places.get_place_block(gid);
    return block ? static_cast<int>(block->get_element_enum()) : 0;
}

DEV_FAMILY_ENUM ZTK_RR_FSYN_ENV::get_base_family() const
{
    return m_chip->get_base_family_enum();
}

DEV_PART_ENUM ZTK_RR_FSYN_ENV::get_part() const
{
    return m_chip->get_part_enum();
}

// Turns the manager's answer into the one given to callers. Anything other than duplicating a
// register is refused, even if the manager allows it, so a refusal can come with an empty reason
// set.
bool ZTK_RR_FSYN_ENV::limit_to_duplication(bool is_register, e_AMM_ATOM_MOD_OPS op, bool manager_allows,
                                           AMM_REASON_SET* reasons) const
{
    if (op != AMM_OP_DUPLICATE_REGISTER || !is_register)
        return false;
    if (manager_allows)
        return true;
    // One reason outside the mask is enough to keep the refusal. Reasons 0x2000 lie inside
    // 0x1E000, so they are cleared and the copy is allowed; 0x2001 has a bit outside it, so the
    // answer is no and the reasons stay complete.
    if ((*reasons & ~k_preservation_reasons) != 0)
        return false;
    *reasons &= ~k_preservation_reasons;
    return true;
}

// The id must belong to an existing atom. The messages come straight from the manager, so they may
// still describe a refusal that was lifted here.
bool ZTK_RR_FSYN_ENV::atom_mod_allowed_for_atom(int atom_id, e_AMM_ATOM_MOD_OPS op, const char* request,
                                                AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose)
{
    const CDB_ATOM_NODE* atom = get_atom(atom_id);
    INTERNAL_ASSERT_TEXT(atom != nullptr, "n");
    // Collected locally because callers may pass null for reasons, while limit_to_duplication
    // always reads and may change the set.
    AMM_REASON_SET found = 0;
    const bool manager_allows = m_amm->atom_mod_allowed(atom, op, request, &found, messages, verbose);
    const bool allowed = limit_to_duplication(atom->is_ff(), op, manager_allows, &found);
    if (reasons)
        *reasons = found;
    if (m_debug)
        ztk_debug_print("ZTK_RR_FSYN: atom_mod_allowed_for_atom %d %d", allowed ? 1 : 0, atom_id);
    return allowed;
}

// Asks the manager about a single output terminal, but the register test looks at the atom that
// owns it.
bool ZTK_RR_FSYN_ENV::atom_mod_allowed_for_oterm(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op,
                                                 const char* request, AMM_REASON_SET* reasons,
                                                 std::vector<MSG_PTR>* messages, bool verbose)
{
    INTERNAL_ASSERT_TEXT(oterm != nullptr, "oterm");
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    INTERNAL_ASSERT_TEXT(atom != nullptr, "n");
    AMM_REASON_SET found = 0;
    const bool manager_allows = m_amm->atom_mod_allowed(oterm, op, request, &found, messages, verbose);
    const bool allowed = limit_to_duplication(atom->is_ff(), op, manager_allows, &found);
    if (reasons)
        *reasons = found;
    if (m_debug)
        ztk_debug_print("ZTK_RR_FSYN: atom_mod_allowed_for_oterm %d %d", allowed ? 1 : 0, atom->get_id());
    return allowed;
}

// The exact opposite of atom_mod_allowed_for_atom, so it is true for every operation other than
// register duplication. Reasons and messages are dropped.
bool ZTK_RR_FSYN_ENV::atom_mod_refused(int atom_id, e_AMM_ATOM_MOD_OPS op)
{
    return !atom_mod_allowed_for_atom(atom_id, op, nullptr, nullptr, nullptr, false);
}

// Manhattan distance in grid steps, scaled down. From (1, 2) to (4, 6) is 3 + 4 = 7 steps, which
// is returned as 7e-12.
float ZTK_RR_FSYN_ENV::get_distance(int x1, int y1, int x2, int y2) const
{
    return static_cast<float>(std::abs(x1 - x2) + std::abs(y1 - y2)) / k_distance_scale;
}

void ZTK_RR_FSYN_ENV::get_progress_range(int* start_percent, int* end_percent) const
{
    INTERNAL_ASSERT_TEXT(start_percent != nullptr, "start_perc_ptr != NULL");
    INTERNAL_ASSERT_TEXT(end_percent != nullptr, "end_perc_ptr != NULL");
    *start_percent = k_progress_start;
    *end_percent = k_progress_end;
}

void ZTK_RR_FSYN_ENV::set_options_for_duplicated_name(const std::string& first, const std::string& second)
{
    INTERNAL_ASSERT_TEXT(m_cap != nullptr, "m_cap");
    duplicate_options_by_name(first, second);
}

// m_option_index selects the string and must be 0, 1 or 2; index 1 gives the one with SRT=0.250.
// The result points to a string literal, so the caller must not free it.
const char* ZTK_RR_FSYN_ENV::get_option_string() const
{
    INTERNAL_ASSERT_TEXT(m_option_index >= 0 && m_option_index < k_num_option_strings, "m_option_index");
    return k_option_strings[static_cast<std::size_t>(m_option_index)];
}

// The result is written only after setup has succeeded, and ownership then passes to the caller.
// The utility keeps a pointer to this environment.
bool ZTK_RR_FSYN_ENV::create_tdc_utility(std::unique_ptr<TDC_UTILITY>* result, int flags)
{
    ztk_debug_print("Creating new ZTK_RR_TDC_UTILITY...");
    auto utility = std::make_unique<ZTK_RR_TDC_UTILITY>(this);
    INTERNAL_ASSERT_TEXT(utility != nullptr, "*new_utility");
    const bool ok = utility->setup_tdc_utility(flags);
    if (!ok) {
        ztk_debug_print("setup_tdc_utility failed!");
        utility.reset();
    }
    INTERNAL_ASSERT_TEXT(ok, "ok");
    *result = std::move(utility);
    return true;
}

ZTK_RR_TDC_UTILITY::ZTK_RR_TDC_UTILITY(ZTK_RR_FSYN_ENV* env) : m_env(env)
{
    INTERNAL_ASSERT_TEXT(env != nullptr, "e");
}

// Copies slack and slack ratio for each input terminal the manager has a record of. This is a
// snapshot: terminals created later, such as those of a new copy, have no entry unless setup runs
// again.
bool ZTK_RR_TDC_UTILITY::setup_tdc_utility(int /*flags*/)
{
    const GEN_PROFILER profile("ZTK_RR_TDC_UTILITY::setup_tdc_utility");
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    AMM_ATOM_MOD_MANAGER* amm = m_env->get_amm();
    INTERNAL_ASSERT_TEXT(amm != nullptr, "amm");
    for (const CDB_ATOM_NODE* node : netlist->nodes())
        for (const CDB_ATOM_ITERM* iterm : node->iterms())
            if (const AMM_ITERM_INFO* record = amm->get_iterm_info(iterm)) {
                m_slacks[iterm] = record->slack;
                m_slack_ratios[iterm] = record->slack_ratio;
            }
    return true;
}

// No timing is computed here; the result is a constant, the same value that stands for an unknown
// slack below.
int ZTK_RR_TDC_UTILITY::get_figure_of_merit_from_tan() const
{
    return std::numeric_limits<int>::max();
}

const CDB_ATOM_ITERM* ZTK_RR_TDC_UTILITY::find_iterm(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                                     int bus_index) const
{
    INTERNAL_ASSERT_TEXT(atom_node != nullptr, "atom_node");
    // The index must be checked before the cast to 16 bits, which would turn -1 into 65535 and ask
    // for a terminal that was not meant.
    if (!atom_node->implements(input_port_type) || bus_index < 0)
        return nullptr;
    return atom_node->get_input_term_by_type(input_port_type, static_cast<std::uint16_t>(bus_index));
}

// A connection without a recorded slack reports the largest int, so it looks as uncritical as
// possible. A null terminal from find_iterm takes the same path, as it is only used as a lookup
// key.
int ZTK_RR_TDC_UTILITY::get_slack_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                                int bus_index) const
{
    const auto slack = m_slacks.find(find_iterm(atom_node, input_port_type, bus_index));
    return slack == m_slacks.end() ? std::numeric_limits<int>::max() : slack->second;
}

// The fallback is 1.0 when no ratio was recorded, matching the missing-entry case for slacks.
double ZTK_RR_TDC_UTILITY::get_slack_ratio_of_connection(const CDB_ATOM_NODE* atom_node,
                                                         DB_INPUT_PORT_TYPE input_port_type, int bus_index) const
{
    const auto ratio = m_slack_ratios.find(find_iterm(atom_node, input_port_type, bus_index));
    return ratio == m_slack_ratios.end() ? 1.0 : ratio->second;
}
