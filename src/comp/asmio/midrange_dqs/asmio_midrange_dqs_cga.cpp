// The settings of an Obrel V or Pendrow V DQS group that are a parameter of one of its atoms, or follow from one.
#include "comp/asmio/midrange_dqs/asmio_midrange_dqs.h"

namespace {

using CONDITION = ASMIO_DQS_CONDITION;
using HOLDER = ASMIO_DQS_HOLDER;

// find_leveling_chain probes the clock inputs 0 to 3 of a phase select against this bound.
constexpr uint16_t k_leveling_clock_inputs = 4;
// The width of the range that each clock source occupies in the setting: source 0 covers 0 to 3,
// source 2 covers 4 to 7, and sources 3 and 4 share 12 to 15.
constexpr int k_phases_per_source = 4;

// The usage is captured by value, since the condition is stored in the writer table and runs long
// after this call has returned.
CONDITION of_usage(ASMIO_IO_USAGE_ENUM usage)
{
    return [=](const ASMIO_DQS_SITE& site) { return site.usage() == usage; };
}

bool is_delay_chain(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_dqs_delay_chain();
}

// The parameter of the strobe's delay chain counts only while the group has no separate chain of
// the given usage. With one, the condition is false and the row leaves its setting alone.
CONDITION is_delay_chain_without(ASMIO_IO_USAGE_ENUM chain)
{
    return [=](const ASMIO_DQS_SITE& site) { return is_delay_chain(site) && !site.has(chain); };
}

// An output buffer with dynamic termination, in a group that does not drive that delay chain at run time.
bool terminates_without_t9(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_io_obuf() && asmio_is_driven(site.atom, DB_DYNAMIC_TERMINATION_CONTROL) &&
           !site.has(ASMIO_DQS_T9_DELAY_RTENA);
}

// These writers classify every atom that has a group, whether the setting applies to it or not.
ASMIO_DQS_RULE after_usage(ASMIO_DQS_RULE rule)
{
    // The result of usage() is dropped because the call is made for the classification alone. It
    // has to stay ahead of the rule, as a condition such as is_delay_chain does not ask for the
    // usage itself.
    return [=](const ASMIO_DQS_SITE& site) {
        site.usage();
        return rule(site);
    };
}

// Builds a row for a single arch group type: applies picks the atoms and property supplies the
// value. after_usage wraps the whole copy rule, so the classification also happens for atoms that
// applies turns down.
ASMIO_WRITER_ROW copy_row(const char* name, ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, ASMIO_PROPERTY property)
{
    return {name,
            ASMIO_OBRELV_DQS,
            {type},
            asmio_ask_dqs(after_usage(asmio_copy_dqs(applies, property)), k_obrelv_dqs_options)};
}

ASMIO_WRITER_ROW bool_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, CGA_BOOL_DATA_ENUM id)
{
    return copy_row("ASMIO_MIO_OBRELV_DQS_CGA_BOOL", type, applies, asmio_dqs_property(id));
}

// Unlike copy_row, this one does not go through after_usage, so an atom is classified here only if
// the condition or the copy itself asks for it. The holder is handed on to asmio_copy_dqs_delay
// along with the parameter.
ASMIO_WRITER_ROW uint_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, CGA_UINT_DATA_ENUM id, HOLDER holder)
{
    return {"ASMIO_MIO_OBRELV_DQS_CGA_UINT",
            ASMIO_OBRELV_DQS,
            {type},
            asmio_ask_dqs(asmio_copy_dqs_delay(applies, id, holder), k_obrelv_dqs_options)};
}

// The termination of a DDIO stage follows its parameter; a plain register's always does.
ASMIO_SETTING terminate_from_ddio(const ASMIO_DQS_SITE& site)
{
    switch (site.usage()) {
    case ASMIO_DQS_DDIO_OE_RTENA: return asmio_dqs_property(CGA_BOOL_OCT_ENABLE_FROM_DDIO).read(site.atom);
    case ASMIO_DQS_FF_RTENA: return 1;
    default: return std::nullopt;
    }
}

