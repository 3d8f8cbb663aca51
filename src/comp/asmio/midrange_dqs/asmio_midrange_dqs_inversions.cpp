// The programmable inversions of the inputs of an Obrel V or Pendrow V DQS group's stages. Each arch group stands for
// one inversion point; which atom and input carry it depends on the type, the arch group's index and the atom's usage.
#include "comp/asmio/midrange_dqs/asmio_midrange_dqs.h"

namespace {

using PORT = std::optional<DB_INPUT_PORT_TYPE>;

// The atom of that usage belongs to a part that the group must have recorded.
void require(const ASMIO_DQS_SITE& site, ASMIO_USAGES parts, const char* text)
{
    // It is enough that one of the parts is recorded. The text names the expectation in the
    // assertion's message.
    INTERNAL_ASSERT_TEXT(site.has_any(parts), text);
}

// Lets a stage give way to others in its group: if one of the parts is recorded, that part carries
// the inversion and this atom gives no port.
PORT port_unless(const ASMIO_DQS_SITE& site, ASMIO_USAGES parts, DB_INPUT_PORT_TYPE port)
{
    return site.has_any(parts) ? PORT() : port;
}

// Admits only 0 and 1, so a caller that has dealt with 1 may take the rest of its code to be for
// 0.
int32_t get_pair_member(const ASMIO_DQS_SITE& site, const char* unknown)
{
    const int32_t index = site.group_index();
    INTERNAL_ASSERT_TEXT(index == 0 || index == 1, unknown);
    return index;
}

// The dynamic termination of an output buffer, when nothing of the group times it.
PORT find_termination_input(const ASMIO_DQS_SITE& site)
{
    if (!site.atom->is_io_obuf())
        return std::nullopt;
    const CDB_ATOM_ITERM* dyn_term_ctrl = site.atom->get_input_term_by_type(DB_DYNAMIC_TERMINATION_CONTROL);
    const bool is_dynamic = cdb_is_driven(dyn_term_ctrl);
    // With none of these stages, the inversion sits on the buffer's own termination input,
    // provided something drives it.
    if (!site.has_any({ASMIO_DQS_DDIO_OUT_RTENA, ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_T9_DELAY_RTENA}))
        return is_dynamic ? PORT(DB_DYNAMIC_TERMINATION_CONTROL) : std::nullopt;
    // Once a stage is present, the inversion is set at that stage's input. One left at the buffer
    // would not reach the setting, so it must not exist.
    if (is_dynamic)
        INTERNAL_ASSERT(!dyn_term_ctrl->is_inverted());
    return std::nullopt;
}

// For index 0 the atoms have an order of precedence, so that one kind answers per path: the DDIO
// stage comes before the enable control, and both come before a T11 delay chain. In a group with
// all three, only the DDIO stage gives a port, DB_DATA_IN_HIGH.
PORT find_postamble_input(const ASMIO_DQS_SITE& site, ASMIO_IO_USAGE_ENUM usage)
{
    // Index 1 stands for the low data input alone. The enable control, the LFIFO and the delay
    // chains have no counterpart to it and give nothing.
    if (get_pair_member(site, "unknown LABLINE_TO_POST_AMBLE index") == 1)
        return asmio_is_one_of(usage, {ASMIO_DQS_DDIO_OUT_DQSENA_HI, ASMIO_DDIO_OUT_LFIFO_HR_LO}) ? PORT(DB_DATA_IN_LOW)
                                                                                                  : std::nullopt;
    switch (usage) {
    case ASMIO_DQS_ENABLE_CTRL:
        require(site, {ASMIO_DQS_ENABLE_CTRL}, "exists_enable_ctrl");
        return port_unless(site, {ASMIO_DQS_DDIO_OUT_DQSENA_HI}, DB_DQS_ENABLE_IN);
    case ASMIO_DQS_DDIO_OUT_DQSENA_HI:
        require(site, {ASMIO_DQS_DDIO_OUT_DQSENA_HI}, "exists_ddio_out");
        return DB_DATA_IN_HIGH;
    case ASMIO_DDIO_OUT_LFIFO_HR_LO:
        require(site, {ASMIO_DDIO_OUT_LFIFO_HR_LO}, "exists_ddio_out_lfifo");
        return DB_DATA_IN_HIGH;
    case ASMIO_DQS_LFIFO:
        require(site, {ASMIO_DQS_LFIFO}, "exists_lfifo");
        // The LFIFO gives way only to the half-rate stage in front of it; the enable control and
        // the delay chains do not matter to it.
        return port_unless(site, {ASMIO_DDIO_OUT_LFIFO_HR_LO}, DB_LFIFO_READ_DATA_ENABLE_FULL);
    case ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN:
    case ASMIO_DQS_T11_ENABLE_DELAY_CHAIN:
        require(site, {ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN, ASMIO_DQS_T11_ENABLE_DELAY_CHAIN}, "exists_delay_chain");
        // The delay chain comes last: it answers only if the group has neither the DDIO stage nor
        // the enable control.
        return port_unless(site, {ASMIO_DQS_DDIO_OUT_DQSENA_HI, ASMIO_DQS_ENABLE_CTRL}, DB_DATA_IN);
    default: return std::nullopt;
    }
}

// The two members of a pair of arch groups serve the low and the high data input of a double-rate stage; the second
// serves the FIFO beside it where the group has no such stage.
PORT find_pair_input(const ASMIO_DQS_SITE& site, ASMIO_IO_USAGE_ENUM usage, ASMIO_IO_USAGE_ENUM ddio,
                     ASMIO_IO_USAGE_ENUM fifo, DB_INPUT_PORT_TYPE fifo_port, const char* fifo_text)
{
    // Index 1 is settled here, so everything below is for index 0: the high data input, or the
    // FIFO's port.
    if (get_pair_member(site, "unknown ag index") == 1)
        return usage == ddio ? PORT(DB_DATA_IN_LOW) : std::nullopt;
    if (usage == ddio) {
        require(site, {ddio}, "exists_ddio_out");
        return DB_DATA_IN_HIGH;
    }
    if (usage == fifo) {
        require(site, {fifo}, fifo_text);
        // With both a DDIO stage and a FIFO in the group, the FIFO gives nothing and the stage's
        // high input is the inversion point.
        return port_unless(site, {ddio}, fifo_port);
    }
    return std::nullopt;
}

// The order of precedence is output DDIO, output-enable DDIO, T9 delay chain and last the output
// buffer itself. In a group with the last three, only the output-enable stage gives a port,
// DB_OUTPUT_ENABLE.
PORT find_oct_enable_input(const ASMIO_DQS_SITE& site, ASMIO_IO_USAGE_ENUM usage)
{
    switch (usage) {
    case ASMIO_DQS_DDIO_OUT_RTENA: require(site, {ASMIO_DQS_DDIO_OUT_RTENA}, "exists_ddio_out"); return DB_DATA_IN_HIGH;
    case ASMIO_DQS_DDIO_OE_RTENA:
        require(site, {ASMIO_DQS_DDIO_OE_RTENA}, "exists_ddio_oe");
        return port_unless(site, {ASMIO_DQS_DDIO_OUT_RTENA}, DB_OUTPUT_ENABLE);
    case ASMIO_DQS_T9_DELAY_RTENA:
        require(site, {ASMIO_DQS_T9_DELAY_RTENA}, "exists_t9_delay");
        return port_unless(site, {ASMIO_DQS_DDIO_OUT_RTENA, ASMIO_DQS_DDIO_OE_RTENA}, DB_DATA_IN);
    // Atoms of all other usages arrive here; find_termination_input turns away those that are not
    // output buffers.
    default: return find_termination_input(site);
    }
}

PORT when(bool condition, DB_INPUT_PORT_TYPE port)
{
    return condition ? PORT(port) : std::nullopt;
}

// An empty result means that this atom does not carry the inversion point, which is the normal
// case for most atoms of a group. An unknown type is an error instead.
PORT get_obrelv_dqs_input_port_status(const ASMIO_DQS_SITE& site)
{
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    const auto is = [&](ASMIO_USAGES usages) { return asmio_is_one_of(usage, usages); };
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_LFIFO_CLOCK_INVERT:
        return when(is({ASMIO_DDIO_OUT_LFIFO_HR_LO, ASMIO_DDIO_OUT_LFIFO_HR_HI}), DB_CLOCK_HIGH);
    case ASMDB_AT_MIO_DQS_DQSENA_CLOCK_INVERT:
        return when(is({ASMIO_DQS_DDIO_OUT_DQSENA_HI, ASMIO_DQS_DDIO_OUT_DQSENA_LO}), DB_CLOCK_HIGH);
    case ASMDB_AT_MIO_DQS_DDIO_OUT_RTENA_CLOCK_INVERT: return when(is({ASMIO_DQS_DDIO_OUT_RTENA}), DB_CLOCK_HIGH);
    case ASMDB_AT_MIO_DQS_OCT_RTENA_CLOCK_INVERT:
        return when(is({ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_FF_RTENA}), DB_CLOCK);
    case ASMDB_AT_MIO_DQS_OCT_2X_CLOCK_INVERT: return when(is({ASMIO_OCT_2X_FF}), DB_CLOCK);
    case ASMDB_AT_MIO_DQS_OCT_DDIO_LOW_INVERT: return when(is({ASMIO_DQS_DDIO_OUT_RTENA}), DB_DATA_IN_LOW);
    // The two resets have different ports, DB_ARESET on the DDIO stages and DB_DYNAMIC_MODE_IN on
    // the FIFO. Neither gives way to the other here, unlike in the data inversions below.
    case ASMDB_AT_MIO_DQS_DQSENA_RESET_INVERT:
        if (is({ASMIO_DQS_DDIO_OUT_DQSENA_HI, ASMIO_DQS_DDIO_OUT_DQSENA_LO}))
            return DB_ARESET;
        return when(is({ASMIO_DQS_VFF_DQSENA}), DB_DYNAMIC_MODE_IN);
    case ASMDB_AT_MIO_DQS_LFIFO_RESET_INVERT:
        if (is({ASMIO_DDIO_OUT_LFIFO_HR_LO, ASMIO_DDIO_OUT_LFIFO_HR_HI}))
            return DB_ARESET;
        return when(is({ASMIO_DQS_LFIFO}), DB_LFIFO_READ_DATA_ENABLE);
    // Only the low stage is named, because the data inputs of the high stage are handled by
    // find_postamble_input.
    case ASMDB_AT_MIO_DQS_DQSENA_DATA_INVERT:
        return find_pair_input(site, usage, ASMIO_DQS_DDIO_OUT_DQSENA_LO, ASMIO_DQS_VFF_DQSENA,
                               DB_VFIFO_INCREMENT_WRITE_POINTER, "exists_vfifo");
    case ASMDB_AT_MIO_DQS_LFIFO_DATA_INVERT:
        return find_pair_input(site, usage, ASMIO_DDIO_OUT_LFIFO_HR_HI, ASMIO_DQS_LFIFO, DB_LFIFO_READ_LATENCY,
                               "exists_lfifo");
    case ASMDB_AT_MIO_DQS_POST_AMBLE_INPUT_INVERT: return find_postamble_input(site, usage);
    case ASMDB_AT_MIO_DQS_OCT_CONTROL_INPUT_INVERT: return find_oct_enable_input(site, usage);
    default: INTERNAL_ERROR("don't know how to process this archgroup in get_obrelv_dqs_input_port_status");
    }
}

