/*
 * Reads the power-up levels, register modes, reset modes and leveling clock source of an IO atom
 * through the CGA interface. Each getter passes its own data id to read_bool or read_enum, which
 * hand back the value or raise an internal error when the interface does not supply it. Getters
 * therefore cannot report a setting as absent, and callers must ask only about atoms that have it.
 */
#include "comp/h/asmcc_proxy_export.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr const char* k_io_failure = "Illegal IO state";

// get_bool_data reports success by its result and the value through the pointer, so a failed read
// is not mistaken for false.
bool read_bool(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id)
{
    bool value = false;
    if (!cga->get_bool_data(atom, id, &value))
        INTERNAL_ERROR(k_io_failure);
    return value;
}

// ENUM occurs only in the return type, so each call has to name it. All enum ids share one type,
// so the compiler does not check that ENUM fits the id; the getters have to pair them correctly.
template <class ENUM>
ENUM read_enum(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id,
               const char* failure = k_io_failure)
{
    ENUM value{};
    if (!cga->get_enum_data(atom, id, &value))
        INTERNAL_ERROR(failure);
    return value;
}

} // namespace

// Both family arguments are ignored. The interface is used by each getter, so it has to outlive
// the proxy.
ASM_IO_ATOM_PROXY::ASM_IO_ATOM_PROXY(DEV_FAMILY_ENUM /*base_family*/, DEV_FAMILY_ENUM /*user_family*/,
                                     const CGA_INTERFACE* cga_interface)
    : m_cga_interface(cga_interface)
{
    INTERNAL_ASSERT(m_cga_interface != NULL);
}

bool ASM_IO_ATOM_PROXY::output_powers_up_high(const CDB_ATOM_NODE* atom) const
{
    return read_bool(m_cga_interface, atom, CGA_BOOL_OUTPUT_POWER_UP_HIGH);
}

bool ASM_IO_ATOM_PROXY::input_powers_up_high(const CDB_ATOM_NODE* atom) const
{
    return read_bool(m_cga_interface, atom, CGA_BOOL_INPUT_POWER_UP_HIGH);
}

bool ASM_IO_ATOM_PROXY::oe_powers_up_high(const CDB_ATOM_NODE* atom) const
{
    return read_bool(m_cga_interface, atom, CGA_BOOL_OE_POWER_UP_HIGH);
}

CDB_IO_REGISTER_MODE_ENUM ASM_IO_ATOM_PROXY::get_output_register_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_REGISTER_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_OUTPUT_REGISTER_MODE);
}

CDB_IO_REGISTER_MODE_ENUM ASM_IO_ATOM_PROXY::get_oe_register_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_REGISTER_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_OE_REGISTER_MODE);
}

CDB_IO_REGISTER_MODE_ENUM ASM_IO_ATOM_PROXY::get_input_register_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_REGISTER_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_INPUT_REGISTER_MODE);
}

CDB_IO_RESET_MODE_ENUM ASM_IO_ATOM_PROXY::get_output_reset_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_RESET_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_OUTPUT_RESET_MODE);
}

CDB_IO_RESET_MODE_ENUM ASM_IO_ATOM_PROXY::get_oe_reset_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_RESET_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_OE_RESET_MODE);
}

CDB_IO_RESET_MODE_ENUM ASM_IO_ATOM_PROXY::get_input_reset_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_RESET_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_INPUT_RESET_MODE);
}

// Synchronous resets share the enum of the other resets and differ only by id.
CDB_IO_RESET_MODE_ENUM ASM_IO_ATOM_PROXY::get_output_synch_reset_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_RESET_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_OUTPUT_SYNCH_RESET_MODE);
}

CDB_IO_RESET_MODE_ENUM ASM_IO_ATOM_PROXY::get_oe_synch_reset_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_RESET_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_OE_SYNCH_RESET_MODE);
}

CDB_IO_RESET_MODE_ENUM ASM_IO_ATOM_PROXY::get_input_synch_reset_mode(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_IO_RESET_MODE_ENUM>(m_cga_interface, atom, CGA_ENUM_INPUT_SYNCH_RESET_MODE);
}

// Gives its own failure text, so that a failed read here can be told from the IO settings above.
CDB_ATOM_LEVELING_DELAY_CHAIN_CLOCK_SOURCE_ENUM
ASM_IO_ATOM_PROXY::get_leveling_delay_clock_source(const CDB_ATOM_NODE* atom) const
{
    return read_enum<CDB_ATOM_LEVELING_DELAY_CHAIN_CLOCK_SOURCE_ENUM>(
        m_cga_interface, atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, "Illegal leveling state");
}
