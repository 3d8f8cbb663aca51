/*
 * Compares the Verilog written for small netlists with complete module texts, checks how names are
 * derived and kept apart, and runs one netlist in Icarus Verilog to see that it behaves as
 * intended. The header holds the time and version details, so module comparisons cut it off and a
 * pattern checks it separately. While writing, the generator adds nets of its own to the netlist;
 * several cases therefore compare nets() before and after.
 */
#include "bsglib/netlist_fixture.h"
#include "comp/bsg/bsg_netlist_verilog_gen.h"
#include "comp/bsg/bsg_verilog_name_gen.h"

#include <sstream>

namespace {

class Verilog : public NETLIST_FIXTURE {
protected:
    // The writer refuses an empty design name, and the expected modules are all called top.
    Verilog() { netlist.set_design_name("top"); }

    std::string file_text()
    {
        std::ostringstream out;
        netlist.write_verilog(out);
        return out.str();
    }

    std::string module_text() { return without_header(file_text()); }

    static std::string without_header(const std::string& text)
    {
        // Cuts after the line with the version index, the last one of the header. Without such a
        // line both searches give npos, and npos + 1 wraps to 0, so the whole text comes back and
        // the comparison fails visibly.
        return text.substr(text.find('\n', text.find("// Version Index")) + 1);
    }

    // What Icarus Verilog prints, warnings included, as it compiles and runs the netlist with `cells_and_bench`.
    std::string simulate(const std::string& cells_and_bench)
    {
        const TEMP_FOLDER folder;
        // With default_nettype none, a name that the writer uses without declaring it is an error
        // instead of an implicit one-bit wire.
        write_text_file("design.v", "`default_nettype none\n" + file_text() + cells_and_bench);
        const PROGRAM_RESULT compiled = run_program({"iverilog", "-o", "design", "design.v"});
        EXPECT_EQ(compiled.status, 0);
        // Compiler messages are put in front of the simulation output, so a mere warning is enough
        // to make the comparison fail.
        return compiled.output + run_program({"vvp", "design"}).output;
    }
};

} // namespace

TEST_F(Verilog, WritesAFlipFlopAndLeavesTheNetlistAsItWas)
{
    pin_on("w_clk", "clk", INPUT);
    pin_on("w_d0", "d", INPUT, 0);
    pin_on("w_d1", "d", INPUT, 1);
    pin_on("w_q", "q", OUTPUT);
    node("ff:u0", "DFF")->add_param("INIT", "0");
    port_on("w_clk", "ff:u0", "CLK");
    port_on("w_d0", "ff:u0", "D", 0);
    port_on("w_d1", "ff:u0", "D", 1);
    port_on("w_q", "ff:u0", "Q");
    port("ff:u0", "ENA", VCC);
    port("ff:u0", "CLRN");
    const std::string nets_before = nets();

    // Entity names such as "ff:" are dropped, and the bits of D are joined with the highest first.
    // On an input a tie-off is written as the constant 1'b1 and an open port as empty brackets.
    // The two bidir wires are declared although no port uses them here.
    EXPECT_EQ(module_text(), R"(module top(
    clk,
    d,
    q
  );
  input clk;
  input [1:0]  d;
  output q;

  wire \w_q ;
  wire \w_d1 ;
  wire \w_d0 ;
  wire \w_clk ;
  wire \bidir_vcc0 ;
  wire \bidir_gnd0 ;

  assign \w_clk = clk ;
  assign \w_d0 = d[0] ;
  assign \w_d1 = d[1] ;
  assign q = \w_q ;
  assign bidir_gnd0 = 1'b0 ;
  assign bidir_vcc0 = 1'b1 ;

  DFF \u0 (
    .CLK(\w_clk ),
    .D({\w_d1 , \w_d0 }),
    .Q(\w_q ),
    .ENA(1'b1 ),
    .CLRN()
  );
  defparam \u0 .INIT = 0 ;

endmodule
)");
    EXPECT_EQ(nets(), nets_before);
    EXPECT_THAT(file_text(), testing::MatchesRegex("// Full Verilog netlist for design \"top\"\n"
                                                   "//\n"
                                                   "// Date Created   = \"../../20.. ..:..:..\"\n"
                                                   "// Program        = \"[^\n]+\"\n"
                                                   "// Full Version   = \"[^\n]+\"\n"
                                                   "// Version Number = \"[^\n]+\"\n"
                                                   "// Build Number   = \"[^\n]+\"\n"
                                                   "// Build Date     = \"[^\n]+\"\n"
                                                   "// Version Index  = [0-9]+\n"
                                                   "module top.*"));
}

