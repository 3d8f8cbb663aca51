/*
 * Tests the import of a compiled atom netlist into a BSG_NETLIST and the Verilog written from it.
 * A test builds a small design inside a BSGI_COMPILE, opens it as the current project and then
 * imports it into an empty netlist, whose nodes, ports, nets and pins it inspects. The design is
 * finished before the project is opened. One project can be open at a time in the process, so
 * opening and unloading have to alternate. The tests of pin names and parameter literals call
 * their helpers directly and need no project.
 */
#include "bsgimport/bsgi_fixture.h"
#include "comp/bsgi/bsgi_atom_importer.h"
#include "comp/bsgi/bsgi_compiler_proxy.h"
#include "platform/toolbox/cut_parameter_util.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Returns null for an unknown node, so a test can tell a missing node from a wrong connection.
const BSG_PORT* port_of(const BSG_NETLIST& netlist, const std::string& node, const std::string& port)
{
    const BSG_NODE* found = netlist.lookup_node(node);
    return found ? found->lookup_port(port, 0) : nullptr;
}

} // namespace

TEST(AtomImport, WritesPadsBuffersLogicAndRegistersAsVerilog)
{
    BSGI_COMPILE compile;
    TEST_NETLIST& design = *compile.design;
    // This name carries both a bus index and the (n) suffix. The port becomes d_n_, and its range
    // is [3:0] although only bit 3 exists, because the index sets the upper bound.
    const TEST_PIN d = compile.input_pin("d[3](n)");
    const TEST_PIN clk = compile.input_pin("clk");
    CDB_ATOM_NODE* lut = design.lut("next", {d.signal}, 0x6996);
    CDB_ATOM_NODE* ff = design.ff("state", design.out(lut), clk.signal);
    design.connect(d.signal, ff, DB_CLEAR);
    compile.output_pin("q", design.out(ff));
    compile.open();

    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    const std::string verilog = verilog_of(netlist);
    EXPECT_THAT(verilog, HasSubstr("module top("));
    EXPECT_THAT(verilog, HasSubstr("input [3:0]  d_n_;"));
    EXPECT_THAT(verilog, HasSubstr("dff_reg \\state ("));
    // A Verilog name that starts with a backslash ends only at white space. The blank before the
    // closing parenthesis is therefore part of the syntax, as is the one after next in the
    // defparam line.
    EXPECT_THAT(verilog, HasSubstr(".clrn(! \\d[3](n)~input_w0 )"));
    // Inputs that the design leaves open are written as constants, and the value depends on the
    // port: asdata gets 1, datab and sharein get 0.
    EXPECT_THAT(verilog, HasSubstr(".asdata(1'b1 )"));
    EXPECT_THAT(verilog, HasSubstr(".datab(1'b0 )"));
    EXPECT_THAT(verilog, HasSubstr(".sharein(1'b0 )"));
    EXPECT_THAT(verilog, HasSubstr("defparam \\next .lutmask_sum = 16'h6996 ;"));

    const BSG_NODE* state = netlist.lookup_node("state");
    ASSERT_NE(state, nullptr);
    // The properties lead back from the imported netlist to the source: the atom's id on the node
    // and the database port type on each port.
    EXPECT_EQ(state->get_properties()->get_int("atom_id"), ff->get_id());
    EXPECT_EQ(state->lookup_port("clk", 0)->get_properties()->get_int("db_input_port_type"), DB_CLOCK);
    EXPECT_EQ(state->lookup_port("q", 0)->get_properties()->get_int("db_output_port_type"), DB_REG_OUT);
    EXPECT_EQ(netlist.get_pins()[0]->get_properties()->get_string("icd_name"), "PAD0");
}

