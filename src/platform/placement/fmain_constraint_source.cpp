/*
 * Turns a set of constraint reasons into the words shown in messages. A single table maps each
 * known reason to its text; one lookup serves single reasons, and the set's own method splits its
 * mask into bits and joins the result of that lookup for each.
 */
#include "platform/placement/fmain_constraint_source.h"

#include <fmt/format.h>

namespace {

// Rows are matched on the whole mask, so each holds one bit, or zero for the empty set. The order
// of rows doesn't affect the output.
constexpr struct {
    FMAIN_CONSTRAINT_SOURCE reason;
    const char* text;
} k_descriptions[] = {
    {CONSTRAINT_SOURCE_NONE, "no source"},
    {CONSTRAINT_SOURCE_POST_FIT_PLACEMENT, "Fitter placement"},
    {CONSTRAINT_SOURCE_CASCADE_CHAIN, "register cascade chain"},
    {CONSTRAINT_SOURCE_FAST_IO_REGISTER, "Fast Input or Output Register assignment"},
    {CONSTRAINT_SOURCE_JTAG, "JTAG programming"},
    {CONSTRAINT_SOURCE_REGISTER_PACKING, "register packing"},
    {CONSTRAINT_SOURCE_PLL, "PLL placement"},
    {CONSTRAINT_SOURCE_DIFFERENTIAL_IO, "dedicated differential I/O"},
    {CONSTRAINT_SOURCE_PREFERRED_LOCATION, "preferred location assignment"},
    {CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT, "location assignment"},
    {CONSTRAINT_SOURCE_TESSEL_REGION, "Tessel region"},
    {CONSTRAINT_SOURCE_LAB_RULE, "LAB packing"},
    {CONSTRAINT_SOURCE_CLOCK_ALIAS, "shared global signal"},
    {CONSTRAINT_SOURCE_CLOCK_ALIAS_ROOT, "source of a shared global signal"},
    {CONSTRAINT_SOURCE_CARRY_CHAIN, "carry chain"},
    {CONSTRAINT_SOURCE_DSP_BLOCK_SLICE, "DSP block slice"},
    {CONSTRAINT_SOURCE_LOCAL_CLOCK, "local clock assignment"},
    {CONSTRAINT_SOURCE_PREVIOUS_FIT, "previous placement"},
    {CONSTRAINT_SOURCE_INTERNAL_GLOBAL, "internal global signal"},
    {CONSTRAINT_SOURCE_DQS_IO, "DQS I/O pin"},
    {CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING, "Fitter requirement"},
    {CONSTRAINT_SOURCE_PERIPHERY_PLACER, "periphery placement"},
};

} // namespace

std::string FMAIN_CONSTRAINT_SOURCE_DESCRIPTIONS::get_desc(FMAIN_CONSTRAINT_SOURCE reason)
{
    for (const auto& row : k_descriptions)
        if (row.reason == reason)
            return row.text;
    // A bit without a row, or a mask of several bits, ends here: 0x2100 gives "source 0x2100".
    return fmt::format("source {:#x}", reason.get_mask());
}

std::string FMAIN_CONSTRAINT_SOURCE::get_descriptive_source_string() const
{
    // The loop below would find no bit and return an empty text.
    if (is_none())
        return FMAIN_CONSTRAINT_SOURCE_DESCRIPTIONS::get_desc(*this);
    std::string text;
    // Shifting the top bit out of the unsigned value leaves 0, which ends the loop after all 64
    // bits. The mask 0x2100 gives "JTAG programming, location assignment".
    for (std::uint64_t bit = 1; bit != 0; bit <<= 1) {
        if ((m_mask & bit) == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += FMAIN_CONSTRAINT_SOURCE_DESCRIPTIONS::get_desc(FMAIN_CONSTRAINT_SOURCE(bit));
    }
    return text;
}
