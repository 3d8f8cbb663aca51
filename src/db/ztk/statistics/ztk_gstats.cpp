/*
 * Counts a netlist's logic, registers, pins, DSP and memory use for each group of its atoms, and
 * on request the connections within and between the groups. collect_stats() sorts the atoms by
 * group, fills one row of m_stats for each group, and then adds the connection counts and a matrix
 * of group pairs. For a large placed netlist whose grouper is ready for threads, the connections
 * are walked on other threads into counts of their own, which are added once the groups'
 * statistics stand. The getters read those results, so they need a successful collect_stats()
 * first, and free_stats() must come before another. The public class passes its calls on to the
 * implementation object that it owns.
 */
#include "db/ztk/statistics/ztk_gstats_impl.h"

#include "db/ztk/statistics/ztk_gstats_family_specific.h"
#include "db/ztk/statistics/ztk_gstats_groupers.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_atom_counter.h"
#include "platform/toolbox/cut_ram_util.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <algorithm>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <span>

namespace {

/// An atom that collect_atoms_by_group() has not met, such as one of another netlist.
constexpr int k_no_group = std::numeric_limits<int>::min();

/// The walks of the connections beside the groups' statistics, which take about as long as each.
constexpr std::size_t k_connection_walks = 2;

/// In the order of CUT_RAM_BLOCK_COUNTS.
constexpr DEV_ELEMENT_ENUM k_memory_blocks[] = {DEV_ELEMENT_SMALL_EAB, DEV_ELEMENT_MEDIUM_EAB, DEV_ELEMENT_LARGE_EAB};

bool was_modified_since_fit(const CDB_ATOM_NETLIST& netlist)
{
    bool modified = false;
    // A netlist counts as modified only when the lookup succeeds and the flag it delivers is true;
    // `modified` starts as false for the case where nothing is written to it.
    return netlist.get_bool_data(CDB_NETLIST_MODIFIED_SINCE_FIT, &modified) && modified;
}

// A netlist of the group's atoms is made only for the counters that know no placement, which count an unplaced group:
// listing an atom in a second netlist costs more than all the counts of a placed one.
void list_unplaced_group(std::span<CDB_ATOM_NODE* const> atoms, CDB_ATOM_NETLIST& netlist)
{
    // Must precede the first add_node(): the atoms belong to the netlist being measured and have
    // to outlive this short-lived list, which ends with collect_group_stats().
    netlist.set_own_all_nodes(false);
    for (CDB_ATOM_NODE* atom : atoms)
        netlist.add_node(atom);
}

// `unplaced` lists the group's atoms when it is unplaced, and is null when it is placed.
void count_device_elements(std::span<const CDB_ATOM_NODE* const> atoms, const CDB_ATOM_NETLIST* unplaced,
                           ZTK_GSTATS_VALUES& stats)
{
    // A placed atom adds one to the element of its own location, so three atoms at locations of
    // one kind give 3. An unplaced atom has no location to ask, so there the counter works out the
    // use from the group's netlist.
    if (!unplaced) {
        for (const CDB_ATOM_NODE* atom : atoms) {
            const e_ZTK_GSTATS_INT_DATA_ENUM statistic = ztk_stat_of_element(atom->get_location_element());
            // Keeps the index within the device element statistics, so that an odd element cannot
            // raise an unrelated count.
            INTERNAL_ASSERT(statistic <= ZTK_STAT_LAST_DEV_ELEMENT);
            ++stats[statistic];
        }
        return;
    }
    CUT_ATOM_COUNTER counter;
    counter.count_used_resources(unplaced);
    // Element 0 is left out, and the counts are assigned rather than added, so they replace
    // whatever the row held for these elements.
    for (int element = 1; element <= ZTK_LAST_REPORTED_ELEMENT; ++element)
        stats[ztk_stat_of_element(element)] = counter.get_count_of(static_cast<DEV_ELEMENT_ENUM>(element));
}

} // namespace

