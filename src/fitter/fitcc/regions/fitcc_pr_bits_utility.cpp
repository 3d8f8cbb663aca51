// The partial-reconfiguration mask builder: its life, its maps of grid cells to regions, the record of every clock
// buffer's routing, the registration of the regions with the scribe, and the hand-over of tiles and masks.
#include "fitter/fitcc/regions/fitcc_pr_bits_utility.h"

#include "db/ztk/ztk_pr_hslp_utility.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/regions/fitcc_pr_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/project/tsu_region.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fmt/format.h>

// Turns the fitted design into data that says which grid cells, clock elements and mask ids belong
// to which reconfigurable region. Construction does the bulk of it: it fills three cell maps,
// walks the routing below each clock buffer to tell the partial-reconfiguration utility which
// region needs each element, then obtains a mask id for each reconfigurable region. Later calls
// read those results, so the maps and the id table must be complete before tiles are handed out.
// One scribe is shared by registration, the scrub setting and the final commit, which destroys it;
// registration, tile hand-over and commit assert that it still exists.
FITCC_PR_BITS_UTILITY* FITCC_PR_BITS_UTILITY::s_bits_util_inst = nullptr;

namespace {

constexpr std::size_t k_max_mask_name_length = 32; // names this long or longer are replaced
constexpr std::uint32_t k_no_predecessor = 0xFFFFFFFF;

// The legality test comes first, so the bit is only read on atoms for which it is defined; other
// atoms count as not being boundary atoms.
bool is_boundary_atom(const CDB_ATOM_NODE* atom)
{
    const auto bit = static_cast<CDB_ATOM_BITS_ENUM>(k_fitcc_pr_boundary_atom_bit);
    return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

bool is_row_clock(DEV_ELEMENT_ENUM element)
{
    return element == DEV_ELEMENT_ROW_CLOCK || element == DEV_ELEMENT_IO_ROW_CLOCK;
}

} // namespace

// Each cell starts as TSU_INVALID_ID, which mark_polygon_in_map() relies on to detect overlaps.
// The factors are widened before the multiplication so that the product is not computed in int.
FITCC_PR_REGION_MAP::FITCC_PR_REGION_MAP(int nx, int ny)
    : m_nx(nx), m_ny(ny), m_cells(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), TSU_INVALID_ID)
{}

// Cells are stored column by column, so the stride is the grid height: with m_ny = 3, cell (2, 1)
// is at index 2 * 3 + 1 = 7. cell() uses the same formula, and the two must change together.
int FITCC_PR_REGION_MAP::at(int x, int y) const
{
    return contains(x, y) ? m_cells[static_cast<std::size_t>(x) * m_ny + y] : TSU_INVALID_ID;
}

int& FITCC_PR_REGION_MAP::cell(int x, int y)
{
    INTERNAL_ASSERT_TEXT(contains(x, y), "x >= 0 && x < m_nx && y >= 0 && y < m_ny");
    return m_cells[static_cast<std::size_t>(x) * m_ny + y];
}

void FITCC_PR_REGION_MAP::mark_polygon_in_map(const TSU_POLYGON& polygon, int region_id)
{
    // The upper bounds are exclusive: a rectangle with x = 2 and width = 3 covers columns 2, 3 and
    // 4.
    for (const TSU_RECT& rect : polygon.get_rects())
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            for (int y = rect.y; y < rect.y + rect.height; ++y) {
                // A polygon that reaches off the grid would write outside the map.
                int& arr = cell(x, y);
                // This stops on two regions that overlap, and equally on two rectangles of one
                // polygon that share a cell.
                INTERNAL_ASSERT_TEXT(arr == TSU_INVALID_ID, "arr[x][y] == TSU_INVALID_ID");
                arr = region_id;
            }
}

FITCC_PR_BITS_UTILITY* FITCC_PR_BITS_UTILITY::get_instance()
{
    if (!s_bits_util_inst)
        s_bits_util_inst = new FITCC_PR_BITS_UTILITY(MSF_SCRIBE_MGR::create_msf_scribe());
    INTERNAL_ASSERT(s_bits_util_inst);
    return s_bits_util_inst;
}