// The setting stays open in two cases: the atom does not carry the inversion point, or
// asmio_get_inversion has no answer for the port. An input known not to be inverted is different
// and gives an explicit 0.
ASMIO_SETTING invert_input(const ASMIO_DQS_SITE& site)
{
    const PORT input_port = get_obrelv_dqs_input_port_status(site);
    if (!input_port)
        return std::nullopt;
    // The port was derived from the usage and the type alone, so it is confirmed that the atom has
    // it before its inversion is read.
    INTERNAL_ASSERT_TEXT(site.atom->implements(*input_port), "atom->implements(input_port)");
    const std::optional<bool> inverted = asmio_get_inversion(site.atom, *input_port);
    return inverted ? ASMIO_SETTING(*inverted) : std::nullopt;
}

// Each type listed here needs a case in get_obrelv_dqs_input_port_status; without one, the first
// atom that reaches the rule ends in its internal error.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_OBRELV_DQS_PROGRAMMABLE_INVERT",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_POST_AMBLE_INPUT_INVERT, ASMDB_AT_MIO_DQS_OCT_DDIO_LOW_INVERT,
      ASMDB_AT_MIO_DQS_OCT_CONTROL_INPUT_INVERT, ASMDB_AT_MIO_DQS_OCT_2X_CLOCK_INVERT,
      ASMDB_AT_MIO_DQS_OCT_RTENA_CLOCK_INVERT, ASMDB_AT_MIO_DQS_DDIO_OUT_RTENA_CLOCK_INVERT,
      ASMDB_AT_MIO_DQS_DQSENA_CLOCK_INVERT, ASMDB_AT_MIO_DQS_LFIFO_CLOCK_INVERT, ASMDB_AT_MIO_DQS_DQSENA_RESET_INVERT,
      ASMDB_AT_MIO_DQS_DQSENA_DATA_INVERT, ASMDB_AT_MIO_DQS_LFIFO_DATA_INVERT, ASMDB_AT_MIO_DQS_LFIFO_RESET_INVERT},
     asmio_ask_dqs(invert_input, k_obrelv_dqs_options)},
};

} // namespace
