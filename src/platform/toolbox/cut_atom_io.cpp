#include "platform/toolbox/cut_atom_io.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_core_registers.h"

namespace {

constexpr int k_registers_per_ddio = 2;

CDB_ATOM_NODE* find_driven_atom(const CDB_ATOM_NODE* atom, CDB_ATOM_BASIC_TYPE kind,
                                const CDB_ATOM_NODE* other_than = nullptr)
{
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->get_my_node()->is_kind(kind) && input->get_my_node() != other_than)
                return input->get_my_node();
    return nullptr;
}

int count_registers_behind(const CDB_ATOM_NODE* atom)
{
    int count = 0;
    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        for (const CDB_ATOM_ITERM* input : output->fanouts()) {
            const CDB_ATOM_NODE* driven = input->get_my_node();
            const bool is_input_register = driven->is_ddio_in() || driven->get_mode() == DEV_PHYS_IMPL_IO_IN_FF;
            if (driven->is_delay_chain())
                count += count_registers_behind(driven);
            else if (is_input_register && input->is_used_as(DB_DATA_IN))
                count += CUT_ATOM_IO::get_registers_in_io_atom(driven);
        }
    }
    return count;
}

// The output or output-enable register of a pad; null when it has none.
CDB_ATOM_NODE* find_register_before(const CDB_ATOM_NODE* pad, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_output_buffer(pad);
    CDB_ATOM_NODE* driver = buffer ? buffer->get_source_node(port) : nullptr;
    while (driver && driver->is_delay_chain())
        driver = driver->get_source_node(DB_DATA_IN);
    // An input register may drive another pin's output, but it lies in its own pin.
    if (!driver || driver->is_ddio_in() || driver->get_mode() == DEV_PHYS_IMPL_IO_IN_FF)
        return nullptr;
    return CUT_ATOM_IO::get_registers_in_io_atom(driver) > 0 ? driver : nullptr;
}

CDB_ATOM_NODE* find_input_register(const CDB_ATOM_NODE* pad)
{
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(pad);
    return buffer ? CUT_ATOM_IO::get_in_reg_from_ibuf(buffer) : nullptr;
}

} // namespace

