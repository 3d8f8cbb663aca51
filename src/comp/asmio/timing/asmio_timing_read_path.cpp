// The way from the input registers to the core: the read FIFO, the four core data lines and the scan chain.
#include "comp/asmio/timing/asmio_timing.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// Used by the FIFO selection and by the core data lines, which both refuse a half rate input.
constexpr const char* k_no_half_rate_input = "Half rate input to cdata#in connections are not supported";

// The read FIFO of Halvern V

void require_one_input_register(const ASMIO_SITE& site)
{
    // Comparing two bools with != is an exclusive or, so an I/O with both registers fails just
    // like one with neither.
    INTERNAL_ASSERT_TEXT(site.has(ASMIO_IN_FF) != site.has(ASMIO_DDIO_IN), "ddio^ff");
}

bool has_input_alignment(const ASMIO_SITE& site)
{
    return site.has_any({ASMIO_INPUT_PHASE_ALIGN_LO, ASMIO_INPUT_PHASE_ALIGN_HI});
}

ASMIO_SETTING select_fifo(const ASMIO_SITE& site)
{
    // The FIFO is the only supported way out of a half rate input here, so an I/O that has the
    // input but no FIFO stops instead of being left unset.
    if (!site.has(ASMIO_READ_FIFO)) {
        INTERNAL_ASSERT_TEXT(!site.has(ASMIO_HALF_RATE_INPUT), k_no_half_rate_input);
        return std::nullopt;
    }
    require_one_input_register(site);
    // The usages describe the whole I/O, so this rule is reached for its other atoms too. The test
    // of the atom makes the FIFO itself the one that answers.
    return asmio_set_if(site.atom->is_read_fifo());
}

// Refuses input phase alignment with or without a FIFO. The two cases have different messages, and
// with a FIFO the high and low parts are tested separately so that the message names the one
// found.
ASMIO_SETTING select_fifo_data(const ASMIO_SITE& site)
{
    if (!site.has(ASMIO_READ_FIFO)) {
        INTERNAL_ASSERT_TEXT(!has_input_alignment(site), "Input phase alignment to fifo connections are not supported");
        return std::nullopt;
    }
    require_one_input_register(site);
    INTERNAL_ASSERT_TEXT(!site.has(ASMIO_INPUT_PHASE_ALIGN_HI),
                         "!mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_INPUT_PHASE_ALIGN_HI)");
    INTERNAL_ASSERT_TEXT(!site.has(ASMIO_INPUT_PHASE_ALIGN_LO),
                         "!mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_INPUT_PHASE_ALIGN_LO)");
    return asmio_set_if(site.atom->is_read_fifo());
}

ASMIO_SETTING enable_fifo_read_clock(const ASMIO_SITE& site)
{
    // An I/O with ASMIO_IR_FIFO_USERDES skips the input register check. Only the plain read FIFO
    // needs exactly one register in front of it.
    if (!site.has(ASMIO_IR_FIFO_USERDES)) {
        if (!site.has(ASMIO_READ_FIFO))
            return std::nullopt;
        require_one_input_register(site);
    }
    // The atom's kind decides which clock port to look at, as the two FIFOs name theirs
    // differently. Other atoms of the I/O give no answer.
    if (site.atom->is_ir_fifo_userdes())
        return asmio_is_connected(site.atom, DB_IR_FIFO_READ_CLOCK);
    if (site.atom->is_read_fifo())
        return asmio_is_connected(site.atom, DB_FIFO_READ_CLOCK);
    return std::nullopt;
}

ASMIO_SETTING select_fifo_write_clock(const ASMIO_SITE& site)
{
    // A write clock without a driver leaves the setting alone. Only a driven one is compared with
    // the clock line below.
    if (!site.has(ASMIO_READ_FIFO) || !asmio_is_driven(site.atom, DB_FIFO_WRITE_CLOCK))
        return std::nullopt;
    return asmio_is_clocked_by(site.atom, DB_FIFO_WRITE_CLOCK, "RSC_0PHASE_CLK", CDB_RE_IO_FIFO_RE_ENUM);
}

ASMIO_MAKER copy_of_part(ASMIO_IO_USAGE_ENUM part, CDB_ATOM_BASIC_TYPE kind, ASMIO_PROPERTY property)
{
    // The returned maker is kept in the table, so the lambda copies the part and the property. The
    // property is read only when the I/O has the part.
    return asmio_ask(kind, [=](const ASMIO_SITE& site) {
        return site.has(part) ? ASMIO_SETTING(property.read(site.atom)) : std::nullopt;
    });
}

// The core data lines

