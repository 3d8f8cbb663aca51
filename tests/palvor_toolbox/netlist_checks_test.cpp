#include "platform/base/file_system.h"
#include "platform/toolbox/cut_equations.h"
#include "platform/toolbox/cut_netlist_checks.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

using testing::HasSubstr;

TEST(NetlistChecks, FindSharedNamesAndConnectionsThatLeaveTheNetlist)
{
    const TEST_NETLIST design;
    CDB_ATOM_NODE* driver = design.lut("driver");
    CDB_ATOM_NODE* load = design.ff("load", design.out(driver));
    CDB_ATOM_OTERM* output = design.out(load);
    const auto passes = [&] {
        return std::tuple(cut_check_duplicate_atom_names(design.netlist()),
                          cut_check_duplicate_oterm_names(design.netlist()),
                          cut_legality_check_atom_netlist(design.netlist()));
    };
    const CAPTURED_MESSAGES messages;
    EXPECT_EQ(passes(), std::tuple(true, true, true));

    cut_create_duplicate_atom_names(design.netlist());
    EXPECT_EQ(passes(), std::tuple(false, true, true));
    output->set_instance_name(driver->get_instance_name());
    EXPECT_EQ(passes(), std::tuple(false, false, true));
    EXPECT_THAT(messages.text(), HasSubstr("Two outputs are named \"driver\""));

    const auto outsider = design.netlist()->take_node(driver);
    EXPECT_EQ(passes(), std::tuple(true, true, false));
}

TEST(Equations, ShowWhatDrivesEachAtom)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_NODE* gate = design.lut("gate", {design.out(design.ff("a"))}, 0x5555);
    design.out(gate);
    gate->get_input_term_by_type(DB_DATA_A)->set_invert();
    design.tie(true, gate, DB_DATA_B);
    // The bits of a bus are numbered, and a port of one bit is not.
    CDB_ATOM_NODE* memory = design.ram("mem", 2, 1);
    design.tie(false, memory, DB_PORT_A_ADDRESS, 0);
    design.tie(true, memory, DB_PORT_A_ADDRESS, 1);
    design.tie(true, memory, DB_PORT_A_DATA_IN, 0);
    // A mask is in capitals without leading zeros, and an empty one is a digit.
    design.out(design.lut("letters", {design.out(gate)}, 0xF0CA));
    design.out(design.lut("empty", {design.out(gate)}, 0));

    EXPECT_THAT(cut_write_equation_files(compile.facade(), true), testing::EndsWith("/top.fit.eqn"));
    const std::string equations = read_text_file("top.fit.eqn");
    EXPECT_THAT(equations, HasSubstr("gate = lcell_comb(dataa = !a, datab = VCC, mask = 0x5555"));
    EXPECT_THAT(equations, HasSubstr("mem[0] = ram(portadatain = VCC, portaaddr[0] = GND, portaaddr[1] = VCC);"));
    EXPECT_THAT(equations, HasSubstr("letters = lcell_comb(dataa = gate, mask = 0xF0CA);"));
    EXPECT_THAT(equations, HasSubstr("empty = lcell_comb(dataa = gate, mask = 0x0);"));
}

// Most outputs bear their atom's name, which the heading of its equation gives; an output with a name of its own, or
// without one, is written otherwise, in its equation and in its loads'.
TEST(Equations, NameEachOutputByItsOwnName)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_OTERM* same = design.out(design.lut("same"));
    CDB_ATOM_OTERM* renamed = design.out(design.lut("renamed", {same}));
    renamed->set_instance_name(design.name("other"));
    CDB_ATOM_OTERM* unnamed = design.out(design.lut("unnamed", {renamed}));
    unnamed->set_instance_name(nullptr);
    design.lut("reader", {same, renamed, unnamed});

    ASSERT_FALSE(cut_write_equation_files(compile.facade(), true).empty());
    const std::string equations = read_text_file("top.fit.eqn");
    EXPECT_THAT(equations, HasSubstr("-- same at Unassigned\nsame = lcell_comb("));
    EXPECT_THAT(equations, HasSubstr("-- renamed at Unassigned\nother = lcell_comb(dataa = same,"));
    EXPECT_THAT(equations, HasSubstr("-- unnamed at Unassigned\nunnamed.combout = lcell_comb(dataa = other,"));
    EXPECT_THAT(equations, HasSubstr("reader = lcell_comb(dataa = same, datab = other, datac = unnamed.combout,"));
}

