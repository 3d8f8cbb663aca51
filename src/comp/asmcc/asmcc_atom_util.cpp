/*
 * Answers questions about atoms that the assembler needs and ties atom inputs to constant levels.
 * The queries classify an atom through a table of predicates, judge whether an input's polarity is
 * legal, and decide whether a logic cell's register is in use. The tie functions either drive a
 * free input to VCC or GND or verify that an existing connection already has that level. On
 * request they keep the routing netlist in step with the atom netlist. Inconsistent input ends in
 * an internal error or a failed assertion instead of a returned status.
 */
#include "comp/h/asmcc_util_export.h"

#include "comp/h/asmcc_model_export.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// Pairs a predicate of the atom class with the block type to report when it holds. The predicate
// is a member function pointer, so a new kind needs only a new row.
struct HPS_ATOM_ROW {
    bool (CDB_ATOM_NODE::*is_of_kind)() const;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
};

// The JTAG interface is no part of the processor system's configuration.
constexpr HPS_ATOM_ROW k_hps_atoms[] = {
    {&CDB_ATOM_NODE::is_hps_interface_boot_from_fpga, BLOCK_HPS_BOOT_FROM_FPGA},
    {&CDB_ATOM_NODE::is_hps_interface_clocks_resets, BLOCK_HPS_CLOCKS_RESETS},
    {&CDB_ATOM_NODE::is_hps_interface_cross_trigger, BLOCK_HPS_CROSS_TRIGGER},
    {&CDB_ATOM_NODE::is_hps_interface_dbg_apb, BLOCK_HPS_DBG_APB},
    {&CDB_ATOM_NODE::is_hps_interface_dma, BLOCK_HPS_DMA},
    {&CDB_ATOM_NODE::is_hps_interface_fpga2sdram, BLOCK_HPS_FPGA2SDRAM},
    {&CDB_ATOM_NODE::is_hps_interface_hps2fpga, BLOCK_HPS_HPS2FPGA},
    {&CDB_ATOM_NODE::is_hps_interface_hps2fpga_light_weight, BLOCK_HPS_HPS2FPGA_LIGHT_WEIGHT},
    {&CDB_ATOM_NODE::is_hps_interface_interrupts, BLOCK_HPS_INTERRUPTS},
    {&CDB_ATOM_NODE::is_hps_interface_loan_io, BLOCK_HPS_LOAN_IO},
    {&CDB_ATOM_NODE::is_hps_interface_mpu_event_standby, BLOCK_HPS_MPU_EVENT_STANDBY},
    {&CDB_ATOM_NODE::is_hps_interface_mpu_general_purpose, BLOCK_HPS_MPU_GENERAL_PURPOSE},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_can, BLOCK_HPS_PERIPHERAL_CAN},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_emac, BLOCK_HPS_PERIPHERAL_EMAC},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_i2c, BLOCK_HPS_PERIPHERAL_I2C},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_nand, BLOCK_HPS_PERIPHERAL_NAND},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_qspi, BLOCK_HPS_PERIPHERAL_QSPI},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_sdmmc, BLOCK_HPS_PERIPHERAL_SDMMC},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_spi_master, BLOCK_HPS_PERIPHERAL_SPI_MASTER},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_spi_slave, BLOCK_HPS_PERIPHERAL_SPI_SLAVE},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_uart, BLOCK_HPS_PERIPHERAL_UART},
    {&CDB_ATOM_NODE::is_hps_interface_peripheral_usb, BLOCK_HPS_PERIPHERAL_USB},
    {&CDB_ATOM_NODE::is_hps_interface_stm_event, BLOCK_HPS_STM_EVENT},
    {&CDB_ATOM_NODE::is_hps_interface_test, BLOCK_HPS_TEST},
    {&CDB_ATOM_NODE::is_hps_interface_tpiu_trace, BLOCK_HPS_TPIU_TRACE},
    {&CDB_ATOM_NODE::is_hps_interface_fpga2hps, BLOCK_HPS_FPGA2HPS},
    {&CDB_ATOM_NODE::is_hps_sdram_pll, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_can, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_emac, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_gpio, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_i2c, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_nand, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_qspi, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_sdmmc, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_spi_master, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_spi_slave, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_tpiu_trace, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_uart, BLOCK_NO_TYPE},
    {&CDB_ATOM_NODE::is_hps_peripheral_usb, BLOCK_NO_TYPE},
};