// What can drive a line; the numbers between the named ones are stages that no atom stands for.
enum SOURCE_CODE : int { FROM_BUFFER = 0, FROM_REGISTER = 2, FROM_FIFO_BIT_0 = 6 };
// FIFO bit n has the code 6 + 2 * n, so bits 0 to 3 are 6, 8, 10 and 12.
constexpr int k_codes_per_fifo_bit = 2;
constexpr int k_line_count = 4;
constexpr int k_source_count = 17;
// Marks a source that cannot reach the line. It has to be tested for before an entry is used as a
// setting.
constexpr int NO = -1;

struct LINE_MUX {
    ASMDB_ARCH_GROUP_TYPE type;
    int line;
    uint32_t from_receiver;
    // Indexed by SOURCE_CODE, so the position of a number is its meaning and none may be moved or
    // left out.
    std::array<int, k_source_count> from_source;
};

constexpr LINE_MUX k_line_muxes[] = {
    {ASMDB_AT_IO_CDATA0IN_SELECT, 0, 19, {17, 18, 18, 19, 19, 20, 17, 17, NO, NO, 20, 20, NO, NO, NO, NO, NO}},
    {ASMDB_AT_IO_CDATA1IN_SELECT, 1, 23, {21, 22, 22, 23, NO, 5, NO, NO, 21, 21, NO, NO, 23, 23, NO, NO, NO}},
    {ASMDB_AT_IO_CDATA2IN_SELECT, 2, 3, {NO, NO, 2, 3, NO, 5, NO, NO, NO, NO, 24, 24, 25, 25, 14, 15, 16}},
    {ASMDB_AT_IO_CDATA3IN_SELECT, 3, 3, {NO, 1, 2, 3, NO, 5, NO, NO, NO, NO, 24, 24, 25, 25, NO, 15, 16}},
    {ASMDB_AT_IO_CDATA0IN_TWO_WAY_SELECT, 0, 0, {0, 0, 1, 0, 1, 1, 1, 1, NO, NO, 0, 0, NO, NO, NO, NO, NO}},
    {ASMDB_AT_IO_CDATA1IN_TWO_WAY_SELECT, 1, 0, {0, 0, 1, 0, NO, 0, NO, NO, 1, 1, NO, NO, 1, 1, NO, NO, NO}},
};

// A receiver sends its outputs to the core over the lines of the four I/Os of its module.
struct RECEIVER_OUTPUT {
    DB_OUTPUT_PORT_TYPE port;
    uint16_t bit;
    // The position within the module, counted from 0, and not a number for the whole chip.
    int io;
    int line;
};

constexpr RECEIVER_OUTPUT k_receiver_outputs[] = {{DB_RX_DIVIDED_CLOCK_OUT, 0, 0, 0},
                                                  {DB_LOCKED, 0, 0, 1},
                                                  {DB_DATA_OUT, 0, 0, 2},
                                                  {DB_DATA_OUT, 1, 0, 3},
                                                  {DB_DATA_OUT, 2, 1, 2},
                                                  {DB_DATA_OUT, 3, 1, 3},
                                                  {DB_DATA_OUT, 4, 2, 2},
                                                  {DB_DATA_OUT, 5, 2, 3},
                                                  {DB_DATA_OUT, 6, 3, 0},
                                                  {DB_DATA_OUT, 7, 3, 1},
                                                  {DB_DATA_OUT, 8, 3, 2},
                                                  {DB_DATA_OUT, 9, 3, 3}};

// Sets the multiplexer in front of one core data line. The arch group type picks a row of
// k_line_muxes, and the atom's output that really reaches the line in the routing picks the value
// from that row. Receivers take a path of their own, because one receiver feeds the lines of
// several I/Os.
class ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER_MODE : public ASM_ARCH_GROUP {
public:
    // The search goes by type because a line number may match two rows.
    explicit ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER_MODE(const ASMDB_ARCH_GROUP_BASE* group)
        : ASM_ARCH_GROUP(group), m_mux(std::ranges::find(k_line_muxes, group->get_type(), &LINE_MUX::type))
    {
        // Must come before the row is used, since a type that is not in the table leaves the
        // pointer at its end.
        INTERNAL_ASSERT_TEXT(m_mux != std::end(k_line_muxes), "Unhandled arch type");
        m_cdata_input = m_mux->line;
    }

    int query_atom() override { return 1; }

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // A valid I/O index wins. The receiver index is considered only when the block is no I/O,
        // and with neither index valid the atom is skipped.
        if (const int32_t index = resolve_io_index_for_block(); asmio_is_index(index))
            process_io_register({atom, m_asmdb_arch_group, index}, streams);
        else if (asmio_is_index(s_rx_index))
            process_rx_deserializer(atom, streams);
    }

