// The local DQS buses of Halvern V. These writers follow a strobe from the delay chain that makes it to the
// multiplexers of the groups that it clocks, and mend the multiplexer connections that the routing of some dies lacks.
#include "comp/asmio/dqs/asmio_strobe_trace.h"
#include "comp/asmio/dqs_halvern5/asmio_dqs_h5.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/ini_settings.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <set>

namespace {

// The x8 and x16 buses select each other's mode value here.
constexpr ASMIO_STROBE_BUS_KIND k_buses[] = {
    {CDB_RE_DQS_BUS_MUX_X4_ENUM, false, ASM_DDR_DQS_BUS_MODE_X4},
    {CDB_RE_DQS_BUS_MUX_X8_ENUM, false, ASM_DDR_DQS_BUS_MODE_X16},
    {CDB_RE_DQS_BUS_MUX_X16_ENUM, false, ASM_DDR_DQS_BUS_MODE_X8},
    {CDB_RE_DQS_BUS_MUX_X32_ENUM, false, ASM_DDR_DQS_BUS_MODE_X32},
    {CDB_RE_NDQS_BUS_MUX_X4_ENUM, true, ASM_DDR_DQS_BUS_MODE_X4},
    {CDB_RE_NDQS_BUS_MUX_X8_ENUM, true, ASM_DDR_DQS_BUS_MODE_X16},
    {CDB_RE_NDQS_BUS_MUX_X16_ENUM, true, ASM_DDR_DQS_BUS_MODE_X8},
    {CDB_RE_NDQS_BUS_MUX_X32_ENUM, true, ASM_DDR_DQS_BUS_MODE_X32},
};

// The dies whose engineering samples lack some multiplexer connections of their DQS buses.
constexpr DEV_DEVICE_ENUM k_first_device_with_bus_repair = static_cast<DEV_DEVICE_ENUM>(406);
// Both ends belong to the range, so a die with the value 415 is repaired and one with 416 is not.
// The comparison works on the order of the enumeration, so a die whose value falls between the two
// is covered without being named.
constexpr DEV_DEVICE_ENUM k_last_device_with_bus_repair = static_cast<DEV_DEVICE_ENUM>(415);

// The multiplexers that a local bus of each width feeds.
constexpr std::pair<DEV_ELEMENT_ENUM, size_t> k_mux_fanouts[] = {
    {DEV_ELEMENT_DQS_BUS_X9, 2}, {DEV_ELEMENT_DQS_BUS_X18, 4}, {DEV_ELEMENT_DQS_BUS_X36, 8}};

// Answers for the current device and part together: a die in the range is not enough, since its
// production parts route all their multiplexers.
bool device_needs_dqs_bus_repair()
{
    const DEV_DEVICE* m_dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(m_dev_device != NULL);
    const DEV_BASIC_INFO* m_dev_basic_info = m_dev_device->get_basic_info();
    INTERNAL_ASSERT(m_dev_basic_info != NULL);
    const DEV_DEVICE_ENUM device = m_dev_basic_info->get_device_enum();
    const DEV_PART_ENUM part = m_dev_basic_info->get_part_enum();
    // The generic part is ruled out before the part manager is asked, so the trait is looked up
    // only for a concrete part on a die in the range.
    return device >= k_first_device_with_bus_repair && device <= k_last_device_with_bus_repair &&
           part != DEV_PART_GENERIC && DEV_PART_MANAGER().test_part_trait_of(part, DEV_PART_TRAIT_ENGINEERING_SAMPLE);
}

// Gives a reference because a missing routing model stops here with an assertion, so the callers
// need no null check.
const DDKN_ROUTE_INFO& get_route_info()
{
    const DDKN_DIE_INFO* die = ASM_MODEL::s_ddb_proxy->get_die_info()->get_ddkn_die_info();
    // A missing die ends in the same assertion as a die without routing information.
    const DDKN_ROUTE_INFO* route_info = die ? die->get_route_info() : nullptr;
    INTERNAL_ASSERT(route_info != NULL);
    return *route_info;
}

// An id that the routing model does not know gives DEV_ELEMENT_INVALID instead of an assertion.
// That value equals neither a bus kind of k_mux_fanouts nor DEV_ELEMENT_DQS_BUS_MUX, so the
// callers pass over such an element through their ordinary comparison.
DEV_ELEMENT_ENUM get_element_kind(DEV_GLOBAL_ID gid)
{
    const DDKN_ROUTE_ELEMENT* element = get_route_info().get_route_element(gid);
    return element ? element->get_element_enum() : DEV_ELEMENT_INVALID;
}

// Builds the name for the debug messages from the kind's location prefix and the place. With the
// prefix P, an element at x 3, y 5, z 0 and index 2 reads "P:X3Y5S0I2". Unlike get_element_kind,
// it asserts that the element exists.
std::string format_route_element_name(DEV_GLOBAL_ID gid)
{
    const DDKN_ROUTE_INFO& route_info = get_route_info();
    const DEV_BASIC_INFO* basic_info = ASM_MODEL::s_ddb_proxy->get_basic_info();
    INTERNAL_ASSERT(basic_info);
    const DDKN_ROUTE_ELEMENT* element = route_info.get_route_element(gid);
    INTERNAL_ASSERT(element != NULL);
    const DEV_ELEMENT_DESC* element_desc = basic_info->get_element_by_enum(element->get_element_enum());
    INTERNAL_ASSERT_TEXT(element_desc && element_desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_LOC_PREFIX),
                         "element_desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_LOC_PREFIX)");
    return fmt::format("{}:X{}Y{}S{}I{}", element_desc->get_string_data(DEV_ELEMENT_DESC_STRING_LOC_PREFIX),
                       static_cast<int16_t>(element->get_x()), static_cast<int16_t>(element->get_y()), element->get_z(),
                       element->get_index());
}