TEST_F(Verilog, WritesCommentsOpenBitsAndTieOffs)
{
    netlist.get_properties()->set_int("speed", 7);
    // The name of one of the writer's helper nets is taken beforehand, so the writer has to go on
    // with dummy_wire_1.
    netlist.create_net("dummy_wire_0");
    node("a:u", "BARE");
    // Every line of the value needs its own comment mark in the output, or "lines" would be read
    // as Verilog. The white space at the end is dropped.
    node("b:u", "CELL")->get_properties()->set_string("note", "two\nlines \t");
    // The bus "part" has bits 4, 3 and 1. It is written from 4 down to 1 as open, x, missing and
    // z, where both the open and the missing bit get a dummy wire. The bus "open" has no connected
    // bit and is written as ().
    port("b:u", "part", NO_CONNECT, 4);
    port("b:u", "open", NO_CONNECT, 0);
    port("b:u", "open", NO_CONNECT, 1);
    port("b:u", "part", HI_Z, 1);
    port("b:u", "part", UNKNOWN_X, 3);
    // The node b:u already takes the name u, so this net becomes u_w0 and the node a:u becomes
    // u_n0.
    port("b:u", "inv", INVERTED_SIGNAL)->connect_net("u");
    port("b:u", "low", GND);
    // An inout port is tied off through a wire and not by a constant, in contrast to the input
    // "low".
    port("b:u", "io", GND, 0, INOUT);
    // The presence of the property is what counts, not its value 0: the port gets the extra wire
    // bidir_vcc1 instead of sharing bidir_vcc0.
    port("b:u", "own", VCC)->get_properties()->set_int("needs_separate_net", 0);
    const std::string nets_before = nets();

    EXPECT_EQ(module_text(), R"(//top properties
//speed = 7
module top();
  wire \u_w0 ;
  wire \dummy_wire_2 ;
  wire \dummy_wire_1 ;
  wire \dummy_wire_0 ;
  wire \bidir_vcc1 ;
  wire \bidir_vcc0 ;
  wire \bidir_gnd0 ;

  assign bidir_gnd0 = 1'b0 ;
  assign bidir_vcc0 = 1'b1 ;
  assign bidir_vcc1 = 1'b1 ;

  //b:u properties
  //note = two
  //lines
  CELL \u (
    .part({dummy_wire_1 , 1'bx , dummy_wire_2 , 1'bz }),
    .open(),
    .inv(! \u_w0 ),
    .low(1'b0 ),
    .io(bidir_gnd0 ),
    .own(bidir_vcc1 )
  );

  BARE \u_n0 ();

endmodule
)");
    EXPECT_EQ(nets(), nets_before);
}

// The writer's own nets stay in the netlist while it writes the instances, and go however the writing ends.
TEST_F(Verilog, AStreamThatFailsLeavesTheNetlistAsItWas)
{
    node("u", "CELL");
    port("u", "io", GND, 0, INOUT);
    port("u", "part", VCC, 1);
    const std::string nets_before = nets();
    // The buffer has no space of its own, so output goes to overflow, which reports failure. The
    // stream then sets badbit, and the exception mask below turns that into a throw in the middle
    // of writing.
    struct FULL_DISK : std::streambuf {
        int overflow(int) override { return traits_type::eof(); }
    } full_disk;
    std::ostream broken(&full_disk);
    broken.exceptions(std::ios::badbit);
    EXPECT_THROW(netlist.write_verilog(broken), std::ios_base::failure);
    EXPECT_EQ(nets(), nets_before);
}

TEST_F(Verilog, TieOffNetsCanBeSwitchedOff)
{
    node("u", "CELL");
    port("u", "io", VCC, 0, INOUT);
    BSG_CDB_ATOM_VERILOG_NAME_GEN name_gen;
    std::ostringstream out;
    // With false as the last argument the inout port gets the constant 1'b1, and no bidir wires
    // are declared.
    BSG_NETLIST_VERILOG_GEN(&netlist, &name_gen, false).stream_verilog(out);
    EXPECT_EQ(without_header(out.str()), "module top();\n  CELL \\u (\n    .io(1'b1 )\n  );\n\nendmodule\n");
}

TEST_F(Verilog, NamesLoseTheirEntityPartsAndAvoidClashes)
{
    BSG_CDB_ATOM_VERILOG_NAME_GEN name_gen;
    // The pin is named first and takes "p" unchanged. Nets and nodes that would also be called p
    // must then give way with a suffix.
    EXPECT_EQ(name_gen.get_pin_name(pin_on("n", "p", INPUT)), "p");
    // The cases share one generator, so their order matters. Entity parts go from each piece
    // between bars. "p_w1" is taken as it stands; x:p then gets p_w0, y:p has to skip to p_w2, and
    // asking for x:p again returns the name it already has.
    const std::pair<const char*, const char*> cases[] = {
        {"a|b", "\\a|b"},
        {"e:i|f:j|leaf", "\\i|j|leaf"},
        {"top|ent:inst|node", "\\top|inst|node"},
        {"p_w1", "\\p_w1"},
        {"x:p", "\\p_w0"},
        {"y:p", "\\p_w2"},
        {"x:p", "\\p_w0"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(name_gen.get_net_name(netlist.create_net(name)), expected);
    EXPECT_EQ(name_gen.get_node_name(netlist.create_node("p")), "\\p_n0");
    // A pin's name is not altered to avoid a clash, so a pin named after the node that took p_n0
    // is refused. Pins have to be named before the rest.
    EXPECT_BSG_ERROR(name_gen.get_pin_name(pin_on("n", "p_n0", INPUT)),
                     "m_name_used_map.find(result) == m_name_used_map.end()");
}

TEST_F(Verilog, RefusesIncompleteNetlists)
{
    BSG_PORT* d = port("u", "d");
    EXPECT_BSG_ERROR(file_text(), "m_type is not set");
    // The earlier faults remain, so each new error also shows the order of the checks: the empty
    // design name is reported before the missing node type, and a SIGNAL port without a net before
    // both.
    netlist.set_design_name("");
    EXPECT_BSG_ERROR(file_text(), "module_name is not set");
    d->set_connection_type(SIGNAL);
    EXPECT_BSG_ERROR(file_text(), "port->get_net()");
}

// The input bits travel on nets whose Verilog names are those of the writer's own nets: a short shows as x.
TEST_F(Verilog, SimulatesWithBusesInoutPinsTieOffsAndClashingNames)
{
    pin_on("x:bidir_gnd0", "in", INPUT, 0);
    pin_on("x:dummy_wire_0", "in", INPUT, 1);
    pin_on("in", "out", OUTPUT, 0);
    pin_on("top|e:i|y[1]", "out", OUTPUT, 1);
    // This pin also has the name of one of the writer's own nets. It passes on what the pad's
    // second net, "sensed", reads.
    pin_on("sensed", "bidir_vcc0", OUTPUT);
    pin_on("driven", "pad", INOUT)->set_bidir_net("sensed");

    // y = {1, a ^ MASK}, with the top bit left open
    node("a:cell", "FLIP")->add_param("MASK", "2'b01");
    port_on("x:bidir_gnd0", "a:cell", "a", 0);
    port_on("x:dummy_wire_0", "a:cell", "a", 1);
    port_on("in", "a:cell", "y", 0);
    port_on("top|e:i|y[1]", "a:cell", "y", 1);
    port("a:cell", "y", NO_CONNECT, 2);

    // pad = !in[1] while in[0] is set, provided that the tie-offs are right
    node("b:cell", "DRIVER");
    port("b:cell", "d", INVERTED_SIGNAL)->connect_net("x:dummy_wire_0");
    port_on("x:bidir_gnd0", "b:cell", "oe");
    port_on("driven", "b:cell", "o");
    port("b:cell", "rails", GND, 0, INOUT);
    // Together with the line above this makes rails 2'b10, bit 1 high and bit 0 low. DRIVER puts
    // out x for anything else.
    port("b:cell", "rails", VCC, 1, INOUT);

    // The bench connects the ports by position: in, out, bidir_vcc0, pad. For in = 01, out is 01 ^
    // 01 = 00; the bench releases the pad and DRIVER drives !in[1] = 1, so sensed is 1. For in =
    // 10, out is 11; DRIVER releases the pad and the bench drives in[1] = 1. If both drove
    // different values, sensed would show x.
    EXPECT_EQ(simulate(R"(
module FLIP(input wire [1:0] a, output wire [2:0] y);
  parameter MASK = 0;
  assign y = {1'b1, a ^ MASK};
endmodule
module DRIVER(input wire d, input wire oe, output wire o, inout wire [1:0] rails);
  assign o = rails !== 2'b10 ? 1'bx : oe ? d : 1'bz;
endmodule
module bench;
  reg [1:0] in;
  wire [1:0] out;
  wire sensed;
  wire pad = in[0] ? 1'bz : in[1];
  top dut(in, out, sensed, pad);
  initial begin
    in = 0;
    repeat (4) begin
      #1 $display("%b %b %b", in, out, sensed);
      in = in + 1;
    end
  end
endmodule
)"),
              "00 01 0\n01 00 1\n10 11 1\n11 10 0\n");
}
