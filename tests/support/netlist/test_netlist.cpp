/*
 * Builds netlists by hand: atoms with named outputs, the connections between them, their places
 * and their routing. The makers of LUTs, registers, RAMs, multipliers and pins all rest on add(),
 * out() and connect(), and hand back atoms whose outputs feed the next call. Routing comes last,
 * because route() starts from the source that connect() gave an input. Everything is stored in the
 * databases of one action point, which is either the object's own or the caller's.
 */
#include "support/netlist/test_netlist.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_cmp_entry.h"

namespace {

const WYS_PORT* find_first_output(const CDB_ATOM_NODE* atom)
{
    const auto ports = atom->get_type_info().ports;
    const auto found = std::ranges::find(ports, WYS_PORT::OUTPUT, &WYS_PORT::direction);
    return found == ports.end() ? nullptr : &*found;
}

// Looks only at what the driver already feeds, and needs both type and global id to match. Null
// tells route() to add a new element.
CDB_RE_NODE* find_driven_element(const CDB_RE_OBJECT* driver, const TEST_HOP& hop)
{
    for (const CDB_RE_OBJECT* input : driver->fanouts()) {
        CDB_RE_NODE* node = input->get_my_node();
        if (node->is_routing_resource() && node->get_re_type() == hop.type && node->get_global_id() == hop.global_id)
            return node;
    }
    return nullptr;
}

} // namespace

TEST_NETLIST::TEST_NETLIST() : m_own_project(std::make_unique<TEST_PROJECT>()), m_cap(m_own_project->cap())
{
    CDB_CMP_ENTRY::create_db_entries(m_cap);
}

TEST_NETLIST::TEST_NETLIST(HDB_CMP_ACTION_PT_INSTANCE* cap) : m_cap(cap)
{
    // An action point that already has a chip keeps its entries, so a test can extend an existing
    // netlist.
    if (!chip())
        CDB_CMP_ENTRY::create_db_entries(m_cap);
}

CDB_CHIP_DB_ENTRY* TEST_NETLIST::chip() const
{
    return CDB_CMP_ENTRY::get_chip_entry(m_cap);
}

HDB_INSTANCE_NAME* TEST_NETLIST::name(const std::string& path) const
{
    return HDB_INSTANCE_NAME::create_name(m_cap->get_rooted_at(), path);
}

CDB_ATOM_NODE* TEST_NETLIST::find(const std::string& path) const
{
    // An unknown path gives null here, and the function then returns null, as it does for a name
    // that belongs to no atom.
    const HDB_INSTANCE_NAME* wanted = m_cap->get_rooted_at()->find_in_descendants(path);
    for (CDB_ATOM_NODE* atom : netlist()->nodes())
        if (wanted && atom->get_instance_name_id() == wanted->get_id())
            return atom;
    return nullptr;
}

CDB_ATOM_NODE* TEST_NETLIST::add(CDB_ATOM_TYPE type, const std::string& path) const
{
    CDB_ATOM_NODE* atom = netlist()->create_node(type, name(path));
    atom->set_hierarchy(CDB_CMP_ENTRY::get_db_entries(m_cap)->get_hierarchy_db_entry()->get_top_atom_hierarchy());
    return atom;
}

CDB_ATOM_OTERM* TEST_NETLIST::out(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int index) const
{
    CDB_ATOM_OTERM* output = atom->create_output_term(port, static_cast<std::uint16_t>(index));
    // An output that has a name keeps it, so asking for the same port and index again does not
    // rename it. The pin functions rely on this when they fetch a pad's output a second time.
    if (output->get_instance_name_id() != HDB_NO_NAME_ID)
        return output;
    const WYS_PORT* entry = atom->get_type_info().find_port(port);
    std::string path = atom->get_string_hpath();
    // For an atom "a", a first output one bit wide is named "a", and bit 0 of a first output eight
    // bits wide "a[0]". Any other port adds its name after a tilde, and an index above 0 is shown
    // whatever the width.
    if (!entry || entry != find_first_output(atom))
        path += "~" + output->get_wysiwyg_port_name();
    if (index > 0 || (entry && entry->width > 1))
        path += fmt::format("[{}]", index);
    output->set_instance_name(name(path));
    return output;
}

CDB_ATOM_OTERM* TEST_NETLIST::out(CDB_ATOM_NODE* atom) const
{
    const WYS_PORT* port = find_first_output(atom);
    // A type without an output port in its table falls back to DB_DATA_OUT.
    return out(atom, port ? port->get_output_type() : DB_DATA_OUT);
}

