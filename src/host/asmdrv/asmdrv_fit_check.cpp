#include "host/asmdrv/asmdrv_fit_check.h"

#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

namespace {

std::optional<std::string> find_placement_fault(const DEV_DIE_INFO& die, const CDB_ATOM_NETLIST& netlist)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (!atom->is_placed())
            continue;
        const DEV_GLOBAL_ID gid = atom->get_location_index();
        if (!die.is_valid_global_id(gid) || die.get_element_enum(gid) != atom->get_location_element())
            return fmt::format("atom \"{}\" stands on element {}, which the part does not have",
                               atom->get_string_hpath(), gid);
    }
    return std::nullopt;
}

// The fitter gives a pin only a standard that its pad supports; the I/O plug-ins look the standard up there.
std::optional<std::string> find_io_standard_fault(const DEV_PAD_INFO& pads, const CDB_ATOM_NETLIST& netlist)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        const std::optional standard = atom->get(CGA_ENUM_IO_STANDARD);
        const DEV_PAD* pad =
            standard && atom->is_placed() ? pads.get_pad_by_global_id(atom->get_location_index()) : nullptr;
        if (pad && !pad->get_io_standard_desc_by_enum(static_cast<DEV_IO_STANDARD_ENUM>(*standard)))
            return fmt::format("atom \"{}\" has I/O standard {}, which its pad does not support",
                               atom->get_string_hpath(), *standard);
    }
    return std::nullopt;
}

// An element whose kind reaches everything in its block has no edges to what it drives there.
bool may_drive(const DEV_DIE_INFO& die, DEV_GLOBAL_ID driver, DEV_GLOBAL_ID gid)
{
    const DEV_ELEMENT_DESC* kind = die.get_element_desc(driver);
    return (kind && kind->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS)) ||
           std::ranges::count(die.get_fanouts(driver), gid) > 0;
}

std::optional<std::string> find_routing_fault(const DEV_DIE_INFO& die, const CDB_RE_NETLIST& routing)
{
    std::unordered_map<DEV_GLOBAL_ID, DEV_GLOBAL_ID> driver_of;
    for (const CDB_RE_NODE* node : routing.nodes()) {
        if (!node->is_routing_resource())
            continue;
        const DEV_GLOBAL_ID gid = node->get_global_id();
        if (gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        const DEV_ELEMENT_DESC* kind = die.is_valid_global_id(gid) ? die.get_element_desc(gid) : nullptr;
        if (!kind || kind->get_int_data_or(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, -1) != node->get_re_type())
            return fmt::format("the routing uses element {} as a {}, which the part does not have", gid,
                               node->get_string_type_name());
        // The driver is a routing element or the site of an atom; an atom that is not placed drives nothing yet.
        const CDB_RE_NODE* source = node->get_source_node();
        const DEV_GLOBAL_ID driver = source ? source->get_global_id() : DEV_ILLEGAL_GLOBAL_ID;
        if (driver == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        if (!die.is_valid_global_id(driver) || !may_drive(die, driver, gid))
            return fmt::format("routing element {} is driven by element {}, which cannot drive it",
                               die.get_location_name(gid), driver);
        if (driver_of.try_emplace(gid, driver).first->second != driver)
            return fmt::format("routing element {} has two drivers", die.get_location_name(gid));
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> asmdrv_find_fit_fault(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip,
                                                 const DEV_PAD_INFO* pads)
{
    if (const CDB_ATOM_NETLIST* netlist = chip.get_atom_netlist()) {
        if (std::optional<std::string> fault = find_placement_fault(die, *netlist))
            return fault;
        if (pads)
            if (std::optional<std::string> fault = find_io_standard_fault(*pads, *netlist))
                return fault;
    }
    if (const CDB_RE_NETLIST* routing = chip.get_re_netlist())
        return find_routing_fault(die, *routing);
    return std::nullopt;
}
