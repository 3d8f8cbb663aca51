#include "fitter/fitcc/lut_ram/fitcc_lut_ram_utility.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"
#include "support/fitter/test_fitter.h"
#include "support/netlist/test_netlist.h"
#include "support/report/report_support.h"

using testing::ElementsAre;

namespace {

// Turns each RAM into one LUT-RAM named after it, and fails on the atom whose parameter is negative.
class CONVERTER : public FITCC_LUT_RAM_CONVERSION_UTIL {
public:
    explicit CONVERTER(const TEST_NETLIST& design) : m_design(design) {}

    bool build_lut_ram_for_ram_atom(CDB_ATOM_NODE* ram_atom, int*, int param, int) override
    {
        // The atom is built before the parameter is judged, so a negative one fails with the
        // netlist already changed. That gives the utility something to undo.
        build({ram_atom});
        return param >= 0;
    }

    bool build_lut_ram_for_ram_group(FMAIN_LUT_RAM_UTILITY::RAM_GROUP& group) override
    {
        // The whole group yields one LUT-RAM, named and wired after its first RAM.
        build(group.ram_atom_list);
        return true;
    }

    // Clones the register under the name with "_copy", moves the LUT-RAM's data input over to the
    // clone's new output, and then inserts the clone through the utility. The original keeps its
    // other loads.
    CDB_ATOM_NODE* duplicate_register_for_lut_ram(CDB_ATOM_NODE* lut_ram, CDB_ATOM_NODE* ff) override
    {
        const HDB_INSTANCE_NAME* name = m_design.name(ff->get_string_hpath() + "_copy");
        CDB_ATOM_NODE* copy = ff->clone(name).release();
        lut_ram->get_input_term_by_type(DB_DATA_IN)
            ->insert_fanin(utility().create_new_oterm(copy, DB_REG_OUT, 0, name));
        utility().insert_atom(ff, copy, nullptr, true);
        return copy;
    }

    bool lut_ram_port_is_unregistered(DB_INPUT_PORT_TYPE) const override { return false; }

    // Gets one name per build in the order of the calls, also for a build that is then reported as
    // failed. A group adds just its first RAM.
    std::vector<std::string> converted;

private:
    // Looked up at each use, because the plug-in is constructed before the fixture creates the
    // utility.
    static FITCC_LUT_RAM_UTILITY& utility() { return *FITCC_LUT_RAM_UTILITY::get_utility(); }

    void build(const std::vector<CDB_ATOM_NODE*>& rams)
    {
        // emplace_back returns the stored string, so one step both records the RAM and gives the
        // new name: "ram_a" becomes "ram_a_lut".
        const std::string name = converted.emplace_back(rams.front()->get_string_hpath()) + "_lut";
        CDB_ATOM_NODE* lut_ram = CDB_ATOM_NODE::create(CDB_ATOM_LUTRAM_ENUM, m_design.name(name)).release();
        lut_ram->set(CGA_UINT_ADDRESS_WIDTH, 4);
        // The terminals move before insert_atom, which takes the RAMs as the atoms being replaced;
        // their connections have to be on the new atom by then.
        utility().move_iterm(rams.front()->get_input_term_by_type(DB_PORT_A_DATA_IN), lut_ram, 0, DB_DATA_IN);
        utility()
            .create_and_move_oterm(rams.front()->get_preferred_oterm(), lut_ram, DB_DATA_OUT)
            ->set_instance_name(m_design.name(name));
        utility().insert_atom(rams, lut_ram, &name, true);
    }

    const TEST_NETLIST& m_design;
};

// Two RAMs whose data come from the one register "d"; the first feeds the register "q".
class LutRam : public testing::Test {
protected:
    // The device must know the LUT-RAM block before start(), and the plug-in is registered before
    // the utility that calls it is created.
    LutRam()
    {
        fit.device.add_block({.element = DEV_ELEMENT_LUTRAM, .x = 5, .y = 0, .sub_location = 0});
        fit.device.set_primitive(DEV_ELEMENT_LUTRAM, WYS_INFO::get_string_name(CDB_ATOM_LUTRAM_ENUM));
        CDB_ATOM_OTERM* data = design.out(design.ff("d"));
        for (CDB_ATOM_NODE* ram : rams)
            design.connect(data, ram, DB_PORT_A_DATA_IN);
        design.ff("q", rams[0]->get_preferred_oterm());
        fit.start();
        FITCC_ENV::set_lut_ram_conversion_util(&converter);
        FITCC_LUT_RAM_UTILITY::create_utility(4);
        utility = FITCC_LUT_RAM_UTILITY::get_utility();
    }

    // The body of the destructor runs before the members are destroyed, so the utility goes while
    // the plug-in, the design and the fitter still exist.
    ~LutRam() override { FITCC_LUT_RAM_UTILITY::destroy_utility(); }