// The leveling delay chain that clocks the phase select, over the first of its clock inputs that one drives.
const CDB_ATOM_NODE* find_leveling_chain(const CDB_ATOM_NODE* cps_atom)
{
    // The lowest input wins when several are driven by leveling delay chains. An open input, or
    // one driven by another kind of atom, is passed over and does not end the search.
    for (uint16_t input = 0; input < k_leveling_clock_inputs; ++input)
        if (const CDB_ATOM_NODE* source = cps_atom->get_source_node(DB_LEVELING_CLOCK_IN, input);
            source && source->is_leveling_delay_chain())
            return source;
    return nullptr;
}

// The first phase of each clock source that a leveling delay chain hands on.
std::optional<uint32_t> find_first_phase(int clock_source)
{
    // Source 1 and any value above 4 have no range; the empty result makes the caller's assertion
    // fail instead of yielding a phase that belongs to another source.
    switch (clock_source) {
    case 0: return 0;
    case 2: return 4;
    case 3:
    case 4: return 12;
    default: return std::nullopt;
    }
}

// The setting is the first phase of the clock source plus the phase select's own phase. With
// source 2 and phase 3 it is 4 + 3 = 7; with source 4 and phase 0 it is 12.
uint32_t get_obrelv_clk_phase_select_setting(const CDB_ATOM_NODE* cps_atom)
{
    INTERNAL_ASSERT(cps_atom && cps_atom->is_clk_phase_select());
    const CDB_ATOM_NODE* leveling_delay_chain_atom = find_leveling_chain(cps_atom);
    // A phase select without a leveling chain and a chain without the parameter both end up as an
    // empty clk_source, so the one report below covers both.
    const std::optional<int> clk_source =
        leveling_delay_chain_atom ? leveling_delay_chain_atom->get(CGA_ENUM_PHYSICAL_CLOCK_SOURCE) : std::nullopt;
    if (!clk_source)
        asmio_report_failed_read(CGA_KIND::ENUM, id_text(CGA_ENUM_PHYSICAL_CLOCK_SOURCE), "clk_source",
                                 "leveling_delay_chain_atom");
    const int phase = asmio_read(cps_atom, CGA_INT_CLOCK_PHASE, "Illegal DQS atom state");
    const std::optional<uint32_t> first_phase = find_first_phase(*clk_source);
    INTERNAL_ASSERT_TEXT(first_phase.has_value(), "Unknown clock phase select input clock type");
    // The range is checked before the cast below: a negative phase would wrap to a huge unsigned
    // value, and a phase of 4 would run into the range of the next source.
    INTERNAL_ASSERT_TEXT(phase >= 0 && phase < k_phases_per_source, "Unexpected phase setting");
    return *first_phase + static_cast<uint32_t>(phase);
}

// One rule serves both phase select types, and the type decides which usage may answer. For
// ASMDB_AT_MIO_DQS_ADDR_SELECT_PHASE, a phase select of usage ASMIO_CLK_PHASE_PST_SELECT gives
// nothing, so it cannot overwrite the value of the address one.
ASMIO_SETTING select_clock_phase(const ASMIO_DQS_SITE& site)
{
    if (!site.atom->is_clk_phase_select())
        return std::nullopt;
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_ADDR_SELECT_PHASE:
        if (usage != ASMIO_CLK_PHASE_ADDR_SELECT)
            return std::nullopt;
        break;
    case ASMDB_AT_MIO_DQS_PST_SELECT_PHASE:
        if (usage != ASMIO_CLK_PHASE_PST_SELECT)
            return std::nullopt;
        break;
    default: INTERNAL_ERROR("unknown arch_type for MIO_DQS_CGA_UINT archgroup");
    }
    return get_obrelv_clk_phase_select_setting(site.atom);
}