CDB_ATOM_ITERM* TEST_NETLIST::connect(CDB_ATOM_OTERM* source, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                      int index) const
{
    CDB_ATOM_ITERM* input = atom->create_input_term(port, static_cast<std::uint16_t>(index));
    // Without a source the input term is still created but stays undriven, which tie() uses before
    // it sets a constant level.
    if (source)
        input->insert_fanin(source);
    return input;
}

CDB_ATOM_ITERM* TEST_NETLIST::tie(bool level, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int index) const
{
    CDB_ATOM_ITERM* input = connect(nullptr, atom, port, index);
    input->disconnect_from_source(level ? CDB_ATOM_ITERM::VCC : CDB_ATOM_ITERM::GND);
    return input;
}

CDB_ATOM_NODE* TEST_NETLIST::lut(const std::string& path, const std::vector<CDB_ATOM_OTERM*>& inputs,
                                 std::uint64_t mask) const
{
    constexpr int small_lut_inputs = 4;
    CDB_ATOM_NODE* atom = add(CDB_ATOM_LCELL_COMB_ENUM, path);
    // Up to four inputs, the mask is taken as that of a four-input LUT, even if just two are used,
    // so the caller must give all 16 bits. From five inputs on it has the largest size.
    atom->set(CGA_LUTMASK_SUM,
              {std::ssize(inputs) > small_lut_inputs ? CDB_LUTMASK::k_max_inputs : small_lut_inputs, mask});
    // Input i goes to the port i places after DB_DATA_A, so the order of the vector has to match
    // the order of the mask's variables.
    for (int i = 0; i < std::ssize(inputs); ++i)
        connect(inputs[i], atom, static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i));
    out(atom);
    return atom;
}

CDB_ATOM_NODE* TEST_NETLIST::ff(const std::string& path, CDB_ATOM_OTERM* data, CDB_ATOM_OTERM* clock) const
{
    CDB_ATOM_NODE* atom = add(CDB_ATOM_FF_ENUM, path);
    if (data)
        connect(data, atom, DB_DATA_IN);
    if (clock)
        connect(clock, atom, DB_CLOCK);
    out(atom);
    return atom;
}

CDB_ATOM_NODE* TEST_NETLIST::clock_buffer(const std::string& path, CDB_ATOM_OTERM* source) const
{
    CDB_ATOM_NODE* atom = add(CDB_ATOM_CLKCTRL_ENUM, path);
    connect(source, atom, DB_IN_CLOCK);
    out(atom);
    return atom;
}

CDB_ATOM_NODE* TEST_NETLIST::ram(const std::string& path, int address_width, int data_width) const
{
    // An address width of 5 gives 32 words, with addresses 0 to 31. The width must stay below 32
    // for the shift to be defined.
    const std::uint32_t depth = 1u << address_width;
    const auto width = static_cast<std::uint32_t>(data_width);
    CDB_ATOM_NODE* atom = add(CDB_ATOM_RAM_ENUM, path);
    CDB_RAM_MODE mode;
    mode.set(CDB_RAM_SINGLE_PORT);
    atom->set(CGA_FLAG_PORT_A_MODE, mode);
    atom->set(CGA_UINT_ADDRESS_WIDTH, address_width);
    atom->set(CGA_UINT_DATA_WIDTH, width);
    atom->set(CGA_UINT_FIRST_ADDRESS, 0);
    atom->set(CGA_UINT_LAST_ADDRESS, depth - 1);
    std::vector<CDB_RAM_SLICE_INFO> slices;
    // Each data bit gets an output and a slice of its own; every slice covers the full depth and
    // differs only in its bit number.
    for (std::uint32_t bit = 0; bit < width; ++bit) {
        out(atom, DB_PORT_A_DATA_OUT, static_cast<int>(bit));
        slices.push_back({atom->get_instance_name_id(), depth, width, 0, depth - 1, bit, "", CDB_RAM_PORT_A});
    }
    atom->set(CDB_RAM_PORT_A, std::move(slices));
    return atom;
}

