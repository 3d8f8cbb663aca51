/*
 * Keeps count of the global networks that enter each LAB clock region of the device. Loading the
 * device fills a table from grid cell to region id, which the location queries read. Loading usage
 * turns a located input into a net id and a region id, and load_usage_for_iterm records the pair
 * under the net, under the atom and in the region itself. The clear functions take usage back by
 * atom, by net or for the whole design. Pin offsets and aliases are set up before the design's
 * inputs are loaded.
 */
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker_body.h"
#include "fitter/fitcc/clock_regions/fitcc_crc_alias_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <utility>
#include <vector>

FITCC_CLOCK_REGION_CHECKER_BODY::FITCC_CLOCK_REGION_CHECKER_BODY(FITCC_ENV* env)
    : m_env(env), m_atom_util(FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::get_atom_util()),
      m_enable_dump(cfg_is_on("fitcc_clock_region_enable_dump"))
{
    INTERNAL_ASSERT(m_env != 0);
    INTERNAL_ASSERT(m_atom_util != 0);
    m_base_family_enum = m_env->get_base_family_code();
    const DEV_FAMILY_MANAGER family_mgr;
    // Daskin is accepted by its base family alone. Any other device needs the trait, which is
    // tested on the internal family code, not on the base one.
    INTERNAL_ASSERT(
        m_base_family_enum == DEV_FAMILY_DASKIN ||
        family_mgr.test_trait_of(m_env->get_internal_family_code(), DEV_FAMILY_TRAIT_HAS_CLOCK_REGION_CHECKER_ENABLED));
    if (cfg_is_on("fitcc_crc_monitor_paths"))
        m_monitor_paths.emplace();
    load_clock_regions();
}

FITCC_CLOCK_REGION_CHECKER_BODY::~FITCC_CLOCK_REGION_CHECKER_BODY()
{
    clear_usage_for_entire_design();
    if (m_monitor_paths)
        write_monitor_log();
}

void FITCC_CLOCK_REGION_CHECKER_BODY::load_clock_regions()
{
    DEBUG_PRINTF("FITCC_CLOCK_REGION_CHECKER: Loading device info for LAB_CLK clock regions");
    // The sizes of -1 and the empty tables mean that nothing is loaded yet. A second call on the
    // same object stops here instead of appending the regions again.
    INTERNAL_ASSERT(m_nx == -1);
    INTERNAL_ASSERT(m_ny == -1);
    INTERNAL_ASSERT_TEXT(m_x_y_to_region_id.empty(), "m_x_y_to_region_id == 0");
    INTERNAL_ASSERT(m_regions.size() == 0);
    m_nx = m_env->get_device()->get_nx();
    m_ny = m_env->get_device()->get_ny();
    INTERNAL_ASSERT(m_nx > 0);
    INTERNAL_ASSERT(m_ny > 0);
    m_die_info = DMGR_UTILITY::get_current_device()->get_die_info()->get_ddkn_die_info();
    INTERNAL_ASSERT_TEXT(m_die_info, "die_info != 0");

    // Every cell starts with the illegal id. A cell that no region covers keeps it, and
    // load_usage_for_iterm later drops inputs that come with that id.
    m_x_y_to_region_id.assign(static_cast<std::size_t>(m_nx) * m_ny, FITCC_CLOCK_REGION_ILLEGAL_ID);
    const DDKN_CLOCK_REGION_INFO* region_info = m_die_info->get_place_info()->get_clock_region_info();
    for (const auto& device_region : region_info->get_clock_region_list(DDKN_CLOCK_REGION_INFO::LAB_CLOCK_REGIONS)) {
        // The id passed in has to equal the region's index in m_regions, because get_region and
        // the usage functions index the vector by it.
        const FITCC_CLOCK_REGION& region = m_regions.emplace_back(m_env, get_num_regions(), device_region);
        const FMAIN_LOCKED_CONSTRAINT& bounds = region.get_bounds();
        for (int x = bounds.get_xmin(); x <= bounds.get_xmax(); ++x) {
            for (int y = bounds.get_ymin(); y <= bounds.get_ymax(); ++y) {
                // The exchange writes the new id and hands back the old one, so two regions that
                // claim the same cell are caught at the first shared cell. Bounds include both
                // ends: x from 2 to 4 covers three columns.
                const int prev_id = std::exchange(m_x_y_to_region_id[index_of_cell(x, y)], region.get_id());
                INTERNAL_ASSERT(prev_id == FITCC_CLOCK_REGION_ILLEGAL_ID);
            }
        }
    }
    if (DDKN_COMPLEX_INTERFACE_LOCATOR::has_complex_interface(m_die_info))
        m_interface_locator.emplace(m_die_info);
    DEBUG_PRINTF("FITCC_CLOCK_REGION_CHECKER:   Loaded %d clock regions", get_num_regions());
}