// Gives the element that holds a statistic and how many places one such element has. With 10 ALMs
// in a LAB and 6 places in each ALM, a LAB offers 2 * 10 = 20 ALUTs and 4 * 10 = 40 registers;
// with 4 places it offers 4 * 10 / 2 = 20 of both.
ZTK_GSTATS_GROUP_INTERFACE::CAPACITY ZTK_GSTATS_GROUP_INTERFACE::get_capacity(e_ZTK_GSTATS_INT_DATA_ENUM statistic)
{
    constexpr int k_les_per_lab = 10;
    constexpr int k_places_with_four_registers = 6;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device);
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    INTERNAL_ASSERT(basic_info);
    const int alms = basic_info->get_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB);
    const int places = basic_info->get_int_data(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE);
    const bool has_four_registers = places == k_places_with_four_registers;

    switch (statistic) {
    case ZTK_STAT_LOGIC_CELLS:
    case ZTK_STAT_COMB_ALUTS:
    case ZTK_STAT_LUTREG_ALUTS:
    // Multiplies before halving, so that an odd number of places loses at most one half in the
    // whole LAB and not one half in each ALM.
    case ZTK_STAT_LOGIC_UTILIZATION: return {DEV_ELEMENT_LAB, has_four_registers ? 2 * alms : places * alms / 2};
    case ZTK_STAT_LAB_REGISTERS: return {DEV_ELEMENT_LAB, has_four_registers ? 4 * alms : places * alms / 2};
    case ZTK_STAT_MEMORY_ALUTS:
    case ZTK_STAT_ALMS:
    case ZTK_STAT_ALM_UTILIZATION:
    case ZTK_STAT_ALMS_PLACED:
    case ZTK_STAT_ALMS_RECOVERABLE:
    case ZTK_STAT_ALMS_UNAVAILABLE: return {DEV_ELEMENT_LAB, alms};
    case ZTK_STAT_PRIMARY_REGISTERS:
    case ZTK_STAT_SECONDARY_REGISTERS: return {DEV_ELEMENT_LAB, 2 * alms};
    case ZTK_STAT_CLES: return {DEV_ELEMENT_CLE};
    case ZTK_STAT_DSP_ELEMENTS: return {DEV_ELEMENT_MAC_MULT};
    default:
        // The remaining statistics stand for themselves, one place in each element. Logic elements
        // are the exception, as they are counted through their LABs, and a statistic without an
        // element yields the invalid one, which get_availability() turns into 0.
        const DEV_ELEMENT_ENUM element = ZTK_GSTATS::get_int_enum_mapping_dev_element(statistic);
        return element == DEV_ELEMENT_LE ? CAPACITY{DEV_ELEMENT_LAB, k_les_per_lab} : CAPACITY{element};
    }
}

// Ignores the group and answers for the whole device: with 100 LABs and a multiplier of 20 the
// answer is 2,000. A grouper whose groups have limits of their own has to override this.
int ZTK_GSTATS_GROUP_INTERFACE::get_availability(int, e_ZTK_GSTATS_INT_DATA_ENUM statistic) const
{
    const auto [element, multiplier] = get_capacity(statistic);
    return element == DEV_ELEMENT_INVALID ? 0 : CUT_RPT_UTILITY::get_dev_elements_available(element) * multiplier;
}

bool ZTK_GSTATS_GROUP_INTERFACE::is_inter_group_connection(const CDB_ATOM_ITERM* input) const
{
    // Both ends are asked of the grouper itself, not of the table that collect_atoms_by_group()
    // fills, because this may be called outside a collection. The input needs a source.
    return get_group_id(input->get_source_node()) != get_group_id(input->get_my_node());
}

void ZTK_GSTATS_GROUP_INTERFACE::find_inter_group_inputs(const CDB_ATOM_NODE& atom, std::vector<bool>* answers) const
{
    answers->clear();
    // Every input gets an answer, those without a source too, because count_connections() finds an
    // answer by the input's position. The source is tested first, as is_inter_group_connection()
    // may only be asked about an input that has one.
    for (const CDB_ATOM_ITERM* input : atom.iterms())
        answers->push_back(input->get_source() && is_inter_group_connection(input));
}

bool ZTK_GSTATS_GROUP_INTERFACE::ready_for_threads(const CDB_ATOM_NETLIST&) const
{
    // Unless a grouper overrides this, collect_stats() stays on one thread, whatever the size of
    // the netlist.
    return false;
}

