/*
 * Holds what the report panels share about one design and its device, and works out the costly
 * parts at first use. The constructor takes the chip and its atom netlist from the facade; either
 * can be absent, so most lookups answer null, -1 or an empty result then. One pass over the atoms
 * fills several caches together, and the clock buffer map and the RAM estimator build on it. Die
 * data are loaded on request, and flags remember which kinds this collector loaded, so that the
 * destructor unloads those and leaves what was there before.
 */
#include "comp/rpt/rpt_collector.h"

#include "comp/rpt/memory/rpt_memory.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_util.h"
#include "platform/toolbox/rutil_ram_estimator.h"

namespace {

constexpr int k_first_interconnect_class = 4;
constexpr int k_last_interconnect_class = 6;

// Ties a kind of die data to the words for its debug messages and assertion texts.
struct DIE_DATA {
    DEV_DIE_INFO_TYPE kind;
    const char* kind_name;
    const char* title;
    const char* noun;
};

constexpr DIE_DATA k_route_data = {DEV_DIE_INFO_TYPE_ROUTE, "DEV_DIE_INFO_TYPE_ROUTE", "Routing", "routing"};
constexpr DIE_DATA k_place_data = {DEV_DIE_INFO_TYPE_PLACE, "DEV_DIE_INFO_TYPE_PLACE", "Placement", "placement"};
constexpr DIE_DATA k_gid_data = {DEV_DIE_INFO_TYPE_GID_DATABASE, "DEV_DIE_INFO_TYPE_GID_DATABASE", "GID database",
                                 "gid database"};

// Answers whether there was nothing to load.
bool load_die_data(const DEV_DEVICE* device, const DIE_DATA& data)
{
    DEV_DIE_INFO* die_info = device ? device->get_die_info() : nullptr;
    // True covers both a missing die and data that someone else has loaded. In both cases the
    // caller has nothing to unload later.
    if (!die_info || die_info->is_data_loaded(data.kind))
        return true;
    rpt_debug_message("%s info is not loaded... Loading %s data...", data.title, data.noun);
    die_info->load_data(data.kind);
    INTERNAL_ASSERT_TEXT(die_info->is_data_loaded(data.kind),
                         fmt::format("die_info->is_data_loaded( {} )", data.kind_name));
    return false;
}

void unload_die_data(const DIE_DATA& data)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    DEV_DIE_INFO* die_info = device ? device->get_die_info() : nullptr;
    // The device is looked up again rather than passed in, and without a die there is nothing to
    // destroy.
    if (!die_info)
        return;
    rpt_debug_message("%s info had to be loaded, so unload it since it's no longer needed...", data.title);
    die_info->destroy_data(data.kind);
    INTERNAL_ASSERT_TEXT(!die_info->is_data_loaded(data.kind),
                         fmt::format("!die_info->is_data_loaded( {} )", data.kind_name));
}

} // namespace

// Takes a printf format, so the arguments must match its conversions in type and number.
void rpt_debug_message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    va_end(args);
}

int rpt_seconds_since(double start_time)
{
    // The cast drops the fraction: 2.9 seconds are reported as 2.
    return static_cast<int>(gen_get_sec_wallclock() - start_time);
}

RPT_COLLECTOR::RPT_COLLECTOR(CMP_FACADE* facade, const RPT_DEVICE_INFO* device_info)
    : m_facade(facade), m_device_info(device_info), m_dev_device(DMGR_UTILITY::get_current_device())
{
    INTERNAL_ASSERT(m_facade != NULL);
    INTERNAL_ASSERT(m_device_info != 0);
    m_cmp_instance = facade->get_cap_instance();
    // Without an instance there is no chip to read. Methods that can be called on such a collector
    // test m_cdb_chip or m_atom_netlist first, and get_netlist asserts.
    if (!m_cmp_instance)
        return;

    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(m_cmp_instance);
    INTERNAL_ASSERT(db_entries != NULL);
    m_cdb_chip = db_entries->get_chip_db_entry();
    INTERNAL_ASSERT(m_cdb_chip != NULL);
    m_atom_netlist = m_cdb_chip->get_atom_netlist();
    // Stays false during a check of the I/Os even when there is no routing. get_routing asks the
    // chip itself and returns null in that case, so the two do not always agree.
    m_routing_netlist_empty = m_cdb_chip->is_re_netlist_empty() && !facade->is_check_ios();

    m_base_device_family = facade->get_base_family();
    INTERNAL_ASSERT(m_base_device_family != DEV_FAMILY_INVALID);
    m_internal_device_family = facade->get_internal_family();
    INTERNAL_ASSERT(m_internal_device_family != DEV_FAMILY_INVALID);

    if (m_atom_netlist && cfg_is_on("rpt_dump_initial_netlist"))
        CUT_ATOM_DUMPER(m_cdb_chip).dump_current_atom_netlist(facade->get_output_base_name() + ".rpt_dump");
}

