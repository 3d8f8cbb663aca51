/*
 * Gives generic atoms their access by port and parameter name, and sets a logic cell's tables.
 * Terminal calls pass one fixed type per direction to the base node and let the port name tell
 * terminals apart; both parameter reads share one template that checks the stored kind.
 */
#include "platform/netlist/cdb_atom_views.h"

namespace {

template <class VALUE>
bool read_named(const CDB_ATOM_GENERIC::NAMED_PARAMETERS& parameters, std::string_view name, VALUE* value)
{
    const auto found = parameters.find(name);
    // A parameter of the other kind gives null just like an absent one, and *value then keeps what
    // the caller put there.
    const VALUE* stored = found == parameters.end() ? nullptr : std::get_if<VALUE>(&found->second);
    if (stored)
        *value = *stored;
    return stored != nullptr;
}

} // namespace

// Mask and flag are written together because the flag changes what the mask's bits mean.
void CDB_ATOM_DKN_LCELL::set_sum_lutmask(const CDB_LUTMASK& mask, bool uses_carry_in)
{
    set(CGA_LUTMASK_SUM, mask);
    set(CGA_BOOL_SUM_USES_CARRY_IN, uses_carry_in);
}

void CDB_ATOM_DKN_LCELL::set_carry_lutmask(const CDB_LUTMASK& mask, bool uses_carry_in)
{
    set(CGA_LUTMASK_CARRY, mask);
    set(CGA_BOOL_CARRY_USES_CARRY_IN, uses_carry_in);
}

CDB_ATOM_ITERM* CDB_ATOM_GENERIC::get_input_term_by_type(std::string_view port, std::uint16_t index) const
{
    return find_input(DB_GENERIC_IN, index, port);
}

CDB_ATOM_OTERM* CDB_ATOM_GENERIC::get_output_term_by_type(std::string_view port, std::uint16_t index) const
{
    return find_output(DB_GENERIC_OUT, index, port);
}

CDB_ATOM_ITERM* CDB_ATOM_GENERIC::create_input_term(std::string_view port, std::uint16_t index)
{
    return add_input(DB_GENERIC_IN, index, port);
}

CDB_ATOM_OTERM* CDB_ATOM_GENERIC::create_output_term(std::string_view port, std::uint16_t index)
{
    return add_output(DB_GENERIC_OUT, index, port);
}

bool CDB_ATOM_GENERIC::get_enum_data(std::string_view name, std::string* value) const
{
    return read_named(m_named, name, value);
}

bool CDB_ATOM_GENERIC::get_bitvec_data(std::string_view name, ZTL_BOOL_VECTOR* bits) const
{
    return read_named(m_named, name, bits);
}