std::size_t FITCC_CLOCK_REGION_CHECKER_BODY::index_of_cell(int x, int y) const
{
    INTERNAL_ASSERT(0 <= x && x < m_nx);
    INTERNAL_ASSERT(0 <= y && y < m_ny);
    // Cells of one column lie together. With m_ny = 50, cell (3, 7) is at 3 * 50 + 7 = 157.
    return static_cast<std::size_t>(x) * m_ny + y;
}

int FITCC_CLOCK_REGION_CHECKER_BODY::get_region_id_by_location(int x, int y) const
{
    return m_x_y_to_region_id[index_of_cell(x, y)];
}

const FITCC_CLOCK_REGION& FITCC_CLOCK_REGION_CHECKER_BODY::get_region(int region_id) const
{
    INTERNAL_ASSERT(0 <= region_id && size_t(region_id) < m_regions.size());
    return m_regions[region_id];
}

int FITCC_CLOCK_REGION_CHECKER_BODY::get_global_net_id(const CDB_ATOM_ITERM* iterm) const
{
    // Inputs tied to a constant have no driver to number, so all that are tied high share one
    // reserved id and all others tied to a constant share the second.
    if (!iterm->get_source()) {
        INTERNAL_ASSERT_TEXT(iterm->is_vcc_or_gnd(), "iterm with no source is not vcc and not gnd");
        return iterm->is_vcc() ? FITCC_VCC_NET_ID : FITCC_GND_NET_ID;
    }
    // The id is that of the driving pin, before any aliasing. clear_usage_for_oterm_fanout
    // computes the same id from the output, so both must keep using the same numbering.
    const int net_id = m_env->get_design()->get_unique_pin_id(iterm->get_source());
    INTERNAL_ASSERT(net_id >= 0);
    return net_id;
}

bool FITCC_CLOCK_REGION_CHECKER_BODY::is_unmonitored_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type)
{
    return type == CDB_GLOBAL_TYPE_NONE || type == CDB_GLOBAL_TYPE_OFF || type == CDB_GLOBAL_TYPE_LARGE_PERIPHERY_CLOCK;
}

// The regions are those of the LAB clocks, which all these networks feed.
bool FITCC_CLOCK_REGION_CHECKER_BODY::is_monitored_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type)
{
    // These types have to leave before the switch, which has no case for them and would stop with
    // an internal error.
    if (is_unmonitored_global_type(type))
        return false;
    switch (type) {
    case CDB_GLOBAL_TYPE_AUTO:
    case CDB_GLOBAL_TYPE_GLOBAL_CLOCK:
    case CDB_GLOBAL_TYPE_REGIONAL_CLOCK:
    case CDB_GLOBAL_TYPE_FAST_REGIONAL_CLOCK:
    case CDB_GLOBAL_TYPE_DUAL_FAST_REGIONAL_CLOCK:
    case CDB_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK:
    case CDB_GLOBAL_TYPE_PERIPHERY_CLOCK: return true;
    case CDB_GLOBAL_TYPE_DEDICATED: INTERNAL_ERROR("ROW_GLOBAL is not handled by FITCC");
    default: DEBUG_PRINTF("unhandled iterm global type %d", type); INTERNAL_ERROR("Unhandled iterm global level");
    }
}

bool FITCC_CLOCK_REGION_CHECKER_BODY::counts_for_clock_region(const CDB_ATOM_ITERM* iterm) const
{
    return m_atom_util->counts_for_clock_region(iterm->get_my_node(), iterm->get_any_usage_as());
}

// Which network a transceiver's core clock takes is known only once its divider has a site.
bool FITCC_CLOCK_REGION_CHECKER_BODY::is_driven_by_unplaced_clock_divider(const CDB_ATOM_ITERM* iterm) const
{
    // A constant has no source and gives false, so it can still be counted. A divider whose site
    // is fixed exactly also gives false, and its clock is loaded like any other.
    const CDB_ATOM_OTERM* source = iterm->get_source();
    return source && source->is_used_as(DB_CORE_CLOCK_OUT) && source->get_my_node()->is_hssi_cmu_clock_divider() &&
           !get_locked_area(source->get_my_node(), {}).is_specified_exactly();
}