// Each of the two arch groups is on in one test mode of the delay chain.
ASMIO_SETTING select_test_mode(const ASMIO_DQS_SITE& site)
{
    // The type is checked before the atom, so an unsupported type is caught on the first atom of
    // whatever kind.
    const ASMDB_ARCH_GROUP_TYPE type = site.type();
    INTERNAL_ASSERT_TEXT(type == ASMDB_AT_MIO_DQS_DFT_SELECT_A || type == ASMDB_AT_MIO_DQS_DFT_SELECT_B,
                         "unknown arch_type for MIO_DQS_CGA_ENUM archgroup");
    if (!is_delay_chain(site))
        return std::nullopt;
    const int test_mode = asmio_read(site.atom, CGA_ENUM_DQS_DELAY_CHAIN_TEST_MODE, "Illegal DQS atom state");
    // Mode 0 gives A = 1 and B = 0, mode 1 gives A = 0 and B = 1. Any other mode turns both off
    // with an explicit 0, since a delay chain does not return an empty setting here.
    return test_mode == (type == ASMDB_AT_MIO_DQS_DFT_SELECT_A ? 0 : 1);
}

// Rows may share a writer name as long as their types differ. The T9 row looks at an output buffer
// and names the local pad as holder, while the T7 and T11 rows look at the strobe's delay chain
// and name the strobe pad.
const ASMIO_WRITER_TABLE k_writers = {
    bool_row(ASMDB_AT_MIO_DQS_INPUT_PHASE, of_usage(ASMIO_DQS_DELAY_CHAIN), CGA_BOOL_DQS_INPUT_PHASE_ENABLE),
    bool_row(ASMDB_AT_MIO_DQS_CTRL_LATCHES_ENABLE, is_delay_chain, CGA_BOOL_DQS_DELAY_CHAIN_OPTION),
    bool_row(ASMDB_AT_MIO_DQS_PST_SELECT_PHASE_DYNAMIC, of_usage(ASMIO_CLK_PHASE_PST_SELECT), CGA_BOOL_USE_PHASECTRLIN),
    bool_row(ASMDB_AT_MIO_DQS_POSTAMBLE_ZERO_PHASE, of_usage(ASMIO_CLK_PHASE_PST_0PHASE_SELECT),
             CGA_BOOL_USE_ZERO_PHASE_POSTAMBLE),
    {"ASMIO_MIO_OBRELV_DQS_CGA_BOOL",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_USE_OCT_ENABLE_REGISTER},
     asmio_ask_dqs(terminate_from_ddio, k_obrelv_dqs_options)},
    copy_row("ASMIO_MIO_OBRELV_DQS_CGA_INT", ASMDB_AT_MIO_DQS_LFIFO_LATENCY, of_usage(ASMIO_DQS_LFIFO),
             asmio_dqs_property(CGA_INT_LFIFO_OCT_LATENCY)),
    uint_row(ASMDB_AT_MIO_DQS_T11_DISABLE_DELAY, is_delay_chain_without(ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN),
             CGA_UINT_T11_0_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_T11_ENABLE_DELAY, is_delay_chain_without(ASMIO_DQS_T11_ENABLE_DELAY_CHAIN),
             CGA_UINT_T11_1_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_T7_STATIC_DELAY, is_delay_chain_without(ASMIO_DQS_T7_DELAY_CHAIN),
             CGA_UINT_T7_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_T9_RTENA_DELAY, terminates_without_t9, CGA_UINT_T9_OCT_DELAY_CHAIN, HOLDER::LOCAL_PAD),
    {"ASMIO_MIO_OBRELV_DQS_CLK_PHASE_CGA_INT",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_ADDR_SELECT_PHASE, ASMDB_AT_MIO_DQS_PST_SELECT_PHASE},
     asmio_ask_dqs(select_clock_phase, k_obrelv_dqs_options)},
    {"ASMIO_MIO_OBRELV_DQS_DFT_SELECT",
     ASMIO_OBRELV_DQS,
     {ASMDB_AT_MIO_DQS_DFT_SELECT_A, ASMDB_AT_MIO_DQS_DFT_SELECT_B},
     asmio_ask_dqs(select_test_mode, k_obrelv_dqs_options)},
};

} // namespace
