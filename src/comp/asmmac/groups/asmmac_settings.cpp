// The table of the DSP settings, and the questions that its rows ask of a block's model.
#include "comp/asmmac/families/asmmac_arithmetic_stats.h"
#include "comp/asmmac/groups/asmmac_arch_group.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;
using enum MAC_REG_CONTROL_TYPE;
using enum MAC_SETTING::WALK;
using enum MAC_SETTING::INDEX_RULE;
using enum ASM_MAC_ROW_DATA_REG_STATS::MAC_ROW_REGISTER_TYPE;
using SUBJECT = MAC_SETTING::SUBJECT;
using VALUE = MAC_SETTING::VALUE;
using STATS = ASM_MAC_ARITHMETIC_STATS;

// Shared by the assertions of the routing questions: a source that is neither absent, left out on
// purpose nor of an expected type is reported with this text, whichever input was asked about.
constexpr const char* k_illegal_re_type = "Illegal RE type";

// An empty VALUE means that the question has no answer, which differs from an answer of 0:
// value_if(true, 0) holds 0, while value_if(false, 7) is empty. The value is worked out before the
// call, so callers may pass only expressions that can be computed even when the condition is
// false.
VALUE value_if(bool condition, uint32_t value)
{
    return condition ? VALUE(value) : std::nullopt;
}

// k_mac_none marks the absence of a selection in the model. It is turned into an empty answer here
// so that it cannot pass for a real selection; every other number goes through unchanged.
VALUE unless_none(uint32_t value)
{
    return value_if(value != k_mac_none, value);
}

// Input routing.

bool is_block_input_line(const CDB_RE_NODE* source)
{
    // input_line, fast_mux and data_input_line all rely on this test, so accepting a further type
    // here would change what control inputs, fast multiplexers and data inputs encode.
    return source->get_re_type() == CDB_RE_DKN_LAB_LINE_ENUM;
}

// input_line and fast_mux have to agree on what a clock line is. A source that input_line leaves
// out for this reason is one that fast_mux encodes as a clock choice, so a type added here moves
// from one setting to the other.
bool is_clock_line(const CDB_RE_NODE* source)
{
    return source->get_re_type() == CDB_RE_LAB_CLOCK_ENUM || source->get_re_type() == CDB_RE_BLK_CLK_BUF_ENUM;
}

// The port kind is a template argument, not a field of the subject, so that each kind yields a
// plain function that a row of k_settings can name.
template <MAC_INPUT_PORT_TYPE kind>
VALUE input_line(const SUBJECT& subject)
{
    const CDB_RE_NODE* source = subject.model.look_up_port_stats(kind, subject.index).get_source();
    // A missing source gives no answer, and neither does a clock line, except for CE: there it
    // goes on to the assertion and fails it. For ADD_NSUB, CLK, CLR, SIGN and ZERO_ACC the clock
    // choice is carried by the fast_mux row of the same signal.
    if (!source || (kind != CE && is_clock_line(source)))
        return std::nullopt;
    INTERNAL_ASSERT_TEXT(is_block_input_line(source), k_illegal_re_type);
    // The number comes from the static proxy, which must be in place before any routing question
    // is asked.
    return ASM_MODEL::s_re_proxy->get_index(source);
}

// Input 0 of the multiplexer is the line that input_line selects, and the others are the clock lines.
template <MAC_INPUT_PORT_TYPE kind>
VALUE fast_mux(const SUBJECT& subject)
{
    const CDB_RE_NODE* source = subject.model.look_up_port_stats(kind, subject.index).get_source();
    // No source means no answer. Returning 0 would claim that the signal arrives on a block input
    // line.
    if (!source)
        return std::nullopt;
    // Checked before the choice below, because a source of some third type would otherwise fall
    // into its last branch and be encoded as 0, as if input_line had selected it.
    INTERNAL_ASSERT_TEXT(is_block_input_line(source) || is_clock_line(source), k_illegal_re_type);
    return is_clock_line(source) ? ASM_MODEL::s_re_proxy->get_index(source) + 1 : 0;
}

// The subject's index is the row here and its line is the data line within that row, so both must
// be set, unlike in the questions about control inputs, which read only the index.
VALUE data_input_line(const SUBJECT& subject)
{
    // Sources that reach the data inputs without a block input line. There is no line number to
    // report for them, so they give no answer. A type missing from this list fails the assertion
    // below.
    constexpr CDB_RE_TYPE k_dedicated_sources[] = {CDB_RE_DKN_MAC_MULT_ENUM, CDB_RE_LWB_MAC_MULT_ENUM,
                                                   CDB_RE_BORELL_MAC_MULT_ENUM, CDB_RE_BORELL_MAC_OUT_ENUM};
    const CDB_RE_NODE* source = subject.model.look_up_row_data_stats(subject.index, subject.line).get_source();
    if (!source || std::ranges::count(k_dedicated_sources, source->get_re_type()) != 0)
        return std::nullopt;
    INTERNAL_ASSERT_TEXT(is_block_input_line(source), k_illegal_re_type);
    return ASM_MODEL::s_re_proxy->get_index(source);
}