ZTK_GSTATS_IMPL::ZTK_GSTATS_IMPL(const CDB_ATOM_NETLIST* netlist)
    : m_netlist(netlist), m_device(DMGR_UTILITY::get_current_device()), m_debug(cfg_is_on("ztk_gstats_debug"))
{
    INTERNAL_ASSERT(netlist);
    INTERNAL_ASSERT(m_device);
    // A device may come without die information, and then there is nothing to load.
    if (DEV_DIE_INFO* die = m_device->get_die_info())
        die->load_data(DEV_DIE_INFO_TYPE_PLACE);
}

bool ZTK_GSTATS_IMPL::collect_stats(const ZTK_GSTATS_GROUP_INTERFACE* atom_grouper, bool intergroup,
                                    bool alm_utilization)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "collect_stats");
    // The check comes before anything is stored, so a skipped netlist leaves the object as it was
    // and the caller sees only false.
    if (cfg_is_on("ztk_skip_stats_for_netlist_modified_by_ace", true) && was_modified_since_fit(*m_netlist)) {
        DEBUG_PRINTF("Skipping GSTATs since netlist has been modified by DUD since last fit!");
        return false;
    }
    INTERNAL_ASSERT_TEXT(atom_grouper || !intergroup, "atom_grouper");
    // Statistics from an earlier call would be added to, since much of the counting uses ++ and
    // +=. free_stats() empties them.
    INTERNAL_ASSERT_TEXT(m_stats.empty(), "m_stats == 0LL");

    const ZTK_GSTATS_GROUP_ALPHA all_atoms;
    const ZTK_GSTATS_GROUP_INTERFACE& grouper = atom_grouper ? *atom_grouper : all_atoms;
    // Keeps the null as it was passed and not the address of `all_atoms`, which ends with this
    // call. get_availability() makes its own single group for a null grouper.
    m_grouper = atom_grouper;
    m_num_groups = grouper.get_num_groups();
    INTERNAL_ASSERT_TEXT(m_num_groups != 0, "m_grouper == 0LL");
    INTERNAL_ASSERT(m_num_groups > 0);
    // The new rows are value-initialized, which the counting relies on, and a group without atoms
    // simply keeps its row as it is here.
    m_stats.resize(m_num_groups);

    const bool is_placed = netlist_is_placed();
    // Holds the locations for the whole call, because `collection` carries only a plain pointer to
    // them. It stays null for a family that does not need the placement.
    std::shared_ptr<const CUT_RPT_ATOM_LOCATIONS> locations;
    if (ZTK_GSTATS_FAMILY_SPECIFIC::family_requires_placement(m_device->get_basic_info()->get_family_enum()))
        locations = CUT_RPT_ATOM_LOCATIONS_MEMO::best_locations(m_netlist, is_placed);

    const std::vector<ATOMS> atoms = collect_atoms_by_group(grouper, intergroup);
    const COLLECTION collection{is_placed, alm_utilization, locations.get()};
    // An unplaced group is listed in a netlist of its own, which a walk beside it could not read.
    if (intergroup && is_placed && m_netlist->size() >= k_atoms_worth_threads &&
        grouper.ready_for_threads(*m_netlist)) {
        collect_group_and_intergroup_stats_beside(atoms, collection);
    } else {
        // The groups' statistics must come before the connections here, as the walk adds to the
        // rows that they fill. Without `intergroup` the matrix stays empty, and
        // get_intergroup_matrix_data() then refuses to answer.
        collect_all_group_stats(atoms, collection);
        if (intergroup)
            collect_basic_intergroup_stats();
    }
    m_group_of_atom = {}; // the groups stand only while nothing edits the netlist
    m_atoms_in_order = {};
    return true;
}

void ZTK_GSTATS_IMPL::collect_all_group_stats(const std::vector<ATOMS>& atoms, const COLLECTION& collection)
{
    for (int group = 0; group < m_num_groups; ++group)
        collect_group_stats(group, atoms[group], collection);
}