// Both calls act only on data whose flag says that this collector loaded them.
RPT_COLLECTOR::~RPT_COLLECTOR()
{
    unload_die_route_and_place_data();
    unload_die_gid_database();
}

const CDB_ATOM_NETLIST* RPT_COLLECTOR::get_netlist() const
{
    INTERNAL_ASSERT(m_atom_netlist != NULL);
    return m_atom_netlist;
}

// Sorted by address, which allows a binary search for an atom but loses the order of the netlist.
RPT_LOAD_KINDS::RPT_LOAD_KINDS(std::vector<const CDB_ATOM_NODE*> router_wires,
                               std::vector<const CDB_ATOM_NODE*> pure_clock_buffers)
    : m_router_wires(std::move(router_wires)), m_pure_clock_buffers(std::move(pure_clock_buffers))
{
    std::ranges::sort(m_router_wires);
    std::ranges::sort(m_pure_clock_buffers);
}

// The first call makes the pass and fills three caches: these atoms, the strobes and the load
// kinds. Later calls return a view of the kept vector, in netlist order, which lasts as long as
// the collector keeps it. A netlist is required, as get_netlist asserts it.
std::span<const CDB_ATOM_NODE* const> RPT_COLLECTOR::get_atoms_besides_logic() const
{
    if (!m_atoms_besides_logic) {
        // A wire that the router made is a logic cell, and a clock buffer is none. The strobes, which any atom may be
        // by its parameters, are found in the same pass over the atoms.
        std::vector<const CDB_ATOM_NODE*> atoms, router_wires, pure_clock_buffers, strobes;
        for (const CDB_ATOM_NODE* atom : get_netlist()->nodes()) {
            // Tested before logic cells are skipped below, since a logic cell or register can be a
            // strobe too.
            if (CUT_UTIL::is_dqs(atom))
                strobes.push_back(atom);
            if (CUT_UTIL::is_logic_or_register(atom)) {
                if (CUT_LCELL_UTIL::atom_is_router_created_wire(atom))
                    router_wires.push_back(atom);
                continue;
            }
            atoms.push_back(atom);
            if (CUT_CLKBUF_UTIL::is_pure_clkbuf(atom))
                pure_clock_buffers.push_back(atom);
        }
        m_atoms_besides_logic = std::move(atoms);
        m_strobes = std::move(strobes);
        m_load_kinds.emplace(std::move(router_wires), std::move(pure_clock_buffers));
    }
    return *m_atoms_besides_logic;
}

const RPT_LOAD_KINDS& RPT_COLLECTOR::get_load_kinds() const
{
    // Called for its side effect: the pass over the atoms is what fills m_load_kinds, which would
    // be empty without it.
    get_atoms_besides_logic();
    return *m_load_kinds;
}

const CDB_RE_NETLIST* RPT_COLLECTOR::get_routing() const
{
    // An empty routing netlist is answered as null, so callers need to test only the pointer.
    return m_cdb_chip && !m_cdb_chip->is_re_netlist_empty() ? m_cdb_chip->get_re_netlist() : nullptr;
}

bool RPT_COLLECTOR::is_placed() const
{
    // A routed design counts as placed; failing that, the facade is asked, but only if there is a
    // chip.
    return get_routing() || (m_cdb_chip && m_facade->has_placement_without_routing());
}

