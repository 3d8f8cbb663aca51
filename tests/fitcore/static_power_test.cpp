/*
 * Checks that the optimizer inverts a LUT output that is mostly low, moves the inversion into the
 * LUT masks, and leaves the logic function unchanged. LUT_CHAIN builds a small netlist and
 * evaluates it straight from its masks, while TEST_PDC_UTILITY supplies the probabilities and
 * counts the optimizer's calls back. A test sets a probability, calls optimize_power, then
 * compares masks, truth tables and counters with their earlier state. The utility reaches the
 * optimizer through FMAIN_ENV, so it has to be alive during the call.
 */
#include "fitter/fitcc/incremental/fitcc_static_power_optimizer.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_pdc_utility.h"
#include "support/fitter/test_fitter.h"

#include <map>

namespace {

// The signals' probabilities of being high, as the test sets them.
class TEST_PDC_UTILITY : public FMAIN_PDC_UTILITY {
public:
    // FMAIN_ENV holds this object's address, so copying is deleted and the destructor clears the
    // pointer. Two instances alive together would displace each other.
    TEST_PDC_UTILITY() { FMAIN_ENV::set_fmain_pdc_utility(this); }
    ~TEST_PDC_UTILITY() override { FMAIN_ENV::set_fmain_pdc_utility(nullptr); }
    TEST_PDC_UTILITY(const TEST_PDC_UTILITY&) = delete;
    TEST_PDC_UTILITY& operator=(const TEST_PDC_UTILITY&) = delete;

    void destroy_data() override {}
    void load_clock_domain_data() override {}
    void load_signal_activity_data() override { ++loads; }
    float get_clock_fmax_requirement(const CDB_ATOM_OTERM*) override { return 0; }
    float get_toggle_rate(const CDB_ATOM_OTERM*) const override { return 0; }
    float get_static_probability(const CDB_ATOM_OTERM* oterm) const override
    {
        // A signal the test did not list reads as 1.0, constantly high, so it gives no reason for
        // an inversion and the listed signal stays the one under test.
        const auto found = probabilities.find(oterm);
        return found == probabilities.end() ? 1.0F : found->second;
    }
    int get_clock_domain_id(const CDB_ATOM_OTERM*) const override { return 0; }
    bool pdc_is_on() const override { return extra_effort; }
    void indicate_atom_netlist_is_modified() override { ++modifications; }
    bool sa_data_reflects_atom_netlist_exactly() const override { return true; }
    bool normal_pdc_is_on() const override { return false; }
    bool extra_effort_pdc_is_on() const override { return extra_effort; }
    void set_should_do_mac_port_swapping(bool) override {}
    bool get_should_do_mac_port_swapping() const override { return false; }

    std::map<const CDB_ATOM_OTERM*, float> probabilities;
    bool extra_effort = true;
    int loads = 0;
    int modifications = 0;
};

// An AND of two inputs that feeds input A of an XOR.
struct LUT_CHAIN : TEST_FITTER {
    // The default member initializers of driver and reader run before this body, so both LUTs
    // exist here. Mask 0x8 has just bit 3 set, the AND of both inputs; 0x6 has bits 1 and 2 set,
    // the XOR.
    LUT_CHAIN()
    {
        driver->set(CGA_LUTMASK_SUM, CDB_LUTMASK(2, 0x8));
        reader->set(CGA_LUTMASK_SUM, CDB_LUTMASK(2, 0x6));
        connect(driver, reader, DB_DATA_A);
    }

    CDB_ATOM_OTERM* signal() const { return driver->get_output_term_by_type(DB_COMB_OUT); }
    CDB_LUTMASK mask(const CDB_ATOM_NODE* atom) const { return *atom->parameters().find(CGA_LUTMASK_SUM); }
    // The reader's output for the driver's inputs x, y and its own input B.
    bool evaluate(unsigned x, unsigned y, unsigned b) const
    {
        // The inputs form the index of a mask bit, x being bit 0. For x = y = 1 the index is 3 and
        // 0x8 gives 1; with b = 0 the reader's index is 1 and 0x6 gives 1. The inversion flags of
        // output and input are applied on the way, so an inversion held in a flag counts the same
        // as one held in a mask.
        const bool a = mask(driver).evaluate(x | y << 1) != signal()->is_inverted();
        const CDB_ATOM_ITERM* input = reader->get_input_term_by_type(DB_DATA_A);
        return mask(reader).evaluate((a != input->is_inverted() ? 1U : 0U) | b << 1);
    }
    std::vector<bool> truth_table() const
    {
        std::vector<bool> table;
        // Bit 0 of the counter is x, bit 1 is y and bit 2 is b, so entry 3 stands for x = y = 1, b
        // = 0.
        for (unsigned inputs = 0; inputs < 8; ++inputs)
            table.push_back(evaluate(inputs & 1, inputs >> 1 & 1, inputs >> 2 & 1));
        return table;
    }