bool ZTK_GSTATS_IMPL::netlist_is_placed() const
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_cap_inst();
    // One atom without a location or a routing element makes the whole netlist unplaced, and so
    // does an action point that is not fitted. Without an action point the atoms alone decide, and
    // a netlist without atoms counts as placed.
    return (!cap_inst || cap_inst->test_compile_status(HDB_STATUS_FITTED)) &&
           std::all_of(m_netlist->begin(), m_netlist->end(),
                       [](const CDB_ATOM_NODE* atom) { return atom->is_placed() && atom->get_routing_element(); });
}

// Asks the grouper once for each atom and lists the atoms by group in the netlist's order. With 3
// groups, an atom of group 3 or -1 enters no list and so no group's statistics, but its group is
// still noted when the groups are kept, and count_connections() then reports it as a fault.
std::vector<ZTK_GSTATS_IMPL::ATOMS> ZTK_GSTATS_IMPL::collect_atoms_by_group(const ZTK_GSTATS_GROUP_INTERFACE& grouper,
                                                                            bool keep_groups)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "collect_atoms_by_group");
    std::vector<ATOMS> atoms(m_num_groups);
    if (keep_groups) {
        // A negative bound would become a huge size in the cast, so it is raised to 0 first.
        // Entries that no atom fills keep k_no_group, which tells group_of() to ask the grouper.
        m_group_of_atom.assign(static_cast<std::size_t>(std::max(m_netlist->get_id_bound(), 0)), k_no_group);
        m_atoms_in_order.reserve(static_cast<std::size_t>(std::max(m_netlist->size(), 0)));
    }
    for (CDB_ATOM_NODE* atom : *m_netlist) {
        if (keep_groups)
            m_atoms_in_order.push_back(atom);
        const int group = grouper.get_group_id(atom);
        // When the groups are not kept the table is empty, so no id passes this test and nothing
        // is written.
        if (const int id = atom->get_id(); id >= 0 && id < std::ssize(m_group_of_atom))
            m_group_of_atom[static_cast<std::size_t>(id)] = group;
        if (group >= 0 && group < m_num_groups)
            atoms[group].push_back(atom);
    }
    return atoms;
}

// Inline, as the walk of the connections asks it of every input's source.
inline int ZTK_GSTATS_IMPL::group_of(const CDB_ATOM_NODE& atom) const
{
    // The table answers for the atoms already met. An id outside it, or an entry never filled,
    // goes to the grouper, which is not null here because collect_stats() demands one for the
    // connections.
    const int id = atom.get_id();
    if (id >= 0 && id < std::ssize(m_group_of_atom))
        if (const int group = m_group_of_atom[static_cast<std::size_t>(id)]; group != k_no_group)
            return group;
    return m_grouper->get_group_id(&atom);
}

// Fills one group's row in steps that build on each other: the element counts come first, then the
// pins and DSP elements that replace some of them, then the family's LAB statistics, and last the
// memory, which overwrites block counts and multiplies them.
void ZTK_GSTATS_IMPL::collect_group_stats(int group, const ATOMS& atoms, const COLLECTION& collection)
{
    if (m_debug)
        DEBUG_PRINTF("Group %d has %d atoms: %d", group, static_cast<int>(atoms.size()), collection.is_placed);
    if (atoms.empty())
        return;

    ZTK_GSTATS_VALUES& stats = m_stats[group];
    int num_registers = 0;
    for (const CDB_ATOM_NODE* atom : atoms) {
        // A virtual pin is counted as such and adds nothing to the registers.
        if (atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO))
            ++stats[ZTK_STAT_VIRTUAL_PINS];
        else
            num_registers += CUT_RPT_UTILITY::get_registers_used_in_atom(atom);
    }

    // Lives to the end of this method, since both the element counts and the memory estimate read
    // the list through a pointer.
    std::optional<CDB_ATOM_NETLIST> unplaced;
    if (!collection.is_placed)
        list_unplaced_group(atoms, unplaced.emplace());
    const CDB_ATOM_NETLIST* unplaced_netlist = unplaced ? &*unplaced : nullptr;
    count_device_elements(atoms, unplaced_netlist, stats);
    stats[ZTK_STAT_USER_PINS] = CUT_RPT_UTILITY::get_user_pins_used(atoms);
    stats[ZTK_STAT_DSP_ELEMENTS] = CUT_RPT_UTILITY::get_dsp_mac_elements_used(atoms);
    // Clears what count_device_elements() has just put there, as pins and DSP use are told by the
    // two statistics set above. A group with 3 atoms at IO locations thus reports 0 for that
    // element, so this must stay after the element counts.
    for (const DEV_ELEMENT_ENUM counted_above : {DEV_ELEMENT_IO, DEV_ELEMENT_MAC_MULT, DEV_ELEMENT_MAC_OUT})
        stats[ztk_stat_of_element(counted_above)] = 0;

    ZTK_GSTATS_FAMILY_SPECIFIC(m_device->get_basic_info()->get_family_enum(), atoms, collection.locations, stats,
                               num_registers, collection.alm_utilization)
        .update_lab_stats();
    collect_memory_stats(atoms, unplaced_netlist, stats);
}