private:
    struct CANDIDATE {
        // The SOURCE_CODE of the output, used as the index into from_source.
        int source;
        DB_OUTPUT_PORT_TYPE port;
        uint16_t bit = 0;
    };
    using CANDIDATES = std::vector<CANDIDATE>;

    // The outputs of the atom, if it is the last stage of its I/O's input path.
    CANDIDATES list_candidates(const ASMIO_SITE& site) const
    {
        asmio_get_phys_impl(site.atom); // every atom of an I/O must lie in a described place
        const auto when = [](bool is_last, CANDIDATE output) { return is_last ? CANDIDATES{output} : CANDIDATES{}; };
        // The stages are tested from the core side back to the pad, and the first one present
        // settles the matter. With a FIFO in the I/O, its register and buffer atoms therefore
        // yield an empty list, although they are part of the same path.
        if (site.has(ASMIO_READ_FIFO)) {
            CANDIDATES bits;
            // The kind of atom is part of the loop condition, so an atom other than the FIFO adds
            // no bits.
            for (uint16_t bit = 0; site.atom->is_read_fifo() && bit < k_line_count; ++bit)
                bits.push_back({FROM_FIFO_BIT_0 + k_codes_per_fifo_bit * bit, DB_DATA_OUT, bit});
            return bits;
        }
        if (site.has(ASMIO_HALF_RATE_INPUT)) {
            site.require_any({ASMIO_DDIO_IN});
            INTERNAL_ERROR(k_no_half_rate_input);
        }
        if (site.has(ASMIO_CLK_PHASE_SELECT))
            return {};
        INTERNAL_ASSERT_TEXT(!has_input_alignment(site), "IPA connections to cdatain are not supported");
        if (site.has(ASMIO_IO_CLOCK_DIVIDER))
            return {};
        if (site.has_alone(ASMIO_IN_FF))
            return when(site.is(ASMIO_IN_FF), {FROM_REGISTER, DB_REG_OUT});
        if (site.has(ASMIO_DDIO_IN)) {
            const bool is_outer_line = m_cdata_input == 0 || m_cdata_input == k_line_count - 1;
            return when(site.atom->is_ddio_in(), {FROM_REGISTER, is_outer_line ? DB_REG_OUT_HIGH : DB_REG_OUT_LOW});
        }
        return when(site.has(ASMIO_IBUF) && site.atom->is_io_ibuf() && m_cdata_input <= 1,
                    {FROM_BUFFER, DB_BUFFER_OUT});
    }

    bool drives_line(const CDB_ATOM_NODE* atom, const CANDIDATE& output) const
    {
        std::vector<CDB_RE_NODE*> core_feeders, atom_feeders;
        ASMIO_MODULAR_IO_PIN_MODEL::find_res_from_output(atom, output.port, output.bit, core_feeders, atom_feeders);
        bool found = false;
        for (const CDB_RE_NODE* re_node : core_feeders) {
            INTERNAL_ASSERT(CDB_RE_IO_RE_ENUM == re_node->get_re_type());
            DEV_ELEMENT_ENUM block{};
            std::string direction, name;
            uint32_t index = 0;
            asmcc_get_blc_re_string_name(re_node, block, direction, name, index);
            found = found || name == fmt::format("CDATA{}IN", m_cdata_input);
        }
        return found;
    }

    void process_io_register(const ASMIO_SITE& site, ASMDB_SETTING_STREAMS& streams) const
    {
        for (const CANDIDATE& output : list_candidates(site)) {
            if (!drives_line(site.atom, output))
                continue;
            const int setting = m_mux->from_source[output.source];
            if (setting == NO)
                INTERNAL_ERROR_FMT("unknown setting for CDATA{}IN mux on input register", m_cdata_input);
            mux_select(site.index, setting, streams);
        }
    }

    void process_rx_deserializer(const CDB_ATOM_NODE* receiver, ASMDB_SETTING_STREAMS& streams) const
    {
        constexpr int k_ios_per_module = 4;
        // The receiver index is turned into a GPIO index first, and from that come the module and
        // the position within it.
        const int32_t gpio = s_chip_model->convert_index(s_rx_index, BLOCK_RX_CHANNEL, BLOCK_GPIO);
        const int32_t module = s_modular_io_pin_model->convert_index(gpio, BLOCK_GPIO, BLOCK_IO_MODULE);
        const int32_t io_4iomodule_subindex =
            s_modular_io_pin_model->convert_index(gpio, BLOCK_GPIO, BLOCK_IO_MODULE_POSITION);
        // k_receiver_outputs counts its I/Os from the start of the module, so the receiver must
        // sit at position 0 for those offsets to hold.
        INTERNAL_ASSERT(io_4iomodule_subindex == 0);

        // This group handles one line, so only the outputs on that line are taken. In module 5, an
        // output with io 3 goes to the I/O numbered 4 * 5 + 3 = 23, which is then converted to a
        // GPIO index.
        for (const RECEIVER_OUTPUT& output : k_receiver_outputs)
            if (output.line == m_cdata_input)
                select_if_connected(receiver->get_output_term_by_type(output.port, output.bit),
                                    s_die->convert_index(k_ios_per_module * module + output.io, "io_4iomodule_to_gpio"),
                                    m_mux->from_receiver, streams);
    }

    // A module of fewer I/Os has no index for the missing ones, and nothing to set there.
    void select_if_connected(const CDB_ATOM_OTERM* oterm, int32_t index, uint32_t value,
                             ASMDB_SETTING_STREAMS& streams) const
    {
        if (cdb_is_connected(oterm) && asmio_is_index(index))
            mux_select(index, value, streams);
    }

    // Points into the constant table k_line_muxes, so there is nothing to release.
    const LINE_MUX* m_mux;
    int m_cdata_input = 0; // the core data line that the multiplexer drives
};