TEST(AtomImport, ConnectsInputsBySourceOrConstantAndPinsByTheirNets)
{
    BSGI_COMPILE compile;
    TEST_NETLIST& design = *compile.design;
    const TEST_PIN a = compile.input_pin("a");
    // One signal feeds two inputs, and only the second is inverted below. Both ports must still
    // share one net, because the inversion is kept in the port's connection type and not in the
    // net.
    CDB_ATOM_NODE* lut = design.lut("both", {a.signal, a.signal});
    design.tie(true, lut, DB_DATA_C);
    design.tie(false, lut, DB_DATA_D);
    lut->get_input_term_by_type(DB_DATA_B)->set_invert();
    CDB_ATOM_NODE* enable = design.lut("enable");
    compile.bidir_pin("io", design.out(lut), design.out(enable));
    compile.open();

    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    const BSG_PORT* dataa = port_of(netlist, "both", "dataa");
    const BSG_PORT* datab = port_of(netlist, "both", "datab");
    ASSERT_NE(dataa->get_net(), nullptr);
    EXPECT_EQ(dataa->get_net(), datab->get_net());
    EXPECT_EQ(dataa->get_net()->get_name(), "a~input");
    EXPECT_EQ(dataa->get_connection_type(), BSG_PORT::SIGNAL);
    EXPECT_EQ(datab->get_connection_type(), BSG_PORT::INVERTED_SIGNAL);
    EXPECT_EQ(port_of(netlist, "both", "datac")->get_connection_type(), BSG_PORT::VCC);
    EXPECT_EQ(port_of(netlist, "both", "datad")->get_connection_type(), BSG_PORT::GND);
    // Nothing was connected to datae, yet it reads as GND like the tied datad. An unused output
    // such as cout is NO_CONNECT instead.
    EXPECT_EQ(port_of(netlist, "both", "datae")->get_connection_type(), BSG_PORT::GND);
    EXPECT_EQ(port_of(netlist, "both", "cout")->get_connection_type(), BSG_PORT::NO_CONNECT);

    // The inout pin receives the output buffer's net and drives the input buffer's as its bidirectional net.
    const BSG_PIN* io = netlist.get_pins()[1];
    EXPECT_EQ(io->get_direction(), BSG_END_POINT::INOUT);
    EXPECT_EQ(io->get_net()->get_name(), "io~output");
    EXPECT_EQ(io->get_bidir_net()->get_name(), "io");
}

TEST(AtomImport, LeavesLocationsAndPadNamesOutWithoutBlockData)
{
    BSGI_COMPILE compile(false);
    const TEST_PIN a = compile.input_pin("a");
    CDB_ATOM_NODE* lut = compile.design->lut("logic", {a.signal});
    // The cell has a place from the start, so the location missing from the first import is due to
    // the compile's status and not to the design.
    TEST_NETLIST::place(lut, compile.device.add_lab(3, 3));
    compile.open();

    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    EXPECT_FALSE(netlist.get_pins()[0]->get_properties()->has_string_key("icd_name"));
    EXPECT_FALSE(netlist.lookup_node("logic")->get_properties()->has_string_key("location"));
    bsgi_unload_project();
    // The project was unloaded directly and not through the fixture, so its flag is brought in
    // line by hand before the project is opened again.
    compile.is_open = false;

    // With the status set to fitted, the same design now yields the location X3_Y3.
    compile.compile->cap()->set_compile_status(HDB_STATUS_FITTED);
    compile.open();
    BSG_NETLIST fitted;
    bsgi_import_atom_netlist(&fitted);
    EXPECT_THAT(fitted.lookup_node("logic")->get_properties()->get_string("location"), HasSubstr("X3_Y3"));
}

TEST(AtomImport, SplitsPinNamesIntoBaseAndBusIndex)
{
    // The suffix (n) turns into _n_ at the end of the base name, and the bracketed number becomes
    // the index. So d[3](n) gives d_n_ and 3, and a name without brackets gets index 0.
    const std::vector<std::tuple<std::string, std::string, int>> cases = {
        {"bus[12]", "bus", 12}, {"rst(n)", "rst_n_", 0}, {"clk(n)", "clk_n_", 0}, {"d[3](n)", "d_n_", 3}, {"a", "a", 0},
    };
    for (const auto& [name, base, index] : cases) {
        const BSGI_PIN_NAME parsed = parse_pin_name(name);
        EXPECT_EQ(parsed.base_name, base) << name;
        EXPECT_EQ(parsed.bus_index, index) << name;
    }
    // Both marks must close the name. In a(n)b the suffix starts at 1 but the size 5 asks for 2,
    // and in a[1]b the bracket ends at 3 where 4 is needed.
    EXPECT_INTERNAL_ERROR(parse_pin_name("a(n)b"), "BSGI", "negative_pin_start == tmp.size() - 3");
    EXPECT_INTERNAL_ERROR(parse_pin_name("a[1]b"), "BSGI", "bracket_end_pos == tmp.size() - 1");
    EXPECT_INTERNAL_ERROR(parse_pin_name("a[x]"), "BSGI", "The bus index of a[x] is no number");
}