void FITCC_CLOCK_REGION_CHECKER_BODY::load_usage_for_iterm(const CDB_ATOM_ITERM* iterm, int region_id,
                                                           CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type, LOAD_RUN* run)
{
    // The order of the tests matters: is_monitored_global_type raises an internal error on a type
    // it does not handle, so inputs without a region or a connection are dropped before it is
    // asked.
    if (region_id == FITCC_CLOCK_REGION_ILLEGAL_ID || !cdb_is_connected(iterm) ||
        !is_monitored_global_type(global_type) || !counts_for_clock_region(iterm) ||
        is_driven_by_unplaced_clock_divider(iterm))
        return;

    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (m_monitor_paths)
        m_monitor_paths->insert(fmt::format("{}:{}", WYS_INFO::get_string_name(atom->get_wysiwyg_type()),
                                            WYS_INFO::get_port_type_debug_string(iterm->get_any_usage_as())));
    const int net_id = run ? global_net_id_in_run(iterm, *run) : get_global_net_id(iterm);
    // When the previous input of the run had the same net and region, the pair is already in the
    // set and the lookup is skipped. Three inputs in a row on net 12 in region 4 cause one
    // insertion, while each still reaches add_input below. This holds only while nothing is
    // cleared during the run.
    if (!run || run->net_id != net_id || run->region_id != region_id)
        m_monitored_nets[net_id].insert(region_id);
    if (run) {
        run->net_id = net_id;
        run->region_id = region_id;
    }
    // clear_usage_for_all_iterms_on_atom relies on this record to find the regions to leave, so it
    // has to be written together with the region's input.
    m_regions_of_atom[atom->get_id()].insert(region_id);
    m_regions[region_id].add_input({iterm, net_id});
}

// An input without a source, tied to a constant, has no run.
int FITCC_CLOCK_REGION_CHECKER_BODY::global_net_id_in_run(const CDB_ATOM_ITERM* iterm, LOAD_RUN& run) const
{
    const CDB_ATOM_OTERM* source = iterm->get_source();
    // The test for null keeps constants apart: a high input followed by a low one has the same
    // null source but needs a different id. The caller stores the returned id in run.net_id, which
    // must go on belonging to run.source.
    if (source && source == run.source)
        return run.net_id;
    const int net_id = get_global_net_id(iterm);
    run.source = source;
    return net_id;
}

// An atom none of whose connected inputs takes a network of a monitored type loads no usage wherever it stands.
bool FITCC_CLOCK_REGION_CHECKER_BODY::may_feed_a_monitored_network(const CDB_ATOM_NODE* atom)
{
    // This tests for types that are not unmonitored instead of calling is_monitored_global_type,
    // so an atom with an unhandled type is not filtered out here and can still reach the internal
    // error in load_usage_for_iterm.
    return std::ranges::any_of(atom->iterms(), [](const CDB_ATOM_ITERM* iterm) {
        return cdb_is_connected(iterm) && !is_unmonitored_global_type(iterm->get_global());
    });
}

void FITCC_CLOCK_REGION_CHECKER_BODY::load_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom, CANDIDATE candidate)
{
    visit_located_inputs(atom, candidate, [&](const LOCATED_INPUT& input) {
        load_usage_for_iterm(input.iterm, input.region_id, input.iterm->get_global());
    });
}

void FITCC_CLOCK_REGION_CHECKER_BODY::load_usage_for_oterm_fanout(const CDB_ATOM_OTERM* oterm)
{
    if (!cdb_is_connected(oterm))
        return;
    for (const CDB_ATOM_ITERM* iterm : oterm->fanouts()) {
        if (!iterm->is_global())
            continue;
        const auto [rectangle, block] = get_atom_block_rectangle(iterm->get_my_node());
        // With a known block the region is that of the input's own pin, so two inputs of one atom
        // may fall into different regions. Without one, the whole rectangle has to decide.
        const int region_id = block ? get_region_of_iterm_pin(iterm, *block) : get_region_containing(rectangle);
        load_usage_for_iterm(iterm, region_id, iterm->get_global());
    }
}

void FITCC_CLOCK_REGION_CHECKER_BODY::clear_usage_for_oterm_fanout(const CDB_ATOM_OTERM* oterm)
{
    if (!oterm)
        return;
    // Extracting the entry first gives the loop its own set of regions. m_regions_of_atom is left
    // alone, so an atom may go on listing a region in which this net was its only input.
    if (const auto net = m_monitored_nets.extract(m_env->get_design()->get_unique_pin_id(oterm)))
        for (const int region_id : net.mapped())
            m_regions[region_id].remove_net(net.key());
}

void FITCC_CLOCK_REGION_CHECKER_BODY::clear_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom)
{
    if (!atom)
        return;
    // The atom leaves the regions in which it was recorded, wherever its constraint and its inputs lead by now.
    // An atom that was never recorded takes no room in the table.
    if (std::as_const(m_regions_of_atom).find(atom->get_id())) {
        // The atom's record is emptied before its regions are visited, so a second clear of the
        // same atom finds nothing to remove.
        const RECORDED_REGIONS regions = std::exchange(m_regions_of_atom[atom->get_id()], {});
        regions.for_each([&](int region_id) {
            // The ids that come back are taken as nets that have left the region, and the region
            // is struck from their entries too.
            for (const int net_id : m_regions[region_id].remove_atom(atom->get_id()))
                remove_monitored_region(net_id, region_id);
        });
    }
    // Stands outside the test above because an atom can have a temporary constraint without having
    // loaded any usage.
    m_temporary_constraints.erase(atom->get_id());
}

