// The read FIFO of an Obrel V or Pendrow V input register, which can also deserialise: its mode, bitslip and clocks.
#include "comp/asmio/midrange_registers/asmio_midrange.h"
#include "comp/h/asmcc_util_export.h"

namespace {

// The modes from the one before the deserialiser to the last take their data from a receiver.
constexpr int k_first_serial_mode = CDB_A_RB_FIFO_MODE_DESERIALIZER_MODE - 1;
constexpr int k_last_serial_mode = CDB_A_RB_FIFO_MODE_DESERIALIZER_MODE + 1;

// The modes of CGA_ENUM_A_RB_FIFO_MODE in their order, as the select numbers them: the last one skips a value.
constexpr uint32_t k_mode_selects[] = {0, 1, 2, 3, 5};

bool is_fifo(const ASMIO_SITE& site)
{
    return site.usage() == ASMIO_IR_FIFO_USERDES;
}

ASMIO_SETTING select_bitslip(const ASMIO_SITE& site)
{
    if (!is_fifo(site))
        return std::nullopt;
    return asmio_read(site.atom, CGA_UINT_BITSLIP_CONFIG, "Illegal FIFO atom state");
}

ASMIO_SETTING select_transmitter_clock(const ASMIO_SITE& site)
{
    if (!is_fifo(site))
        return std::nullopt;
    return site.atom->get(CGA_BOOL_TX_OUTCLOCK_FROM_FAST_CLOCK).value_or(false);
}

ASMIO_SETTING select_dynamic_mode(const ASMIO_SITE& site)
{
    if (!is_fifo(site))
        return std::nullopt;
    return asmio_read_as(site.atom, CGA_BOOL_IR_FIFO_USERDES_A_USE_DYNAMIC_FIFO_MODE, "use_dynamic_fifo_mode");
}

// A serial mode takes its data from a receiver: a DPA channel, or on Pendrow V a PLL's LVDS output.
void check_serial_source(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_IR_FIFO_LVDS_CLOCK);
    INTERNAL_ASSERT(cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd());
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    INTERNAL_ASSERT(oterm != NULL);
    const CDB_ATOM_NODE* lvds_atom = oterm->get_my_node();
    if (ASM_MODEL::s_user_family == DEV_FAMILY_PENDROWV)
        INTERNAL_ASSERT(lvds_atom->is_pll_lvds_output());
    else
        INTERNAL_ASSERT(lvds_atom->is_serdes_dpa());
}

ASMIO_SETTING select_mode(const ASMIO_SITE& site)
{
    if (!is_fifo(site))
        return std::nullopt;
    const int mode = asmio_read(site.atom, CGA_ENUM_A_RB_FIFO_MODE, "Illegal FIFO atom state");
    INTERNAL_ASSERT_TEXT(mode >= 0 && mode < std::ssize(k_mode_selects), "Unhandled fifo mode");
    if (mode >= k_first_serial_mode && mode <= k_last_serial_mode)
        check_serial_source(site.atom);
    return k_mode_selects[mode];
}

bool lies_on_input_path(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, CDB_RE_TYPE type, const char* name)
{
    return asmcc_check_for_specific_re_on_input_path(atom, port, 0, type, name, 0, true, nullptr);
}

enum WRITE_CLOCK : uint32_t { WRITE_CLOCK_CLKIN0 = 0, WRITE_CLOCK_DQS_BUS = 1 };

// The registers write on their clock and the FIFO on its serial clock. The fast clock is left to the receiver.
ASMIO_SETTING select_write_clock(const ASMIO_SITE& site)
{
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    if (!asmio_is_one_of(usage, {ASMIO_IN_FF, ASMIO_DDIO_IN, ASMIO_IR_FIFO_USERDES}))
        return std::nullopt;
    const DB_INPUT_PORT_TYPE port = usage == ASMIO_IR_FIFO_USERDES ? DB_IR_FIFO_LVDS_CLOCK : DB_CLOCK;
    const bool found_clkin0 = lies_on_input_path(site.atom, port, CDB_RE_IO_RE_ENUM, "CLKIN0");
    const bool found_dqsbus = lies_on_input_path(site.atom, port, CDB_RE_IO_FIFO_RE_ENUM, "DQS_BUS");
    const bool found_fclk = lies_on_input_path(site.atom, port, CDB_RE_IO_RE_ENUM, "FCLK");
    INTERNAL_ASSERT(found_clkin0 ^ found_dqsbus ^ found_fclk);
    if (found_fclk)
        return std::nullopt;
    return found_clkin0 ? WRITE_CLOCK_CLKIN0 : WRITE_CLOCK_DQS_BUS;
}