// Requires an existing instance, so a second call in a row fails the assertion. Clearing the
// pointer lets get_instance() build a fresh builder and has_instance() report false.
void FITCC_PR_BITS_UTILITY::destroy()
{
    INTERNAL_ASSERT(s_bits_util_inst);
    delete s_bits_util_inst;
    s_bits_util_inst = nullptr;
}

// The base class is constructed first, which is why m_place_info can already supply the grid size
// here. The globals checker runs unless its setting turns it off, while the bits checker runs only
// when its setting turns it on.
FITCC_PR_BITS_UTILITY::FITCC_PR_BITS_UTILITY(MSF_SCRIBE_INTERFACE* scribe)
    : FITCC_BITS_UTILITY(scribe), m_pr_util(FITCC_PR_UTILITY::get_instance()), m_nx(m_place_info->get_nx()),
      m_ny(m_place_info->get_ny()), m_run_globals_checker(!cfg_is_on("vpr_pr_disable_globals_checker")),
      m_run_asm_globals_bits_checker(cfg_is_on("vpr_pr_enable_global_bits_checker"))
{
    m_owner_map = create_location_to_region_map(PR_MAP_OWNER);
    m_routing_map = create_location_to_region_map(PR_MAP_ROUTING);
    m_polygon_map = create_location_to_region_map(PR_MAP_POLYGON);
    record_clock_routing();
    register_regions();
}

// The scribe of masks that were never committed goes with the builder.
FITCC_PR_BITS_UTILITY::~FITCC_PR_BITS_UTILITY()
{
    MSF_SCRIBE_MGR::destroy_msf_scribe(m_scribe);
}

bool FITCC_PR_BITS_UTILITY::is_global_wire_element(DEV_ELEMENT_ENUM element) const
{
    return m_pr_util->is_global_wire_element(element);
}

// The reference points into the builder, so it must not be kept beyond destroy(). The maps are
// filled by the constructor, so the dereference holds for each valid type.
const FITCC_PR_REGION_MAP& FITCC_PR_BITS_UTILITY::get_map(FITCC_PR_MAP_TYPE type) const
{
    switch (type) {
    case PR_MAP_OWNER: return *m_owner_map;
    case PR_MAP_ROUTING: return *m_routing_map;
    case PR_MAP_POLYGON: return *m_polygon_map;
    }
    INTERNAL_ERROR("Unhandled type");
}

// Gives MSF_ILLEGAL_REGION_ID for a negative id, an id past the table, and a region that was not
// registered as reconfigurable, so callers can pass ids straight from a map cell.
std::uint32_t FITCC_PR_BITS_UTILITY::get_msf_id_for_region(int region_id) const
{
    return region_id >= 0 && static_cast<std::size_t>(region_id) < m_region_to_msf.size() ? m_region_to_msf[region_id]
                                                                                          : MSF_ILLEGAL_REGION_ID;
}