// Inversion.

template <MAC_INPUT_PORT_TYPE kind>
VALUE inversion(const SUBJECT& subject)
{
    const MAC_SOURCE_SIGNAL_DATA& signal = subject.model.look_up_port_stats(kind, subject.index);
    // A used signal answers 1 when inverted and 0 when not; an unused one gives no answer. The
    // flag alone would make an unused signal look like a used one without inversion.
    return value_if(signal.is_used, signal.is_inverted);
}

// The rule of inversion applied to a data line. Two rows of the table ask this same question and
// differ only in their walk and index rule, so a change here reaches both.
VALUE data_inversion(const SUBJECT& subject)
{
    const MAC_SOURCE_SIGNAL_DATA& signal = subject.model.look_up_row_data_stats(subject.index, subject.line);
    return value_if(signal.is_used, signal.is_inverted);
}

// The inverter lies ahead of the multiplexers that reorder a row's outputs.
VALUE output_inversion(const SUBJECT& subject)
{
    for (uint32_t line = 0; line < asmmac_get_lines_per_row(); ++line) {
        const MAC_OUTPUT_DATA& output = subject.model.look_up_row_output_stats(subject.index, line);
        if (output.logical_index == subject.line) {
            // Tested only after the match, so unused outputs that carry some other logical index
            // do not trip it. An output that claims the line asked for must be in use.
            INTERNAL_ASSERT_TEXT(output.is_used, "output_is_used");
            return output.is_inverted;
        }
    }
    // No output of this row carries the line, so there is no inverter to set and the answer stays
    // empty.
    return std::nullopt;
}

// Registers.

enum ASPECT { USE, CLOCK, CLEAR };

// These are pointers to members, so the stage can be a template argument of signal_register and
// one function body serves the input, pipeline and output registers.
constexpr auto k_ireg = &MAC_SIGNAL_REG_STATS::ireg;
constexpr auto k_preg = &MAC_SIGNAL_REG_STATS::preg;
constexpr auto k_oreg = &MAC_SIGNAL_REG_STATS::oreg;

// The common rule for signal and row registers. Whether a register is used always has an answer,
// but its clock and clear have one only while it is used. A used register with clk 2 and clr 1
// answers 1, 2 and 1 for USE, CLOCK and CLEAR; an unused one answers 0 for USE and nothing for the
// other two.
VALUE read_register(const MAC_REGISTER_STATS& stats, ASPECT aspect)
{
    // Whatever is neither USE nor CLOCK is read as CLEAR, so a further aspect would need a branch
    // of its own here.
    return aspect == USE ? stats.is_used : value_if(stats.is_used, aspect == CLOCK ? stats.clk : stats.clr);
}

// The kind and the subject's index pick the signal, the stage picks one of its registers, and
// read_register decides what may be said about it. All three arguments are fixed in the table row,
// so the row alone shows which register a setting describes.
template <MAC_INPUT_PORT_TYPE kind, MAC_SIGNAL_REG_STATS::STAGE stage, ASPECT aspect>
VALUE signal_register(const SUBJECT& subject)
{
    return read_register(subject.model.look_up_signal_reg_stats(kind, subject.index).*stage, aspect);
}

// The registers of a row are reached through get_register by type, hence an enumerator here where
// signal_register takes a member pointer. The table distinguishes lower and upper data for the
// input and output registers, but has one PREG type for the pipeline.
template <ASM_MAC_ROW_DATA_REG_STATS::MAC_ROW_REGISTER_TYPE type, ASPECT aspect>
VALUE row_register(const SUBJECT& subject)
{
    return read_register(subject.model.look_up_row_reg_stats(subject.index).get_register(type), aspect);
}

// Reads the selection stored for a clock or clear control as a whole, not the one stored with a
// single register as row_register does. A control without a selection gives no answer.
template <MAC_REG_CONTROL_TYPE kind>
VALUE register_select(const SUBJECT& subject)
{
    return unless_none(subject.model.look_up_reg_control_stats(kind, subject.index));
}

// Modes, scan chains and the order of outputs.

VALUE mode(const SUBJECT& subject)
{
    // Answers for every index, even when the mode is ASM_MAC_MODE_UNKNOWN. The row for the encoded
    // mode asks known_mode instead, which leaves that case without an answer.
    return subject.model.get_mode(subject.index);
}

VALUE known_mode(const SUBJECT& subject)
{
    const ASM_MAC_MODE_ENUM mode = subject.model.get_mode(subject.index);
    // This is the only difference from mode: an unknown mode becomes an empty answer and its
    // enumerator is not handed on as a number. Any other mode gives the same number in both
    // questions.
    return value_if(mode != ASM_MAC_MODE_UNKNOWN, mode);
}

VALUE is_narrow_block(const SUBJECT& subject)
{
    // Asks about index 0 whatever the subject's index is, so row 0 stands for the whole block.
    // Rows of different widths are described by is_narrow_row.
    const uint32_t width = subject.model.get_base_width(0);
    // The answer has only two states, so a third width would silently be taken for the full one
    // without this check.
    INTERNAL_ASSERT_TEXT(width == k_mac_narrow_width || width == k_mac_full_width, "Illegal width");
    return width == k_mac_narrow_width;
}

