// Which clock reaches each register of an I/O.
#include "comp/asmio/dqs/asmio_dqs.h"
#include "comp/asmio/timing/asmio_timing.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

bool is_2x_register(const ASMIO_SITE& site)
{
    return asmio_is_one_of(site.usage(), {ASMIO_OUT_2X_FF, ASMIO_OE_2X_FF});
}

class ASMIO_MIO_DQS_CLK_SELECTION_MUX : public ASMIO_GATED<ASMIO_WRITER> {
public:
    explicit ASMIO_MIO_DQS_CLK_SELECTION_MUX(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_GATED<ASMIO_WRITER>(group),
          m_io_block(asmio_is_castline_family() ? get_castline_io_block(group->get_block_type())
                                                : group->get_block_type())
    {
        asmio_require_family_except({DEV_FAMILY_SORREL, DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON});
    }

private:
    enum : uint32_t { DQS = 0, DQ = 1, DQS_ZERO_PHASE = 2, DQ_ZERO_PHASE = 3, CORE = 4, ADDRESS = 5 };

    static ASMDB_ARCH_GROUP_BLOCK_TYPE get_castline_io_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
    {
        switch (block_type) {
        case BLOCK_MIIO_VARIANT_7: return BLOCK_CLK;
        case BLOCK_CLKN_VARIANT_6: return BLOCK_CLKA;
        case BLOCK_HSIO_VARIANT_15:
        case BLOCK_HSIO_VARIANT_16:
        case BLOCK_HSIO_VARIANT_17: return BLOCK_GPIO;
        default: INTERNAL_ERROR("Unknown Block Type");
        }
    }

    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        return asmio_is_fifth_generation() ? select_by_routing(site) : select_by_lock(site);
    }

    ASMIO_SETTING select_by_lock(const ASMIO_SITE& site) const
    {
        if (!site.find({ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OE}))
            return std::nullopt;
        const bool is_shifted = asmio_read(site.atom, CGA_BOOL_USE_PHASECTRL_CLOCK, "Illegal Phasectrl Clock value");
        const int32_t dqs_index = s_modular_io_pin_model->convert_index(site.index, m_io_block, BLOCK_DQS);
        if (s_modular_io_pin_model->out_phase_align_uses_dqs_clk(site.atom, dqs_index))
            return is_shifted ? DQS : DQS_ZERO_PHASE;
        return is_shifted ? DQ : DQ_ZERO_PHASE;
    }

    // The output registers share one clock, so one atom speaks for all.
    static std::optional<DB_INPUT_PORT_TYPE> find_clock_port(const ASMIO_SITE& site)
    {
        const ASMIO_USAGES registers = {ASMIO_OE_FF, ASMIO_OUT_FF, ASMIO_DDIO_OE, ASMIO_DDIO_OUT};
        if (site.has(ASMIO_OUT_ENA_DUTY_CYCLE_ADJ)) {
            INTERNAL_ASSERT_TEXT(site.has_any(registers), "(mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DDIO_OE) || "
                                                          "mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_OE_FF) || "
                                                          "mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_OUT_FF) || "
                                                          "mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DDIO_OUT) )");
            return site.atom->is_duty_cycle_adjustment() ? std::optional(DB_LEVELING_CLOCK_IN) : std::nullopt;
        }
        const auto part = asmio_find_leading(site, registers);
        if (!part || is_2x_register(site))
            return std::nullopt;
        return part == ASMIO_DDIO_OUT ? DB_CLOCK_HIGH : DB_CLOCK;
    }

    static ASMIO_SETTING select_by_routing(const ASMIO_SITE& site)
    {
        const std::optional<DB_INPUT_PORT_TYPE> port = find_clock_port(site);
        if (!port)
            return std::nullopt;
        return asmio_select_clock_line(site.atom, *port,
                                       {{"DQ_CLK", DQ, "!dqs && !clk0 && !dqsoph && !addr"},
                                        {"DQS_CLK", DQS, "!dq && !clk0 && !dqsoph && !addr"},
                                        {"CLKOUT0", CORE, "!dq && !dqs && !dqsoph && !addr"},
                                        {"DQS_0PHASE_CLK", DQS_ZERO_PHASE, "!dq &&!dqs && !clk0 && !addr"},
                                        {"ADDR_CLK", ADDRESS}},
                                       CORE, "dq^dqs^clk0^dqsoph^addr");
    }

