// The control of a DQS group's read and write FIFOs: the write enable and its half rate, the DDIO delay control, the
// read-enable bypass, the write clock and the inversions of the control inputs.
#include "comp/asmio/dqs/asmio_dqs.h"
#include "comp/h/asmcc_util_export.h"

namespace {

// Both the kind of atom and its usage are needed, since DDIO outputs serve other purposes too.
bool is_control_ddio(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_ddio_out() && site.usage() == ASMIO_DDIO_OUT_FIFO_CTRL;
}

bool is_control_register(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_ff() && site.usage() == ASMIO_FF_FIFO_CTRL;
}

// Goes by the kind of atom alone; whether the group records a read enable is left to the callers.
bool is_read_enable(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_read_fifo_read_enable();
}

// The group of the I/O that the current atom lies in; -1 when there is none.
int32_t find_group_of_io()
{
    if (!asmio_is_index(ASM_MODEL::s_gpio_index))
        return -1;
    return ASM_MODEL::s_modular_io_pin_model->convert_index(ASM_MODEL::s_gpio_index, BLOCK_GPIO, BLOCK_DQS);
}

// Gives find_group_of_io the signature that a resolver in the options needs. The arch group is
// ignored because the current I/O alone decides.
int32_t resolve_io_group(const ASMDB_ARCH_GROUP_BASE*)
{
    return find_group_of_io();
}

constexpr ASMIO_DQS_OPTIONS k_own_group = {.resolve = asmio_get_own_dqs_index};

// Answers 1 or nothing, never 0: an atom that is not a control element has no say in the setting.
ASMIO_SETTING enable_write(const ASMIO_DQS_SITE& site)
{
    return is_control_ddio(site) || is_control_register(site) ? ASMIO_SETTING(1) : std::nullopt;
}

// The 0 is a setting to be written, unlike the empty result for atoms that do not decide it.
ASMIO_SETTING control_ddio_delay(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_ddio_out() && site.has(ASMIO_DDIO_OUT_FIFO_CTRL) ? ASMIO_SETTING(0) : std::nullopt;
}

ASMIO_SETTING enable_half_rate_write(const ASMIO_DQS_SITE& site)
{
    // The value is read from the read FIFO, but only where the group has a control element, DDIO
    // or plain register, to drive the write enable.
    if (!site.atom->is_read_fifo() || !site.has_any({ASMIO_DDIO_OUT_FIFO_CTRL, ASMIO_FF_FIFO_CTRL}))
        return std::nullopt;
    return asmio_read(site.atom, CGA_BOOL_USE_HALF_RATE_READ, "Illegal use half rate read value");
}

ASMIO_SETTING bypass_read_enable_register(const ASMIO_DQS_SITE& site)
{
    if (!site.has(ASMIO_READ_FIFO_READ_ENABLE) || !is_read_enable(site))
        return std::nullopt;
    // The sense is turned round: an atom that uses the stalled read enable needs the register and
    // gives 0, one that does not gives 1.
    return !asmio_read_as(site.atom, CGA_BOOL_USE_STALLED_READ_ENABLE, "use_stalled_read_enable");
}

bool lies_on_path(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, CDB_RE_TYPE type, const char* name)
{
    return asmcc_check_for_specific_re_on_input_path(atom, port, 0, type, name, 0, true, nullptr);
}

// The numbers are the setting itself, as select_write_clock returns them unchanged, so they may
// not be renumbered.
enum FIFO_WRITE_CLOCK : uint32_t { FIFO_WRITE_CLOCK_HR_RSC = 0, FIFO_WRITE_CLOCK_DQS = 1, FIFO_WRITE_CLOCK_NDQS = 2 };

// The FIFO writes on the half-rate resynchronisation clock or on the strobe that the DQS bus brings.
ASMIO_SETTING select_write_clock(const ASMIO_DQS_SITE& site)
{
    // The clock sits on a different port in the two kinds of control element. Other atoms leave
    // the port empty and return below.
    std::optional<DB_INPUT_PORT_TYPE> port;
    if (is_control_register(site))
        port = DB_CLOCK;
    else if (is_control_ddio(site))
        port = DB_CLOCK_HIGH;
    if (!port || !asmio_is_driven(site.atom, *port))
        return std::nullopt;
    const bool hr_rsc_clk = lies_on_path(site.atom, *port, CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "HR_RSC_CLK");
    const bool dqsbus = lies_on_path(site.atom, *port, CDB_RE_FIFO_CONTROL_PATH_RE_ENUM, "DQS_BUS");
    // Exactly one of the two sources must lie on the path; both or neither stops the run.
    INTERNAL_ASSERT(hr_rsc_clk ^ dqsbus);
    if (hr_rsc_clk)
        return FIFO_WRITE_CLOCK_HR_RSC;
    // Reached only when the clock comes over the DQS bus. The polarity is then looked up among the
    // DQS logic elements: with NDQS_BUS on the path the result is 2, without it 1.
    return lies_on_path(site.atom, *port, CDB_RE_DQS_LOGIC_RE_ENUM, "NDQS_BUS") ? FIFO_WRITE_CLOCK_NDQS
                                                                                : FIFO_WRITE_CLOCK_DQS;
}

// An input whose inversion the arch group holds, on the atoms that the condition admits.
struct INVERTED_INPUT {
    bool (*applies)(const ASMIO_DQS_SITE&);
    DB_INPUT_PORT_TYPE port;
};

// The reset reaches all of these elements, so this condition is wider than the others and is the
// only one to admit the read FIFO itself.
bool is_fifo_control(const ASMIO_DQS_SITE& site)
{
    return is_control_ddio(site) || is_control_register(site) || is_read_enable(site) || site.atom->is_read_fifo();
}

const std::map<ASMDB_ARCH_GROUP_TYPE, std::vector<INVERTED_INPUT>>& get_inverted_inputs()
{
    // Built on the first call, so it is ready when list_inverted_types asks for it while k_writers
    // is being initialised. A control register matches both rows of the reset type: DB_ARESET is
    // tried first, then DB_CLEAR.
    static const std::map<ASMDB_ARCH_GROUP_TYPE, std::vector<INVERTED_INPUT>> s_inputs = {
        {ASMDB_AT_MIO_DQS_FIFO_CLOCK_INVERT, {{is_control_ddio, DB_CLOCK_HIGH}, {is_control_register, DB_CLOCK}}},
        {ASMDB_AT_MIO_DQS_FIFO_DATA_LOW_INVERT, {{is_control_ddio, DB_DATA_IN_LOW}, {is_control_register, DB_DATA_IN}}},
        {ASMDB_AT_MIO_DQS_FIFO_DATA_HIGH_INVERT, {{is_control_ddio, DB_DATA_IN_HIGH}}},
        {ASMDB_AT_MIO_DQS_FIFO_READ_CLOCK_INVERT, {{is_read_enable, DB_FIFO_READ_CLOCK}}},
        {ASMDB_AT_MIO_DQS_FIFO_READ_ENABLE_INVERT, {{is_read_enable, DB_READ_ENABLE}}},
        {ASMDB_AT_MIO_DQS_FIFO_READ_RESET_INVERT, {{is_read_enable, DB_READ_ENABLE_RESET}}},
        {ASMDB_AT_MIO_DQS_FIFO_RESET_INVERT, {{is_fifo_control, DB_ARESET}, {is_control_register, DB_CLEAR}}},
    };
    return s_inputs;
}

// Taking the types from the map keeps the writer table in step with it, so a type added there is
// registered and also found by process_atom.
std::vector<ASMDB_ARCH_GROUP_TYPE> list_inverted_types()
{
    std::vector<ASMDB_ARCH_GROUP_TYPE> types;
    for (const auto& [type, inputs] : get_inverted_inputs())
        types.push_back(type);
    return types;
}

// A clock taken from the core where the group inverts its half-rate DQS-enable clock is inverted once more.
bool passes_leveling_inversion(int32_t dqs_index)
{
    const ASMIO_H5_LEVELING_MUX_USAGE* usage = ASM_MODEL::s_modular_io_pin_model->get_h5_leveling_mux_usage(dqs_index);
    INTERNAL_ASSERT(usage != NULL);
    // All three must hold: the FIFO clock is not marked as other than the half-rate
    // resynchronisation clock, that clock comes from the core, and the group inverts its
    // DQS-enable clock.
    return !usage->fifo_clk_not_hr_rsc && usage->hr_rsc_clk_from_core && usage->dqsena_hr_clk_inverted;
}

class ASM_FIFO_CTRL_PROGRAMMABLE_INVERT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    explicit ASM_FIFO_CTRL_PROGRAMMABLE_INVERT(const ASMDB_ARCH_GROUP_BASE* group) : ASMIO_MIO_DQS_ARCH_GROUP(group) {}

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // A read FIFO is set in the group of its I/O.
        const int32_t index = atom->is_read_fifo() && asmio_is_index(s_gpio_index) ? find_group_of_io() : s_dqs_index;
        // No index means that the atom lies in no group, so there is nothing to write.
        if (!asmio_is_index(index))
            return;
        const ASMIO_DQS_SITE site{atom, m_asmdb_arch_group, index};
        // A group without any FIFO control element is left alone, even if the atom is a read FIFO.
        if (!site.has_any({ASMIO_READ_FIFO_READ_ENABLE, ASMIO_DDIO_OUT_FIFO_CTRL, ASMIO_FF_FIFO_CTRL}))
            return;
        const auto inputs = get_inverted_inputs().find(site.type());
        INTERNAL_ASSERT_TEXT(inputs != get_inverted_inputs().end(),
                             "unknown case for ASM_FIFO_CTRL_PROGRAMMABLE_INVERT");
        // The rows are not exclusive, so the loop goes on after a match and may write more than
        // once for one atom.
        for (const INVERTED_INPUT& input : inputs->second) {
            if (!input.applies(site))
                continue;
            std::optional<bool> value = asmio_get_inversion(atom, input.port);
            // Only the clock type is corrected, and only if an inversion was read. With the
            // leveling inversion in force, a clock read as inverted is written as false and a
            // plain one as true.
            if (value && site.type() == ASMDB_AT_MIO_DQS_FIFO_CLOCK_INVERT && passes_leveling_inversion(index))
                value = !*value;
            if (value)
                write(index, *value, streams);
        }
    }
};

