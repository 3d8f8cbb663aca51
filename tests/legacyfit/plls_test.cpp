/*
 * Runs convert_auto_plls_to_fast on a small netlist for several pairs of families, and checks
 * which PLLs change type and whether an inverter appears behind the lock output.
 */
#include "comp/zfit/zfit_stages.h"
#include "platform/toolbox/cut_pll_util.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

namespace {

// Base family and family are kept apart because both count: with a base of DASKIN, the family
// DASKIN converts and inverts, while FLASH_LOGIC leaves the PLL automatic.
struct CONVERSION_CASE {
    DEV_FAMILY_ENUM base_family;
    DEV_FAMILY_ENUM family;
    CDB_PLL_TYPE_ENUM automatic_becomes;
    bool inverts_lock;
};

const CONVERSION_CASE k_cases[] = {
    {DEV_FAMILY_LOWBECK, DEV_FAMILY_LOWBECK, CDB_PLL_TYPE_FAST, false},
    {DEV_FAMILY_MERROW, DEV_FAMILY_MERROW, CDB_PLL_TYPE_FAST, false},
    {DEV_FAMILY_DASKIN, DEV_FAMILY_DASKIN, CDB_PLL_TYPE_FAST, true},
    {DEV_FAMILY_DASKIN, DEV_FAMILY_FLASH_LOGIC, CDB_PLL_TYPE_AUTO, false},
    {DEV_FAMILY_LOWBECK, DEV_FAMILY_FLASH_LOGIC_II, CDB_PLL_TYPE_AUTO, false},
    {DEV_FAMILY_SORREL, DEV_FAMILY_SORREL, CDB_PLL_TYPE_AUTO, false},
};

} // namespace

TEST(LegacyPlls, AnAutomaticPllBecomesFastWhereTheFamilyNeedsIt)
{
    for (const CONVERSION_CASE& c : k_cases) {
        TEST_COMPILE compile(DEV_FAMILY_SORREL);
        compile.set_families(c.base_family, c.family, c.family);
        const TEST_NETLIST design(compile.cap());
        CDB_ATOM_NODE* automatic = design.add(CDB_ATOM_DKN_PLL_ENUM, "automatic");
        CDB_ATOM_NODE* lock_register = design.ff("lock_register", design.out(automatic, DB_LOCKED));
        CDB_ATOM_NODE* enhanced = design.add(CDB_ATOM_DKN_PLL_ENUM, "enhanced");
        // The second PLL already has a definite type, so it must come through unchanged in each
        // family. Its lock output exists but has no reader.
        CUT_PLL_UTIL::set_pll_type(enhanced, CDB_PLL_TYPE_ENHANCED);
        design.out(enhanced, DB_LOCKED);
        // Counted before the conversion. The expected growth adds a bool, which counts as 1 where
        // the lock is inverted and 0 elsewhere.
        const int atoms = compile.netlist()->size();

        convert_auto_plls_to_fast(*compile.facade());

        const std::string family = std::to_string(c.family);
        EXPECT_EQ(CUT_PLL_UTIL::get_pll_type(automatic), c.automatic_becomes) << family;
        EXPECT_EQ(CUT_PLL_UTIL::get_pll_type(enhanced), CDB_PLL_TYPE_ENHANCED) << family;
        // Only a connected lock is inverted, and only that of the converted PLL.
        EXPECT_EQ(compile.netlist()->size(), atoms + c.inverts_lock) << family;
        // Walks back from the register's data input to the atom that now drives it. That is the
        // PLL itself, or the new inverter, whose own input must then come from the PLL.
        const CDB_ATOM_NODE* driver =
            lock_register->get_any_input_term_at_type(DB_DATA_IN)->get_source()->get_my_node();
        EXPECT_EQ(driver == automatic, !c.inverts_lock) << family;
        if (c.inverts_lock) {
            EXPECT_EQ(driver->get_any_input_term_at_type(DB_DATA_A)->get_source()->get_my_node(), automatic);
        }
    }
}