// Without a line of its own the read clock comes from a clock select that the I/O's configuration block drives.
void check_selected_read_clock(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    INTERNAL_ASSERT(oterm != NULL);
    const CDB_ATOM_NODE* dest_atom = oterm->get_my_node();
    INTERNAL_ASSERT_TEXT(dest_atom->is_read_fifo_read_clock_select(),
                         "unknown clock source for MIO_FIFO_RCLK_SEL_MUX archgroup");
    const CDB_ATOM_ITERM* dest_atom_iterm = dest_atom->get_input_term_by_type(DB_READ_CLOCK_SELECT);
    INTERNAL_ASSERT(cdb_is_connected(dest_atom_iterm));
    const CDB_ATOM_OTERM* io_config_oterm = dest_atom_iterm->get_source();
    INTERNAL_ASSERT(io_config_oterm != NULL);
    INTERNAL_ASSERT_TEXT(io_config_oterm->get_my_node()->is_io_config(),
                         "unknown clock source for MIO_FIFO_RCLK_SEL_MUX archgroup");
}

enum READ_CLOCK : uint32_t {
    READ_CLOCK_CLKIN1 = 0,
    READ_CLOCK_DQS_CLK = 1,
    READ_CLOCK_SEQ_HR_CLK = 2,
    READ_CLOCK_CONSTANT = 3,
};

ASMIO_SETTING select_read_clock(const ASMIO_SITE& site)
{
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_IR_FIFO_READ_CLOCK);
    if (!site.atom->is_ir_fifo_userdes() || !is_fifo(site) || !cdb_is_connected(iterm))
        return std::nullopt;
    if (iterm->is_vcc_or_gnd())
        return READ_CLOCK_CONSTANT;
    constexpr std::tuple<CDB_RE_TYPE, const char*, READ_CLOCK> lines[] = {
        {CDB_RE_IO_RE_ENUM, "CLKIN1", READ_CLOCK_CLKIN1},
        {CDB_RE_DQS_LOGIC_RE_ENUM, "DQS_CLK", READ_CLOCK_DQS_CLK},
        {CDB_RE_DQS_LOGIC_RE_ENUM, "SEQ_HR_CLK", READ_CLOCK_SEQ_HR_CLK},
    };
    for (const auto& [type, name, setting] : lines)
        if (lies_on_input_path(site.atom, DB_IR_FIFO_READ_CLOCK, type, name))
            return setting;
    check_selected_read_clock(iterm);
    return std::nullopt;
}

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_BITSLIP_CFG", ASMIO_OBRELV_MIO, {ASMDB_AT_IO_BITSLIP_CONFIG}, asmio_ask(select_bitslip)},
    {"ASMIO_MIO_TXOUT_FCLK_SELECT",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_TXOUT_FCLK_SELECT},
     asmio_ask(select_transmitter_clock)},
    {"ASMIO_MIO_IP_SC_OR_FIFO_MODE_SEL",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_IP_SC_OR_FIFO_MODE_SELECT},
     asmio_ask(select_dynamic_mode)},
    {"ASMIO_MIO_FIFO_MODE_SEL", ASMIO_OBRELV_MIO, {ASMDB_AT_IO_FIFO_MODE_SELECT}, asmio_ask(select_mode)},
    {"ASMIO_MIO_FIFO_WCLK_SELECT", ASMIO_OBRELV_MIO, {ASMDB_AT_IO_FIFO_WCLK_SELECT}, asmio_ask(select_write_clock)},
    {"ASMIO_MIO_FIFO_RCLK_SEL_MUX", ASMIO_OBRELV_MIO, {ASMDB_AT_IO_FIFO_RCLK_SELECT}, asmio_ask(select_read_clock)},
};

} // namespace