void ZTK_GSTATS_IMPL::collect_memory_stats(std::span<const CDB_ATOM_NODE* const> atoms,
                                           const CDB_ATOM_NETLIST* unplaced, ZTK_GSTATS_VALUES& stats) const
{
    const DEV_BASIC_INFO* basic_info = m_device->get_basic_info();
    // For other families the block counts from count_device_elements() stand.
    if (CUT_RAM_UTIL::family_uses_cut_ram_util(basic_info->get_family_enum())) {
        // Being static, the setting is shared by all groups and all objects and is not looked up
        // anew for each group.
        static const CFG_READ_ONCE<bool> s_estimates("ztk_use_tlr_utilization", true);
        const DEV_DEVICE_ENUM device = basic_info->get_device_enum();
        CUT_RAM_BLOCK_COUNTS blocks = CUT_RPT_UTILITY::get_memory_block_counts(atoms);
        // Only an unplaced group is estimated; a placed one keeps the blocks counted from its
        // atoms. Both ends of the device range are excluded.
        if (unplaced && device > DEV_DEVICE_INVALID && device < DEV_DEVICE_GENERIC && s_estimates) {
            // It cannot be set up for a device without memory blocks, where there is nothing to estimate.
            RUTIL_RAM_ESTIMATOR ram_estimator(basic_info, unplaced);
            // When the estimator cannot be set up, the counts taken from the atoms remain in
            // `blocks`.
            if (ram_estimator.set_up_rutil_estimator())
                blocks = ram_estimator.get_memory_block_counts();
        }
        // The position in `blocks` picks the element, so k_memory_blocks must keep the same order.
        // Assigning replaces the earlier element counts.
        for (size_t type = 0; type < blocks.size(); ++type)
            stats[ztk_stat_of_element(k_memory_blocks[type])] = blocks[type];
    }

    stats[ZTK_STAT_MEMORY_BITS] = CUT_RPT_UTILITY::get_ram_bits_used(atoms);
    for (const DEV_ELEMENT_ENUM element : k_memory_blocks) {
        // The device need not have all three kinds of block; a missing one adds no bits.
        if (const DEV_ELEMENT_DESC* block = basic_info->get_element_by_enum(element)) {
            // Counts the full capacity of the blocks in use, not the bits stored in them. Two
            // blocks of 1,000 bits and one of 4,000 give 2 * 1,000 + 4,000 = 6,000, which is why
            // the block counts must be final by now.
            stats[ZTK_STAT_MEMORY_BLOCK_BITS] +=
                block->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS) * stats[ztk_stat_of_element(element)];
        }
    }
}

void ZTK_GSTATS_IMPL::collect_basic_intergroup_stats()
{
    INTERNAL_ASSERT_TEXT(m_matrix.empty(), "m_matrix == 0LL");
    INTERNAL_ASSERT_TEXT(m_num_groups > 0, "num_groups > 0");
    // The groups' rows are moved into `counts`, so that the walk adds straight onto them, and are
    // moved back afterwards.
    CONNECTION_COUNTS counts{std::move(m_stats), std::vector(m_num_groups, std::vector<int>(m_num_groups))};
    count_connections(m_atoms_in_order, counts);
    report_fault(counts);
    m_stats = std::move(counts.stats);
    m_matrix = std::move(counts.matrix);
}

