/*
 * Tests the scripting layer from its list of devices up to the Tcl commands. The state holds the
 * opened devices by index and the one type they share, and the asm2 functions and Tcl commands
 * work on that same state. The fixture empties the state before each test, but registered device
 * names last for the whole process, so a test that lists them has to allow for names from other
 * tests. Commands on a project go to an accessor proxy, which is handed over with its ownership.
 */
#include "brindle5_fixture.h"
#include "comp/asm2/asm2_commands.h"
#include "comp/asm2/asm2_state.h"
#include "platform/tcl/tcl_glue.h"
#include "support/base/test_support.h"

#include <algorithm>

// Tcl looks up the entry point of a package by its plain C name, hence the C linkage.
extern "C" int Asm2_Init(Tcl_Interp* interp);

namespace {

ASM2_STATE& state()
{
    return bcmasm_test_state();
}

// Counts its destruction in a variable of the test and records the calls forwarded to it. The
// counter must outlive the proxy, since the destructor writes to it.
struct COUNTED_PROXY : ZASM_ACCESSOR_PROXY {
    int* deleted;
    std::vector<std::string> calls;
    explicit COUNTED_PROXY(int& count) : deleted(&count) {}
    ~COUNTED_PROXY() override { ++*deleted; }
    void open_project_data(const std::string& name) override { calls.push_back("open " + name); }
    void assemble_project() override { calls.push_back("assemble"); }
    void dump_re_network(const std::vector<std::string>& arguments) override
    {
        calls.push_back("dump " + std::to_string(arguments.size()));
    }
};

} // namespace

// An index is never given out twice within one state: closing device 0 leaves an empty slot, and
// the next device becomes 2. Closing an empty slot again does nothing, while an index past the end
// is an error.
TEST(ScriptingState, OpensDevicesOfOneNameAtTheEndOfItsList)
{
    register_brindle5();
    EXPECT_EQ(state().get_instance(), nullptr);
    EXPECT_EQ(state().open_device("brindle5"), 0);
    EXPECT_EQ(state().open_device("brindle5"), 1);
    state().close(0);
    state().close(0);
    EXPECT_EQ(state().get_device(0), nullptr);
    EXPECT_EQ(state().open_device("brindle5"), 2);
    EXPECT_INTERNAL_ERROR(state().write_sof(0, "x.sof"), "ASM2", "device != NULL");
    EXPECT_INTERNAL_ERROR(state().close(3), "ASM2", "Device index 3 is out of range");

    asm_type_registry_get_type_factory_registry().register_type_factory(
        "other", gen_get_device_db_fullpath() + "assembler/brindle/ddb_brindle5_asmm");
    // The names are compared before the type is created. Otherwise the database, which describes
    // brindle5 and not other, would have raised its own error first.
    EXPECT_INTERNAL_ERROR(state().open_device("other"), "ASM2", "Incompatible devices other and brindle5");

    state().reset();
    EXPECT_EQ(state().get_instance(), nullptr);
    EXPECT_EQ(state().get_num_devices(), 0U);
    EXPECT_EQ(state().open_device("brindle5"), 0);
}

TEST(ScriptingState, OpensEveryProgrammingFileAsBrindle5)
{
    const TEMP_FOLDER folder;
    register_brindle5();
    write_text_file("other.ddb", "device other family brindle icd other_icd\ndimensions 0 8 8\n");
    asm_type_registry_get_type_factory_registry().register_type_factory("other", "other");
    EXPECT_EQ(state().open_device("other"), 0);
    // any.sof does not exist, so this error also shows that the device name is checked before the
    // file is read.
    EXPECT_INTERNAL_ERROR(state().open_sof("any.sof"), "ASM2", "Incompatible devices brindle5 and other");
}

