/*
 * Asks, for a table of device families, modes and widths, whether the family's DSP blocks can
 * implement a multiplier. Each row builds an output atom with its multiplier in one shared netlist
 * and looks for a fault in the two in turn. A row without a fault text therefore expects both
 * atoms to pass.
 */
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_mac_util.h"
#include "support/netlist/test_netlist.h"

using testing::HasSubstr;

namespace {

struct DSP_CASE {
    DEV_FAMILY_ENUM family;
    // A plain int, so that a row can also hold a number such as 99, for which the message has no
    // name to give.
    int mode;
    unsigned base_width;
    const char* fault; // null: the blocks implement the atom
};

// What is allowed depends on family, mode and width together: a width of 12 in mode "Output Only"
// is a fault for Sorrel but not for Galtor.
constexpr DSP_CASE k_dsp_cases[] = {
    {DEV_FAMILY_SORREL, CUT_MAC_MODE_OUTPUT_ONLY, 18, nullptr},
    {DEV_FAMILY_SORREL, CUT_MAC_MODE_OUTPUT_ONLY, 9, nullptr},
    {DEV_FAMILY_SORREL, CUT_MAC_MODE_OUTPUT_ONLY, 12, "the DSP blocks of Sorrel have no multipliers of 12 bits"},
    {DEV_FAMILY_SORREL, CUT_MAC_MODE_ACCUM, 18,
     "the DSP blocks of Sorrel have no mode \"Accumulator\", only \"Output Only\""},
    {DEV_FAMILY_GALTOR, CUT_MAC_MODE_ACCUM_CHAINOUT, 12, nullptr},
    {DEV_FAMILY_GALTOR, CUT_MAC_MODE_DOUBLE, 18, nullptr},
    {DEV_FAMILY_GALTOR, CUT_MAC_MODE_OUTPUT_ONLY, 12, nullptr},
    {DEV_FAMILY_CLX, CUT_MAC_MODE_OUTPUT_ONLY, 13,
     "the DSP blocks of Castline III have no products of 13 bits in mode \"Output Only\", only of 9, 12, 18"},
    {DEV_FAMILY_BORELL, CUT_MAC_MODE_ACCUM, 13, nullptr},
    {DEV_FAMILY_GALTOR, CUT_MAC_MODE_DYNAMIC, 18, "the DSP blocks of Galtor have no mode \"Dynamic\", only"},
    {DEV_FAMILY_GALTOR, CUT_MAC_MODE_UNKNOWN, 18, "the DSP blocks of Galtor have no mode \"12\""},
    {DEV_FAMILY_LOWBECK, CUT_MAC_MODE_DYNAMIC, 18, nullptr},
    {DEV_FAMILY_LOWBECK, CUT_MAC_MODE_SHIFT, 18, "the DSP blocks of Halvern II have no mode \"Shift\""},
    {DEV_FAMILY_MERROW, CUT_MAC_MODE_36X36, 18, nullptr},
    {DEV_FAMILY_MERROW, CUT_MAC_MODE_DYNAMIC, 18, "no mode \"Dynamic\""},
    {DEV_FAMILY_MERROW, 99, 18, "the DSP blocks of Castline II have no mode \"99\""},
    // The assembler has no model of these blocks to hold them to.
    {DEV_FAMILY_HALVERNV, 99, 12, nullptr},
};

} // namespace

// A mode or a width that the family's blocks lack is the fault of the output atom or of its multiplier.
TEST(MacUtil, FindsWhatTheFamilysBlocksCannotImplement)
{
    const TEST_NETLIST design;
    for (const DSP_CASE& c : k_dsp_cases) {
        SCOPED_TRACE(testing::Message() << dstr_get_user_string(c.family) << " mode " << c.mode);
        // The row's index keeps the names apart in the shared netlist. It comes from the address
        // of c, which must therefore stay a reference into the table.
        const std::string name = fmt::format("product{}", &c - k_dsp_cases);
        CDB_ATOM_NODE* out = design.multiplier(name, static_cast<int>(c.base_width));
        out->set(CGA_ENUM_MAC_MODE, c.mode);
        const CDB_ATOM_NODE* mult = design.find(name + "_mult");
        std::optional<std::string> fault = CUT_MAC_UTIL::find_block_fault(out, c.family);
        // The multiplier is asked only when the output atom has no fault, so a fault of the output
        // atom is the one compared.
        if (!fault)
            fault = CUT_MAC_UTIL::find_block_fault(mult, c.family);
        if (c.fault) {
            ASSERT_TRUE(fault.has_value());
            // Matching a part of the message lets a row stop short of the list of modes that may
            // follow.
            EXPECT_THAT(*fault, HasSubstr(c.fault));
        } else {
            EXPECT_EQ(fault, std::nullopt);
        }
    }
}