    // Each pair holds the new atom's id first and the replaced RAM's id second.
    FMAIN_LUT_RAM_UTILITY::ATOM_ID_MAP new_atoms;
    TEST_FITTER fit;
    // The order of these members matters: the design needs the fitter, the RAMs need the design,
    // and the plug-in keeps a reference to the design.
    TEST_NETLIST design{fit.compile.cap()};
    std::vector<CDB_ATOM_NODE*> rams = {design.ram("RAM_B", 4, 1), design.ram("ram_a", 4, 1)};
    CONVERTER converter{design};
    FITCC_LUT_RAM_UTILITY* utility;
};

} // namespace

TEST_F(LutRam, RamsBecomeLutRamsThatEachHaveAnInputRegisterOfTheirOwn)
{
    // Saved now, because the atom is gone after the conversion.
    const int old_id = rams[1]->get_id();
    // The requests tie in their last value, and "ram_a" is converted first although it is listed
    // second. A plain comparison of characters would put "RAM_B" first, since capitals sort before
    // small letters.
    FMAIN_LUT_RAM_UTILITY::RAM_REQUEST requests[] = {{rams[0], 0, 0, 7}, {rams[1], 0, 0, 7}};
    ASSERT_TRUE(utility->perform_lutram_conversion(requests, &new_atoms, false));

    EXPECT_THAT(converter.converted, ElementsAre("ram_a", "RAM_B"));
    EXPECT_EQ(design.find("ram_a"), nullptr);
    const CDB_ATOM_NODE* lut_ram = utility->get_hash_entry("ram_a_lut");
    EXPECT_EQ(new_atoms.front(), std::pair(lut_ram->get_id(), old_id));
    EXPECT_EQ(lut_ram->get_source_node(DB_DATA_IN), design.find("d_copy"));
    EXPECT_EQ(design.find("q")->get_source_node(DB_DATA_IN), utility->get_hash_entry("RAM_B_lut"));
    EXPECT_EQ(HDB_ENUM_OPTION::get_enum_option(design.name("d_copy"), ACF_NETLIST_OPTIMIZATION)->get_value(),
              ACF_VALUE_NEVER_ALLOW);
    EXPECT_TRUE(utility->register_is_packable_with_lut_ram_input(design.find("d")));
    EXPECT_TRUE(utility->register_is_packable_with_lut_ram_output(design.find("q")));
    EXPECT_FALSE(utility->register_is_packable_with_lut_ram_output(design.find("d")));

    // The rows are read after the reset. They fit two LUT-RAMs and one register copy created, two
    // RAMs deleted and one register duplicated.
    utility->reset_utility();
    std::map<std::string, int> actions;
    for (const TEXT_ROW& row : data_rows_of(FITCC_RDB_TABLE::get_rdb_table()))
        ++actions[row[1]];
    EXPECT_THAT(actions,
                testing::UnorderedElementsAre(std::pair(RDB_CREATED_ACTION, 3), std::pair(RDB_DELETED_ACTION, 2),
                                              std::pair(RDB_DUPLICATED_ACTION, 1)));
}

TEST_F(LutRam, AFailingPlugInStopsTheConversionAndRestoresTheNetlist)
{
    const std::uint64_t cookie = fit.design()->get_cookie();
    // The last values 1 and 2 put "RAM_B" first, and its -1 makes the plug-in fail, so "ram_a" is
    // never tried.
    FMAIN_LUT_RAM_UTILITY::RAM_REQUEST requests[] = {{rams[0], 0, -1, 1}, {rams[1], 0, 0, 2}};
    EXPECT_FALSE(utility->perform_lutram_conversion(requests, nullptr, false));

    EXPECT_THAT(converter.converted, ElementsAre("RAM_B"));
    EXPECT_EQ(fit.design()->get_cookie(), cookie);
    EXPECT_EQ(utility->get_hash_entry("RAM_B_lut"), nullptr);
}

TEST_F(LutRam, AGroupBecomesOneAtomAndCanBeUndoneTwice)
{
    const std::uint64_t cookie = fit.design()->get_cookie();
    FMAIN_LUT_RAM_UTILITY::RAM_GROUP groups[] = {{rams}};
    ASSERT_TRUE(utility->perform_hram_conversion(groups, &new_atoms));
    ASSERT_EQ(new_atoms.size(), 2u);
    // Both old RAMs map to the same new atom.
    EXPECT_EQ(new_atoms[0].first, new_atoms[1].first);

    // The second round shows that restoring does not use up the saved netlist.
    for (int i = 0; i < 2; ++i) {
        utility->restore_saved_atom_netlist();
        EXPECT_EQ(fit.design()->get_cookie(), cookie);
    }
}
