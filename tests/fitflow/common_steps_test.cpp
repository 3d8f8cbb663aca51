// The steps that both flows share.

#include "comp/fit_common/fit_database_files.h"
#include "comp/fit_common/fit_post_fitting_names.h"
#include "comp/fit_common/fit_regtest_dumps.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/regtest_values.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

#include <unistd.h>

using testing::ElementsAre;
using FLAG = HDB_INSTANCE_NAME_FLAG;

namespace {

struct CommonSteps : testing::Test {
    // Runs both dumps with one key requested and returns what was recorded under it. The request
    // is cleared again so that a following dump with another key does not record this one too.
    std::vector<std::string> dump(const char* key, const char* request = "ON")
    {
        const SCOPED_SWITCH regtest("regtest_mode");
        tst_request_value(TST_GENERAL_SECTION, key, request);
        dump_regtest_option_listing(compile.facade());
        dump_regtest_atom_reports(compile.facade());
        tst_request_value(TST_GENERAL_SECTION, key, "");
        return tst_get_recorded_values(TST_GENERAL_SECTION, key);
    }

    // Declared before design, which is built on its cap(); members are initialised in this order
    // and destroyed in reverse.
    TEST_COMPILE compile{DEV_FAMILY_SORREL};
    TEST_NETLIST design{compile.cap()};
};

} // namespace

TEST_F(CommonSteps, NamesAreFlaggedByTheKindOfTheirNodeInAnyFamily)
{
    design.out(design.ff("state", design.out(design.lut("gate"))));
    CDB_ATOM_NODE* memory = design.ram("memory", 4, 1);
    // Lists two names under the memory: "absorbed", which has no node of its own, and "gate",
    // which has one. The first ends up reusable only, while the second keeps the flags of its
    // node.
    memory->set(CGA_UINT_VEC_EC_SUBLOCATION_NAMES, {design.name("absorbed")->get_id(), design.name("gate")->get_id()});
    design.name("state")->set_group(design.name("bus"));
    flag_post_fitting_names(*compile.facade(), FIT_NAMING_FLOW::TCL_DRIVEN);

    const auto flags_of = [&](const char* name) { return design.name(name)->get_flags().get_word(); };
    EXPECT_EQ(flags_of("gate"), FLAG::POST_FITTING | FLAG::COMBINATIONAL);
    // A register is flagged as combinational as well, not as a register alone.
    EXPECT_EQ(flags_of("state"), FLAG::POST_FITTING | FLAG::COMBINATIONAL | FLAG::REGISTER);
    // The group's name belongs to no node and gets only the flag that says it exists after the
    // fit.
    EXPECT_EQ(flags_of("bus"), FLAG::POST_FITTING);
    EXPECT_EQ(flags_of("memory"), FLAG::POST_FITTING | FLAG::MEMORY);
    EXPECT_EQ(flags_of("absorbed"), FLAG::REUSABLE);

    // The fixture's family is not one that is expected to have such cells, so flagging stops with
    // an assertion instead of leaving the cell's names unflagged.
    design.out(design.add(cdb_find_atom_type_info("lutram")->type, "small"));
    EXPECT_DEATH(flag_post_fitting_names(*compile.facade(), FIT_NAMING_FLOW::LEGACY),
                 "New family that support LUTRAM not handled");
}

TEST_F(CommonSteps, OnlyTheLegacyFlowMarksTheMemoryOfALutRamCell)
{
    compile.set_families(DEV_FAMILY_CLX, DEV_FAMILY_CLX, DEV_FAMILY_CLX);
    CDB_ATOM_NODE* cell = design.add(cdb_find_atom_type_info("lutram")->type, "cell");
    design.out(cell, DB_PORT_B_DATA_OUT);
    // The slice carries the name of the memory that the cell is part of; that name has no node
    // here and can be reached only through this entry.
    cell->set(CDB_RAM_PORT_B, {CDB_RAM_SLICE_INFO{design.name("memory")->get_id(), 16, 1, 0, 15, 0}});
    // Held by reference, so both checks below read the current flags.
    const HDB_INSTANCE_NAME_FLAG& memory = design.name("memory")->get_flags();

    // The Tcl flow goes first, as a flag set by the legacy flow would otherwise be mistaken for
    // its own.
    flag_post_fitting_names(*compile.facade(), FIT_NAMING_FLOW::TCL_DRIVEN);
    EXPECT_FALSE(memory.test_flag(FLAG::POST_FITTING));
    flag_post_fitting_names(*compile.facade(), FIT_NAMING_FLOW::LEGACY);
    EXPECT_TRUE(memory.test_flag(FLAG::POST_FITTING));
}