// Stops when the device does not describe I/O pads or DQS logic, the two kinds of element that
// locate_group goes through. It returns nothing and is called before each use of locate_group.
void require_bus_elements()
{
    const DEV_BASIC_INFO* info = ASM_MODEL::s_ddb_proxy->get_basic_info();
    const DEV_ELEMENT_DESC* io_pad_desc = info->get_element_by_enum(DEV_ELEMENT_IO_PAD);
    INTERNAL_ASSERT(io_pad_desc != NULL);
    const DEV_ELEMENT_DESC* dqs_desc = info->get_element_by_enum(DEV_ELEMENT_DQS_LOGIC);
    INTERNAL_ASSERT(dqs_desc != NULL);
}

// The DQS group whose strobe pin lies with the DQS logic block that a multiplexer belongs to.
struct MUX_GROUP {
    // The block that the settings for the multiplexer are written to. It may differ from
    // s_dqs_index, as a strobe can clock other groups than its own.
    int32_t new_dqs_index;
    // Compared with the index of the arch group, so that of several arch groups of one type only
    // the matching one writes.
    int32_t dqs_sub_index;
};

// Goes from the multiplexer to its DQS logic container, from there to the I/O index and the pad of
// the strobe, and from the pad back to the two DQS indices. Each step that fails asserts, so a
// caller never receives -1 in either field.
MUX_GROUP locate_group(DEV_GLOBAL_ID mux_gid)
{
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const ASMIO_MODULAR_IO_PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    const DEV_GLOBAL_ID container = ASM_MODEL::s_chip_model->get_local_dqs_logic_container_gid(mux_gid);
    const int32_t io_index = model->convert_index(die.get_internal_index(container), BLOCK_DQS, BLOCK_IO);
    // An I/O index that is not valid is turned into the illegal id, so that the assertion below
    // reports it with its own text.
    const DEV_GLOBAL_ID pad_gid =
        asmio_is_index(io_index) ? die.get_global_id(DEV_ELEMENT_IO_PAD, io_index) : DEV_ILLEGAL_GLOBAL_ID;
    INTERNAL_ASSERT_TEXT(pad_gid != DEV_ILLEGAL_GLOBAL_ID,
                         "error locating DQS pin in MIO_DQS_LOCAL_DQS_BUS_SELECT archgroup");
    const DEV_PAD* pad = ASM_MODEL::s_ddb_proxy->get_pad_info()->get_pad_by_global_id(pad_gid);
    INTERNAL_ASSERT(pad != NULL);
    INTERNAL_ASSERT(pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_DQS_PAD) && pad->get_bool_data(DEV_PAD_BOOL_IS_DQS_PAD));
    // The container's index has served only to find the pad. The index that the settings use is
    // looked up afresh from the pad.
    const int32_t new_dqs_index = model->look_up_advanced_io_index(pad_gid, BLOCK_DQS);
    INTERNAL_ASSERT(new_dqs_index != -1);
    const int32_t dqs_sub_index = model->convert_index(new_dqs_index, BLOCK_DQS, BLOCK_DQS_SUB);
    INTERNAL_ASSERT_TEXT(dqs_sub_index != -1, "static_cast<SDWORD>(dqs_sub_index) != -1");
    return {new_dqs_index, dqs_sub_index};
}