// Unlike is_narrow_block this reads the width of the subject's own row and does not check it: any
// width other than the narrow one answers 0.
VALUE is_narrow_row(const SUBJECT& subject)
{
    return subject.model.get_base_width(subject.index) == k_mac_narrow_width;
}

// The model's flag is passed on as it is, so a false flag is an answer of 0 and not an empty one.
VALUE resets_pipeline(const SUBJECT& subject)
{
    return subject.model.get_reset_pipeline(subject.index);
}

VALUE is_powered(const SUBJECT& subject)
{
    return subject.model.is_used();
}

// The path is fixed by the table row and the subject's index is not read, so the answer is the
// same for every index of one model.
template <MAC_SCAN_CONNECTION path>
VALUE connects(const SUBJECT& subject)
{
    return subject.model.is_connected(path);
}

// The lower and upper halves of a row are asked about separately, because each has a setting of
// its own. Both flags come from the same row statistics, and a false flag still gives an answer of
// 0.
VALUE scans_into_lower_half(const SUBJECT& subject)
{
    return subject.model.look_up_row_reg_stats(subject.index).get_scan_in_feeds_lower();
}

VALUE scans_into_upper_half(const SUBJECT& subject)
{
    return subject.model.look_up_row_reg_stats(subject.index).get_scan_in_feeds_upper();
}

VALUE lower_output_driver(const SUBJECT& subject)
{
    return unless_none(subject.model.look_up_row_output_stats(subject.index, subject.line).logical_index);
}

VALUE upper_output_driver(const SUBJECT& subject)
{
    const uint32_t half = asmmac_get_lines_per_row() / 2;
    const uint32_t driver = subject.model.look_up_row_output_stats(subject.index, half + subject.line).logical_index;
    // Outputs can be reordered only within their own half. The test runs before the one for
    // k_mac_none, so that mark must itself be at least half, or an output that carries nothing
    // would fail here.
    INTERNAL_ASSERT_TEXT(driver >= half, "Illegal routing");
    // The subtraction is done even for k_mac_none. It is unsigned, so it cannot fail, and its
    // result is dropped by value_if in that case.
    return value_if(driver != k_mac_none, driver - half);
}

// Arithmetic options.

using LOOK_UP = MAC_STATISTIC (STATS::*)(uint32_t) const;

// The statistic is chosen by a pointer to a member function of the arithmetic statistics, given as
// a template argument. A new option therefore needs only a look-up with the same signature and a
// table row, not another function here.
template <LOOK_UP look_up>
VALUE option(const SUBJECT& subject)
{
    // The statistic carries its own mark of being known. Testing the value instead would confuse
    // an option set to 0 with one that was never determined.
    const MAC_STATISTIC statistic = (subject.model.get_arithmetic_stats().*look_up)(subject.index);
    return value_if(statistic.is_known, statistic.value);
}

// The even row holds the value for both.
template <LOOK_UP look_up>
VALUE option_of_pair(const SUBJECT& subject)
{
    // Reads the subject's index and the one after it, so the index must be the even row of a pair.
    // The rows that ask this question all use the DOUBLED rule.
    const STATS& stats = subject.model.get_arithmetic_stats();
    const MAC_STATISTIC even = (stats.*look_up)(subject.index);
    const MAC_STATISTIC odd = (stats.*look_up)(subject.index + 1);
    // Either row being known is enough for an answer, but the number is always taken from the even
    // one. For index 2, rows 2 and 3 are read; if only row 3 is known, the answer is still the
    // value held by row 2.
    return value_if(even.is_known || odd.is_known, even.value);
}

