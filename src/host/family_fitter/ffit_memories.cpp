#include "host/family_fitter/ffit_memories.h"

#include "host/place_route/pnr_ram_pins.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/toolbox/cut_ram_util.h"

#include <algorithm>
#include <bit>

namespace {

// The address pins of a block select a row first, then a word of the row; the row pins come first.
struct BLOCK_SHAPE {
    int row_pins;
    int address_pins;
    int data_lines;
};

struct PORT_ROW {
    CDB_RAM_PORT_ENUM port;
    DB_INPUT_PORT_TYPE address;
    CGA_INT_VEC_DATA_ENUM address_pins;
    DB_INPUT_PORT_TYPE data;
    CGA_INT_VEC_DATA_ENUM data_pins;
};

constexpr PORT_ROW k_ports[] = {
    {CDB_RAM_PORT_A, DB_PORT_A_ADDRESS, CGA_INT_VEC_PORT_A_ADDRESS_PINS, DB_PORT_A_DATA_IN,
     CGA_INT_VEC_PORT_A_DATA_IN_PINS},
    {CDB_RAM_PORT_B, DB_PORT_B_ADDRESS, CGA_INT_VEC_PORT_B_ADDRESS_PINS, DB_PORT_B_DATA_IN,
     CGA_INT_VEC_PORT_B_DATA_IN_PINS},
};

constexpr CDB_RAM_FLAG_ENUM k_wide_widths[] = {CDB_RAM_BY32, CDB_RAM_BY36, CDB_RAM_BY40};
constexpr CDB_RAM_FLAG_ENUM k_widths[] = {CDB_RAM_BY1,  CDB_RAM_BY2,  CDB_RAM_BY4,  CDB_RAM_BY5,  CDB_RAM_BY8,
                                          CDB_RAM_BY9,  CDB_RAM_BY10, CDB_RAM_BY16, CDB_RAM_BY18, CDB_RAM_BY20,
                                          CDB_RAM_BY32, CDB_RAM_BY36, CDB_RAM_BY40, CDB_RAM_BY72, CDB_RAM_BY144};

std::optional<BLOCK_SHAPE> shape_of(const DEV_DEVICE& device, const CDB_ATOM_NODE* ram)
{
    const CDB_RAM_BLOCK_TYPE_ENUM type = CUT_RAM_UTIL::get_target_block_type(ram);
    if (type == CDB_RAM_BLOCK_TYPE_AUTO)
        return std::nullopt; // no part has been chosen for it
    const DEV_ELEMENT_DESC* block = device.get_basic_info()->get_element_by_enum(cdb_get_ram_element(type));
    if (!block || !block->is_valid_int_enum(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS))
        return std::nullopt;
    const int data_lines = block->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_DATA_WIDTH);
    const int rows = block->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS) / data_lines;
    return BLOCK_SHAPE{static_cast<int>(std::bit_width(static_cast<unsigned>(rows))) - 1,
                       block->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_ADDRESS_WIDTH), data_lines};
}

// The pins that select a word of the row, in a width without or with parity bits: 0 for 1, 3 for 8 or 9.
int word_select_pins(unsigned mode_width)
{
    return static_cast<int>(std::bit_width(mode_width)) - 1;
}

bool has_address(const CDB_ATOM_NODE* ram, DB_INPUT_PORT_TYPE port)
{
    return ram->get_any_input_term_at_type(port) != nullptr;
}

// Keeps the pins that the netlist gives, and continues with those of the rule that are still free. The address bits
// beyond the memory's are tied to ground, so that the memory lies at the start of the block.
void assign_address_pins(CDB_ATOM_NODE* ram, const PORT_ROW& port, const BLOCK_SHAPE& shape)
{
    const unsigned mode_width = CUT_RAM_UTIL::get_data_width_mode(ram, port.port);
    if (mode_width == 0 || !has_address(ram, port.address))
        return;
    const int skipped = word_select_pins(mode_width);
    const int full_width = shape.address_pins - skipped;

    std::vector<int> pins = ram->get_or(port.address_pins, {});
    for (int pin = 0; std::ssize(pins) < full_width && pin < shape.address_pins; ++pin) {
        const bool selects_word = pin >= shape.row_pins && pin < shape.row_pins + skipped;
        if (!selects_word && !std::ranges::count(pins, pin))
            pins.push_back(pin);
    }
    for (int bit = static_cast<int>(CUT_RAM_UTIL::get_address_width(ram, port.port)); bit < full_width; ++bit)
        if (!ram->get_input_term_by_type(port.address, bit))
            ram->create_input_term(port.address, bit)->set_gnd();
    ram->set(port.address_pins, std::move(pins));
}