    ASMDB_ARCH_GROUP_BLOCK_TYPE m_io_block; // under which the pin model converts the I/O's index
};

ASMIO_MAKER set_for_usages(std::vector<ASMIO_IO_USAGE_ENUM> usages)
{
    return asmio_ask([=](const ASMIO_SITE& site) { return asmio_set_if(std::ranges::count(usages, site.usage())); });
}

class ASMIO_MIO_OE_2X_CLK : public ASMIO_GATED<ASMIO_WRITER> {
public:
    using ASMIO_GATED::ASMIO_GATED;

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        enum : uint32_t { DQ, DQS, CK };
        if (!is_2x_register(site))
            return std::nullopt;
        return asmio_select_clock_line(site.atom, DB_CLOCK, {{"DQ_2X_CLK", DQ}, {"DQS_2X_CLK", DQS}, {"CK_2X_CLK", CK}},
                                       DQ, "Unexpected clock source for the 2x register");
    }

    void process_io(const ASMIO_SITE& site, ASMDB_SETTING_STREAMS& streams) override
    {
        if (const ASMIO_SETTING line = get_setting(site))
            mux_select_cga_enum(site.index, *line, streams);
    }
};

ASMIO_SETTING select_zero_phase_clock(const ASMIO_SITE& site)
{
    enum : uint32_t { DQS, DQ };
    if (!site.find({ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI, ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO, ASMIO_OUTPUT_PHASE_ALIGN_OE}))
        return std::nullopt;
    return asmio_select_clock_line(site.atom, DB_CLOCK, {{"DQ_0PHASE_CLK", DQ}, {"DQS_0PHASE_CLK", DQS}}, DQ,
                                   "dq_0phs^dqs_0phs");
}

bool is_clocked_by_strobe(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(DB_CLOCK);
    if (!cdb_is_driven(clock))
        return false;
    switch (asmio_get_useful_source(clock)->get_re_type()) {
    case CDB_RE_DKN_LAB_LINE_ENUM:
    case CDB_RE_LAB_CLOCK_ENUM:
    case CDB_RE_GLOBAL_CLOCK_ENUM:
    case CDB_RE_FAST_CLOCK_ENUM:
    case CDB_RE_IO_CLOCK_LINE_ENUM:
    case CDB_RE_CL_TURN_ENUM:
    case CDB_RE_CL_CELL_ENUM: return false;
    case CDB_RE_DQS_LOCAL_BUS_MUX_ENUM:
    case CDB_RE_DQS_CLOCK_LINE_ENUM:
    case CDB_RE_NDQS_CLOCK_LINE_ENUM: return true;
    default: INTERNAL_ERROR("Illegal RE type");
    }
}

ASMIO_SETTING select_dqs_input(const ASMIO_SITE& site)
{
    if (site.has_alone(ASMIO_DDIO_IN)) {
        if (!site.atom->is_ddio_in())
            return std::nullopt;
        const bool uses_strobe = is_clocked_by_strobe(site.atom);
        INTERNAL_ASSERT_TEXT(site.atom->get_or(CGA_BOOL_IS_DQ, uses_strobe) == uses_strobe,
                             "Bad usage of DQS input clock");
        return uses_strobe;
    }
    if (site.has(ASMIO_IN_FF) && site.atom->get_location_element() == DEV_ELEMENT_MP_DDIO_IN)
        return is_clocked_by_strobe(site.atom);
    return std::nullopt;
}

bool uses_second_clock(const CDB_ATOM_NODE* ddio_in)
{
    return asmio_read(ddio_in, CGA_BOOL_USE_CLKN, "Illegal DQS value");
}

ASMIO_SETTING select_ndqs_input(const ASMIO_SITE& site)
{
    if (!site.has_alone(ASMIO_DDIO_IN) || !site.atom->is_ddio_in())
        return std::nullopt;
    return uses_second_clock(site.atom);
}