// Each row holds the setting's name, the walk that visits its subjects, the rule that turns a
// position into an index, and the question that gives the value. asmmac_find_setting looks rows up
// by exact name, so a misspelt name is simply never found. The order of rows matters only if a
// name occurs twice, when the first one wins. Names ending in _CL often ask the same question as
// the name without it, under another walk or index rule, so the two must be kept in step.
constexpr MAC_SETTING k_settings[] = {
    // Which line drives a control input
    {"ASM_MAC_PIA_TO_ADD_NSUB", BLOCKS, AS_IS, input_line<ADD_NSUB>},
    {"ASM_MAC_PIA_TO_CE", BLOCKS, AS_IS, input_line<CE>},
    {"ASM_MAC_PIA_TO_CLK", BLOCKS, AS_IS, input_line<CLK>},
    {"ASM_MAC_PIA_TO_CLR", BLOCKS, AS_IS, input_line<CLR>},
    {"ASM_MAC_PIA_TO_SIGN", BLOCKS, AS_IS, input_line<SIGN>},
    {"ASM_MAC_PIA_TO_ZERO_ACC", BLOCKS, AS_IS, input_line<ZERO_ACC>},
    {"ASM_MAC_PIA_TO_SMODE", BLOCKS, AS_IS, input_line<SMODE>},
    {"ASM_MAC_PIA_TO_SCAN_LOWER", ROW_PAIRS, DATA_ROW, input_line<SCAN_LOWER>},
    {"ASM_MAC_PIA_TO_SCAN_UPPER", ROW_PAIRS, DATA_ROW, input_line<SCAN_UPPER>},
    {"ASM_MAC_PIA_TO_ROUNDAC", BLOCKS, AS_IS, input_line<ROUNDAC>},
    {"ASM_MAC_PIA_TO_ROUNDRS", BLOCKS, AS_IS, input_line<ROUNDRS>},
    {"ASM_MAC_PIA_TO_SATAC", BLOCKS, AS_IS, input_line<SATAC>},
    {"ASM_MAC_PIA_TO_SATRS", BLOCKS, AS_IS, input_line<SATRS>},
    {"ASM_MAC_PIA_TO_ROTATE", BLOCKS, AS_IS, input_line<ROTATE>},
    {"ASM_MAC_PIA_TO_SHFTR", BLOCKS, AS_IS, input_line<SHFTR>},
    {"ASM_MAC_PIA_TO_ZERO_CHAINOUT", BLOCKS, AS_IS, input_line<ZERO_CHAINOUT>},
    {"ASM_MAC_PIA_TO_LOOPZERO", BLOCKS, AS_IS, input_line<LOOPZERO>},
    {"ASM_MAC_ADD_NSUB_FAST_MUX", BLOCKS, AS_IS, fast_mux<ADD_NSUB>},
    {"ASM_MAC_CLK_FAST_MUX", BLOCKS, AS_IS, fast_mux<CLK>},
    {"ASM_MAC_CLR_FAST_MUX", BLOCKS, AS_IS, fast_mux<CLR>},
    {"ASM_MAC_SIGN_FAST_MUX", BLOCKS, AS_IS, fast_mux<SIGN>},
    {"ASM_MAC_ZERO_ACC_FAST_MUX", BLOCKS, AS_IS, fast_mux<ZERO_ACC>},
    // Its inversion
    {"ASM_MAC_ADD_NSUB_INVERT", IN_MODE, AS_IS, inversion<ADD_NSUB>},
    {"ASM_MAC_CE_INVERT", IN_MODE, AS_IS, inversion<CE>},
    {"ASM_MAC_CLK_INVERT", IN_MODE, AS_IS, inversion<CLK>},
    {"ASM_MAC_CLR_INVERT", IN_MODE, AS_IS, inversion<CLR>},
    {"ASM_MAC_SIGN_INVERT", IN_MODE, AS_IS, inversion<SIGN>},
    {"ASM_MAC_ZERO_ACC_INVERT", IN_MODE, AS_IS, inversion<ZERO_ACC>},
    {"ASM_MAC_LOOPZERO_INVERT", IN_MODE, AS_IS, inversion<LOOPZERO>},
    {"ASM_MAC_ZERO_CHAINOUT_INVERT", IN_MODE, AS_IS, inversion<ZERO_CHAINOUT>},
    {"ASM_MAC_SMODE_INVERT", BLOCKS, AS_IS, inversion<SMODE>},
    {"ASM_MAC_ROUNDRS_INVERT", IN_MODE, AS_IS, inversion<ROUNDRS>},
    {"ASM_MAC_ROUNDAC_INVERT", IN_MODE, AS_IS, inversion<ROUNDAC>},
    {"ASM_MAC_SATRS_INVERT", IN_MODE, AS_IS, inversion<SATRS>},
    {"ASM_MAC_SATAC_INVERT", IN_MODE, AS_IS, inversion<SATAC>},
    {"ASM_MAC_ROTATE_INVERT", IN_MODE, AS_IS, inversion<ROTATE>},
    {"ASM_MAC_SHFTR_INVERT", IN_MODE, AS_IS, inversion<SHFTR>},
    {"ASM_MAC_SCAN_UPPER_INVERT", ROW_PAIRS, DATA_ROW, inversion<SCAN_UPPER>},
    {"ASM_MAC_SCAN_LOWER_INVERT", ROW_PAIRS, DATA_ROW, inversion<SCAN_LOWER>},
    {"ASM_MAC_SCAN_LOWER_INVERT_CL", IN_MODE, AS_IS, inversion<SCAN_LOWER>},
    // Its registers
    {"ASM_MAC_IREG_ADD_NSUB", IN_MODE, AS_IS, signal_register<ADD_NSUB, k_ireg, USE>},
    {"ASM_MAC_IREG_SIGN", IN_MODE, AS_IS, signal_register<SIGN, k_ireg, USE>},
    {"ASM_MAC_IREG_ZERO_ACC", IN_MODE, AS_IS, signal_register<ZERO_ACC, k_ireg, USE>},
    {"ASM_MAC_IREG_LOOPZERO", IN_MODE, AS_IS, signal_register<LOOPZERO, k_ireg, USE>},
    {"ASM_MAC_IREG_SMODE", BLOCKS, AS_IS, signal_register<SMODE, k_ireg, USE>},
    {"ASM_MAC_IREG_SATAC", IN_MODE, AS_IS, signal_register<SATAC, k_ireg, USE>},
    {"ASM_MAC_IREG_ROUNDAC", IN_MODE, AS_IS, signal_register<ROUNDAC, k_ireg, USE>},
    {"ASM_MAC_IREG_SATRS", IN_MODE, AS_IS, signal_register<SATRS, k_ireg, USE>},
    {"ASM_MAC_IREG_ROUNDRS", IN_MODE, AS_IS, signal_register<ROUNDRS, k_ireg, USE>},
    {"ASM_MAC_IREG_SHFTR", IN_MODE, AS_IS, signal_register<SHFTR, k_ireg, USE>},
    {"ASM_MAC_IREG_ROTATE", IN_MODE, AS_IS, signal_register<ROTATE, k_ireg, USE>},
    {"ASM_MAC_PREG_ADD_NSUB", IN_MODE, AS_IS, signal_register<ADD_NSUB, k_preg, USE>},
    {"ASM_MAC_PREG_SIGN", IN_MODE, AS_IS, signal_register<SIGN, k_preg, USE>},
    {"ASM_MAC_PREG_ZERO_ACC", IN_MODE, AS_IS, signal_register<ZERO_ACC, k_preg, USE>},
    {"ASM_MAC_PREG_LOOPZERO", IN_MODE, AS_IS, signal_register<LOOPZERO, k_preg, USE>},
    {"ASM_MAC_PREG_SMODE", BLOCKS, AS_IS, signal_register<SMODE, k_preg, USE>},
    {"ASM_MAC_PREG_ROUNDAC", IN_MODE, AS_IS, signal_register<ROUNDAC, k_preg, USE>},
    {"ASM_MAC_PREG_SATAC", IN_MODE, AS_IS, signal_register<SATAC, k_preg, USE>},
    {"ASM_MAC_PREG_ROUNDRS", IN_MODE, AS_IS, signal_register<ROUNDRS, k_preg, USE>},
    {"ASM_MAC_PREG_SATRS", IN_MODE, AS_IS, signal_register<SATRS, k_preg, USE>},
    {"ASM_MAC_PREG_NEG", IN_MODE, AS_IS, signal_register<ROUNDAC, k_preg, USE>},
    {"ASM_MAC_PREG_SHFTR", IN_MODE, AS_IS, signal_register<SHFTR, k_preg, USE>},
    {"ASM_MAC_PREG_ROTATE", IN_MODE, AS_IS, signal_register<ROTATE, k_preg, USE>},
    {"ASM_MAC_OREG_LOOPZERO", IN_MODE, AS_IS, signal_register<LOOPZERO, k_oreg, USE>},
    {"ASM_MAC_OREG_ZERO_CHAINOUT", IN_MODE, AS_IS, signal_register<ZERO_CHAINOUT, k_oreg, USE>},
    {"ASM_MAC_OREG_ROUNDAC", IN_MODE, DOUBLED, signal_register<ROUNDAC, k_oreg, USE>},
    {"ASM_MAC_OREG_SATAC", IN_MODE, DOUBLED, signal_register<SATAC, k_oreg, USE>},
    {"ASM_MAC_OREG_SHFTR", IN_MODE, AS_IS, signal_register<SHFTR, k_oreg, USE>},
    {"ASM_MAC_OREG_ROTATE", IN_MODE, AS_IS, signal_register<ROTATE, k_oreg, USE>},
    // Their clocks and clears
    {"ASM_MAC_ISELECT_CLK_ADD_NSUB", IN_MODE, AS_IS, signal_register<ADD_NSUB, k_ireg, CLOCK>},
    {"ASM_MAC_ISELECT_CLK_SIGN", IN_MODE, AS_IS, signal_register<SIGN, k_ireg, CLOCK>},
    {"ASM_MAC_ISELECT_CLK_ZERO_ACC", IN_MODE, AS_IS, signal_register<ZERO_ACC, k_ireg, CLOCK>},
    {"ASM_MAC_ISELECT_CLK_SMODE", BLOCKS, AS_IS, signal_register<SMODE, k_ireg, CLOCK>},
    {"ASM_MAC_ISELECT_CLK_SATAC", IN_MODE, AS_IS, signal_register<SATAC, k_ireg, CLOCK>},
    {"ASM_MAC_ISELECT_CLK_ROUNDAC", IN_MODE, AS_IS, signal_register<ROUNDAC, k_ireg, CLOCK>},
    {"ASM_MAC_ISELECT_CLK_SATRS", IN_MODE, AS_IS, signal_register<SATRS, k_ireg, CLOCK>},
    {"ASM_MAC_ISELECT_CLK_ROUNDRS", IN_MODE, AS_IS, signal_register<ROUNDRS, k_ireg, CLOCK>},
    {"ASM_MAC_ISELECT_CLR_ADD_NSUB", IN_MODE, AS_IS, signal_register<ADD_NSUB, k_ireg, CLEAR>},
    {"ASM_MAC_ISELECT_CLR_SIGN", IN_MODE, AS_IS, signal_register<SIGN, k_ireg, CLEAR>},
    {"ASM_MAC_ISELECT_CLR_ZERO_ACC", IN_MODE, AS_IS, signal_register<ZERO_ACC, k_ireg, CLEAR>},
    {"ASM_MAC_ISELECT_CLR_SMODE", BLOCKS, AS_IS, signal_register<SMODE, k_ireg, CLEAR>},
    {"ASM_MAC_ISELECT_CLR_ROUNDAC", IN_MODE, AS_IS, signal_register<ROUNDAC, k_ireg, CLEAR>},
    {"ASM_MAC_ISELECT_CLR_SATAC", BLOCKS, AS_IS, signal_register<SATAC, k_ireg, CLEAR>},
    {"ASM_MAC_ISELECT_CLR_ROUNDRS", IN_MODE, AS_IS, signal_register<ROUNDRS, k_ireg, CLEAR>},
    {"ASM_MAC_ISELECT_CLR_SATRS", IN_MODE, AS_IS, signal_register<SATRS, k_ireg, CLEAR>},
    {"ASM_MAC_PSELECT_CLK_ADD_NSUB", IN_MODE, AS_IS, signal_register<ADD_NSUB, k_preg, CLOCK>},
    {"ASM_MAC_PSELECT_CLK_SIGN", IN_MODE, AS_IS, signal_register<SIGN, k_preg, CLOCK>},
    {"ASM_MAC_PSELECT_CLK_ZERO_ACC", IN_MODE, AS_IS, signal_register<ZERO_ACC, k_preg, CLOCK>},
    {"ASM_MAC_PSELECT_CLK_SMODE", BLOCKS, AS_IS, signal_register<SMODE, k_preg, CLOCK>},
    {"ASM_MAC_PSELECT_CLK_SATAC", IN_MODE, AS_IS, signal_register<SATAC, k_preg, CLOCK>},
    {"ASM_MAC_PSELECT_CLK_SATRS", IN_MODE, AS_IS, signal_register<SATRS, k_preg, CLOCK>},
    {"ASM_MAC_PSELECT_CLK_ROUNDRS", IN_MODE, AS_IS, signal_register<ROUNDRS, k_preg, CLOCK>},
    {"ASM_MAC_PSELECT_CLK_NEG", IN_MODE, AS_IS, signal_register<ROUNDAC, k_preg, CLOCK>},
    {"ASM_MAC_PSELECT_CLR_ADD_NSUB", IN_MODE, AS_IS, signal_register<ADD_NSUB, k_preg, CLEAR>},
    {"ASM_MAC_PSELECT_CLR_SIGN", IN_MODE, AS_IS, signal_register<SIGN, k_preg, CLEAR>},
    {"ASM_MAC_PSELECT_CLR_ZERO_ACC", IN_MODE, AS_IS, signal_register<ZERO_ACC, k_preg, CLEAR>},
    {"ASM_MAC_PSELECT_CLR_SMODE", BLOCKS, AS_IS, signal_register<SMODE, k_preg, CLEAR>},
    {"ASM_MAC_PSELECT_CLR_SATAC", IN_MODE, AS_IS, signal_register<SATAC, k_preg, CLEAR>},
    {"ASM_MAC_PSELECT_CLR_ROUNDRS", IN_MODE, AS_IS, signal_register<ROUNDRS, k_preg, CLEAR>},
    {"ASM_MAC_PSELECT_CLR_SATRS", IN_MODE, AS_IS, signal_register<SATRS, k_preg, CLEAR>},
    {"ASM_MAC_PSELECT_CLR_NEG", IN_MODE, AS_IS, signal_register<ROUNDAC, k_preg, CLEAR>},
    // The block as a whole
    {"ASM_MAC_CONNECT_GROW_LOWER_IREG_TO_GROW_LOWER_OUT", BLOCKS, AS_IS,
     connects<MAC_GROW_LOWER_IREG_TO_GROW_LOWER_OUT>},
    {"ASM_MAC_CONNECT_GROW_UPPER_IREG_TO_HROW_LOWER_OUT", BLOCKS, AS_IS,
     connects<MAC_GROW_UPPER_IREG_TO_HROW_LOWER_OUT>},
    {"ASM_MAC_CONNECT_HROW_LOWER_IREG_TO_GROW_UPPER_OUT", BLOCKS, AS_IS,
     connects<MAC_HROW_LOWER_IREG_TO_GROW_UPPER_OUT>},
    {"ASM_MAC_CONNECT_HROW_UPPER_IREG_TO_HROW_UPPER_OUT", BLOCKS, AS_IS,
     connects<MAC_HROW_UPPER_IREG_TO_HROW_UPPER_OUT>},
    {"ASM_MAC_USAGE_MODE", BLOCKS, MODE_ROW, mode},
    {"ASM_MAC_ENCODED_USAGE_MODE", BLOCKS, MODE_ROW, known_mode},
    {"ASM_MAC_USE_NINE_BIT_DATA_WIDTH", BLOCKS, AS_IS, is_narrow_block},
    {"ASM_MAC_USE_NINE_BIT_DATA_WIDTH_PER_ROW", ROW_PAIRS, LOCAL_ROW, is_narrow_row},
    // The data rows
    {"ASM_MAC_ROW_DATA_INPUT", ROW_PAIRS, DATA_INPUT, data_input_line},
    {"ASM_MAC_ROW_DATA_INVERT", ROW_PAIRS, DATA_INPUT, data_inversion},
    {"ASM_MAC_ROW_DATA_INVERT_CL", IN_MODE, BLOCK_DATA_LINE, data_inversion},
    {"ASM_MAC_ROW_DATAOUT_INVERT", ROWS, LOCAL_ROW, output_inversion},
    {"ASM_MAC_ROW_IREG_LOWER_DATA", ROW_PAIRS, DATA_ROW, row_register<IREG_LOWER, USE>},
    {"ASM_MAC_ROW_IREG_LOWER_DATA_CL", IN_MODE, AS_IS, row_register<IREG_LOWER, USE>},
    {"ASM_MAC_ROW_IREG_UPPER_DATA", ROW_PAIRS, DATA_ROW, row_register<IREG_UPPER, USE>},
    {"ASM_MAC_ROW_IREG_UPPER_DATA_CL", IN_MODE, AS_IS, row_register<IREG_UPPER, USE>},
    {"ASM_MAC_ROW_PREG_DATA", ROW_PAIRS, DATA_ROW, row_register<PREG, USE>},
    {"ASM_MAC_ROW_PREG_DATA_CL", IN_MODE, SWAPPED_ROW, row_register<PREG, USE>},
    {"ASM_MAC_ROW_OREG_LOWER_DATA", ROW_PAIRS, DATA_ROW, row_register<OREG_LOWER, USE>},
    {"ASM_MAC_ROW_OREG_LOWER_DATA_CL", IN_MODE, SWAPPED_ROW, row_register<OREG_LOWER, USE>},
    {"ASM_MAC_ROW_OREG_UPPER_DATA", ROW_PAIRS, DATA_ROW, row_register<OREG_UPPER, USE>},
    {"ASM_MAC_ROW_OREG_UPPER_DATA_CL", IN_MODE, AS_IS, row_register<OREG_UPPER, USE>},
    // Their clocks and clears
    {"ASM_MAC_ROW_ISELECT_CLK", IN_MODE, AS_IS, register_select<IREG_CLK>},
    {"ASM_MAC_ROW_ISELECT_CLK_LOWER_DATA", ROW_PAIRS, DATA_ROW, row_register<IREG_LOWER, CLOCK>},
    {"ASM_MAC_ROW_ISELECT_CLK_UPPER_DATA", ROW_PAIRS, DATA_ROW, row_register<IREG_UPPER, CLOCK>},
    {"ASM_MAC_ROW_ISELECT_CLK_LOWER_DATA_CL", IN_MODE, AS_IS, row_register<IREG_LOWER, CLOCK>},
    {"ASM_MAC_ROW_ISELECT_CLK_UPPER_DATA_CL", IN_MODE, AS_IS, row_register<IREG_UPPER, CLOCK>},
    {"ASM_MAC_ROW_ISELECT_CLR", IN_MODE, AS_IS, register_select<IREG_CLR>},
    {"ASM_MAC_ROW_ISELECT_CLR_LOWER_DATA", ROW_PAIRS, DATA_ROW, row_register<IREG_LOWER, CLEAR>},
    {"ASM_MAC_ROW_ISELECT_CLR_UPPER_DATA", ROW_PAIRS, DATA_ROW, row_register<IREG_UPPER, CLEAR>},
    {"ASM_MAC_ROW_ISELECT_CLR_LOWER_DATA_CL", IN_MODE, AS_IS, row_register<IREG_LOWER, CLEAR>},
    {"ASM_MAC_ROW_ISELECT_CLR_UPPER_DATA_CL", IN_MODE, AS_IS, row_register<IREG_UPPER, CLEAR>},
    {"ASM_MAC_ROW_PSELECT_CLK", IN_MODE, AS_IS, register_select<PREG_CLK>},
    {"ASM_MAC_ROW_PSELECT_CLK_DATA", ROW_PAIRS, DATA_ROW, row_register<PREG, CLOCK>},
    {"ASM_MAC_ROW_PSELECT_CLR", IN_MODE, AS_IS, register_select<PREG_CLR>},
    {"ASM_MAC_ROW_PSELECT_CLR_DATA", ROW_PAIRS, DATA_ROW, row_register<PREG, CLEAR>},
    {"ASM_MAC_ROW_PSELECT_CLK_DATA_CL", IN_MODE, AS_IS, row_register<PREG, CLOCK>},
    {"ASM_MAC_ROW_PSELECT_CLR_DATA_CL", IN_MODE, AS_IS, row_register<PREG, CLEAR>},
    {"ASM_MAC_ROW_OSELECT_CLK", IN_MODE, SWAPPED_SIGNAL, register_select<OREG_CLK>},
    {"ASM_MAC_ROW_OSELECT_CLK_LOWER_DATA", ROW_PAIRS, DATA_ROW, row_register<OREG_LOWER, CLOCK>},
    {"ASM_MAC_ROW_OSELECT_CLK_UPPER_DATA", ROW_PAIRS, DATA_ROW, row_register<OREG_UPPER, CLOCK>},
    {"ASM_MAC_ROW_OSELECT_CLR", IN_MODE, SWAPPED_SIGNAL, register_select<OREG_CLR>},
    {"ASM_MAC_ROW_OSELECT_CLR_LOWER_DATA", ROW_PAIRS, DATA_ROW, row_register<OREG_LOWER, CLEAR>},
    {"ASM_MAC_ROW_OSELECT_CLR_UPPER_DATA", ROW_PAIRS, DATA_ROW, row_register<OREG_UPPER, CLEAR>},
    {"ASM_MAC_ROW_OSELECT_CLK_LOWER_DATA_CL", IN_MODE, AS_IS, row_register<OREG_LOWER, CLOCK>},
    {"ASM_MAC_ROW_OSELECT_CLK_UPPER_DATA_CL", IN_MODE, AS_IS, row_register<OREG_UPPER, CLOCK>},
    {"ASM_MAC_ROW_OSELECT_CLR_LOWER_DATA_CL", IN_MODE, AS_IS, row_register<OREG_LOWER, CLEAR>},
    {"ASM_MAC_ROW_OSELECT_CLR_UPPER_DATA_CL", IN_MODE, AS_IS, row_register<OREG_UPPER, CLEAR>},
    // Scan chains and the order of outputs
    {"ASM_MAC_ROW_SCAN_IN_LOWER_DATA", ROWS, LOCAL_ROW, scans_into_lower_half},
    {"ASM_MAC_ROW_SCAN_IN_UPPER_DATA", ROWS, LOCAL_ROW, scans_into_upper_half},
    {"ASM_MAC_CASCADE", BLOCKS, AS_IS, option<&STATS::look_up_cascade>},
    {"ASM_MAC_CASCADE_1ST", BLOCKS, AS_IS, option<&STATS::look_up_cascade_1st>},
    {"ASM_MAC_CASCADE_OUT", BLOCKS, AS_IS, option<&STATS::look_up_cascade_tapout>},
    {"ASM_MAC_ROW_SWAP_LOWER_DATA_OUTPUT", ROWS, LOCAL_ROW, lower_output_driver},
    {"ASM_MAC_ROW_SWAP_UPPER_DATA_OUTPUT", ROWS, LOCAL_ROW, upper_output_driver},
    // Arithmetic and power
    {"ASM_MAC_PIPELINE_SET_LOW", IN_MODE, AS_IS, resets_pipeline},
    {"ASM_MAC_BIAS_ROUND", MODELS, SWAPPED_SIGNAL, option<&STATS::look_up_round_bias>},
    {"ASM_MAC_ASYMMETRIC_SAT", MODELS, SWAPPED_SIGNAL, option<&STATS::look_up_sat_asymmetric>},
    {"ASM_MAC_ROUND_POS", MODELS, DOUBLED, option_of_pair<&STATS::look_up_round_position>},
    {"ASM_MAC_SAT_POS", MODELS, DOUBLED, option_of_pair<&STATS::look_up_sat_position>},
    {"ASM_MAC_SYMSAT_POS_SEL", MODELS, DOUBLED, option_of_pair<&STATS::look_up_symsat_pos_sel>},
    {"ASM_MAC_FIRST_LEVEL_SUB", MODELS, AS_IS, option<&STATS::look_up_first_level_add_sub>},
    {"ASM_MAC_SECOND_LEVEL_SUB", MODELS, AS_IS, option<&STATS::look_up_second_level_add_sub>},
    {"ASM_MAC_CHAINOUT", BLOCKS, AS_IS, option<&STATS::look_up_chainout>},
    {"ASM_MAC_CHAININZERO", MODELS, AS_IS, option<&STATS::look_up_chainin_zero>},
    {"ASM_MAC_LOOPBACK", BLOCKS, AS_IS, option<&STATS::look_up_loopback>},
    {"ASM_MAC_PWROFF", BLOCKS, AS_IS, is_powered},
    {"ASM_MAC_SWITCH_INPUTS", MODELS, AS_IS, option<&STATS::look_up_switch_inputs>},
};

} // namespace

// Returns the table row for an arch group type, or null when the table has none, so callers must
// test the result. The row lives in a constant table for the whole run and must not be deleted.
const MAC_SETTING* asmmac_find_setting(ASMDB_ARCH_GROUP_TYPE type)
{
    // The names in the table are built from the enumerator's text, so renaming an enumerator
    // without its row breaks the link between them. For the row ASM_MAC_CASCADE to match, id_text
    // has to return MAC_CASCADE.
    const std::string name = "ASM_" + id_text(type, "ASMDB_AT_");
    // The search compares text, not pointers, because the name sought is a std::string. It runs
    // through the rows from the top on each call, so a caller with many questions about one type
    // does well to keep the pointer.
    const auto setting = std::ranges::find(k_settings, name, &MAC_SETTING::name);
    // Searching an array yields a plain pointer, which is why the result can be returned as it is
    // once the end has been ruled out.
    return setting == std::end(k_settings) ? nullptr : setting;
}
