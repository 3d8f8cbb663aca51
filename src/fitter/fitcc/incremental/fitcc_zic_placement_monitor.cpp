/*
 * A table from location to atom gives each site to its first claimant, and a later claim of it is
 * settled at once: as an error when the setting asks for it and both atoms are of types that
 * floating regions support, otherwise by a table of outcomes that depends on which partitions keep
 * their routing. Claims only gather the consequences, a list of atoms to discard and two top
 * messages. The destructor removes those atoms from the caller's constraints and posts the
 * messages. So the constraints must outlive the monitor, made_error must be asked before it goes,
 * and the constraints are final only afterwards.
 */
#include "fitter/fitcc/incremental/fitcc_zic_placement_monitor.h"

#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitter/fitcc/incremental/fitcc_pad_buffers.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_table.h"

namespace {

constexpr const char* k_conflict_table = "Incremental Compilation Placement Conflicts";

std::string short_path(const CDB_ATOM_NODE* atom)
{
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    return name ? name->get_short_hpath() : std::string();
}

const DEV_DIE_INFO* current_die_info()
{
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(dev_device);
    return dev_device->get_die_info();
}

// What becomes of the two atoms of a warning conflict, by whether the claimant's and the holder's partitions keep
// their routing. The atoms named are pushed in this order onto the list of atoms to discard.
struct SETTLEMENT {
    bool claimant_keeps_routing;
    bool holder_keeps_routing;
    bool discard_holder;
    bool discard_claimant;
    const MSG_FACTORY<MSG_TEXT, MSG_TEXT>& claimant_message;
    const MSG_FACTORY<MSG_TEXT, MSG_TEXT>& holder_message;
    bool claimant_keeps_placement;
};

// The rows cover each pairing of the two flags once. settle_by_routing dereferences the row it
// finds without a check, so a pairing taken out of here would leave it a null pointer, and with a
// doubled one the later row would win.
const SETTLEMENT k_settlements[] = {
    // claimant  holder   discard holder, claimant  claimant's message  holder's message  result
    {true, true, true, true, IFITCC_ZIC_DISCARDING_PLACEMENT_AND_ROUTING_FOR_NODE,
     IFITCC_ZIC_DISCARDING_PLACEMENT_AND_ROUTING_FOR_NODE, false},
    {false, false, true, true, IFITCC_ZIC_DISCARDING_PLACEMENT_FOR_NODE, IFITCC_ZIC_DISCARDING_PLACEMENT_FOR_NODE,
     false},
    {true, false, true, false, IFITCC_ZIC_PRESERVING_PLACEMENT_AND_ROUTING_FOR_NODE,
     IFITCC_ZIC_DISCARDING_PLACEMENT_FOR_NODE, true},
    {false, true, false, true, IFITCC_ZIC_DISCARDING_PLACEMENT_FOR_NODE,
     IFITCC_ZIC_PRESERVING_PLACEMENT_AND_ROUTING_FOR_NODE, false},
};

} // namespace

FITCC_ZIC_PLACEMENT_MONITOR::FITCC_ZIC_PLACEMENT_MONITOR(const BPM_BOUNDARY_PORT_MANAGER* bp_manager,
                                                         FITCC_ZIC_CONSTRAINTS* new_constraints,
                                                         std::size_t expected_claims)
    : m_bp_manager(bp_manager), m_new_constraints(new_constraints)
{
    m_location_to_atom.reserve(expected_claims);
    INTERNAL_ASSERT(bp_manager);
    INTERNAL_ASSERT(new_constraints);
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(dev_device);
    m_die_info = dev_device->get_die_info();
    INTERNAL_ASSERT(m_die_info);
    // Read once here, so that all the claims of one monitor are judged alike; conflicts may be
    // errors unless the setting turns that off.
    m_error_on_conflict = cfg_is_on("zic_error_on_placement_conflict", true);
}

// The list may name an atom twice, since a discarded holder can stay in the table and be discarded
// again in the next conflict; its constraint is then removed a second time. The work waits until
// now because make_constraints stores a claimant's constraint only after the claim has returned,
// which would undo a removal made during the claim.
FITCC_ZIC_PLACEMENT_MONITOR::~FITCC_ZIC_PLACEMENT_MONITOR()
{
    while (!m_atoms_to_discard.empty()) {
        const CDB_ATOM_NODE* node = m_atoms_to_discard.back();
        m_atoms_to_discard.pop_back();
        INTERNAL_ASSERT(node);
        discard_atom(node);
    }
    // An error makes the warnings moot: they go unposted.
    if (m_top_error)
        m_top_error->post();
    else if (m_top_warning)
        m_top_warning->post();
}