TEST_F(CommonSteps, RegistersAreListedByNameWithTheirControls)
{
    // "b" is created before "a", so the expected rows show sorting by name and not the order of
    // creation.
    CDB_ATOM_NODE* second = design.ff("b");
    design.out(second);
    design.connect(design.out(design.ff("a")), second, DB_CLEAR)->set_invert();
    // The request has to read "ON"; in lower case it records nothing.
    EXPECT_THAT(dump("CMP_TEST_NOTPUSH_FITTER", "on"), ElementsAre());
    EXPECT_THAT(dump("CMP_TEST_NOTPUSH_FITTER"),
                ElementsAre("Atom\t\tClear\t\tPreset\t\tAload\t\tClk_Enable", "a\t\tNONE\t\tNONE\t\tNONE\t\tNONE",
                            "b\t\t!a\t\tNONE\t\tNONE\t\tNONE"));
}

TEST_F(CommonSteps, PinsWithARegisterAreListed)
{
    design.add(CDB_ATOM_DKN_IO_ENUM, "plain");
    CDB_ATOM_NODE* pin = design.add(CDB_ATOM_DKN_IO_ENUM, "registered");
    // This bit is what separates the listed pin from "plain", which must not appear. The power-up
    // level and the tied clear only add to the text of its row.
    pin->set_bit(CDB_ATOM_BITS_OE_REGISTER);
    pin->set(CGA_BOOL_POWER_UP_HIGH, true);
    design.tie(false, pin, DB_CLEAR);
    for (const char* key : {"CMP_PERIPH_REG", "CMP_TDC_IO"})
        EXPECT_THAT(dump(key), ElementsAre("Pin registered has peripheral register; power-up HIGH; CLEAR"));
}

TEST_F(CommonSteps, FastIoWiresAreCountedAndAnAtomWithoutOutputsIsSkipped)
{
    CDB_ATOM_OTERM* driver = design.out(design.lut("driver"));
    CDB_ATOM_NODE* load = design.ff("load", driver);
    // Two left wires and one right wire are to be counted; the LAB line is of another kind and
    // must not change either number.
    design.route(*load->iterms().begin(), {{CDB_RE_FAST_VIO_LEFT_ENUM, 1},
                                           {CDB_RE_FAST_VIO_LEFT_ENUM, 2},
                                           {CDB_RE_FAST_VIO_RIGHT_ENUM, 3},
                                           {CDB_RE_DKN_LAB_LINE_ENUM, 4}});
    CDB_ATOM_NODE* sink = design.add(CDB_ATOM_LCELL_COMB_ENUM, "sink");
    design.route(design.connect(driver, sink, DB_DATA_A));
    // Makes sure that the case is the intended one: the atom is routed to but has no outputs, so
    // only its lack of outputs can keep it out of the count.
    ASSERT_TRUE(sink->oterms().empty() && sink->get_routing_element());
    EXPECT_THAT(dump("CMP_DUMP_FAST_VIO"), ElementsAre("num_left: 2, num_right: 1 "));
}

TEST_F(CommonSteps, AVariableIsListedWhereverItIsSet)
{
    design.out(design.lut("gate"));
    design.lut("other");
    // Here the request is the name of the variable itself. The assignment on "gate" shows up for
    // the atom and for its output; "other" has no value and stays out.
    compile.assign(ACF_MAX_FANOUT, "7", "gate");
    EXPECT_THAT(dump("CMP_LIST_OPTIONS", "MAX_FANOUT"),
                ElementsAre("MAX_FANOUT", "7 ATOM |top|gate", "7 ATOM OTERM|top|gate"));
}

// The fit starts from copies of the synthesis' log and partition settings; one that cannot be written fails it, and
// so does an earlier copy that cannot be deleted, which would pass for one of this fit.
TEST(SynthesisFiles, ACopyThatCannotBeWrittenIsAnError)
{
    const TEMP_FOLDER folder;
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir("db"));
    EXPECT_TRUE(fit_start_from_synthesis_files("top")); // nothing to copy
    write_text_file(gen_generate_pdb_filename("top", "map.psl"), "settings");
    EXPECT_TRUE(fit_start_from_synthesis_files("top"));
    const std::string copy = gen_generate_pdb_filename("top", "cmp.psl");
    EXPECT_EQ(read_text_file(copy), "settings");

    // The copy is written under a temporary name of the process's own first.
    const std::string temporary = fmt::format("{}.{}.tmp", copy, getpid());
    // A folder under the temporary name keeps the file from being created.
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir(temporary));
    {
        // The inner scope ends this capture before the second one begins, so each text holds only
        // the messages of its own failure.
        CAPTURED_MESSAGES messages;
        EXPECT_FALSE(fit_start_from_synthesis_files("top"));
        EXPECT_THAT(messages.text(), testing::HasSubstr("Error: Can't write file"));
    }
    ASSERT_TRUE(FIO_FILE_SYSTEM::rmdir(temporary));

    FIO_FILE_SYSTEM::remove(copy);
    // Now a folder takes the place of the earlier copy, which makes the deletion fail before
    // anything is copied.
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir(copy));
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(fit_start_from_synthesis_files("top"));
    EXPECT_THAT(messages.text(), testing::HasSubstr("Error: Can't delete file"));
}
