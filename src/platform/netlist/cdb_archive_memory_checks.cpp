// The checks of the memories' parameters that a netlist's database must keep sound as it is read.
#include "platform/netlist/cdb_archive_memory_checks.h"

#include "platform/persist/pdb_segment.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <variant>
#include <vector>

namespace {

// The slices that the file gives an atom, port by port; a type's defaults hold none. Most atoms are no memory and
// store a few other parameters, so one look at each of those passes them, where a search for each port would cost
// a lookup in the atom's parameters and then in its type's defaults.
std::vector<std::pair<CDB_RAM_PORT_ENUM, const std::vector<CDB_RAM_SLICE_INFO>*>>
stored_slices(const CGA_PARAMETERS::ENTRIES& stored)
{
    std::vector<std::pair<CDB_RAM_PORT_ENUM, const std::vector<CDB_RAM_SLICE_INFO>*>> ports;
    for (const CGA_PARAMETERS::ENTRY& entry : stored)
        if (entry.key.kind == CGA_TRAITS<CDB_RAM_PORT_ENUM>::kind)
            if (const auto* slices = std::get_if<std::vector<CDB_RAM_SLICE_INFO>>(&entry.value))
                ports.emplace_back(static_cast<CDB_RAM_PORT_ENUM>(entry.key.id), slices);
    return ports;
}

// The parameters of a memory's ports that the file must keep sound.
struct MEMORY_PORT {
    CDB_RAM_PORT_ENUM port;
    CGA_UINT_DATA_ENUM first_address, last_address, data_width;
    CGA_INT_VEC_DATA_ENUM address_pins;
};
constexpr MEMORY_PORT k_memory_ports[] = {
    {CDB_RAM_PORT_A, CGA_UINT_FIRST_ADDRESS, CGA_UINT_LAST_ADDRESS, CGA_UINT_DATA_WIDTH,
     CGA_INT_VEC_PORT_A_ADDRESS_PINS},
    {CDB_RAM_PORT_B, CGA_UINT_PORT_B_FIRST_ADDRESS, CGA_UINT_PORT_B_LAST_ADDRESS, CGA_UINT_PORT_B_DATA_WIDTH,
     CGA_INT_VEC_PORT_B_ADDRESS_PINS},
};

// A parameter that cdb_check_memory_ports() reads.
bool is_checked_memory_parameter(CGA_KEY key)
{
    const auto is_of_port = [&](const MEMORY_PORT& port) {
        return key == cga_key(port.first_address) || key == cga_key(port.last_address) ||
               key == cga_key(port.data_width) || key == cga_key(port.address_pins);
    };
    return key == cga_key(CGA_ENUM_RAM_CONTENT_VIEW) || key == cga_key(CGA_BITVEC_RAM_CONTENT) ||
           std::ranges::any_of(k_memory_ports, is_of_port);
}

} // namespace

void cdb_check_logical_memories(std::span<const CGA_PARAMETERS::ENTRIES* const> memories)
{
    using SHAPE = std::pair<std::uint32_t, std::uint32_t>;
    std::map<std::pair<HDB_NAME_ID, CDB_RAM_PORT_ENUM>, SHAPE> shapes;
    std::map<HDB_NAME_ID, std::uint64_t> bits;
    for (const CGA_PARAMETERS::ENTRIES* stored : memories)
        for (const auto& [port, slices] : stored_slices(*stored))
            for (const CDB_RAM_SLICE_INFO& slice : *slices) {
                const SHAPE shape(slice.logical_depth, slice.logical_width);
                const std::uint64_t size = std::uint64_t{shape.first} * shape.second;
                pdb_require(shapes.try_emplace({slice.logical_name_id, port}, shape).first->second == shape &&
                                bits.try_emplace(slice.logical_name_id, size).first->second == size,
                            "the slices of a logical memory differ in its size");
            }
}

bool cdb_stores_memory_parameters(const CGA_PARAMETERS::ENTRIES& stored)
{
    return std::ranges::any_of(stored, [](const CGA_PARAMETERS::ENTRY& entry) {
        return entry.key.kind == CGA_TRAITS<CDB_RAM_PORT_ENUM>::kind || is_checked_memory_parameter(entry.key);
    });
}

void cdb_check_memory_ports(const CDB_ATOM_NODE& atom, const CGA_PARAMETERS::ENTRIES& stored)
{
    constexpr int k_address_pins = 32;
    // An atom that stores none of the parameters read here takes them from its type's defaults, which are no part
    // of the file. Most atoms are no memory, and are passed by one look at their own few parameters.
    if (std::ranges::none_of(stored,
                             [](const CGA_PARAMETERS::ENTRY& entry) { return is_checked_memory_parameter(entry.key); }))
        return;
    const CGA_PARAMETERS& parameters = atom.parameters();
    const auto view = static_cast<CDB_RAM_PORT_ENUM>(parameters.get_or(CGA_ENUM_RAM_CONTENT_VIEW, CDB_RAM_PORT_A));
    // In the words of the reader's check of every enumerated field.
    if (view < CDB_RAM_PORT_A || view > CDB_RAM_PORT_B)
        pdb_fail(fmt::format("the port of a memory's contents has no value {}", static_cast<int>(view)).c_str());
    const ZTL_BOOL_VECTOR* content = parameters.find(CGA_BITVEC_RAM_CONTENT);
    for (const MEMORY_PORT& port : k_memory_ports) {
        const std::uint32_t first = parameters.get_or(port.first_address, 0);
        const std::uint32_t last = parameters.get_or(port.last_address, 0);
        pdb_require(first <= last, "a memory's port has its first word after its last");
        if (const std::vector<int>* pins = parameters.find(port.address_pins))
            pdb_require(std::ranges::all_of(*pins, [](int pin) { return pin >= 0 && pin < k_address_pins; }),
                        "a memory's address bit is on no pin of an address");
        if (port.port == view && content && !content->empty())
            pdb_require(content->size() >= (std::uint64_t{last} - first + 1) * parameters.get_or(port.data_width, 0),
                        "a memory's contents lack bits of its words");
    }
}