// Keeps a set of region ids without duplicates: the lowest in its own field, the others ascending
// in m_higher, which stays empty for an atom with one region. Inserting 5, 3, 8, 5 gives lowest 5,
// then lowest 3 with {5}, then {5, 8}, and the last 5 changes nothing.
void FITCC_CLOCK_REGION_CHECKER_BODY::RECORDED_REGIONS::insert(int region_id)
{
    if (m_lowest == FITCC_CLOCK_REGION_ILLEGAL_ID) {
        m_lowest = region_id;
        return;
    }
    if (region_id == m_lowest)
        return;
    // Must be computed before m_lowest is overwritten, or a new lowest id would push out the old
    // one instead of moving it to m_higher.
    const int higher = std::max(region_id, m_lowest);
    m_lowest = std::min(region_id, m_lowest);
    if (const auto place = std::ranges::lower_bound(m_higher, higher); place == m_higher.end() || *place != higher)
        m_higher.insert(place, higher);
}

// The net must have an entry. The entry goes with its last region, so m_monitored_nets holds no
// net with an empty set.
void FITCC_CLOCK_REGION_CHECKER_BODY::remove_monitored_region(int net_id, int region_id)
{
    const auto net = m_monitored_nets.find(net_id);
    INTERNAL_ASSERT_TEXT(net != m_monitored_nets.end(), "find_result != not_found");
    net->second.erase(region_id);
    if (net->second.empty())
        m_monitored_nets.erase(net);
}

void FITCC_CLOCK_REGION_CHECKER_BODY::uncache_clock_region_checker_data()
{
    // Drops the recorded usage and the temporary constraints but keeps the regions, the cell
    // table, the pin offsets and the aliases, so usage can be loaded again without reading the
    // device.
    m_monitored_nets.clear();
    m_regions_of_atom.clear();
    m_temporary_constraints.clear();
    for (FITCC_CLOCK_REGION& region : m_regions)
        region.clear();
}

void FITCC_CLOCK_REGION_CHECKER_BODY::clear_usage_for_entire_design()
{
    m_pin_offsets.clear();
    FITCC_CLOCK_REGION_CHECKER::clear_oterm_aliases();
    uncache_clock_region_checker_data();
}

void FITCC_CLOCK_REGION_CHECKER_BODY::load_usage_for_entire_design()
{
    // Adds to the tables without emptying them first, so a fresh count needs a clear beforehand.
    cache_pin_offsets();
    if (DMGR_UTILITY::get_current_device()->get_basic_info()->get_element_by_enum(DEV_ELEMENT_CLKBUF))
        FITCC_CRC_ALIAS_UTIL::get_instance().load_clkctrl_aliases();
    if (s_alias_loader) {
        DEBUG_PRINTF("CRC:   Loading family-specific aliases");
        s_alias_loader->load_aliases();
    }

    // Where an atom stands is asked of its constraints, which in a recompile place nearly every atom, and costs more
    // than looking at its inputs: the logic that takes no clock network, most of a design, is not located.
    const FITCC_DESIGN* design = m_env->get_design();
    const std::vector<CDB_ATOM_NODE*> atoms = design->get_atoms_in_id_order();
    // The atoms that take a clock may be fewer than half of all, too sparse for the table of their regions to reach
    // each next id as it grows one atom at a time, so that it hashed most of them: it makes room for every id at once.
    m_regions_of_atom.reserve(atoms.size());
    // One run spans all atoms, so neighbours in id order that share a clock and a region also save
    // the repeated lookups.
    LOAD_RUN run;
    for (const CDB_ATOM_NODE* atom : atoms)
        if (may_feed_a_monitored_network(atom))
            visit_located_inputs(atom, {}, [&](const LOCATED_INPUT& input) {
                load_usage_for_iterm(input.iterm, input.region_id, input.iterm->get_global(), &run);
            });
    // Comes last because a reservation is weighed against the usage that the design's own inputs
    // have already put into the region.
    load_tentative_reservations();
}

void FITCC_CLOCK_REGION_CHECKER_BODY::load_tentative_reservations()
{
    for (const auto& [cell, iterm] : m_atom_util->get_tentative_reservations()) {
        const FITCC_CLOCK_REGION& region = get_region(get_region_id_by_location(cell.first, cell.second));
        // Usage is read anew for each reservation, so earlier ones count against later ones. The
        // periphery type is passed in place of the input's own, which might not be monitored.
        if (region.get_usage() <= region.get_capacity())
            load_usage_for_iterm(iterm, region.get_id(), CDB_GLOBAL_TYPE_PERIPHERY_CLOCK);
    }
}