// The atom types whose floating inputs are described by the primitive's port table.
constexpr int k_first_physical_primitive = 112;
constexpr int k_last_physical_primitive = 115;

// Both bounds are included: 112 and 115 qualify, 111 and 116 do not.
bool is_physical_primitive(int type)
{
    return type >= k_first_physical_primitive && type <= k_last_physical_primitive;
}

// Separates the ports that serve a cell's register from those that serve its logic. A port in
// neither list is an error, so a new port type must be placed in one of them.
bool is_register_input(DB_INPUT_PORT_TYPE usage)
{
    switch (usage) {
    case DB_ASYNC_DATA:
    case DB_ALOAD:
    case DB_CLEAR:
    case DB_CLOCK:
    case DB_CLOCK_ENABLE:
    case DB_SCLEAR:
    case DB_SDATA:
    case DB_SLOAD:
    case DB_REG_CASCADE_IN: return true;
    case DB_CARRY_IN:
    case DB_DATA_A:
    case DB_DATA_B:
    case DB_DATA_C:
    case DB_DATA_D:
    case DB_CARRY_IN0:
    case DB_CARRY_IN1:
    case DB_INVERT_A: return false;
    default: INTERNAL_ERROR("Unrecognized lcell usage");
    }
}

// The loop goes on after the first hit so that every registered output is checked: none may be
// used as a carry or cascade output.
bool has_registered_output(const CDB_ATOM_NODE* atom)
{
    bool found = false;
    for (const CDB_ATOM_OTERM* atom_oterm : atom->oterms()) {
        if (!atom_oterm->is_registered())
            continue;
        INTERNAL_ASSERT(!atom_oterm->is_used_as(::DB_CARRY_OUT));
        INTERNAL_ASSERT(!atom_oterm->is_used_as(::DB_CASCADE_OUT));
        found = true;
    }
    return found;
}

// Changes nothing; it only confirms that a term already in place carries the wanted constant.
void check_existing_tie(const CDB_ATOM_ITERM* iterm, bool vcc_or_gnd, bool with_routing)
{
    INTERNAL_ASSERT(::cdb_is_connected(iterm));
    INTERNAL_ASSERT(iterm->is_vcc() == vcc_or_gnd);
    // Without routing, only the atom netlist is checked.
    if (!with_routing)
        return;
    // The routing term must already exist here, whereas asmcc_drive_iterm_to_vcc_or_gnd creates it
    // when needed.
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    INTERNAL_ASSERT_TEXT(re_iterm->is_connected(), "::cdb_is_connected(re_iterm)");
    INTERNAL_ASSERT(re_iterm->is_vcc() == vcc_or_gnd);
}

} // namespace