// Does the same work as collect_all_group_stats() followed by collect_basic_intergroup_stats(),
// but walks the connections on other threads meanwhile. Only this thread writes m_stats and
// m_matrix; the walks read the shared group table and atom list, which must not change until the
// last of them is done.
void ZTK_GSTATS_IMPL::collect_group_and_intergroup_stats_beside(const std::vector<ATOMS>& atoms,
                                                                const COLLECTION& collection)
{
    INTERNAL_ASSERT_TEXT(m_matrix.empty(), "m_matrix == 0LL");
    INTERNAL_ASSERT_TEXT(m_num_groups > 0, "num_groups > 0");
    const std::size_t num_groups = static_cast<std::size_t>(m_num_groups);
    const std::span<const CDB_ATOM_NODE* const> in_order = m_atoms_in_order;
    // Rounds up, so that no third part is left over: 8,193 atoms make parts of 4,097 and 4,096.
    const std::size_t part_size = (in_order.size() + k_connection_walks - 1) / k_connection_walks;
    std::vector<std::future<CONNECTION_COUNTS>> walks;
    for (std::size_t first = 0; first < in_order.size(); first += part_size) {
        walks.push_back(gen_start_beside(
            [this, num_groups, part = in_order.subspan(first).first(std::min(part_size, in_order.size() - first))] {
                // Each walk counts into rows and a matrix of its own, starting from zero, so the
                // walks need no lock.
                CONNECTION_COUNTS counts{std::vector<ZTK_GSTATS_VALUES>(num_groups),
                                         std::vector(num_groups, std::vector<int>(num_groups))};
                count_connections(part, counts);
                return counts;
            }));
    }
    // The groups' own statistics come first, and the walks count nothing that those set.
    collect_all_group_stats(atoms, collection);

    m_matrix.assign(num_groups, std::vector<int>(num_groups));
    // All walks are awaited before any fault is reported, so none is still reading this object if
    // the report ends the call. Taking them in the order they were started keeps the netlist's
    // order.
    std::vector<CONNECTION_COUNTS> parts;
    for (std::future<CONNECTION_COUNTS>& walk : walks)
        parts.push_back(walk.get());
    // The first fault in the netlist's order is told, as one walk of all the atoms would have stopped at it.
    for (const CONNECTION_COUNTS& part : parts)
        report_fault(part);
    // Plain sums are right because each connection is counted at the atom of its input, and every
    // atom lies in just one part.
    for (const CONNECTION_COUNTS& part : parts) {
        for (std::size_t group = 0; group < num_groups; ++group) {
            for (std::size_t statistic = 0; statistic < m_stats[group].size(); ++statistic)
                m_stats[group][statistic] += part.stats[group][statistic];
            for (std::size_t other = 0; other < num_groups; ++other)
                m_matrix[group][other] += part.matrix[group][other];
        }
    }
}

// Visits each connection once, from its destination. It changes only `counts` and notes a bad
// group there instead of raising it, so it can run on several threads; after a fault the counts
// are incomplete and must not be used.
void ZTK_GSTATS_IMPL::count_connections(std::span<const CDB_ATOM_NODE* const> atoms, CONNECTION_COUNTS& counts) const
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "collect_basic_intergroup_stats");
    const int num_groups = m_num_groups;
    std::vector<const CDB_ATOM_OTERM*> unregistered_outputs;
    std::vector<bool> is_inter_group; // of each input of the atom
    for (const CDB_ATOM_NODE* atom : atoms) {
        const int dst_gid = group_of(*atom);
        if (dst_gid < 0 || dst_gid >= num_groups) {
            counts.fault = dst_gid < 0 ? "dst_gid >= 0" : "dst_gid < num_groups";
            return;
        }

        // Outputs without fanout are ignored. The others are split into registered ones, where
        // knowing that one exists is enough, and unregistered ones, which are needed for the test
        // of each input below.
        bool has_registered_output = false;
        unregistered_outputs.clear();
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            if (output->has_fanout() && output->is_registered())
                has_registered_output = true;
            else if (output->has_fanout())
                unregistered_outputs.push_back(output);
        }
        m_grouper->find_inter_group_inputs(*atom, &is_inter_group);
        // A grouper may leave the answers empty when all are false, and then they must not be
        // indexed.
        const bool has_inter_group_input = !is_inter_group.empty();
        std::size_t place = 0;
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            const auto passes = [&](const CDB_ATOM_OTERM* output) {
                return atom->oterm_depends_on_iterm(output, input);
            };
            // A connection ends at a register when the atom has a registered output in use and no
            // unregistered one in use depends on this input. If such an output depends on input a
            // but not on b, only the connection to b qualifies.
            if (input->get_source() &&
                !count_connection(*input, dst_gid,
                                  has_registered_output && std::ranges::none_of(unregistered_outputs, passes),
                                  has_inter_group_input && is_inter_group[place], counts))
                return;
            // Advances for inputs without a source as well, to stay in step with the answers of
            // find_inter_group_inputs().
            ++place;
        }
    }
}