ASMIO_MAKER local_clock_delay(CGA_UINT_DATA_ENUM chain, DEV_BASIC_INFO_INT_DATA_ENUM setting_count,
                              const char* out_of_range)
{
    return asmio_ask(CDB_KIND_IO_PAD, [=](const ASMIO_SITE& site) {
        const DEV_BASIC_INFO* basic_info = ASM_MODEL::s_ddb_proxy->get_basic_info();
        INTERNAL_ASSERT_TEXT(basic_info->is_valid_int_enum(setting_count),
                             fmt::format("basic_info->is_valid_int_enum({})", id_text(setting_count)));
        const uint32_t delay = asmio_read(site.atom, chain, "bad (vertical) io atom");
        INTERNAL_ASSERT_TEXT(std::cmp_less(delay, basic_info->get_int_data(setting_count)), out_of_range);
        return delay;
    });
}

// The input registers of Halvern V

bool is_input_register(const ASMIO_SITE& site)
{
    if (site.has(ASMIO_IN_FF)) {
        INTERNAL_ASSERT_TEXT(!site.has(ASMIO_DDIO_IN), "!mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DDIO_IN)");
        return site.usage() == ASMIO_IN_FF;
    }
    return site.has(ASMIO_DDIO_IN) && site.atom->is_ddio_in();
}

bool is_fifo_without_register(const ASMIO_SITE& site)
{
    if (!site.has(ASMIO_READ_FIFO))
        return false;
    site.require_none({ASMIO_IN_FF});
    return site.atom->is_read_fifo();
}

// A setting of one clock line, which either clock of a DDIO input may take. A constant counts as being on every line.
class CLOCK_LINE_WRITER : public ASMIO_GATED<ASMIO_WRITER> {
public:
    enum KIND { ENABLE, INVERT, INVERT_FIFO };

    CLOCK_LINE_WRITER(const ASMDB_ARCH_GROUP_BASE* group, const char* line, KIND kind)
        : ASMIO_GATED<ASMIO_WRITER>(group), m_line(line), m_kind(kind)
    {}

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        return get_port_setting(site, m_kind == INVERT_FIFO ? DB_FIFO_READ_CLOCK : DB_CLOCK);
    }

    void process_io(const ASMIO_SITE& site, ASMDB_SETTING_STREAMS& streams) override
    {
        ASMIO_WRITER::process_io(site, streams);
        if (site.has(ASMIO_DDIO_IN) && site.atom->is_ddio_in() && uses_second_clock(site.atom))
            write(site.index, get_port_setting(site, DB_CLOCK_N), streams);
    }

    ASMIO_SETTING get_port_setting(const ASMIO_SITE& site, DB_INPUT_PORT_TYPE port) const
    {
        const bool is_reader = m_kind == INVERT_FIFO ? is_fifo_without_register(site) : is_input_register(site);
        if (!is_reader || (asmio_is_driven(site.atom, port) && !asmio_is_clocked_by(site.atom, port, m_line)))
            return std::nullopt;
        if (m_kind == ENABLE)
            return asmio_set_if(asmio_is_connected(site.atom, port));
        return asmio_get_inversion(site.atom, port);
    }

    const char* m_line;
    KIND m_kind;
};

ASMIO_WRITER_ROW invert_row(ASMDB_ARCH_GROUP_TYPE type, const char* line,
                            CLOCK_LINE_WRITER::KIND kind = CLOCK_LINE_WRITER::INVERT)
{
    return {"ASMIO_MIO_H5_CLK_INVERT", ASMIO_MIO, {type}, asmio_new<CLOCK_LINE_WRITER>(line, kind)};
}