bool asm_test_atom_bit(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit)
{
    // Legality is asked first, so a bit that the atom does not support reads as false and is never
    // tested.
    return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

// The index plays no part in the answer, which depends on atom type and port alone.
bool asmcc_float_has_programmable_invert(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t /*index*/)
{
    if (is_physical_primitive(atom->get_atom_type()))
        return WYS_INFO::get_phys_float_has_programmable_invert(atom->get_atom_type(), port);
    return atom->float_has_programmable_invert(port);
}

// The return value, not the block type, tells whether the atom belongs to the HPS. An SDRAM PLL
// gives true with BLOCK_NO_TYPE, and an atom matching no row gives false with the same type.
bool asmcc_atom_is_hps_atom(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type)
{
    // Rows are tried in table order and the first match wins.
    const auto* row = std::ranges::find_if(k_hps_atoms, [&](const HPS_ATOM_ROW& r) { return (atom->*r.is_of_kind)(); });
    const bool found = row != std::end(k_hps_atoms);
    // The output is optional, and it is written on a miss too, so the caller never keeps a stale
    // type.
    if (block_type != nullptr)
        *block_type = found ? row->block_type : BLOCK_NO_TYPE;
    return found;
}

void asm_validate_port_polarity(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port)
{
    // An input driven by a signal is judged only on its inversion, which needs programmable
    // support on that port; the checks below are for constants.
    if (!iterm->is_vcc_or_gnd()) {
        if (iterm->is_inverted() && !atom->has_programmable_invert(port))
            INTERNAL_ERROR("Illegal inversion");
        return;
    }
    // Without a programmable invert, a constant must equal the level at which the port floats: a
    // port that floats high accepts VCC and rejects GND.
    if (!asmcc_float_has_programmable_invert(atom, port, 0) && atom->floats_high(port) != iterm->is_vcc())
        INTERNAL_ERROR("Illegal inversion");
    if (iterm->is_vcc() ? atom->has_tie_off_vcc(port) : atom->has_tie_off_gnd(port))
        INTERNAL_ERROR("Illegal connection");
}

// Anything but an lcell must be a flip-flop, whose register counts as used without further tests.
// For an lcell the evidence is a registered output or one of two feedback bits, and in PE test
// mode also a connected register input.
bool asmcc_lcell_register_is_used(const CDB_ATOM_NODE* atom, bool is_pe_test_mode, DEV_FAMILY_ENUM base_family)
{
    if (!atom->is_lcell()) {
        if (!atom->is_lcell_ff() && !ASM_MODEL::atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_LAB_FF))
            INTERNAL_ERROR("Illegal atom");
        return true;
    }
    if (has_registered_output(atom) || asm_test_atom_bit(atom, CDB_ATOM_BITS_QFBK_MODE) ||
        asm_test_atom_bit(atom, CDB_ATOM_BITS_REGISTER_FEEDBACK))
        return true;
    if (!is_pe_test_mode)
        return false;

    // The family matters only at this point: an lcell already found to use its register returns
    // before the assertion.
    INTERNAL_ASSERT_TEXT(base_family == DEV_FAMILY_DASKIN, "PE_TEST mode not supported for this family");
    // A cell with just DB_DATA_A connected gives false; connecting DB_CLOCK as well gives true.
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->is_connected() && is_register_input(iterm->get_port_type()))
            return true;
    return false;
}

// Replaces whatever drives the input with the constant, and with routing mirrors the level on the
// matching routing term.
void asmcc_drive_iterm_to_vcc_or_gnd(CDB_ATOM_ITERM* iterm, bool vcc_or_gnd, bool with_routing)
{
    iterm->disconnect_from_source(vcc_or_gnd ? CDB_ATOM_ITERM::VCC : CDB_ATOM_ITERM::GND);
    if (!with_routing)
        return;
    CDB_RE_NODE* re_node = iterm->get_my_node()->get_routing_element();
    // The node's routing element must exist beforehand; only the term on it is created on demand.
    INTERNAL_ASSERT(re_node != NULL);
    CDB_RE_OBJECT* re_iterm = re_node->get_or_create_term(iterm);
    if (vcc_or_gnd)
        re_iterm->set_vcc();
    else
        re_iterm->set_gnd();
}

// Repeating the same tie is harmless: the second call finds the term connected and merely checks
// it. Asking for the opposite level fails an assertion and does not rewire the input.
void asmcc_clu_tie_iterm_to_vcc_or_gnd(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index, bool vcc_or_gnd,
                                       bool with_routing)
{
    CDB_ATOM_ITERM* iterm = atom->create_input_term(port, index);
    if (iterm->is_connected())
        check_existing_tie(iterm, vcc_or_gnd, with_routing);
    else
        asmcc_drive_iterm_to_vcc_or_gnd(iterm, vcc_or_gnd, with_routing);
}

void asmcc_clu_tie_iterm_to_vcc_or_gnd(CDB_ATOM_GENERIC* atom, const std::string& port_name, uint16_t index,
                                       bool vcc_or_gnd, bool with_routing)
{
    // Here the existence of the term decides, not its connection, so a term that exists must
    // already be connected to the wanted level. Only a term created by this call is driven.
    if (const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port_name, index))
        check_existing_tie(iterm, vcc_or_gnd, with_routing);
    else
        asmcc_drive_iterm_to_vcc_or_gnd(atom->create_input_term(port_name, index), vcc_or_gnd, with_routing);
}