// Inline in the walk of the connections, which calls it for every input with a source.
inline bool ZTK_GSTATS_IMPL::count_connection(const CDB_ATOM_ITERM& input, int dst_gid, bool ends_at_register,
                                              bool is_inter_group, CONNECTION_COUNTS& counts) const
{
    const int num_groups = m_num_groups;
    const int src_gid = group_of(*input.get_source_node());
    if (src_gid < 0 || src_gid >= num_groups) {
        counts.fault = src_gid < 0 ? "src_gid >= 0" : "src_gid < num_groups";
        return false;
    }
    const bool starts_at_register = input.get_source()->is_registered();
    // For a connection within one group, both names refer to the same row.
    ZTK_GSTATS_VALUES& source = counts.stats[src_gid];
    ZTK_GSTATS_VALUES& destination = counts.stats[dst_gid];

    ++source[ZTK_STAT_CONNECTIONS];
    source[ZTK_STAT_REGISTERED_CONNECTIONS] += starts_at_register;
    // A connection within a group counts once, by its source's register; one from group 0 to group
    // 1 counts once in each row, by the source's register in row 0 and by the destination's in row
    // 1.
    if (src_gid != dst_gid) {
        ++destination[ZTK_STAT_CONNECTIONS];
        destination[ZTK_STAT_REGISTERED_CONNECTIONS] += ends_at_register;
    }
    // The grouper's answer decides here, not a comparison of the two groups, as it may override
    // what counts as crossing.
    if (is_inter_group) {
        ++source[ZTK_STAT_OUTPUT_CONNECTIONS];
        source[ZTK_STAT_REGISTERED_OUTPUT_CONNECTIONS] += starts_at_register;
        ++destination[ZTK_STAT_INPUT_CONNECTIONS];
        destination[ZTK_STAT_REGISTERED_INPUT_CONNECTIONS] += ends_at_register;
        ++counts.matrix[src_gid][dst_gid];
        // Keeps the matrix symmetric, so that either order of two groups reads the same number. If
        // the grouper calls a connection within a group crossing, the group's own cell grows by 2.
        ++counts.matrix[dst_gid][src_gid];
    }
    return true;
}

// Raises a fault that a walk could only note, on the thread that called collect_stats().
void ZTK_GSTATS_IMPL::report_fault(const CONNECTION_COUNTS& counts) const
{
    if (counts.fault)
        INTERNAL_ERROR(counts.fault);
}

// Makes room for another collect_stats(). The grouper and the number of groups are kept, so
// get_availability() still asks the same grouper afterwards.
void ZTK_GSTATS_IMPL::free_stats()
{
    m_stats.clear();
    m_matrix.clear();
}

int ZTK_GSTATS_IMPL::get_int_data(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int group_id) const
{
    INTERNAL_ASSERT_TEXT(!m_stats.empty(), "m_stats");
    INTERNAL_ASSERT(group_id >= 0);
    INTERNAL_ASSERT_TEXT(group_id < m_num_groups, "group_id < num_groups");
    // An id outside the statistics would read past the group's values.
    INTERNAL_ASSERT(statistic >= 0 && statistic < ZTK_STAT_NONE);
    return m_stats[group_id][statistic];
}

int ZTK_GSTATS_IMPL::get_intergroup_matrix_data(int src_id, int dst_id) const
{
    const int num_groups = m_num_groups;
    // The matrix is empty unless the last collection was made with `intergroup`.
    INTERNAL_ASSERT_TEXT(!m_matrix.empty(), "m_matrix");
    INTERNAL_ASSERT(src_id >= 0);
    INTERNAL_ASSERT(src_id < num_groups);
    INTERNAL_ASSERT(dst_id >= 0);
    INTERNAL_ASSERT(dst_id < num_groups);
    return m_matrix[src_id][dst_id];
}