// Outputs of names of their own deep in the hierarchy are named by their whole paths, those of one parent in a row as
// well as those of another parent after them.
TEST(Equations, NameEachOutputOfItsOwnNameByItsPath)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const TEST_NETLIST design(compile.cap());
    const auto renamed = [&](const char* atom, const char* name, std::vector<CDB_ATOM_OTERM*> inputs) {
        CDB_ATOM_OTERM* output = design.out(design.lut(atom, std::move(inputs)));
        output->set_instance_name(design.name(name));
        return output;
    };
    CDB_ATOM_OTERM* first = renamed("first", "block|inner|one", {});
    CDB_ATOM_OTERM* second = renamed("second", "block|inner|two", {first});
    CDB_ATOM_OTERM* third = renamed("third", "block|outer", {second});
    CDB_ATOM_OTERM* fourth = renamed("fourth", "block|inner|four", {third});
    design.lut("reader", {first, second, third, fourth});

    ASSERT_FALSE(cut_write_equation_files(compile.facade(), true).empty());
    const std::string equations = read_text_file("top.fit.eqn");
    EXPECT_THAT(equations, HasSubstr("-- second at Unassigned\nblock|inner|two = lcell_comb(dataa = block|inner|one,"));
    EXPECT_THAT(equations, HasSubstr("-- third at Unassigned\nblock|outer = lcell_comb(dataa = block|inner|two,"));
    EXPECT_THAT(equations, HasSubstr("-- fourth at Unassigned\nblock|inner|four = lcell_comb(dataa = block|outer,"));
    EXPECT_THAT(equations, HasSubstr("reader = lcell_comb(dataa = block|inner|one, datab = block|inner|two, "
                                     "datac = block|outer, datad = block|inner|four"));
}

// Each load names its driver, however many other drivers were named in between and wherever their texts were kept. A
// chain long enough that several threads make its text comes in the netlist's order all the same, each name with the
// path of its own block.
TEST(Equations, EveryLoadOfAChainNamesItsOwnDriver)
{
    constexpr int k_links = 20000;
    constexpr int k_links_per_block = 300;
    const auto link_name = [](int link) { return fmt::format("chain|block{}|link{}", link / k_links_per_block, link); };
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_OTERM* first = design.out(design.ff("first"));
    CDB_ATOM_OTERM* last = first;
    for (int link = 0; link < k_links; ++link)
        last = design.out(design.lut(link_name(link), {last, first}, 0x8888));

    ASSERT_FALSE(cut_write_equation_files(compile.facade(), true).empty());
    // The atoms come in the netlist's order.
    const std::string equations = read_text_file("top.fit.eqn");
    std::size_t at =
        equations.find(fmt::format("{} = lcell_comb(dataa = first, datab = first, mask = 0x8888);\n\n", link_name(0)));
    for (int link = 1; link < k_links && at != std::string::npos; ++link)
        at = equations.find(
            fmt::format("-- {} at Unassigned\n{} = lcell_comb(dataa = {}, datab = first, mask = 0x8888);",
                        link_name(link), link_name(link), link_name(link - 1)),
            at);
    EXPECT_NE(at, std::string::npos);
    EXPECT_TRUE(equations.ends_with(");\n\n"));
}

// A write that fails part-way, as the text of a large design is still being made beside it, is told as the file's
// error and leaves the last file as it was. The kernel refuses a file beyond the process's limit of a file's size.
TEST(Equations, AWriteThatFailsPartWayKeepsTheLastFile)
{
    constexpr int k_atoms = 20000;
    constexpr rlim_t k_file_limit = 64 << 10;
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_OTERM* last = design.out(design.ff("first"));
    for (int atom = 0; atom < k_atoms; ++atom)
        last = design.out(design.lut(fmt::format("atom{}", atom), {last}, 0x5555));
    write_text_file("top.fit.eqn", "last");

    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{.rlim_cur = k_file_limit, .rlim_max = RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        const CAPTURED_MESSAGES messages;
        const bool failed = cut_write_equation_files(compile.facade(), true).empty();
        _exit(failed && messages.text().find("Can't write file \"") != std::string::npos ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text_file("top.fit.eqn"), "last");
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("*.tmp"), std::vector<std::string>());
}