// The structured-ASIC families leave the pins that a design does not use out of the scan chain.
class ASMIO_MIO_CL_SCAN_CHAIN_BYPASS : public ASMIO_GATED<ASMIO_PIN_WRITER> {
public:
    explicit ASMIO_MIO_CL_SCAN_CHAIN_BYPASS(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_GATED<ASMIO_PIN_WRITER>(group, {BLOCK_MIIO_VARIANT_6, BLOCK_MIIO_VARIANT_7, BLOCK_CLKN_VARIANT_5,
                                                BLOCK_CLKN_VARIANT_6, BLOCK_HSIO_VARIANT_13, BLOCK_HSIO_VARIANT_15})
    {
        asmio_require_family({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV});
    }

    // The setting depends on how a pin is used and not on an atom, so no atoms are asked for and
    // the work is done at the end of the phase.
    int query_atom() override { return 0; }
    int query_end_of_phase() override { return 1; }

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE&) override { return std::nullopt; }
    ASMIO_SETTING get_pin_setting(int32_t, IO_PIN_TYPE type) override
    {
        // Every pin type other than USED asks for the bypass, so a type added to the enum later
        // would be bypassed too.
        return asmio_set_if(type != IO_PIN_TYPE::USED);
    }
};

// The first three rules are asked without an atom kind because they also judge I/Os that have no
// read FIFO: two of them must see such an I/O to refuse its half rate input or phase alignment,
// and the read clock rule serves a second kind of FIFO. Rows that name a kind see only atoms of
// that kind.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_SELECT", ASMIO_MIO, {ASMDB_AT_IO_FIFO_SELECT}, asmio_ask(select_fifo)},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_DATAIN_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_FIFO_DATAIN_SELECT},
     asmio_ask(select_fifo_data)},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_RCLK_EN",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_FIFO_RCLK_EN},
     asmio_ask(enable_fifo_read_clock)},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_WRITE_CLK_SELECT_RSC_0PHASE_CLK",
     ASMIO_MIO,
     {ASMDB_AT_IO_FIFO_WRITE_CLK_SELECT},
     asmio_ask(CDB_KIND_READ_FIFO, select_fifo_write_clock)},
    {"ASMIO_MIO_H5_INPUT_REGISTER_FIFO_HALF_RATE_MODE",
     ASMIO_MIO,
     {ASMDB_AT_IO_FIFO_HALF_RATE_MODE},
     copy_of_part(ASMIO_READ_FIFO, CDB_KIND_READ_FIFO,
                  {CGA_BOOL_USE_HALF_RATE_READ, "Illegal use half rate read value"})},

    {"ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER_MODE",
     ASMIO_MIO,
     {ASMDB_AT_IO_CDATA0IN_SELECT, ASMDB_AT_IO_CDATA1IN_SELECT, ASMDB_AT_IO_CDATA2IN_SELECT,
      ASMDB_AT_IO_CDATA3IN_SELECT, ASMDB_AT_IO_CDATA0IN_TWO_WAY_SELECT, ASMDB_AT_IO_CDATA1IN_TWO_WAY_SELECT},
     asmio_new<ASMIO_MIO_SELECT_CDATAIN_INPUT_REGISTER_MODE>()},
    {"ASMIO_MIO_CFF_SCAN_CHAIN_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_IO_CFF_SCAN_CHAIN_SELECT},
     copy_of_part(ASMIO_HALF_RATE_INPUT, CDB_KIND_HALF_RATE_INPUT,
                  {CGA_BOOL_USE_DATAOUT_BYPASS, "Illegal dataout bypass value"})},
    {"ASMIO_MIO_CL_SCAN_CHAIN_BYPASS",
     ASMIO_MIO,
     {ASMDB_AT_IO_CL_SCAN_CHAIN_BYPASS},
     asmio_new<ASMIO_MIO_CL_SCAN_CHAIN_BYPASS>()},
};

} // namespace