ASMIO_SETTING select_input_clock(const ASMIO_SITE& site)
{
    enum : uint32_t { CORE, DQS, NDQS };
    const bool is_second = site.type() == ASMDB_AT_IO_DDIO_IN_SECOND_CLOCK_SELECT;
    if (!is_input_register(site) || (is_second && !site.atom->is_ddio_in()))
        return std::nullopt;
    return asmio_select_clock_line(
        site.atom, is_second && uses_second_clock(site.atom) ? DB_CLOCK_N : DB_CLOCK,
        {{"NDQSCLK", NDQS, "!dqs && !clk0"}, {"DQSCLK", DQS, "!ndqs && !clk0"}, {"CLKIN0", CORE}}, CORE,
        "ndqs^dqs^clk0");
}

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_DQS_CLK_SELECTION_MUX",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_DQS_CLK_SELECT},
     asmio_new<ASMIO_MIO_DQS_CLK_SELECTION_MUX>()},
    {"ASMIO_MIO_DQS_CLK_SELECTION_MUX_ENA",
     ASMIO_MIO,
     {ASMDB_AT_IO_DQS_CLK_SELECT_ENA},
     set_for_usages({ASMIO_OUTPUT_PHASE_ALIGN_OE, ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO, ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI})},
    {"ASMIO_MIO_OEREG_CLK_INVERT_ENA",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OEREG_CLK_INVERT_ENA},
     set_for_usages({ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI, ASMIO_DDIO_OUT_HR_OE, ASMIO_OE_FF, ASMIO_OUT_FF})},
    {"ASMIO_MIO_OE_2X_CLK", ASMIO_MIO, {ASMDB_AT_IO_2X_CLK_SELECT}, asmio_new<ASMIO_MIO_OE_2X_CLK>()},
    {"ASM_MIO_OE_0PHASE_CLK", ASMIO_MIO, {ASMDB_AT_IO_0PHASE_CLK_SELECT}, asmio_ask(select_zero_phase_clock)},

    {"ASMIO_MIO_SELECT_DQS_INPUT", ASMIO_MIO, {ASMDB_AT_IO_SELECT_DQS_INPUT}, asmio_ask(select_dqs_input)},
    {"ASMIO_MIO_SELECT_NDQS_CLK_INPUT", ASMIO_MIO, {ASMDB_AT_IO_SELECT_NDQS_CLK_INPUT}, asmio_ask(select_ndqs_input)},
    {"ASMIO_MIO_DQS_LOCAL_CLOCK_DELAY_CHAIN",
     ASMIO_MIO,
     {ASMDB_AT_IO_DQS_LOCAL_CLOCK_DELAY},
     local_clock_delay(CGA_UINT_DQS_LOCAL_CLOCK_DELAY_CHAIN, DEV_BASIC_INFO_INT_NUM_OF_DQS_LOCAL_CLOCK_DELAY_SETTING,
                       "dqs_delay_chain < MAX_DQS_LOCAL_CLOCK_DELAY_CHAIN")},
    {"ASMIO_MIO_NDQS_LOCAL_CLOCK_DELAY_CHAIN",
     ASMIO_MIO,
     {ASMDB_AT_IO_NDQS_LOCAL_CLOCK_DELAY},
     local_clock_delay(CGA_UINT_NDQS_LOCAL_CLOCK_DELAY_CHAIN, DEV_BASIC_INFO_INT_NUM_OF_NDQS_LOCAL_CLOCK_DELAY_SETTING,
                       "dqs_delay_chain < MAX_NDQS_LOCAL_CLOCK_DELAY_CHAIN")},

    invert_row(ASMDB_AT_IO_CLKIN0_INVERT, "CLKIN0"),
    invert_row(ASMDB_AT_IO_DQSCLK_INVERT, "DQSCLK"),
    invert_row(ASMDB_AT_IO_NDQSCLK_INVERT, "NDQSCLK"),
    invert_row(ASMDB_AT_IO_CLKIN1_INVERT, "CLKIN1", CLOCK_LINE_WRITER::INVERT_FIFO),
    {"ASMIO_MIO_H5_INPUT_REGISTER_CLKIN0_ENABLE",
     ASMIO_MIO,
     {ASMDB_AT_IO_CLKIN0_ENABLE},
     asmio_new<CLOCK_LINE_WRITER>("CLKIN0", CLOCK_LINE_WRITER::ENABLE)},
    {"ASMIO_MIO_H5_INPUT_REGISTER_CLOCK_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_DDIO_IN_SECOND_CLOCK_SELECT, ASMDB_AT_IO_INREG_CLOCK_SELECT},
     asmio_ask(select_input_clock)},
};

} // namespace