// The half-rate row resolves its group through the I/O because it is answered by the read FIFO.
// The other settings asked through asmio_ask_dqs use the atom's own group, and the inversions pick
// between the two in process_atom.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASM_FIFO_CTRL_WRITE_ENABLE",
     ASMIO_MIO,
     {ASMDB_AT_MIO_DQS_FIFO_WRITE_ENABLE},
     asmio_ask_dqs(enable_write, k_own_group)},
    {"ASM_FIFO_CTRL_DDIO_OUT_DLY_CNTRL",
     ASMIO_MIO,
     {ASMDB_AT_MIO_DQS_FIFO_DDIO_OUT_DELAY},
     asmio_ask_dqs(control_ddio_delay, k_own_group)},
    {"ASM_FIFO_CTRL_WRITE_EN_HALF_RATE",
     ASMIO_MIO,
     {ASMDB_AT_MIO_DQS_FIFO_WRITE_ENABLE_HALF_RATE},
     asmio_ask_dqs(enable_half_rate_write, {.resolve = resolve_io_group})},
    {"ASM_FIFO_CTRL_READ_EN_REG_BYPASS",
     ASMIO_MIO,
     {ASMDB_AT_MIO_DQS_FIFO_READ_ENABLE_BYPASS},
     asmio_ask_dqs(bypass_read_enable_register, k_own_group)},
    {"ASM_FIFO_WRCLK_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_MIO_DQS_FIFO_WRCLK_SELECT},
     asmio_ask_dqs(select_write_clock, k_own_group)},
    {"ASM_FIFO_CTRL_PROGRAMMABLE_INVERT", ASMIO_MIO, list_inverted_types(),
     asmio_new<ASM_FIFO_CTRL_PROGRAMMABLE_INVERT>()},
};

} // namespace