// Marks the polygons of the reconfigurable regions first and, for the owner map alone, then adds
// the cells of static atoms. The order matters: mark_polygon_in_map() insists on empty cells,
// whereas the atom pass accepts cells that are already static.
FITCC_PR_REGION_MAP FITCC_PR_BITS_UTILITY::create_location_to_region_map(FITCC_PR_MAP_TYPE type)
{
    const TSU_REGION_MANAGER* tsu_region_man = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(tsu_region_man);
    FITCC_PR_REGION_MAP location_to_region_map(m_nx, m_ny);
    for (const auto& [id, region] : tsu_region_man->get_region_map()) {
        if (!region->get_is_pr_region())
            continue;
        const TSU_POLYGON* poly = nullptr;
        switch (type) {
        case PR_MAP_OWNER:
        case PR_MAP_POLYGON: poly = region->get_polygon(TSU_POLYGON_REGION); break;
        case PR_MAP_ROUTING: poly = m_pr_util->get_polygon_for_tsu_id(region->get_id()); break;
        default: INTERNAL_ERROR("Unhandled type");
        }
        INTERNAL_ASSERT(poly);
        location_to_region_map.mark_polygon_in_map(*poly, region->get_id());
    }
    if (type != PR_MAP_OWNER)
        return location_to_region_map;

    const CDB_ATOM_NETLIST* atom_netlist = m_env->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist);
    for (const CDB_ATOM_NODE* atom : atom_netlist->nodes()) {
        // Atoms of reconfigurable logic are covered by their region's polygon. Boundary atoms are
        // left out too, so they neither claim a cell as static nor trip the check below.
        if (m_pr_util->is_pr_atom(atom) || is_boundary_atom(atom))
            continue;
        // The value -1 marks a coordinate as not set, so the assertion catches an atom for which
        // no location was found.
        int block_x = -1;
        int block_y = -1;
        get_block_location_of_atom(atom, block_x, block_y);
        INTERNAL_ASSERT(block_x != -1 && block_y != -1);
        int& cell = location_to_region_map.cell(block_x, block_y);
        // Several static atoms may share a cell, so TSU_ROOT_ID is accepted again. A static atom
        // inside a reconfigurable region's polygon stops here.
        INTERNAL_ASSERT_TEXT(cell == TSU_ROOT_ID || cell == TSU_INVALID_ID,
                             "location_to_region_map[block_x][block_y] == TSU_ROOT_ID || "
                             "location_to_region_map[block_x][block_y] == TSU_INVALID_ID");
        cell = TSU_ROOT_ID;
    }
    return location_to_region_map;
}

// Starts one trace per output of each clock buffer, with an empty path and no row clock box. The
// results go to the partial-reconfiguration utility, whose state is dumped before and after so
// that the effect of the traces can be compared.
void FITCC_PR_BITS_UTILITY::record_clock_routing()
{
    m_pr_util->dump_region_for_gid("fitcc_pr_region_for_gid_before_bits_util.echo");
    for_each_atom_routing_node([this](const CDB_RE_NODE& re_node, const CDB_ATOM_NODE* atom) {
        if (!atom->is_clkbuf())
            return;
        for (const CDB_RE_OBJECT* output : re_node.oterms()) {
            CDB_ATOM_OTERM* atom_oterm = output->get_equivalent_atom_oterm();
            INTERNAL_ASSERT(atom_oterm);
            std::vector<std::uint32_t> path;
            trace_clock_routing(atom_oterm, output, path, std::nullopt);
        }
    });
    m_pr_util->dump_region_for_gid("fitcc_pr_region_for_gid_after_bits_util.echo");
}