// Widths come from the number of digits: 1F has two hexadecimal digits and becomes 8'h1F, and 0101
// becomes 4'b0101. Strings and enum values are quoted and put in lower case, and integers are
// written bare.
TEST(AtomImport, WritesEachParameterTypeAsItsLiteral)
{
    const std::vector<std::pair<CUT_ATOM_PARAMETER, std::string>> cases = {
        {{"width", CUT_ATOM_PARAMETER::INTEGER, "-3"}, "-3"},
        {{"name", CUT_ATOM_PARAMETER::STRING, "ABC"}, "\"abc\""},
        {{"mask", CUT_ATOM_PARAMETER::HEX_STRING, "1F"}, "8'h1F"},
        {{"bits", CUT_ATOM_PARAMETER::BIT_VECTOR, "0101"}, "4'b0101"},
        {{"mode", CUT_ATOM_PARAMETER::ENUM, "Normal"}, "\"normal\""},
    };
    const BSGI_CDB_ATOM_PARAMETER_IMPORTER importer;
    for (const auto& [parameter, literal] : cases) {
        std::string text;
        importer.import(text, parameter);
        EXPECT_EQ(text, literal) << parameter.get_name();
    }
    std::string text;
    EXPECT_INTERNAL_ERROR(importer.import(text, {"flag", CUT_ATOM_PARAMETER::BOOL, "1"}), "BSGI",
                          "bool parameters not supported yet");
    // The importer for a single type checks the parameter's type itself, so calling it directly
    // with another type is an error.
    EXPECT_INTERNAL_ERROR(importer.import_integer(text, {"mode", CUT_ATOM_PARAMETER::ENUM, "x"}), "BSGI",
                          "param.get_type() == CUT_ATOM_PARAMETER::INTEGER");
}

// Unloading without an open project and opening a second one are both errors. After an unload the
// project can be opened again, and the import then works as it did the first time.
TEST(AtomImport, NeedsAnOpenProjectOnce)
{
    EXPECT_INTERNAL_ERROR(bsgi_unload_project(), "BSGI", "s_instance != NULL");
    BSGI_COMPILE compile;
    compile.open();
    EXPECT_INTERNAL_ERROR(bsgi_init_project(), "BSGI", "s_instance == NULL");
    bsgi_unload_project();
    bsgi_init_project();
    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    EXPECT_EQ(netlist.get_design_name(), "top");
}

// Two outputs without names feed different inputs of one cell. If nets were found by name alone,
// both would land on the same net and two drivers would be joined. The last check ties the net at
// the load back to the cout port of its own driver.
TEST(AtomImport, GivesAnOutputWithoutANameANetOfItsOwn)
{
    BSGI_COMPILE compile;
    TEST_NETLIST& design = *compile.design;
    CDB_ATOM_NODE* first = design.lut("first");
    CDB_ATOM_NODE* second = design.lut("second");
    CDB_ATOM_NODE* load = design.lut("load");
    for (const auto& [driver, port] : {std::pair(first, DB_DATA_A), std::pair(second, DB_DATA_B)}) {
        CDB_ATOM_OTERM* unnamed = driver->create_output_term(DB_CARRY_OUT);
        design.connect(unnamed, load, port);
    }
    compile.open();

    BSG_NETLIST netlist;
    bsgi_import_atom_netlist(&netlist);
    const BSG_NET* from_first = port_of(netlist, "load", "dataa")->get_net();
    const BSG_NET* from_second = port_of(netlist, "load", "datab")->get_net();
    ASSERT_NE(from_first, nullptr);
    EXPECT_NE(from_first, from_second);
    EXPECT_EQ(from_first, port_of(netlist, "first", "cout")->get_net());
}