bool FITCC_ZIC_PLACEMENT_MONITOR::keeps_routing(int partition) const
{
    const BPM_PRESERVATION_LEVEL level = m_bp_manager->get_partition(partition).level;
    return level == BPM_PRESERVE_ROUTING || level == BPM_PRESERVE_COMPATIBLE_ROUTING ||
           level == BPM_PRESERVE_ROUTING_AND_TILES;
}

bool FITCC_ZIC_PLACEMENT_MONITOR::claim_location(CDB_ATOM_NODE* atom, std::uint32_t location)
{
    INTERNAL_ASSERT(atom);
    // The default argument stands for the atom's present site; make_rlock_constraint passes the
    // site shifted with its region instead.
    if (location == CURRENT_LOCATION)
        location = atom->get_location_index();
    const DEV_ELEMENT_DESC* element_desc = m_die_info->get_element_desc(location);
    INTERNAL_ASSERT(element_desc != 0);
    return claim_site(atom, location, element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE));
}

// An atom should claim a site once: the table does not tell a second claim by the same atom from
// one by another, and would settle it as a conflict of the atom with itself.
bool FITCC_ZIC_PLACEMENT_MONITOR::claim_site(CDB_ATOM_NODE* atom, std::uint32_t location, bool is_composite)
{
    INTERNAL_ASSERT(m_bp_manager);
    INTERNAL_ASSERT(atom);
    // A composite location holds several atoms, so no claim of it conflicts with another, and it is never held. Any
    // other is claimed by one search of the table, and only a conflict, which few atoms meet, looks up the holder.
    if (is_composite || m_location_to_atom.try_emplace(location, atom))
        return true;

    CDB_ATOM_NODE* atom_two = *m_location_to_atom.find(location);
    INTERNAL_ASSERT(atom_two);
    const int pid1 = m_bp_manager->get_node_partition(atom->get_id());
    INTERNAL_ASSERT(pid1 != BPM_OPEN);
    const int pid2 = m_bp_manager->get_node_partition(atom_two->get_id());
    INTERNAL_ASSERT(pid2 != BPM_OPEN);
    // The row is filed before the outcome is chosen, so errors and warnings both reach the report.
    add_conflict_row(location, atom, atom_two);

    // Both atoms must be of supported types, or the conflict is only a warning. After an error the
    // claim still succeeds and neither atom is listed for discarding: made_error tells of the
    // failure, and further conflicts can still be gathered.
    if (m_error_on_conflict && FMAIN_XACTO_REGION_LIST::atom_type_supported_in_floating_regions(atom) &&
        FMAIN_XACTO_REGION_LIST::atom_type_supported_in_floating_regions(atom_two)) {
        report_error(location, atom, pid1, atom_two, pid2);
        return true;
    }
    return settle_by_routing(location, atom, pid1, atom_two, pid2);
}

void FITCC_ZIC_PLACEMENT_MONITOR::report_error(std::uint32_t location, const CDB_ATOM_NODE* atom, int partition,
                                               const CDB_ATOM_NODE* holder, int holder_partition)
{
    // One top message collects all the errors, and its existence is the mark that made_error and
    // the destructor test.
    if (!m_top_error)
        m_top_error = EFITCC_ZIC_OVERUSED_LOCATION_ERROR();
    MSG_PTR msg_sub = IFITCC_ZIC_OVERUSED_LOCATION(m_die_info->get_location_name(location));
    msg_sub->add_msg(IFITCC_ZIC_POSTFIT_NODE(short_path(atom), m_bp_manager->get_partition_name(partition)));
    msg_sub->add_msg(IFITCC_ZIC_POSTFIT_NODE(short_path(holder), m_bp_manager->get_partition_name(holder_partition)));
    m_top_error->add_msg(std::move(msg_sub));
}