CDB_ATOM_NODE* CUT_ATOM_IO::get_pad_from_buffer(const CDB_ATOM_NODE* buffer)
{
    if (buffer->is_io_obuf())
        return find_driven_atom(buffer, CDB_KIND_IO_PAD);
    CDB_ATOM_NODE* pad = buffer->is_io_ibuf() ? buffer->get_source_node(DB_BUFFER_IN) : nullptr;
    return pad && pad->is_io_pad() ? pad : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_input_buffer(const CDB_ATOM_NODE* pad)
{
    return find_driven_atom(pad, CDB_KIND_IO_IBUF);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_output_buffer(const CDB_ATOM_NODE* pad)
{
    CDB_ATOM_NODE* buffer = pad->get_source_node(DB_PAD_IN);
    return buffer && buffer->is_io_obuf() ? buffer : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_pad(const CDB_ATOM_NODE* pad)
{
    if (const CDB_ATOM_NODE* buffer = get_input_buffer(pad))
        for (const DB_INPUT_PORT_TYPE port : {DB_BUFFER_IN, DB_BUFFER_IN_BAR})
            if (CDB_ATOM_NODE* source = buffer->get_source_node(port); source && source != pad && source->is_io_pad())
                return source;

    const CDB_ATOM_NODE* buffer = get_output_buffer(pad);
    if (!buffer)
        return nullptr;
    const CDB_ATOM_NODE* splitter = buffer->get_source_node(DB_OBUF_IN);
    if (splitter && splitter->is_pseudo_diff_out())
        buffer = find_driven_atom(splitter, CDB_KIND_IO_OBUF, buffer);
    return buffer ? find_driven_atom(buffer, CDB_KIND_IO_PAD, pad) : nullptr;
}

int CUT_ATOM_IO::get_registers_in_io_atom(const CDB_ATOM_NODE* atom)
{
    if (atom->is_ddio_in() || atom->is_ddio_out() || atom->is_ddio_oe())
        return k_registers_per_ddio;
    return atom->is_ff() && !cut_is_core_ff(atom) ? 1 : 0;
}

int CUT_ATOM_IO::get_number_of_io_registers(const CDB_ATOM_NODE* pin)
{
    int count = 0;
    for (const auto mode : {CGA_ENUM_INPUT_REGISTER_MODE, CGA_ENUM_OUTPUT_REGISTER_MODE, CGA_ENUM_OE_REGISTER_MODE})
        count += pin->get_or(mode, 0) != 0;
    if (const CDB_ATOM_NODE* buffer = get_input_buffer(pin))
        count += count_registers_behind(buffer);
    for (const DB_INPUT_PORT_TYPE port : {DB_OBUF_IN, DB_OUTPUT_ENABLE})
        if (const CDB_ATOM_NODE* driver = find_register_before(pin, port))
            count += get_registers_in_io_atom(driver);
    return count;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_in_reg_from_ibuf(const CDB_ATOM_NODE* buffer)
{
    for (const CDB_ATOM_OTERM* output : buffer->oterms()) {
        for (const CDB_ATOM_ITERM* input : output->fanouts()) {
            CDB_ATOM_NODE* driven = input->get_my_node();
            if (!input->is_used_as(DB_DATA_IN))
                continue;
            if (driven->is_ddio_in() || driven->get_mode() == DEV_PHYS_IMPL_IO_IN_FF)
                return driven;
            if (CDB_ATOM_NODE* behind = driven->is_delay_chain() ? get_in_reg_from_ibuf(driven) : nullptr)
                return behind;
        }
    }
    return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pad_from_ddio(const CDB_ATOM_NODE* ddio)
{
    if (ddio->is_ddio_in()) {
        const CDB_ATOM_NODE* driver = ddio->get_source_node(DB_DATA_IN);
        while (driver && driver->is_delay_chain())
            driver = driver->get_source_node(DB_DATA_IN);
        return driver && driver->is_io_ibuf() ? get_pad_from_buffer(driver) : nullptr;
    }
    if (!ddio->is_ddio_out() && !ddio->is_ddio_oe())
        return nullptr;
    const CDB_ATOM_NODE* driven = ddio;
    while (driven && !driven->is_io_obuf()) {
        const CDB_ATOM_NODE* buffer = find_driven_atom(driven, CDB_KIND_IO_OBUF);
        driven = buffer ? buffer : find_driven_atom(driven, CDB_KIND_DELAY_CHAIN);
    }
    return driven ? get_pad_from_buffer(driven) : nullptr;
}

std::vector<CDB_ATOM_NODE*> CUT_ATOM_IO::get_io_cell_atoms(const CDB_ATOM_NODE* pad)
{
    std::vector<CDB_ATOM_NODE*> atoms;
    auto add = [&atoms](CDB_ATOM_NODE* atom) {
        if (atom && std::ranges::find(atoms, atom) == atoms.end())
            atoms.push_back(atom);
    };
    add(get_input_buffer(pad));
    add(get_output_buffer(pad));
    add(find_input_register(pad));
    add(find_register_before(pad, DB_OBUF_IN));
    add(find_register_before(pad, DB_OUTPUT_ENABLE));
    return atoms;
}

bool CUT_ATOM_IO::uses_input_register(const CDB_ATOM_NODE* pin)
{
    return pin->get_or(CGA_ENUM_INPUT_REGISTER_MODE, 0) != 0 || find_input_register(pin);
}

bool CUT_ATOM_IO::uses_output_register(const CDB_ATOM_NODE* pin)
{
    return pin->get_or(CGA_ENUM_OUTPUT_REGISTER_MODE, 0) != 0 || find_register_before(pin, DB_OBUF_IN);
}

bool CUT_ATOM_IO::uses_oe_register(const CDB_ATOM_NODE* pin)
{
    return pin->get_or(CGA_ENUM_OE_REGISTER_MODE, 0) != 0 || find_register_before(pin, DB_OUTPUT_ENABLE);
}

bool CUT_ATOM_IO::input_register_powers_up_high(const CDB_ATOM_NODE* pin)
{
    const CDB_ATOM_NODE* input_register = find_input_register(pin);
    return input_register ? input_register->powers_up() : pin->get_or(CGA_BOOL_INPUT_POWER_UP_HIGH, false);
}

bool CUT_ATOM_IO::output_register_powers_up_high(const CDB_ATOM_NODE* pin)
{
    const CDB_ATOM_NODE* output_register = find_register_before(pin, DB_OBUF_IN);
    return output_register ? output_register->powers_up() : pin->get_or(CGA_BOOL_OUTPUT_POWER_UP_HIGH, false);
}