TEST(AccessorProxy, IsDeletedOnlyWhenAnotherTakesItsPlace)
{
    int deleted = 0;
    auto* first = new COUNTED_PROXY(deleted);
    // With true the call stores the pointer and takes ownership; with false it only returns the
    // current proxy and ignores the pointer.
    EXPECT_EQ(set_and_get_asm2_zasm_accessor(first, true), first);
    EXPECT_EQ(set_and_get_asm2_zasm_accessor(first, true), first) << "setting it again keeps it";
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(set_and_get_asm2_zasm_accessor(nullptr, false), first);

    EXPECT_EQ(asm2_open_project_data("top"), 0);
    EXPECT_EQ(asm2_assemble_project(), 0);
    asm2_dump_re_network({"a", "b"});
    EXPECT_EQ(first->calls, (std::vector<std::string>{"open top", "assemble", "dump 2"}));

    auto* second = new COUNTED_PROXY(deleted);
    // The first proxy is deleted here, so first must not be used from this point on.
    EXPECT_EQ(set_and_get_asm2_zasm_accessor(second, true), second);
    EXPECT_EQ(deleted, 1);
    // Storing null deletes the second proxy. Without this step it would outlive the local counter
    // that its destructor writes to.
    EXPECT_EQ(set_and_get_asm2_zasm_accessor(nullptr, true), nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_INTERNAL_ERROR(asm2_assemble_project(), "ASM2", "asm2_accessor != NULL");
}

TEST(LoadDevices, RegistersTheNestedDatabasesByTheirDeviceNamesAndThenPairsOfArguments)
{
    // The registry is the process's, and other tests of this program register names of their own.
    const auto names = [] { return asm_type_registry_get_type_factory_registry().get_device_names(); };
    // The registry returns its names sorted, which the binary searches below rely on. A name is
    // inserted into the expected list only if an earlier test has not registered it, since it
    // appears once.
    const std::vector<std::string> before = names();
    asm2_load_devices({});
    std::vector<std::string> expected = before;
    if (!std::ranges::binary_search(expected, "brindle5"))
        expected.insert(std::ranges::lower_bound(expected, "brindle5"), "brindle5");
    EXPECT_EQ(names(), expected);
    asm2_load_devices({"A", "B", "C"});
    if (!std::ranges::binary_search(expected, "A"))
        expected.insert(std::ranges::lower_bound(expected, "A"), "A");
    EXPECT_EQ(names(), expected) << "A names the database B, and C has no database";
    EXPECT_EQ(asm2_open_device("brindle5"), 0);
}

// The order is by level and sorted within a level: root/b/deep/ comes after root/c.d/, and a comes
// before b although b was created first. Files are left out, and a dot in the name does not turn
// c.d into a file.
TEST(LoadDevices, CollectsADirectoryAndItsSubdirectoriesLevelByLevel)
{
    const TEMP_FOLDER folder;
    write_text_file("root/b/deep/x.txt", "");
    write_text_file("root/a/y.txt", "");
    write_text_file("root/c.d/z.txt", "");
    std::vector<FIO_PATH> directories;
    EXPECT_TRUE(asm2_collect_directories("root", directories));
    std::vector<std::string> paths;
    for (const FIO_PATH& directory : directories)
        paths.push_back(directory.fullpath());
    EXPECT_EQ(paths, (std::vector<std::string>{"root/", "root/a/", "root/b/", "root/c.d/", "root/b/deep/"}));
    EXPECT_FALSE(asm2_collect_directories("", directories));
}

TEST(TclPackage, RunsTheCommandsAndAnswersHelpWithoutWork)
{
    const TEMP_FOLDER folder;
    const KTCL_INTERPRETER interpreter;
    Tcl_Interp* interp = interpreter.get();
    ASSERT_EQ(Asm2_Init(interp), TCL_OK);
    const auto eval = [&](const std::string& script) {
        EXPECT_EQ(ktcl_tcl_eval(interp, script), TCL_OK) << script << ": " << interpreter.get_result();
        return interpreter.get_result();
    };
    eval("load_devices");
    EXPECT_EQ(eval("open_device brindle5"), "0");
    // Shortened forms of both help options are accepted. The output is captured to keep it out of
    // the test log, and the device count afterwards proves that none of these calls opened a
    // device.
    for (const char* help : {"-h", "-he", "-hel", "-help", "-l", "-lon", "-long_hel", "-long_help"}) {
        testing::internal::CaptureStdout();
        ktcl_tcl_eval(interp, std::string("open_device ") + help);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(state().get_num_devices(), 1U);
    EXPECT_EQ(eval("open_device brindle5"), "1");
    eval("close abc");
    EXPECT_EQ(state().get_device(0), nullptr) << "abc reads as 0";
    EXPECT_NE(ktcl_tcl_eval(interp, "open_device -Name brindle5"), TCL_OK) << "no option of that name";
    EXPECT_NE(ktcl_tcl_eval(interp, "assemble_project extra"), TCL_OK);
}

// Tcl lets an interpreter hold one version of a package, so providing a second one fails and the
// init function has to pass that on.
TEST(TclPackage, InitFailsWhenTheInterpreterHasAnotherVersionOfThePackage)
{
    const KTCL_INTERPRETER interpreter;
    Tcl_Interp* interp = interpreter.get();
    ASSERT_EQ(ktcl_tcl_eval(interp, "package provide ::palvor::asm2 0.5"), TCL_OK);
    EXPECT_EQ(Asm2_Init(interp), TCL_ERROR);
}