void RPT_COLLECTOR::load_die_route_and_place_data()
{
    // The device is tested first because is_device_bool_set asserts it. Some devices ask for
    // reports without routing data, and for them only the placement data are loaded.
    if (m_dev_device && !is_device_bool_set(DEV_BASIC_INFO_BOOL_REPORTS_SKIP_ROUTING_DATA))
        m_route_data_was_loaded &= load_die_data(m_dev_device, k_route_data);
    // The &= keeps a false once it is there. If the first call loads the data, the flag turns
    // false; a second call finds them loaded and answers true, but the flag must stay false or the
    // data would never be unloaded.
    m_place_data_was_loaded &= load_die_data(m_dev_device, k_place_data);
}

void RPT_COLLECTOR::load_die_gid_database()
{
    m_gid_data_was_loaded &= load_die_data(m_dev_device, k_gid_data);
}

void RPT_COLLECTOR::unload_die_route_and_place_data()
{
    // False means that load_die_data did the loading here. Data that were there before the
    // collector asked for them stay in place for their other users.
    if (!m_route_data_was_loaded)
        unload_die_data(k_route_data);
    if (!m_place_data_was_loaded)
        unload_die_data(k_place_data);
}

void RPT_COLLECTOR::unload_die_gid_database()
{
    if (!m_gid_data_was_loaded)
        unload_die_data(k_gid_data);
}

bool RPT_COLLECTOR::is_device_bool_set(DEV_BASIC_INFO_BOOL_DATA_ENUM datum) const
{
    INTERNAL_ASSERT(m_dev_device != NULL);
    return m_dev_device->get_basic_info()->get_bool_data(datum);
}

const DEV_ELEMENT_DESC* RPT_COLLECTOR::find_element(DEV_ELEMENT_ENUM element) const
{
    return m_dev_device ? m_dev_device->get_basic_info()->get_element_by_enum(element) : nullptr;
}

bool RPT_COLLECTOR::is_element_int23_in_4_to_6(DEV_ELEMENT_ENUM element) const
{
    const DEV_ELEMENT_DESC* desc = find_element(element);
    // An element that the device lacks gets class 0, which lies outside 4 to 6 and so gives false.
    const int routing_class = desc ? desc->get_int_data(DEV_ELEMENT_DESC_INT_ROUTING_CLASS) : 0;
    return routing_class >= k_first_interconnect_class && routing_class <= k_last_interconnect_class;
}

// The flows make a collector for one panel, such as the device options after part selection, which reads neither.
const CUT_ATOM_COUNTER& RPT_COLLECTOR::get_atom_counter() const
{
    if (!m_atom_counter) {
        // Made even without a netlist, so callers always get a counter; it has then counted no
        // atoms.
        m_atom_counter.emplace();
        if (m_atom_netlist)
            m_atom_counter->count_used_resources(m_atom_netlist);
    }
    return *m_atom_counter;
}

// Fills now the caches that would otherwise be filled at the first question about them.
void RPT_COLLECTOR::survey_design() const
{
    get_atom_counter();
    build_clock_buffer_index_map();
}

void RPT_COLLECTOR::build_clock_buffer_index_map() const
{
    if (m_clock_buffer_index_map)
        return;
    // The empty map is set before the tests below, so a design without a netlist or die is not
    // examined again, and lookups in it simply find nothing.
    m_clock_buffer_index_map.emplace();
    const DEV_DIE_INFO* die_info = m_dev_device ? m_dev_device->get_die_info() : nullptr;
    if (!m_atom_netlist || !die_info)
        return;
    for (const CDB_ATOM_NODE* atom : get_atoms_besides_logic())
        if (atom->is_clkbuf() && atom->is_placed())
            m_clock_buffer_index_map->emplace(
                atom->get_id(), die_info->get_int_data(atom->get_location_index(), DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER));
}

const CUT_RPT_ATOM_LOCATIONS& RPT_COLLECTOR::get_best_atom_locations(bool is_placed)
{
    // Only one set of locations is kept. A call with the other value of is_placed replaces it, so
    // a reference from an earlier call should not be held across such a call.
    if (!m_best_atom_locations || m_best_atom_locations_are_placed != is_placed) {
        m_best_atom_locations = m_atom_netlist ? CUT_RPT_ATOM_LOCATIONS_MEMO::best_locations(m_atom_netlist, is_placed)
                                               : std::make_shared<CUT_RPT_ATOM_LOCATIONS>(m_atom_netlist);
        m_best_atom_locations_are_placed = is_placed;
    }
    return *m_best_atom_locations;
}