// Walks the fanout depth first and reports the path at each sink. The path holds the elements from
// the buffer up to and including the row clock; anything below the row clock is left out. With
// elements 10, 20 (a row clock) and 30 ahead of a sink, the path reported is 10, 20.
void FITCC_PR_BITS_UTILITY::trace_clock_routing(CDB_ATOM_OTERM* clock, const CDB_RE_OBJECT* output,
                                                std::vector<std::uint32_t>& path,
                                                const std::optional<FPP_BBOX>& rowclk_box)
{
    INTERNAL_ASSERT_TEXT(output, "oterm");
    for (const CDB_RE_OBJECT* destination : output->fanouts()) {
        const CDB_RE_NODE* node = destination->get_my_node();
        if (node->is_src_or_dest()) {
            const CDB_ATOM_ITERM* dest_atom_iterm = destination->get_equivalent_atom_iterm();
            INTERNAL_ASSERT(dest_atom_iterm);
            const CDB_ATOM_NODE* dest_atom_node = dest_atom_iterm->get_my_node();
            INTERNAL_ASSERT(dest_atom_node);
            const bool is_pr_sink = m_pr_util->is_pr_atom(dest_atom_node);
            // A reconfigurable sink must be reached through a row clock, because the row clock's
            // box is what locates it for the utility. Static sinks may be fed without one.
            INTERNAL_ASSERT_TEXT(rowclk_box || !is_pr_sink,
                                 "passed_rowclk_bbox != NULL || !m_pr_util->is_pr_atom(dest_atom_node)");
            if (is_pr_sink) {
                attribute_clock_path(clock, rowclk_box, false, path);
                continue;
            }
            // For a static sink the box is dropped even when a row clock was crossed, and the
            // static flag is passed in its place.
            attribute_clock_path(clock, std::nullopt, true, path);
            if (!rowclk_box)
                DEBUG_PRINTF("FITCC_PR_BITS_UTILITY - Found that clkbuf atom %d feeds static atom %d directly without "
                             "going through a rowclk",
                             clock->get_my_node()->get_id(), dest_atom_node->get_id());
            continue;
        }
        const std::uint32_t gid = node->get_global_id();
        // This test and the one before pop_back() both look at the caller's box, not the local
        // copy. A row clock sets the copy in between, so testing the copy at the end would leave
        // the row clock's gid on the path for the next fanout.
        if (!rowclk_box)
            path.push_back(gid);
        // Copied for each fanout, so a row clock found on one branch does not affect its siblings.
        std::optional<FPP_BBOX> box = rowclk_box;
        if (is_row_clock(get_routing_element_enum(gid))) {
            // A path may cross one row clock at most; a second one below the first stops here.
            INTERNAL_ASSERT_TEXT(!rowclk_box, "passed_rowclk_bbox == NULL");
            const DDKN_ROUTE_ELEMENT* element = m_route_info->get_route_element(gid);
            const DEV_DIRECTION_ENUM dir = element->get_direction();
            INTERNAL_ASSERT_TEXT(dir == DEV_DIRECTION_LEFT || dir == DEV_DIRECTION_RIGHT,
                                 "dir == DEV_DIRECTION_LEFT || dir == DEV_DIRECTION_RIGHT");
            // The box is one row high with inclusive ends: x = 5 and length = 4 give columns 5 to
            // 8.
            box = FPP_BBOX{element->get_x(), element->get_y(), element->get_x() + element->get_length() - 1,
                           element->get_y()};
        }
        for (const CDB_RE_OBJECT* next : node->oterms())
            trace_clock_routing(clock, next, path, box);
        if (!rowclk_box)
            path.pop_back();
    }
}

// Reports each element together with the one before it, the first with k_no_predecessor. For the
// path 10, 20 that gives 10 with no predecessor, then 20 after 10. An empty path, from a buffer
// that feeds its sink directly, reports nothing.
void FITCC_PR_BITS_UTILITY::attribute_clock_path(CDB_ATOM_OTERM* clock, const std::optional<FPP_BBOX>& box,
                                                 bool static_fanout, const std::vector<std::uint32_t>& path)
{
    std::uint32_t predecessor = k_no_predecessor;
    for (const std::uint32_t gid : path) {
        m_pr_util->add_region_for_gid(gid, predecessor, clock, box ? &*box : nullptr, static_fanout);
        predecessor = gid;
    }
}

// Fills the table from region id to mask id. Entries of regions that are not reconfigurable keep
// MSF_ILLEGAL_REGION_ID, which get_msf_id_for_region() passes on to its callers.
void FITCC_PR_BITS_UTILITY::register_regions()
{
    INTERNAL_ASSERT(m_scribe);
    m_max_msf_id = 0;
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(regions, "tsu_region_man");
    const std::size_t num_regions = static_cast<std::size_t>(regions->get_number_of_regions());
    m_region_to_msf.assign(num_regions, MSF_ILLEGAL_REGION_ID);
    const int num_pr_regions = m_pr_util->get_num_pr_regions();
    m_scribe->set_num_regions(static_cast<std::uint32_t>(num_pr_regions));
    int found_pr_regions = 0;
    for (const auto& [id, region] : regions->get_region_map()) {
        const int tsu_id = region->get_id();
        // The table is indexed by region id and sized by the number of regions, so the ids must
        // all lie below that count.
        INTERNAL_ASSERT(tsu_id >= 0 && static_cast<size_t>(tsu_id) < num_regions);
        if (!m_pr_util->is_pr_region(tsu_id))
            continue;
        const MSF_REGION_ID msf_id = m_scribe->register_region_name(get_mask_region_name(*region));
        m_region_to_msf[tsu_id] = msf_id;
        // The scribe must hand out consecutive ids starting at 1; three regions get 1, 2 and 3.
        // m_max_msf_id therefore ends as the highest id in use.
        INTERNAL_ASSERT(msf_id == static_cast<MSF_REGION_ID>(m_max_msf_id + 1));
        m_max_msf_id = static_cast<int>(msf_id);
        ++found_pr_regions;
    }
    // The scribe was told the number of regions before the loop, so the number registered has to
    // match it.
    INTERNAL_ASSERT(found_pr_regions == num_pr_regions);
}