// Depends on the grouper and the number of groups but not on the collected counts.
int ZTK_GSTATS_IMPL::get_availability(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int group_id) const
{
    INTERNAL_ASSERT_TEXT(group_id < m_num_groups, "group_id < num_groups");
    return m_grouper ? m_grouper->get_availability(group_id, statistic)
                     : ZTK_GSTATS_GROUP_ALPHA().get_availability(group_id, statistic);
}

ZTK_GSTATS::ZTK_GSTATS(const CDB_ATOM_NETLIST* netlist) : m_impl(std::make_unique<ZTK_GSTATS_IMPL>(netlist)) {}

// Defined here, where ZTK_GSTATS_IMPL is a complete type, as the unique_ptr needs that to delete
// it; the header only declares the class.
ZTK_GSTATS::~ZTK_GSTATS() = default;

bool ZTK_GSTATS::collect_stats(const ZTK_GSTATS_GROUP_INTERFACE* atom_grouper, bool intergroup, bool alm_utilization)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->collect_stats(atom_grouper, intergroup, alm_utilization);
}

void ZTK_GSTATS::survey_ports_beside(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    INTERNAL_ASSERT(m_impl);
    m_impl->survey_ports_beside(bp_manager);
}

ZTK_GSTATS_LIST ZTK_GSTATS::collect_partition_stats(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->collect_partition_stats(bp_manager);
}

void ZTK_GSTATS::free_stats()
{
    INTERNAL_ASSERT(m_impl);
    m_impl->free_stats();
}

const ZTK_GSTATS_GROUP_INTERFACE* ZTK_GSTATS::get_grouper() const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->get_grouper();
}

int ZTK_GSTATS::get_int_data(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int group_id) const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->get_int_data(statistic, group_id);
}

int ZTK_GSTATS::get_intergroup_matrix_data(int src_id, int dst_id) const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->get_intergroup_matrix_data(src_id, dst_id);
}

int ZTK_GSTATS::get_availability(e_ZTK_GSTATS_INT_DATA_ENUM statistic, int group_id) const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->get_availability(statistic, group_id);
}

std::optional<std::string> ZTK_GSTATS::get_int_enum_mapping_string(e_ZTK_GSTATS_INT_DATA_ENUM statistic) const
{
    INTERNAL_ASSERT(m_impl);
    return m_impl->get_int_enum_mapping_string(statistic);
}

DEV_ELEMENT_ENUM ZTK_GSTATS::get_int_enum_mapping_dev_element(e_ZTK_GSTATS_INT_DATA_ENUM statistic)
{
    // The device element statistics run in the order of the elements, so the offset is the
    // element: the statistic at ZTK_STAT_DEV_ELEMENTS + 5 gives element 5. The LAB statistic
    // stands apart from that range and is mapped by hand.
    if (statistic >= ZTK_STAT_DEV_ELEMENTS && statistic <= ZTK_STAT_LAST_DEV_ELEMENT)
        return static_cast<DEV_ELEMENT_ENUM>(statistic - ZTK_STAT_DEV_ELEMENTS);
    return statistic == ZTK_STAT_LABS ? DEV_ELEMENT_LAB : DEV_ELEMENT_INVALID;
}

std::optional<std::string> ZTK_GSTATS_IMPL::get_int_enum_mapping_string(e_ZTK_GSTATS_INT_DATA_ENUM statistic) const
{
    const DEV_ELEMENT_ENUM element = ZTK_GSTATS::get_int_enum_mapping_dev_element(statistic);
    if (element == DEV_ELEMENT_INVALID)
        return std::nullopt;
    const DEV_BASIC_INFO* basic_info = m_device->get_basic_info();
    INTERNAL_ASSERT_TEXT(basic_info, "basic_info != 0LL");
    const DEV_ELEMENT_DESC* description = basic_info->get_element_by_enum(element);
    // The statistic can name an element that the current device does not have.
    if (!description)
        return std::nullopt;
    return description->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
}