int RPT_COLLECTOR::get_clock_buffer_index(int atom_id) const
{
    build_clock_buffer_index_map();
    const auto found = m_clock_buffer_index_map->find(atom_id);
    // -1 covers every atom missing from the map: one that is no clock buffer, one that is not
    // placed, or any atom when the map is empty.
    return found == m_clock_buffer_index_map->end() ? -1 : found->second;
}

const RUTIL_RAM_ESTIMATOR* RPT_COLLECTOR::get_ram_estimator()
{
    const auto is_unplaced_ram = [](const CDB_ATOM_NODE* atom) { return atom->is_ram() && !atom->is_placed(); };
    // The walk over the atoms comes last, after the cheap tests. An estimator is made only if some
    // RAM still lacks a place.
    if (!m_ram_estimator && m_dev_device && RUTIL_RAM_ESTIMATOR::works_on_this_family(m_internal_device_family) &&
        std::ranges::any_of(get_atoms_besides_logic(), is_unplaced_ram)) {
        m_ram_estimator = std::make_unique<RUTIL_RAM_ESTIMATOR>(m_dev_device->get_basic_info(), m_atom_netlist);
        if (m_ram_estimator->set_up_rutil_estimator())
            INTERNAL_ASSERT(m_ram_estimator->is_initialized());
    }
    // An estimator whose setup failed is kept but answered as null. Since m_ram_estimator is then
    // set, later calls do not try the setup again.
    return m_ram_estimator && m_ram_estimator->is_initialized() ? m_ram_estimator.get() : nullptr;
}

// The device must not be null and must have DDKN die data. An element counts only if it has a
// place block, is enabled and has the form asked for.
int rpt_count_enabled_blocks(const DEV_DEVICE* device, DEV_ELEMENT_ENUM element, DEV_PHYS_IMPL_ENUM form)
{
    const DDKN_DIE_INFO* die_info = device->get_die_info() ? device->get_die_info()->get_ddkn_die_info() : nullptr;
    INTERNAL_ASSERT(die_info != NULL);
    return static_cast<int>(std::ranges::count_if(die_info->get_global_ids(element), [&](DEV_GLOBAL_ID gid) {
        const DDKN_PLACE_BLOCK* block = die_info->get_place_info()->get_place_block(gid);
        return block && die_info->is_global_id_enabled(gid) && block->get_phys_impl_enum() == form;
    }));
}

DEV_IO_STANDARD_ENUM rpt_get_pin_io_standard(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT(atom != NULL);
    INTERNAL_ASSERT(atom->is_pin());
    return atom->get_io_standard();
}

std::string rpt_get_pin_io_standard_text(const CDB_ATOM_NODE* atom)
{
    return dstr_get_user_string(rpt_get_pin_io_standard(atom));
}

bool rpt_is_skipped_pin_atom(const CDB_ATOM_NODE* atom)
{
    // The type is tested before the flag is read, and a pin without the flag counts as not
    // reserved, so it is not skipped.
    return atom->is_pin() && atom->get_atom_type() == CDB_ATOM_TOLLAN_IO_ENUM &&
           atom->get_or(CGA_BOOL_DEV_MIG_RESERVED, false);
}

const CDB_ATOM_NODE* rpt_get_driving_cmu_atom(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_NODE* driver = atom->get_source_node(DB_TX_PMA_CMU_IN);
    // Null means either that nothing drives the DB_TX_PMA_CMU_IN terminal or that its driver is
    // another kind of atom.
    return driver && driver->is_hssi_cmu() ? driver : nullptr;
}

bool rpt_shows_debug_pin_location()
{
    // Being static, the setting object is made at the first call and shared by all later ones.
    static const CFG_READ_ONCE<bool> s_shown("pin_table_display_debug_location");
    return s_shown;
}
