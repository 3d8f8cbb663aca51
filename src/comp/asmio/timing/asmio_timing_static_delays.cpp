// The delays that the fitter has chosen for a pad.
#include "comp/asmio/timing/asmio_timing.h"

namespace {

constexpr ASMIO_PROPERTY pad_delay(CGA_UINT_DATA_ENUM id)
{
    return {id, "Illegal io pad atom"};
}

// One chain may set several arch groups, so the types come as a list; the T10 output row names
// two. The list is taken by value and moved into the row.
ASMIO_WRITER_ROW delay_row(std::vector<ASMDB_ARCH_GROUP_TYPE> types, CGA_UINT_DATA_ENUM id)
{
    return {"ASMIO_MIO_STATIC_DELAY_SETTING", ASMIO_MIO, std::move(types), asmio_copy(CDB_KIND_IO_PAD, pad_delay(id))};
}

// A deskew chain is set through two arch groups.
ASMIO_WRITER_ROW deskew_row(ASMDB_ARCH_GROUP_TYPE type, CGA_UINT_DATA_ENUM id, int first_bit, int bit_count)
{
    // The rows below pass 0, 2 for the low group and 2, 4 for the high one, so the two split one
    // chain's setting without overlap. A T1 setting of 45, binary 101101, gives 1 to the low group
    // and 11 to the high one.
    return {"ASMIO_MIO_STATIC_DESKEW_DELAY_SETTING",
            ASMIO_MIO,
            {type},
            asmio_copy(CDB_KIND_IO_PAD, pad_delay(id).bits(first_bit, bit_count))};
}

ASMIO_MAKER copy_chain(CGA_UINT_DATA_ENUM id, const char* failure)
{
    return asmio_copy(CDB_KIND_IO_PAD, {id, failure});
}

ASMIO_MAKER fixed_delay(uint32_t setting)
{
    // The setting is captured by value because the maker is kept in k_writers after this call has
    // returned; a reference would dangle.
    return asmio_ask(CDB_KIND_IO_PAD, [=](const ASMIO_SITE&) { return setting; });
}

// Without a delay of its own, the output enable follows the data.
ASMIO_SETTING get_t10_oe_delay(const ASMIO_SITE& site)
{
    constexpr ASMIO_PROPERTY k_own = pad_delay(CGA_UINT_T10_OE_DELAY_CHAIN);
    // The choice rests on whether the atom has the chain, not on its value: an own delay of 0 is
    // still used and does not fall back to the data's chain.
    return (k_own.exists_on(site.atom) ? k_own : pad_delay(CGA_UINT_T10_DELAY_CHAIN)).read(site.atom);
}

constexpr ASMIO_PROPERTY k_t4_delay{CGA_UINT_T4_DELAY_CHAIN, "Illegal T4 delay setting"};

ASMIO_SETTING get_t4_delay(const ASMIO_SITE& site)
{
    const uint32_t delay = k_t4_delay.read(site.atom);
    const bool is_neg_pin = asmio_read(site.atom, CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, "Illegal HSSI setting");
    // A zero delay yields no setting at all, not a setting of 0, and needs none of the parts
    // below.
    if (delay == 0)
        return std::nullopt;
    std::string wanted;
    for (const auto part : {ASMIO_DDIO_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO,
                            ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI, ASMIO_OUTPUT_PHASE_ALIGN_OE}) {
        // One part is enough, and a negative pin passes on the first round whatever the site
        // holds.
        if (is_neg_pin || site.has(part))
            return delay;
        // Failed tests are gathered so that the error can show the whole condition.
        wanted += asmio_quote_test(part) + " || ";
    }
    INTERNAL_ERROR(wanted + "is_neg_pin");
}

ASMIO_SETTING use_t4_for_enable(const ASMIO_SITE& site)
{
    // Both halves must hold: a T4 delay above 0 is not enough on a pad without one of these
    // output-enable parts.
    return asmio_set_if(k_t4_delay.read(site.atom) > 0 &&
                        site.has_any({ASMIO_OE_FF, ASMIO_DDIO_OE, ASMIO_OUTPUT_PHASE_ALIGN_OE}));
}

ASMIO_SETTING get_clock_to_output_delay(const ASMIO_SITE& site)
{
    constexpr uint32_t k_first_registered_delay = 2;
    const bool reg_exists = site.has_alone(ASMIO_DDIO_OUT) || site.has(ASMIO_OUT_FF);
    const uint32_t delay = asmio_read(site.pad(), CGA_UINT_OUTPUT_PIN_DELAY_CHAIN, "Illegal delay value");
    // Settings 0 and 1 need no output register, 2 and above do. A delay of 1 passes without one; a
    // delay of 2 fails the assertion.
    if (delay >= k_first_registered_delay)
        INTERNAL_ASSERT(reg_exists);
    return delay;
}

// Some chains feed more than one row: T1 and T9 each reach a delay row and two deskew rows, and
// T8_0 and T8_1 each appear under two writer names. A change in how such a chain is read has to
// reach all its rows.
const ASMIO_WRITER_TABLE k_writers = {
    delay_row({ASMDB_AT_IO_T1_DELAY}, CGA_UINT_T1_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_T1_FINE_DELAY}, CGA_UINT_T1_FINE_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_H5_T8_POS_CLK_DELAY}, CGA_UINT_T8_0_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_H5_T8_NEG_CLK_DELAY}, CGA_UINT_T8_1_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_T9_DELAY}, CGA_UINT_T9_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_T9_FINE_DELAY}, CGA_UINT_T9_FINE_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_T10_OUT_DELAY, ASMDB_AT_IO_H5_T10_OUT_DELAY}, CGA_UINT_T10_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_T10_OUT_FINE_DELAY}, CGA_UINT_T10_FINE_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_H5_T10_OE_DELAY}, CGA_UINT_T10_OE_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_T10_OE_FINE_DELAY}, CGA_UINT_T10_OE_FINE_DELAY_CHAIN),
    delay_row({ASMDB_AT_IO_DUTY_CYCLE_DELAY}, CGA_UINT_DUTY_CYCLE_DELAY_CHAIN),
    {"ASMIO_MIO_STATIC_DELAY_SETTING",
     ASMIO_MIO,
     {ASMDB_AT_IO_T10_OE_DELAY},
     asmio_ask(CDB_KIND_IO_PAD, get_t10_oe_delay)},

    deskew_row(ASMDB_AT_IO_T1A_DESKEW_LOW, CGA_UINT_T1_DELAY_CHAIN, 0, 2),
    deskew_row(ASMDB_AT_IO_T1A_DESKEW_HIGH, CGA_UINT_T1_DELAY_CHAIN, 2, 4),
    deskew_row(ASMDB_AT_IO_T9A_DESKEW_LOW, CGA_UINT_T9_DELAY_CHAIN, 0, 2),
    deskew_row(ASMDB_AT_IO_T9A_DESKEW_HIGH, CGA_UINT_T9_DELAY_CHAIN, 2, 4),
    {"ASMIO_MIO_STATIC_DESKEW_DELAY_SETTING",
     ASMIO_MIO,
     {ASMDB_AT_IO_T1B_DESKEW_LOW, ASMDB_AT_IO_T1B_DESKEW_HIGH, ASMDB_AT_IO_T9B_DESKEW_LOW, ASMDB_AT_IO_T9B_DESKEW_HIGH},
     fixed_delay(0)},
    {"ASMIO_MIO_STATIC_TRF_DELAY_SETTING", ASMIO_MIO, {ASMDB_AT_IO_TRF_COARSE_DELAY}, fixed_delay(3)},
    {"ASMIO_MIO_STATIC_TRF_DELAY_SETTING", ASMIO_MIO, {ASMDB_AT_IO_TRF_FINE_DELAY}, fixed_delay(0)},

    {"ASMIO_MIO_SET_T2_DELAY_CHAIN",
     ASMIO_MIO,
     {ASMDB_AT_IO_T2_DELAY},
     copy_chain(CGA_UINT_T2_DELAY_CHAIN, "Illegal T2 delay setting")},
    {"ASMIO_MIO_SET_T3_DELAY0_CHAIN",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_T3_0_DELAY},
     copy_chain(CGA_UINT_T3_0_DELAY_CHAIN, "Illegal T3 delay setting")},
    {"ASMIO_MIO_SET_T3_DELAY1_CHAIN",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_T3_1_DELAY},
     copy_chain(CGA_UINT_T3_1_DELAY_CHAIN, "Illegal T3 delay setting")},
    {"ASMIO_MIO_SET_T8_DELAY_FOR_POS_CLK",
     ASMIO_MIO,
     {ASMDB_AT_IO_T8_POS_CLK_DELAY},
     copy_chain(CGA_UINT_T8_0_DELAY_CHAIN, "Illegal T8 delay setting")},
    {"ASMIO_MIO_SET_T8_DELAY_FOR_NEG_CLK",
     ASMIO_MIO,
     {ASMDB_AT_IO_T8_NEG_CLK_DELAY},
     copy_chain(CGA_UINT_T8_1_DELAY_CHAIN, "Illegal T8 delay setting")},
    {"ASMIO_MIO_SET_T4_DELAY_CHAIN", ASMIO_MIO, {ASMDB_AT_IO_T4_DELAY}, asmio_ask(CDB_KIND_IO_PAD, get_t4_delay)},
    {"ASMIO_MIO_USE_T4_DELAY_OE",
     ASMIO_MIO,
     {ASMDB_AT_IO_USE_T4_DELAY_OE},
     asmio_ask(CDB_KIND_IO_PAD, use_t4_for_enable)},
    {"ASMIO_MIO_TCO_DELAY_SELECT", ASMIO_MIO, {ASMDB_AT_IO_TCO_DELAY}, asmio_ask(get_clock_to_output_delay)},
};

} // namespace
