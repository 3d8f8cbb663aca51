// Names the clock line that carries a signal, by walking its route backwards to the first node that is one.
#include "comp/rpt/rpt_clock_regions.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/report/rdb_texts.h"

namespace {

// Nothing for a node that is no clock line.
using LINE_NAME = std::optional<std::string>;

std::string numbered(const char* prefix, int glb_clk_num)
{
    INTERNAL_ASSERT(glb_clk_num > -1);
    return prefix + std::to_string(glb_clk_num);
}

// Null for a buffer that drives none of the core's networks.
const char* get_network_prefix(int buffer_subtype)
{
    switch (buffer_subtype) {
    case DEV_PHYS_IMPL_GLOBAL_CLKBUF:
    case DEV_PHYS_IMPL_SIDE_GLOBAL_CLKBUF:
    case DEV_PHYS_IMPL_CORNER_GLOBAL_CLKBUF:
    case DEV_PHYS_IMPL_TOP_GLOBAL_CLKBUF:
    case DEV_PHYS_IMPL_BOTTOM_GLOBAL_CLKBUF: return RDB_GLOBAL_CLOCK;
    case DEV_PHYS_IMPL_REGIONAL_CLKBUF:
    case DEV_PHYS_IMPL_DUAL_REGIONAL_CLKBUF:
    case DEV_PHYS_IMPL_TOP_REGIONAL_CLKBUF:
    case DEV_PHYS_IMPL_BOTTOM_REGIONAL_CLKBUF: return RDB_LOCAL_CLOCK;
    case DEV_PHYS_IMPL_PERIPHERY_CLKBUF: return RDB_PERIPHERY_CLOCK;
    default: return nullptr;
    }
}

// The buffer gives the number, and the node the kind of network.
LINE_NAME name_by_clock_buffer(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid, int line)
{
    if (line < 0)
        return RDB_NONE;
    switch (die.get_element_enum(gid)) {
    case DEV_ELEMENT_FAST_CLOCK: return numbered(RDB_FAST_CLOCK, line);
    case DEV_ELEMENT_GLOBAL_CLOCK: return numbered(RDB_GLOBAL_CLOCK, line);
    case DEV_ELEMENT_LOCAL_CLOCK:
    case DEV_ELEMENT_REGIONAL_CLOCK_WIRE: return numbered(RDB_LOCAL_CLOCK, line);
    case DEV_ELEMENT_CLKBUF: {
        const char* prefix = get_network_prefix(die.get_int_data(gid, DEV_DIE_INFO_INT_SUBTYPE));
        return prefix ? numbered(prefix, line) : RDB_NONE;
    }
    default: return std::nullopt;
    }
}

LINE_NAME name_by_routing_type(const CDB_RE_NODE& node)
{
    if (node.get_re_type() != CDB_RE_CL_GLOBAL_CLOCK_ENUM && node.get_re_type() != CDB_RE_CL_GLOBAL_CLOCK_BRANCH_ENUM)
        return std::nullopt;
    if (node.get_index() >= 0)
        return numbered(RDB_GLOBAL_CLOCK, node.get_index());
    INTERNAL_ASSERT_TEXT(cfg_is_on("halvern_castline_allow_no_globals_file"), "Unable to identify clock signal index");
    return std::string(RDB_GLOBAL_CLOCK) + "??";
}

LINE_NAME name_by_location(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    const DEV_LOCATION location = die.get_location(gid);
    switch (die.get_element_enum(gid)) {
    case DEV_ELEMENT_GLOBAL_CLOCK: return numbered(RDB_GLOBAL_CLOCK, location[DEV_LOCATION_INDEX]);
    case DEV_ELEMENT_LOCAL_CLOCK: {
        // Regional lines are numbered over the whole die, in its order unless it gives them numbers.
        int line = die.get_internal_index(gid);
        die.get_int_data(gid, DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER, &line);
        return numbered(RDB_LOCAL_CLOCK, line);
    }
    case DEV_ELEMENT_FAST_CLOCK:
        return fmt::format("{}_{}", numbered(RDB_FAST_CLOCK, location[DEV_LOCATION_INDEX]),
                           rpt_find_dkn_clock_region(location[DEV_LOCATION_X], location[DEV_LOCATION_Y]));
    default: return std::nullopt;
    }
}

} // namespace

std::string RPT_COLLECTOR::get_global_line_name(const CDB_ATOM_ITERM* iterm) const
{
    INTERNAL_ASSERT(iterm->get_source() != NULL);
    const CDB_ATOM_NODE* source = iterm->get_source_node();
    if (!source->is_placed())
        return RDB_TCO_NOT_AVAILABLE;

    const DEV_DIE_INFO& die = *m_dev_device->get_die_info();
    // The source decides how the nodes of the route are named, so what it gives is found once rather than at every
    // node: a clock reaches thousands of loads, each through several nodes.
    const bool by_clock_buffer = source->is_clkbuf();
    const bool by_routing_type = !by_clock_buffer && is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_TYPED_GLOBAL_LINES);
    std::optional<int> buffer_line;
    const auto name_of = [&](const CDB_RE_NODE& node) {
        if (!by_clock_buffer)
            return by_routing_type ? name_by_routing_type(node) : name_by_location(die, node.get_global_id());
        if (!buffer_line) {
            buffer_line = get_clock_buffer_index(source->get_id());
            if (*buffer_line < 0)
                buffer_line = die.get_int_data(source->get_location_index(), DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER);
        }
        return name_by_clock_buffer(die, node.get_global_id(), *buffer_line);
    };

    const CDB_RE_OBJECT* routed_input = iterm->get_equivalent_re_iterm();
    for (const CDB_RE_NODE* node = routed_input ? routed_input->get_source_node() : nullptr; node;
         node = node->get_source_node())
        if (LINE_NAME name = name_of(*node))
            return std::move(*name);
    return RDB_NONE;
}