// The ports of a memory of two widths reach the same cells. A word of the narrow port is a part of a word of the wide
// one: its low address bits take the pins that choose the part, which the wide port leaves out, and its other bits
// the wide port's pins in their order.
void line_up_narrow_port(CDB_ATOM_NODE* ram, const BLOCK_SHAPE& shape, bool has_netlist_pins[2])
{
    if (CUT_RAM_UTIL::get_data_width(ram, CDB_RAM_PORT_A) == CUT_RAM_UTIL::get_data_width(ram, CDB_RAM_PORT_B))
        return;
    const unsigned width_a = CUT_RAM_UTIL::get_data_width_mode(ram, CDB_RAM_PORT_A);
    const unsigned width_b = CUT_RAM_UTIL::get_data_width_mode(ram, CDB_RAM_PORT_B);
    if (width_a == 0 || width_b == 0 || width_a == width_b || !has_address(ram, DB_PORT_B_ADDRESS))
        return;
    const bool is_a_narrow = width_a < width_b;
    const PORT_ROW& narrow = k_ports[is_a_narrow ? 0 : 1];
    const PORT_ROW& wide = k_ports[is_a_narrow ? 1 : 0];
    if (has_netlist_pins[is_a_narrow ? 0 : 1])
        return;
    std::vector<int> pins;
    const int first_pin = shape.row_pins + word_select_pins(std::min(width_a, width_b));
    for (int pin = first_pin; pin < shape.row_pins + word_select_pins(std::max(width_a, width_b)); ++pin)
        pins.push_back(pin);
    for (const int pin : ram->get_or(wide.address_pins, {}))
        pins.push_back(pin);
    ram->set(narrow.address_pins, std::move(pins));
}

void assign_data_pins(CDB_ATOM_NODE* ram, const PORT_ROW& port, const BLOCK_SHAPE& shape)
{
    if (ram->parameters().find(port.data_pins) || !ram->get_any_input_term_at_type(port.data))
        return;
    const CDB_RAM_MODE mode = CUT_RAM_UTIL::get_ram_mode(ram, port.port);
    std::vector<int> pins;
    for (const CDB_ATOM_ITERM* input : ram->iterms()) {
        if (!input->is_used_as(port.data) || !input->is_connected())
            continue;
        const int bit = input->get_literal_index();
        pins.resize(std::max<std::size_t>(pins.size(), bit + 1), -1);
        pins[bit] = pnr_ram_data_pin(bit, mode, shape.data_lines);
    }
    ram->set(port.data_pins, std::move(pins));
}

// A port of the medium block is at most half as wide as the block. A wider single-port memory or ROM therefore writes
// through port A and reads through port B, which takes over port A's width and, for a RAM, its addresses.
void build_wide_single_port_as_dual_port(CDB_ATOM_NODE* ram)
{
    const CDB_RAM_MODE mode = CUT_RAM_UTIL::get_ram_mode(ram, CDB_RAM_PORT_A);
    const bool is_single_port = mode.test(CDB_RAM_SINGLE_PORT) || mode.test(CDB_RAM_ROM);
    if (!is_single_port || std::ranges::none_of(k_wide_widths, [&](auto width) { return mode.test(width); }))
        return;

    CDB_RAM_MODE built_as_dual_port;
    built_as_dual_port.set(CDB_RAM_SINGLE_PORT_IMPLEMENTED_IN_SIMPLE_DUAL_PORT);
    CUT_RAM_UTIL::set_ram_mode(ram, CDB_RAM_PORT_A, built_as_dual_port);

    CDB_RAM_MODE width;
    for (const CDB_RAM_FLAG_ENUM flag : k_widths)
        width.set(flag, mode.test(flag));
    CUT_RAM_UTIL::set_ram_mode(ram, CDB_RAM_PORT_B, width);
    if (mode.test(CDB_RAM_ROM))
        return;
    // A ROM's port B reads port A's address inputs; that of a RAM has inputs of its own.
    ram->set(CGA_UINT_PORT_B_DATA_WIDTH, CUT_RAM_UTIL::get_data_width(ram, CDB_RAM_PORT_A));
    ram->set(CGA_UINT_PORT_B_DATA_WIDTH_MODE, CUT_RAM_UTIL::get_data_width_mode(ram, CDB_RAM_PORT_A));
    ram->set(CGA_UINT_PORT_B_ADDRESS_WIDTH, CUT_RAM_UTIL::get_address_width(ram, CDB_RAM_PORT_A));
    std::vector<const CDB_ATOM_ITERM*> addresses;
    for (const CDB_ATOM_ITERM* input : ram->iterms())
        if (input->is_used_as(DB_PORT_A_ADDRESS))
            addresses.push_back(input);
    for (const CDB_ATOM_ITERM* address : addresses)
        ram->create_input_term(DB_PORT_B_ADDRESS, address->get_literal_index())->connect_like(*address);
    if (const auto pins = ram->get(CGA_INT_VEC_PORT_A_ADDRESS_PINS))
        ram->set(CGA_INT_VEC_PORT_B_ADDRESS_PINS, *pins);
}

} // namespace

void ffit_prepare_memories(const DEV_DEVICE& device, CDB_ATOM_NETLIST& netlist)
{
    for (CDB_ATOM_NODE* ram : netlist.nodes()) {
        if (!ram->is_ram() || ram->is_lutram())
            continue;
        const std::optional<BLOCK_SHAPE> shape = shape_of(device, ram);
        if (!shape)
            continue;
        bool has_netlist_pins[2] = {};
        for (int port = 0; port < 2; ++port) {
            has_netlist_pins[port] = ram->parameters().find(k_ports[port].address_pins) != nullptr;
            assign_address_pins(ram, k_ports[port], *shape);
            assign_data_pins(ram, k_ports[port], *shape);
        }
        line_up_narrow_port(ram, *shape, has_netlist_pins);
        if (CUT_RAM_UTIL::get_target_block_type(ram) == CDB_RAM_BLOCK_TYPE_MEDIUM)
            build_wide_single_port_as_dual_port(ram);
    }
}