// Suppose that A, whose partition does not keep its routing, holds a site. B, whose partition
// does, claims it: A is listed for discarding, B takes over the entry and the claim succeeds. C,
// which keeps routing too, then meets B: both are listed and C's claim fails, while the entry
// stays with B, against which a fourth claimant would be measured.
bool FITCC_ZIC_PLACEMENT_MONITOR::settle_by_routing(std::uint32_t location, CDB_ATOM_NODE* atom, int partition,
                                                    CDB_ATOM_NODE* holder, int holder_partition)
{
    if (!m_top_warning)
        m_top_warning = WFITCC_ZIC_OVERUSED_LOCATION_TOP();
    MSG_PTR msg_sub = IFITCC_ZIC_OVERUSED_LOCATION(m_die_info->get_location_name(location));
    const bool r1 = keeps_routing(partition);
    const bool r2 = keeps_routing(holder_partition);
    const SETTLEMENT* settlement = nullptr;
    for (const SETTLEMENT& row : k_settlements)
        if (row.claimant_keeps_routing == r1 && row.holder_keeps_routing == r2)
            settlement = &row;

    if (settlement->discard_holder)
        m_atoms_to_discard.push_back(holder);
    if (settlement->discard_claimant)
        m_atoms_to_discard.push_back(atom);
    msg_sub->add_msg(settlement->claimant_message(short_path(atom), m_bp_manager->get_partition_name(partition)));
    msg_sub->add_msg(
        settlement->holder_message(short_path(holder), m_bp_manager->get_partition_name(holder_partition)));
    m_top_warning->add_msg(std::move(msg_sub));
    // The claimant takes the location over from the discarded holder, so that a third claimant is measured against
    // the atom that keeps it, and two atoms never keep one site.
    if (settlement->claimant_keeps_placement)
        m_location_to_atom.insert_or_assign(location, atom);
    return settlement->claimant_keeps_placement;
}

void FITCC_ZIC_PLACEMENT_MONITOR::add_conflict_row(std::uint32_t location, const CDB_ATOM_NODE* atom,
                                                   const CDB_ATOM_NODE* holder) const
{
    ZTK_ZIC_RPT* report = ZTK_ZIC_RPT::get_zic_report();
    if (!report)
        return;
    INTERNAL_ASSERT_TEXT(atom, "a1");
    INTERNAL_ASSERT_TEXT(holder, "a2");
    INTERNAL_ASSERT(m_bp_manager);
    int pid1 = m_bp_manager->get_node_partition(atom->get_id());
    INTERNAL_ASSERT(pid1 != BPM_OPEN);
    int pid2 = m_bp_manager->get_node_partition(holder->get_id());
    INTERNAL_ASSERT(pid2 != BPM_OPEN);
    // The partitions go by id; "Node 1" is always the claimant.
    if (pid2 < pid1)
        std::swap(pid1, pid2);

    RDB_OBJECT* folder = report->get_section_folder(true);
    RDB_FOLDER_OBJECT* zic_folder = folder ? folder->dynamic_cast_to_RDB_FOLDER_OBJECT() : nullptr;
    INTERNAL_ASSERT(zic_folder);
    RDB_TABLE_OBJECT* tbl = rdb_get_table_by_name(zic_folder, k_conflict_table, true);
    INTERNAL_ASSERT(tbl);
    if (tbl->get_number_of_rows() == 0)
        tbl->add_row(rdb_create_row({"Location", "Partition 1", "Partition 2", "Node 1", "Node 2"}));

    const DEV_DIE_INFO* die_info = current_die_info();
    INTERNAL_ASSERT(die_info);
    // With the claimant in partition 5 and the holder in partition 2, the partition cells name 2
    // and then 5, while the node cells still give the claimant first. The first partition need not
    // be the first node's.
    tbl->add_row({RDB_TABLE_STRING_ELEMENT(die_info->get_location_name(location)),
                  RDB_TABLE_STRING_ELEMENT(m_bp_manager->get_partition_name(pid1)),
                  RDB_TABLE_STRING_ELEMENT(m_bp_manager->get_partition_name(pid2)),
                  RDB_TABLE_INAME_ELEMENT(atom->get_instance_name()),
                  RDB_TABLE_INAME_ELEMENT(holder->get_instance_name())});
}

// A pad takes the earlier placement of its own buffers with it.
void FITCC_ZIC_PLACEMENT_MONITOR::discard_atom(const CDB_ATOM_NODE* atom)
{
    m_new_constraints->remove(atom);
    // The buffers may have entries of their own, so removing the pad's alone would leave them tied
    // to their earlier sites.
    if (atom->is_io_pad())
        fitcc_for_each_pad_buffer(atom, [this](const CDB_ATOM_NODE* buffer) { m_new_constraints->remove(buffer); });
}