// One class serves the six group types of k_writers. The type and index of the arch group are
// fixed at construction and decide which of the settings an atom's strobe leads to, while the
// tracing is the same for all of them.
class ASMIO_MIO_H5_DQS_LOCAL_DQS_BUS_SELECT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    explicit ASMIO_MIO_H5_DQS_LOCAL_DQS_BUS_SELECT(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_MIO_DQS_ARCH_GROUP(group), m_type(group->get_type()), m_arch_index(group->get_index())
    {}

    // Relies on s_dqs_index already holding the block of this atom, and writes nothing when there
    // is none. An atom then takes one of two ways: a clock divider sets its own block, and an atom
    // that makes a strobe sets the blocks that the strobe reaches.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        if (!asmio_is_index(s_dqs_index))
            return;
        const ASMIO_DQS_SITE site{atom, m_asmdb_arch_group, s_dqs_index};
        if (m_type == ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_SOURCE_SYNC_SELECT && atom->is_io_clock_divider())
            return write(s_dqs_index, select_divider_clock(atom), streams);
        if (const std::optional<DB_OUTPUT_PORT_TYPE> output = find_strobe_output(site))
            follow_strobe(site, *output, streams);
    }

private:
    // Picks the last stage of the strobe's delay path, so that a group's strobe is followed once.
    // Without T7 chains that is the DQS delay chain; with only the first it is that chain; with
    // both it is the second, and the other atoms give no output.
    static std::optional<DB_OUTPUT_PORT_TYPE> find_strobe_output(const ASMIO_DQS_SITE& site)
    {
        const bool has_t7a = site.has(ASMIO_DQS_T7A_DELAY_CHAIN);
        const bool has_t7b = site.has(ASMIO_DQS_T7B_DELAY_CHAIN);
        if (site.atom->is_dqs_delay_chain() && !has_t7a && !has_t7b)
            return DB_DQS_BUS_OUT;
        if (!site.atom->is_delay_chain())
            return std::nullopt;
        // Of two T7 chains, the second makes the strobe.
        const ASMIO_IO_USAGE_ENUM usage = site.usage();
        if ((usage == ASMIO_DQS_T7A_DELAY_CHAIN && !has_t7b) || usage == ASMIO_DQS_T7B_DELAY_CHAIN)
            return DB_DATA_OUT;
        return std::nullopt;
    }

    // 1 when the divider's output serves a source-synchronous receiver.
    static ASMIO_SETTING select_divider_clock(const CDB_ATOM_NODE* atom)
    {
        std::vector<CDB_RE_NODE*> feeders, atom_feeders;
        ASMIO_MODULAR_IO_PIN_MODEL::find_res_from_output(atom, DB_DIVIDED_CLOCK_OUT, 0, feeders, atom_feeders);
        // A divided clock that reaches no routing element leaves the setting undecided.
        if (feeders.empty())
            return std::nullopt;
        DEV_ELEMENT_ENUM block = DEV_ELEMENT_INVALID;
        std::string direction, name;
        uint32_t index = 0;
        // Only the first element found is named, so it alone decides the setting.
        asmcc_get_blc_re_string_name(feeders.front(), block, direction, name, index);
        // Any other name gives no setting at all, which is not the same as writing 0.
        return name == "REC_SS_CLK" ? ASMIO_SETTING(1) : std::nullopt;
    }

    void follow_strobe(const ASMIO_DQS_SITE& site, DB_OUTPUT_PORT_TYPE output, ASMDB_SETTING_STREAMS& streams) const
    {
        require_bus_elements();
        // The result carries the bus, the multiplexers that it reaches and the mode value from its
        // row of k_buses. No result means that the strobe does not get onto a local bus, and
        // nothing is written.
        const auto bus = asmio_trace_strobe(site.atom, output, k_asmio_steps_to_local_bus, k_buses);
        if (!bus)
            return;
        // The two steps divide the multiplexers between them: this call handles those that the die
        // connects but the netlist does not show, and the loop handles those that the trace found.
        asm_do_dqs_bus_hack(bus->node, streams, bus->mode);
        for (const CDB_RE_NODE* mux : bus->muxes)
            select_for_mux(site, *bus, mux, streams);
    }

    void select_for_mux(const ASMIO_DQS_SITE& site, const ASMIO_STROBE_BUS& bus, const CDB_RE_NODE* mux,
                        ASMDB_SETTING_STREAMS& streams) const
    {
        // The group is located before the type is looked at, so the assertions of locate_group
        // apply to every multiplexer, even where no setting follows.
        const MUX_GROUP target = locate_group(mux->get_global_id());
        // This is asked of the group that makes the strobe, whereas the settings below go to the
        // group that receives it.
        const bool has_enable_ctrl = site.has(ASMIO_DQS_ENABLE_CTRL);
        switch (m_type) {
        case ASMDB_AT_MIO_DQS_ENABLE_BUS_SELECT:
            if (has_enable_ctrl)
                write(target.new_dqs_index, 1, streams);
            break;
        // The mode values are those of k_buses, so the X16 case is the one that an x8 bus selects.
        // There only the strobe's own group gets 1: a strobe of block 4 that reaches blocks 4 and
        // 5 writes 1 to block 4 and 0 to block 5. In X4 mode each reached block gets 1, and the
        // other modes write nothing.
        case ASMDB_AT_MIO_DQS_ENABLE_X16_BUS_SELECT:
            if (has_enable_ctrl && bus.mode == ASM_DDR_DQS_BUS_MODE_X4)
                write(target.new_dqs_index, 1, streams);
            else if (has_enable_ctrl && bus.mode == ASM_DDR_DQS_BUS_MODE_X16)
                write(target.new_dqs_index, target.new_dqs_index == s_dqs_index, streams);
            break;
        case ASMDB_AT_MIO_DQS_NDQS_BUS_SELECT: select_strobe_polarity(target, bus, mux, streams); break;
        case ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_A2_SELECT:
        case ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_B2_SELECT:
            // The A2 select takes the plain buses and the B2 select the NDQS ones. For an NDQS bus
            // the comparison is true only in a B2 group; in an A2 group it compares true with
            // false and nothing is written.
            if (bus.is_ndqs == (m_type == ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_B2_SELECT) &&
                m_arch_index == target.dqs_sub_index)
                write(target.new_dqs_index, bus.mode, streams);
            break;
        default: break; // the divider's select writes nothing here
        }
    }

    // Writes 1 for an NDQS bus and 0 for a DQS bus, but only when the multiplexer feeds the DQS
    // logic. One that feeds nothing but clock lines leaves the setting alone.
    void select_strobe_polarity(const MUX_GROUP& target, const ASMIO_STROBE_BUS& bus, const CDB_RE_NODE* mux,
                                ASMDB_SETTING_STREAMS& streams) const
    {
        for (const CDB_RE_NODE* reader : asmio_get_fanout_nodes(mux->get_single_oterm())) {
            const CDB_RE_TYPE type = reader->get_re_type();
            if (type == CDB_RE_DQS_CLOCK_LINE_ENUM || type == CDB_RE_NDQS_CLOCK_LINE_ENUM)
                continue;
            INTERNAL_ASSERT_TEXT(type == CDB_RE_DQS_LOGIC_RE_ENUM, "unknown fanout of DQSMUX");
            DEV_ELEMENT_ENUM dqsbus_block = DEV_ELEMENT_INVALID;
            std::string direction, dqsbus_name;
            uint32_t index = 0;
            asmcc_get_blc_re_string_name(reader, dqsbus_block, direction, dqsbus_name, index);
            INTERNAL_ASSERT(dqsbus_block == DEV_ELEMENT_DQS_LOGIC);
            // The port name is checked but does not choose the value, which comes from the bus: a
            // DQS bus that enters at NDQS_BUS still writes 0.
            INTERNAL_ASSERT((dqsbus_name == "DQS_BUS") || (dqsbus_name == "NDQS_BUS"));
            if (m_arch_index == target.dqs_sub_index)
                write(target.new_dqs_index, bus.is_ndqs, streams);
        }
    }

    // Adds the settings of the multiplexers that the bus must feed but the routing does not reach.
    void asm_do_dqs_bus_hack(const CDB_RE_NODE* src_re_node, ASMDB_SETTING_STREAMS& streams, uint32_t bus_mode) const
    {
        if (!device_needs_dqs_bus_repair() || !cfg_is_on("asm_do_dqs_bus_hack", true))
            return;
        const DDKN_ROUTE_INFO& route_info = get_route_info();
        const DEV_GLOBAL_ID bus_gid = src_re_node->get_global_id();
        const auto* row =
            std::ranges::find(k_mux_fanouts, get_element_kind(bus_gid), &std::pair<DEV_ELEMENT_ENUM, size_t>::first);
        // A bus of a kind without a row has no expected count to compare with, so it is left as it
        // is.
        if (row == std::end(k_mux_fanouts))
            return;
        const size_t expcected_mux_fanout = row->second;
        asmio_debug_print("asm_do_dqs_bus_hack: found usage of node %s\n", format_route_element_name(bus_gid).c_str());

        const std::set<DEV_GLOBAL_ID> found_fanout_gid_vec = find_routed_muxes(src_re_node);
        // Only a bus that is partly connected is completed. One that reaches no multiplexer at all
        // is taken as not in use for them.
        if (found_fanout_gid_vec.empty()) {
            asmio_debug_print("\tasm_do_dqs_bus_hack: node had no BUS_MUX fanout, continuing\n");
            return;
        }
        if (found_fanout_gid_vec.size() == expcected_mux_fanout) {
            asmio_debug_print("\tasm_do_dqs_bus_hack: node correctly had %d BUS_MUX fanout, continuing\n",
                              static_cast<int>(expcected_mux_fanout));
            return;
        }
        // From here on at least one multiplexer is missing. A bus with more of them than its row
        // allows would contradict the table.
        INTERNAL_ASSERT(found_fanout_gid_vec.size() < expcected_mux_fanout);

        const DDKN_ROUTE_ELEMENT* bus = route_info.get_route_element(bus_gid);
        INTERNAL_ASSERT(bus != NULL);
        size_t num_already_used_fanout_found = 0;
        size_t num_new_fanout_set = 0;
        // The edges before the first purely redundant one are enough, although the accessor can
        // also deliver those after it.
        for (int edge = 0; edge < route_info.get_first_purely_redundant_edge(bus_gid); ++edge) {
            const DEV_GLOBAL_ID fanout = route_info.get_fanout_incl_purely_redundant_edges(bus_gid, edge);
            if (get_element_kind(fanout) != DEV_ELEMENT_DQS_BUS_MUX)
                continue;
            // Multiplexers in the netlist are only counted, because their settings come from
            // select_for_mux.
            if (found_fanout_gid_vec.contains(fanout)) {
                ++num_already_used_fanout_found;
                continue;
            }
            // Counted before select_bus_mux_setting decides whether this arch group writes
            // anything, so the sums below come out the same for every group type.
            ++num_new_fanout_set;
            asmio_debug_print("\tasm_do_dqs_bus_hack: adding connection to node %s\n",
                              format_route_element_name(fanout).c_str());
            select_bus_mux_setting(fanout, streams, bus_mode);
        }
        // The first check proves that each routed multiplexer was met among the die's edges, the
        // second that the die offers exactly the expected number. An X36 bus with 6 routed
        // multiplexers must gain 2 to make 8.
        INTERNAL_ASSERT(num_already_used_fanout_found == found_fanout_gid_vec.size());
        INTERNAL_ASSERT(num_already_used_fanout_found + num_new_fanout_set == expcected_mux_fanout);
    }

    // Collects a set, so a multiplexer that is reached twice counts once and the size can be
    // compared with the expected fan-out. The bus itself must be a routing element, not a source
    // or destination.
    static std::set<DEV_GLOBAL_ID> find_routed_muxes(const CDB_RE_NODE* src_re_node)
    {
        INTERNAL_ASSERT(!src_re_node->is_src_or_dest());
        const CDB_RE_OBJECT* src_re_oterm = src_re_node->get_single_oterm();
        INTERNAL_ASSERT(src_re_oterm != 0);
        std::set<DEV_GLOBAL_ID> muxes;
        for (const CDB_RE_OBJECT* dest_re_iterm : src_re_oterm->fanouts()) {
            INTERNAL_ASSERT(dest_re_iterm != 0);
            const CDB_RE_NODE* dest_re_node = dest_re_iterm->get_my_node();
            INTERNAL_ASSERT(dest_re_node != 0);
            // The test for a source or destination comes first, so the global id is asked only of
            // routing elements.
            if (dest_re_node->is_src_or_dest() ||
                get_element_kind(dest_re_node->get_global_id()) != DEV_ELEMENT_DQS_BUS_MUX)
                continue;
            muxes.insert(dest_re_node->get_global_id());
            asmio_debug_print("\tasm_do_dqs_bus_hack: node already had fanout %s\n",
                              format_route_element_name(dest_re_node->get_global_id()).c_str());
        }
        return muxes;
    }

    // The counterpart of select_for_mux for a multiplexer that has no netlist node. It adds only
    // the bus mode, and only in an A2 select whose index fits; the enable, polarity and B2
    // settings are not touched.
    void select_bus_mux_setting(DEV_GLOBAL_ID mux_gid, ASMDB_SETTING_STREAMS& streams, uint32_t bus_mode) const
    {
        require_bus_elements();
        const MUX_GROUP target = locate_group(mux_gid);
        if (m_type != ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_A2_SELECT) {
            asmio_debug_print("\t\tasm_do_dqs_bus_hack: nothing added:  wrong arch_type\n");
        } else if (m_arch_index != target.dqs_sub_index) {
            asmio_debug_print("\t\tasm_do_dqs_bus_hack: nothing added:  wrong arch_index\n");
        } else {
            write(target.new_dqs_index, bus_mode, streams);
            asmio_debug_print("\t\tasm_do_dqs_bus_hack: added the bit settings\n");
        }
    }

    ASMDB_ARCH_GROUP_TYPE m_type;
    int32_t m_arch_index;
};

// A type added to this row also needs a case in select_for_mux, because the default there writes
// nothing.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_H5_DQS_LOCAL_DQS_BUS_SELECT",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_A2_SELECT, ASMDB_AT_MIO_DQS_LOCAL_DQS_BUS_B2_SELECT,
      ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_SOURCE_SYNC_SELECT, ASMDB_AT_MIO_DQS_ENABLE_BUS_SELECT,
      ASMDB_AT_MIO_DQS_ENABLE_X16_BUS_SELECT, ASMDB_AT_MIO_DQS_NDQS_BUS_SELECT},
     asmio_new<ASMIO_MIO_H5_DQS_LOCAL_DQS_BUS_SELECT>()},
};

} // namespace