// Keeps a short alphanumeric region name and otherwise builds one from the region's corner, then
// puts the output base name and a dot in front. A name such as core_a is replaced because of its
// underscore. With rectangles at (3, 9), (3, 7) and (5, 0) the replacement is x3y7: the lowest y
// counts only among the left-most rectangles.
std::string FITCC_PR_BITS_UTILITY::get_mask_region_name(const TSU_REGION& region) const
{
    const std::string& region_name = region.get_name();
    std::string name = region_name;
    if (region_name.size() < k_max_mask_name_length &&
        std::ranges::all_of(region_name, [](unsigned char c) { return std::isalnum(c) != 0; })) {
        DEBUG_PRINTF("Using name %s for the region %s because it is alphanumeric", name.c_str(), region_name.c_str());
    } else {
        // The lower left corner of the region: the left-most rectangles, and the lowest of them.
        int min_x = INT_MAX;
        int min_y = INT_MAX;
        if (const TSU_POLYGON* polygon = region.get_polygon(TSU_POLYGON_REGION))
            for (const TSU_RECT& rect : polygon->get_rects())
                if (rect.x < min_x || (rect.x == min_x && rect.y < min_y)) {
                    min_x = rect.x;
                    min_y = rect.y;
                }
        name = fmt::format("x{}y{}", min_x, min_y);
        DEBUG_PRINTF("Using name %s for the region %s because it is not-alphanumeric", name.c_str(),
                     region_name.c_str());
    }
    return m_env->get_cmp()->get_output_base_name() + "." + name;
}

// The setting only stops clock routing from being made static; the scribe still receives the scrub
// flag as the caller gave it.
void FITCC_PR_BITS_UTILITY::set_scrub(bool scrub)
{
    m_scrub_clocks_static = scrub && !cfg_is_on("pr_scrub_disable_all_clocks_static");
    if (m_scrub_clocks_static)
        DEBUG_PRINTF("Detected PR is on with SCRUB.  Pushing clock routing into static.");
    m_scribe->set_scrub(scrub);
}

// Visits each cell of the routing map and skips those that are static or in no region. It needs
// the ids from register_regions(), and the assertion stops on a region that has none.
void FITCC_PR_BITS_UTILITY::set_hslp_region_ids()
{
    INTERNAL_ASSERT(m_scribe);
    ZTK_PR_HSLP_UTILITY* tiles = ZTK_PR_HSLP_UTILITY::get_instance();
    for (int x = 0; x < m_nx; ++x)
        for (int y = 0; y < m_ny; ++y) {
            const int region = m_routing_map->at(x, y);
            if (region == TSU_INVALID_ID || region == TSU_ROOT_ID)
                continue;
            const std::uint32_t msf_id = get_msf_id_for_region(region);
            INTERNAL_ASSERT(msf_id != MSF_STATIC_REGION_ID && msf_id != MSF_ILLEGAL_REGION_ID);
            tiles->prefer_tile_for_region(x, y, static_cast<int>(msf_id));
        }
}

// The masks are sized with the same region count that the scribe was given at registration. They
// must be written before the scribe is destroyed, and clearing m_scribe makes a second commit or a
// later tile hand-over fail its assertion instead of using a dead object.
void FITCC_PR_BITS_UTILITY::commit_pr_masks()
{
    INTERNAL_ASSERT(m_scribe);
    MSF_PR_MASKS* masks =
        MSF_MASKS_MGR::create_msf_pr_masks(static_cast<std::uint32_t>(m_pr_util->get_num_pr_regions()));
    m_scribe->write_pr_masks(masks);
    m_env->get_chip_db_entry()->set_pr_masks(masks);
    MSF_SCRIBE_MGR::destroy_msf_scribe(m_scribe);
    m_scribe = nullptr;
}