    CDB_ATOM_NODE* driver = add_lut("driver");
    CDB_ATOM_NODE* reader = add_lut("reader");
};

TEST(StaticPowerOptimizer, InvertsAMostlyLowSignalAndKeepsTheFunction)
{
    SCOPED_SWITCH enabled("fitcc_enable_static_power_optimization");
    // The first two cases pin the threshold between 0.45 and 0.46, and NaN is expected to invert
    // just as a low probability does.
    const struct {
        float probability;
        bool inverted;
    } cases[] = {{0.45F, true}, {0.46F, false}, {0.0F, true}, {std::numeric_limits<float>::quiet_NaN(), true}};
    for (const auto& c : cases) {
        LUT_CHAIN design;
        TEST_PDC_UTILITY pdc;
        pdc.probabilities[design.signal()] = c.probability;
        const std::vector<bool> before = design.truth_table();
        // mask returns a copy, so this value still shows the state before the optimizer rewrites
        // the parameter.
        const CDB_LUTMASK driver_mask = design.mask(design.driver);

        // The result is true for 0.46 as well, where nothing is inverted: it tells that the
        // optimizer ran, not that it changed the netlist.
        EXPECT_TRUE(FITCC_STATIC_POWER_OPTIMIZER::optimize_power(design.compile.netlist()));
        EXPECT_EQ(pdc.loads, 1);
        EXPECT_EQ(design.mask(design.driver) != driver_mask, c.inverted) << c.probability;
        EXPECT_EQ(pdc.modifications, c.inverted ? 1 : 0);
        // If the driver goes from 0x8 to 0x7, the reader has to go from 0x6 to 0x9 for the table
        // to stay equal.
        EXPECT_EQ(design.truth_table(), before) << c.probability;
        // The masks took the inversions over.
        EXPECT_FALSE(design.signal()->is_inverted());
        EXPECT_FALSE(design.reader->get_input_term_by_type(DB_DATA_A)->is_inverted());
    }
}

TEST(StaticPowerOptimizer, LeavesASignalThatANonLutReads)
{
    SCOPED_SWITCH enabled("fitcc_enable_static_power_optimization");
    LUT_CHAIN design;
    // The register has no LUT mask to absorb an inversion, so even at 0.1 the signal must stay as
    // it is, although its other reader could adapt.
    CDB_ATOM_NODE* reg = design.add_register("reg");
    TEST_FITTER::connect(design.driver, reg, DB_DATA_IN);
    TEST_PDC_UTILITY pdc;
    pdc.probabilities[design.signal()] = 0.1F;
    const CDB_LUTMASK driver_mask = design.mask(design.driver);
    EXPECT_TRUE(FITCC_STATIC_POWER_OPTIMIZER::optimize_power(design.compile.netlist()));
    EXPECT_EQ(design.mask(design.driver), driver_mask);
    EXPECT_EQ(pdc.modifications, 0);
}

TEST(StaticPowerOptimizer, InvertsASignalThatDrivesNothingInItsOwnLut)
{
    SCOPED_SWITCH enabled("fitcc_enable_static_power_optimization");
    TEST_FITTER design;
    CDB_ATOM_NODE* lut = design.add_lut("alone");
    lut->set(CGA_LUTMASK_SUM, CDB_LUTMASK(2, 0x8));
    TEST_PDC_UTILITY pdc;
    pdc.probabilities[lut->get_output_term_by_type(DB_COMB_OUT)] = 0.1F;
    EXPECT_TRUE(FITCC_STATIC_POWER_OPTIMIZER::optimize_power(design.compile.netlist()));
    // Inverting the four mask bits of 0x8 gives 0x7. With no reader to adjust, this one mask
    // carries the whole change.
    EXPECT_EQ(*lut->parameters().find(CGA_LUTMASK_SUM), CDB_LUTMASK(2, 0x7));
    EXPECT_EQ(pdc.modifications, 1);
}

TEST(StaticPowerOptimizer, RunsOnlyWhenSwitchedOnAndAtExtraEffort)
{
    LUT_CHAIN design;
    TEST_PDC_UTILITY pdc;
    pdc.probabilities[design.signal()] = 0.1F;
    // This call has to precede the switch below, so that it runs with extra effort on and the
    // switch off; the second call reverses the two. Neither may load activity data.
    EXPECT_FALSE(FITCC_STATIC_POWER_OPTIMIZER::optimize_power(design.compile.netlist()));
    SCOPED_SWITCH enabled("fitcc_enable_static_power_optimization");
    pdc.extra_effort = false;
    EXPECT_FALSE(FITCC_STATIC_POWER_OPTIMIZER::optimize_power(design.compile.netlist()));
    EXPECT_EQ(pdc.loads, 0);
    EXPECT_FALSE(design.signal()->is_inverted());
}

TEST(StaticPowerOptimizer, NeedsAPowerUtilityAndANetlist)
{
    SCOPED_SWITCH enabled("fitcc_enable_static_power_optimization");
    LUT_CHAIN design;
    EXPECT_INTERNAL_ERROR(FITCC_STATIC_POWER_OPTIMIZER::optimize_power(design.compile.netlist()), "FITCC",
                          "m_pdc_util != 0");
    // The utility is still absent here, so expecting the netlist message also fixes the order: the
    // netlist is checked before the utility.
    EXPECT_INTERNAL_ERROR(FITCC_STATIC_POWER_OPTIMIZER::optimize_power(nullptr), "FITCC", "netlist != 0");
}

} // namespace