CDB_ATOM_NODE* TEST_NETLIST::multiplier(const std::string& path, int base_width) const
{
    CDB_ATOM_NODE* product = add(CDB_ATOM_MAC_MULT_ENUM, path + "_mult");
    CDB_ATOM_NODE* output = add(CDB_ATOM_MAC_OUT_ENUM, path);
    product->set(CGA_UINT_MAC_BASE_WIDTH, base_width);
    output->set(CGA_UINT_MAC_BASE_WIDTH, base_width);
    // A product is twice as wide as its factors: a base width of 9 gives 18 bits, each passed
    // through the output atom. That atom bears the plain path and is the one returned; the
    // factors' inputs are left to the caller.
    for (int bit = 0; bit < 2 * base_width; ++bit) {
        connect(out(product, DB_DATA_OUT, bit), output, DB_DATA_A, bit);
        out(output, DB_DATA_OUT, bit);
    }
    return output;
}

TEST_PIN TEST_NETLIST::add_pad(const std::string& path, CDB_ATOM_BITS_ENUM direction) const
{
    TEST_PIN pin{add(CDB_ATOM_IO_PAD_ENUM, path)};
    pin.pad->set_bit(direction);
    out(pin.pad);
    return pin;
}

void TEST_NETLIST::add_input_buffer(TEST_PIN& pin) const
{
    pin.input_buffer = add(CDB_ATOM_IO_IBUF_ENUM, pin.pad->get_string_hpath() + "~input");
    connect(out(pin.pad), pin.input_buffer, DB_BUFFER_IN);
    pin.signal = out(pin.input_buffer);
}

void TEST_NETLIST::add_output_buffer(TEST_PIN& pin, CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* enable) const
{
    pin.output_buffer = add(CDB_ATOM_IO_OBUF_ENUM, pin.pad->get_string_hpath() + "~output");
    // A null source still leaves an undriven data input on the buffer, whereas a null enable
    // creates no enable input at all.
    connect(source, pin.output_buffer, DB_OBUF_IN);
    if (enable)
        connect(enable, pin.output_buffer, DB_OUTPUT_ENABLE);
    connect(out(pin.output_buffer), pin.pad, DB_PAD_IN);
}

TEST_PIN TEST_NETLIST::input_pin(const std::string& path) const
{
    TEST_PIN pin = add_pad(path, CDB_ATOM_BITS_INPUT);
    add_input_buffer(pin);
    return pin;
}

TEST_PIN TEST_NETLIST::output_pin(const std::string& path, CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* enable) const
{
    TEST_PIN pin = add_pad(path, CDB_ATOM_BITS_OUTPUT);
    add_output_buffer(pin, source, enable);
    return pin;
}

TEST_PIN TEST_NETLIST::bidir_pin(const std::string& path, CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* enable) const
{
    // Both buffers share this pad: the input buffer reads its output, and the output buffer drives
    // its input.
    TEST_PIN pin = add_pad(path, CDB_ATOM_BITS_BIDIR);
    add_input_buffer(pin);
    add_output_buffer(pin, source, enable);
    return pin;
}

void TEST_NETLIST::place(CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM element, std::uint32_t global_id)
{
    atom->set_location(element, global_id);
}

void TEST_NETLIST::place(CDB_ATOM_NODE* atom, std::uint32_t global_id)
{
    place(atom, atom->get_default_dev_element(), global_id);
}

// Walks from the input's source along the hops and returns one element per hop. Elements already
// driven from the same point are reused, so routes with a common start branch where they part:
// after A, B, C, a route A, B, D adds only D. Without hops, the source is connected straight to
// the input.
std::vector<CDB_RE_NODE*> TEST_NETLIST::route(CDB_ATOM_ITERM* input, const std::vector<TEST_HOP>& hops) const
{
    INTERNAL_ASSERT(cdb_is_driven(input));
    std::vector<CDB_RE_NODE*> elements;
    CDB_RE_OBJECT* driver = routing()->get_or_create_term(input->get_source());
    for (const TEST_HOP& hop : hops) {
        CDB_RE_NODE* shared = find_driven_element(driver, hop);
        elements.push_back(shared ? shared : routing()->add_element(hop.type, hop.global_id, driver));
        driver = elements.back()->get_single_oterm();
    }
    routing()->connect(driver, input);
    return elements;
}

void TEST_NETLIST::route_all() const
{
    for (CDB_ATOM_NODE* atom : netlist()->nodes()) {
        // Done for each atom, so that even one without inputs has its node in the routing.
        routing()->get_or_create_atom_node(atom);
        // Inputs that are routed already or have no source are passed over. Detailed routes made
        // earlier with route() are therefore kept, and calling this again adds only what is new.
        for (CDB_ATOM_ITERM* input : atom->iterms())
            if (!routing()->get_or_create_term(input)->is_connected() && input->get_source())
                route(input);
    }
}
