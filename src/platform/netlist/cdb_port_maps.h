// The port maps of the primitives, for the table of atom types alone. A port is (name, type, width, traits).
#pragma once

#include "platform/netlist/cdb_atom_type.h"

// The traits are bits of one unsigned, joined with |, and 0 stands for none. This one is given to
// inputs only, among them every clock enable. Loads such as aload and sload and the active-high
// clears go without it, since a high level would set them off.
constexpr unsigned k_floats_high = WYS_PORT::FLOATS_HIGH;
// Only clrn and prn of the flip-flop table carry this. Both carry k_floats_high as well, as a high
// level leaves an active-low control idle. The aclr ports of other tables have the same type as
// clrn, DB_CLEAR, but neither trait, so the polarity has to be read from the traits and not from
// the port type.
constexpr unsigned k_active_low = WYS_PORT::ACTIVE_LOW;
// The short name hides the meaning: the port is marked NOT_INVERTIBLE. In these tables it is used
// on inputs only, and there always along with k_dedicated. The reverse does not hold: regcascin
// and pexpin are dedicated inputs without it, so neither trait can be derived from the other.
constexpr unsigned k_plain = WYS_PORT::NOT_INVERTIBLE;
// Given to inputs and outputs alike, and to the clock and clear pins of a primitive as well as to
// its data. A primitive may mix both kinds, as where regout has the trait and combout has not, so
// it is a property of the port and not of the atom.
constexpr unsigned k_registered = WYS_PORT::REGISTERED;
// Stands on both ends of a link between primitives, as on cout and cin, or on the 72-bit dataout
// of k_mac_mult_ports and the 72-bit dataa to datad of k_mac_out_ports. A change to one end
// usually calls for the same change at the other.
constexpr unsigned k_dedicated = WYS_PORT::DEDICATED;

// The enumeration of the second argument picks the overload and with it the direction, so a row
// never states its direction and cannot contradict its type. Traits come last, so a one-bit port
// that has some must still spell out its width of 1. The name is a view and not a copy: it must
// outlive the table, as string literals do.
constexpr WYS_PORT wys_port(std::string_view name, DB_INPUT_PORT_TYPE type, int width = 1, unsigned traits = 0)
{
    return {name, WYS_PORT::INPUT, type, width, traits};
}

// The counterpart for output types: wys_port("cout", DB_CARRY_OUT, 1, k_dedicated) becomes
// {"cout", OUTPUT, DB_CARRY_OUT, 1, k_dedicated}. Apart from the direction it must stay in step
// with the input overload, defaults included, or equal-looking rows would mean different things.
constexpr WYS_PORT wys_port(std::string_view name, DB_OUTPUT_PORT_TYPE type, int width = 1, unsigned traits = 0)
{
    return {name, WYS_PORT::OUTPUT, type, width, traits};
}

// There are seven data inputs, one more than a CDB_LUTMASK can take, so a function of all of them
// does not fit in a single mask. The carry and share inputs, unlike the data inputs, are dedicated
// and cannot be inverted. No port here is registered.
constexpr WYS_PORT k_lcell_comb_ports[] = {
    wys_port("dataa", DB_DATA_A, 1, k_floats_high),
    wys_port("datab", DB_DATA_B, 1, k_floats_high),
    wys_port("datac", DB_DATA_C, 1, k_floats_high),
    wys_port("datad", DB_DATA_D, 1, k_floats_high),
    wys_port("datae", DB_DATA_E, 1, k_floats_high),
    wys_port("dataf", DB_DATA_F, 1, k_floats_high),
    wys_port("datag", DB_DATA_G, 1, k_floats_high),
    wys_port("cin", DB_CARRY_IN, 1, k_plain | k_dedicated),
    wys_port("sharein", DB_SHARE_IN, 1, k_plain | k_dedicated),
    wys_port("combout", DB_COMB_OUT),
    wys_port("cout", DB_CARRY_OUT, 1, k_dedicated),
    wys_port("shareout", DB_SHARE_OUT, 1, k_dedicated),
};

// Every port is registered, the asynchronous-looking clrn, prn and aload included. The two data
// inputs differ: asdata floats high and d does not. Of the controls, clrn and prn are active low,
// while aload, sclr and sload are active high and so must not float high.
constexpr WYS_PORT k_ff_ports[] = {
    wys_port("d", DB_DATA_IN, 1, k_registered),
    wys_port("asdata", DB_SDATA, 1, k_floats_high | k_registered),
    wys_port("clk", DB_CLOCK, 1, k_registered),
    wys_port("ena", DB_CLOCK_ENABLE, 1, k_floats_high | k_registered),
    wys_port("clrn", DB_CLEAR, 1, k_floats_high | k_active_low | k_registered),
    wys_port("prn", DB_PRESET, 1, k_floats_high | k_active_low | k_registered),
    wys_port("aload", DB_ALOAD, 1, k_registered),
    wys_port("sclr", DB_SCLEAR, 1, k_registered),
    wys_port("sload", DB_SLOAD, 1, k_registered),
    wys_port("q", DB_REG_OUT, 1, k_registered),
};

// A LUT and a register in one atom.
constexpr WYS_PORT k_lcell_ports[] = {
    wys_port("dataa", DB_DATA_A, 1, k_floats_high),
    wys_port("datab", DB_DATA_B, 1, k_floats_high),
    wys_port("datac", DB_DATA_C, 1, k_floats_high),
    wys_port("datad", DB_DATA_D, 1, k_floats_high),
    wys_port("cin", DB_CARRY_IN, 1, k_plain | k_dedicated),
    wys_port("cin0", DB_CARRY_IN0, 1, k_plain | k_dedicated),
    wys_port("cin1", DB_CARRY_IN1, 1, k_plain | k_dedicated),
    wys_port("inverta", DB_INVERT_A),
    wys_port("regcascin", DB_REG_CASCADE_IN, 1, k_registered | k_dedicated),
    wys_port("cascin", DB_CASCADE_IN, 1, k_floats_high | k_plain | k_dedicated),
    wys_port("clk", DB_CLOCK, 1, k_registered),
    wys_port("ena", DB_CLOCK_ENABLE, 1, k_floats_high | k_registered),
    wys_port("aclr", DB_CLEAR, 1, k_registered),
    wys_port("aload", DB_ALOAD, 1, k_registered),
    wys_port("sclr", DB_SCLEAR, 1, k_registered),
    wys_port("sload", DB_SLOAD, 1, k_registered),
    wys_port("regout", DB_REG_OUT, 1, k_registered),
    wys_port("combout", DB_COMB_OUT),
    wys_port("cout", DB_CARRY_OUT, 1, k_dedicated),
    wys_port("cout0", DB_CARRY_OUT0, 1, k_dedicated),
    wys_port("cout1", DB_CARRY_OUT1, 1, k_dedicated),
    wys_port("cascout", DB_CASCADE_OUT, 1, k_dedicated),
};

// The two 64-bit inputs are kept apart by type, DB_DATA_IN and DB_PTERM_LITERAL. Of the outputs,
// regout and dataout are registered, while combout and pexpout are not. The clear is active high
// here, unlike the clrn of the flip-flop.
constexpr WYS_PORT k_mcell_ports[] = {
    wys_port("datain", DB_DATA_IN, 64),
    wys_port("literal", DB_PTERM_LITERAL, 64),
    wys_port("fpin", DB_MCELL_REG_IN, 1, k_registered),
    wys_port("pexpin", DB_PEXP_IN, 1, k_dedicated),
    wys_port("clk", DB_CLOCK, 1, k_registered),
    wys_port("ena", DB_CLOCK_ENABLE, 1, k_floats_high | k_registered),
    wys_port("aclr", DB_CLEAR, 1, k_registered),
    wys_port("regout", DB_REG_OUT, 1, k_registered),
    wys_port("combout", DB_COMB_OUT),
    wys_port("dataout", DB_DATA_OUT, 1, k_registered),
    wys_port("pexpout", DB_PEXP_OUT, 1, k_dedicated),
};

// A block memory reads on a clock edge, whether or not it has an output register.
constexpr WYS_PORT k_ram_ports[] = {
    wys_port("portadatain", DB_PORT_A_DATA_IN, 144, k_registered),
    wys_port("portaaddr", DB_PORT_A_ADDRESS, 16, k_registered),
    wys_port("portawe", DB_PORT_A_WRITE_ENABLE, 1, k_registered),
    wys_port("portare", DB_PORT_A_READ_ENABLE, 1, k_floats_high | k_registered),
    wys_port("portabyteenamasks", DB_PORT_A_BYTE_ENABLE, 16, k_floats_high | k_registered),
    wys_port("portaaddrstall", DB_PORT_A_ADDRESS_STALL, 1, k_registered),
    wys_port("portbdatain", DB_PORT_B_DATA_IN, 144, k_registered),
    wys_port("portbaddr", DB_PORT_B_ADDRESS, 16, k_registered),
    wys_port("portbwe", DB_PORT_B_WRITE_ENABLE, 1, k_registered),
    wys_port("portbre", DB_PORT_B_READ_ENABLE, 1, k_floats_high | k_registered),
    wys_port("portbbyteenamasks", DB_PORT_B_BYTE_ENABLE, 16, k_floats_high | k_registered),
    wys_port("portbaddrstall", DB_PORT_B_ADDRESS_STALL, 1, k_registered),
    wys_port("clk0", DB_CLOCK0, 1, k_registered),
    wys_port("clk1", DB_CLOCK1, 1, k_registered),
    wys_port("clk2", DB_CLOCK2, 1, k_registered),
    wys_port("clk3", DB_CLOCK3, 1, k_registered),
    wys_port("ena0", DB_ENABLE0, 1, k_floats_high | k_registered),
    wys_port("ena1", DB_ENABLE1, 1, k_floats_high | k_registered),
    wys_port("ena2", DB_ENABLE2, 1, k_floats_high | k_registered),
    wys_port("ena3", DB_ENABLE3, 1, k_floats_high | k_registered),
    wys_port("largeena2", DB_LARGE_RAM_ENABLE2, 1, k_floats_high | k_registered),
    wys_port("largeena3", DB_LARGE_RAM_ENABLE3, 1, k_floats_high | k_registered),
    wys_port("clr0", DB_CLEAR0, 1, k_registered),
    wys_port("clr1", DB_CLEAR1, 1, k_registered),
    wys_port("clr2", DB_CLEAR2, 1, k_registered),
    wys_port("clr3", DB_CLEAR3, 1, k_registered),
    wys_port("portadataout", DB_PORT_A_DATA_OUT, 144, k_registered),
    wys_port("portbdataout", DB_PORT_B_DATA_OUT, 144, k_registered),
    wys_port("eccstatus", DB_RAM_DATA_OUT, 3, k_registered),
};

// Written on a clock edge and read at once.
constexpr WYS_PORT k_lutram_ports[] = {
    wys_port("portadatain", DB_PORT_A_DATA_IN, 20, k_registered),
    wys_port("datain", DB_DATA_IN, 20, k_registered),
    wys_port("portaaddr", DB_PORT_A_ADDRESS, 6, k_registered),
    wys_port("portbaddr", DB_PORT_B_ADDRESS, 6),
    wys_port("portabyteenamasks", DB_PORT_A_BYTE_ENABLE, 2, k_floats_high | k_registered),
    wys_port("clk0", DB_CLOCK0, 1, k_registered),
    wys_port("clk1", DB_CLOCK1, 1, k_registered),
    wys_port("ena0", DB_ENABLE0, 1, k_floats_high | k_registered),
    wys_port("ena1", DB_ENABLE1, 1, k_floats_high | k_registered),
    wys_port("ena2", DB_ENABLE2, 1, k_floats_high | k_registered),
    wys_port("clr", DB_CLEAR, 1, k_registered),
    wys_port("portbdataout", DB_PORT_B_DATA_OUT, 20),
    wys_port("dataout", DB_DATA_OUT, 20),
};

// The product of two 36-bit operands needs up to 72 bits, hence the width of dataout. The scan
// inputs and outputs are 18 bits each, so that a scanouta matches the scanina of another
// multiplier. Clocks, clears and enables are one port of four bits each, told apart by bit index,
// where a block memory has a port and a type for each.
constexpr WYS_PORT k_mac_mult_ports[] = {
    wys_port("dataa", DB_DATA_A, 36, k_floats_high),
    wys_port("datab", DB_DATA_B, 36, k_floats_high),
    wys_port("signa", DB_SIGN_A, 1, k_floats_high),
    wys_port("signb", DB_SIGN_B, 1, k_floats_high),
    wys_port("scanina", DB_SCAN_IN_A, 18, k_plain | k_dedicated),
    wys_port("scaninb", DB_SCAN_IN_B, 18, k_plain | k_dedicated),
    wys_port("sourcea", DB_SCAN_SELECT_A),
    wys_port("sourceb", DB_SCAN_SELECT_B),
    wys_port("round", DB_ROUND),
    wys_port("saturate", DB_SATURATE),
    wys_port("clk", DB_CLOCK, 4, k_registered),
    wys_port("aclr", DB_CLEAR, 4, k_registered),
    wys_port("ena", DB_CLOCK_ENABLE, 4, k_floats_high | k_registered),
    wys_port("dataout", DB_DATA_OUT, 72, k_dedicated),
    wys_port("scanouta", DB_SCAN_OUT_A, 18, k_dedicated),
    wys_port("scanoutb", DB_SCAN_OUT_B, 18, k_dedicated),
};

// The four operands are as wide as the multiplier's dataout and, being dedicated, cannot be
// inverted. They reuse the types DB_DATA_A to DB_DATA_D, which are one bit wide on a LUT and, for
// the first two, 36 on a multiplier: width and traits must be looked up in the primitive's own
// table. Names and types are also numbered differently in places, as multabsaturate is
// DB_MULT_SATURATE0.
constexpr WYS_PORT k_mac_out_ports[] = {
    wys_port("dataa", DB_DATA_A, 72, k_plain | k_dedicated),
    wys_port("datab", DB_DATA_B, 72, k_plain | k_dedicated),
    wys_port("datac", DB_DATA_C, 72, k_plain | k_dedicated),
    wys_port("datad", DB_DATA_D, 72, k_plain | k_dedicated),
    wys_port("chainin", DB_DATA_E, 44, k_plain | k_dedicated),
    wys_port("signa", DB_SIGN_A, 1, k_floats_high),
    wys_port("signb", DB_SIGN_B, 1, k_floats_high),
    wys_port("addnsub0", DB_ADDNSUB0, 1, k_floats_high),
    wys_port("addnsub1", DB_ADDNSUB1, 1, k_floats_high),
    wys_port("zeroacc", DB_ZERO_ACC),
    wys_port("zeroacc1", DB_ZERO_ACC1),
    wys_port("round", DB_ROUND),
    wys_port("round0", DB_ROUND0),
    wys_port("round1", DB_ROUND1),
    wys_port("mode0", DB_SMODE0),
    wys_port("mode1", DB_SMODE1),
    wys_port("saturate", DB_SATURATE),
    wys_port("saturate1", DB_SATURATE1),
    wys_port("multabsaturate", DB_MULT_SATURATE0),
    wys_port("multcdsaturate", DB_MULT_SATURATE1),
    wys_port("zerochainout", DB_ZERO_CHAIN_OUT),
    wys_port("zeroloopback", DB_ZERO_LOOPBACK),
    wys_port("rotate", DB_ROTATE),
    wys_port("shiftright", DB_SHIFT_RIGHT),
    wys_port("roundchainout", DB_ROUND_CHAIN_OUT),
    wys_port("saturatechainout", DB_SATURATE_CHAIN_OUT),
    wys_port("clk", DB_CLOCK, 4, k_registered),
    wys_port("aclr", DB_CLEAR, 4, k_registered),
    wys_port("ena", DB_CLOCK_ENABLE, 4, k_floats_high | k_registered),
    wys_port("dataout", DB_DATA_OUT, 144),
    wys_port("accoverflow", DB_ACC_OVERFLOW),
};

// A whole DSP block in one atom.
constexpr WYS_PORT k_mac_ports[] = {
    wys_port("dataa", DB_DATA_A, 36, k_floats_high),
    wys_port("datab", DB_DATA_B, 36, k_floats_high),
    wys_port("signa", DB_SIGN_A, 1, k_floats_high),
    wys_port("signb", DB_SIGN_B, 1, k_floats_high),
    wys_port("clk", DB_CLOCK, 4, k_registered),
    wys_port("aclr", DB_CLEAR, 4, k_registered),
    wys_port("ena", DB_CLOCK_ENABLE, 4, k_floats_high | k_registered),
    wys_port("dataout", DB_DATA_OUT, 74),
};

// Both rows take the defaults, one bit and no traits, so the input may be inverted and neither
// port is tied to a dedicated connection.
constexpr WYS_PORT k_boundary_port_ports[] = {
    wys_port("datain", DB_DATA_IN),
    wys_port("dataout", DB_DATA_OUT),
};

// Both ports are dedicated, as are the pad-side ports of the buffers below: i and ibar of the
// input buffer, o and obar of the output buffer.
constexpr WYS_PORT k_io_pad_ports[] = {
    wys_port("padin", DB_PAD_IN, 1, k_plain | k_dedicated),
    wys_port("padout", DB_PAD_OUT, 1, k_dedicated),
};

// The pad side is dedicated and cannot be inverted, while o has no traits. Port o shares its type,
// DB_BUFFER_OUT, with the output buffer's o, which is dedicated.
constexpr WYS_PORT k_io_ibuf_ports[] = {
    wys_port("i", DB_BUFFER_IN, 1, k_plain | k_dedicated),
    wys_port("ibar", DB_BUFFER_IN_BAR, 1, k_plain | k_dedicated),
    wys_port("dynamicterminationcontrol", DB_DYNAMIC_TERMINATION_CONTROL),
    wys_port("o", DB_BUFFER_OUT),
};

// Port i has a type of its own, DB_OBUF_IN, unlike the i of the input buffer, and no traits, so it
// may be inverted. The enable is active high and floats high, which leaves the buffer driving when
// nothing is connected to oe.
constexpr WYS_PORT k_io_obuf_ports[] = {
    wys_port("i", DB_OBUF_IN),
    wys_port("oe", DB_OUTPUT_ENABLE, 1, k_floats_high),
    wys_port("dynamicterminationcontrol", DB_DYNAMIC_TERMINATION_CONTROL),
    wys_port("terminationcontrol", DB_TERMINATION_CONTROL, 16, k_plain | k_dedicated),
    wys_port("o", DB_BUFFER_OUT, 1, k_dedicated),
    wys_port("obar", DB_BUFFER_OUT_BAR, 1, k_dedicated),
};

// A pad, its buffers and its registers in one atom.
constexpr WYS_PORT k_pin_ports[] = {
    wys_port("datain", DB_DATA_IN),
    wys_port("oe", DB_OUTPUT_ENABLE, 1, k_floats_high),
    wys_port("inclk", DB_IN_CLOCK, 1, k_registered),
    wys_port("inclkena", DB_IN_CLOCK_ENABLE, 1, k_floats_high | k_registered),
    wys_port("outclk", DB_OUT_CLOCK, 1, k_registered),
    wys_port("outclkena", DB_OUT_CLOCK_ENABLE, 1, k_floats_high | k_registered),
    wys_port("areset", DB_ARESET, 1, k_registered),
    wys_port("sreset", DB_SRESET, 1, k_registered),
    wys_port("padio", DB_PAD_IO, 1, k_dedicated),
    wys_port("combout", DB_COMB_OUT),
    wys_port("regout", DB_REG_OUT, 1, k_registered),
};

// One table holds both directions: a single datain with regoutlo and regouthi, and the pair
// datainlo and datainhi with a single dataout. Only muxsel and dataout are not registered. Each of
// the four clocks has its own type, so they are told apart by type and not by bit index.
constexpr WYS_PORT k_ddio_ports[] = {
    wys_port("datain", DB_DATA_IN, 1, k_registered),
    wys_port("datainlo", DB_DATA_IN_LOW, 1, k_registered),
    wys_port("datainhi", DB_DATA_IN_HIGH, 1, k_registered),
    wys_port("oe", DB_OUTPUT_ENABLE, 1, k_floats_high | k_registered),
    wys_port("clk", DB_CLOCK, 1, k_registered),
    wys_port("clkn", DB_CLOCK_N, 1, k_registered),
    wys_port("clkhi", DB_CLOCK_HIGH, 1, k_registered),
    wys_port("clklo", DB_CLOCK_LOW, 1, k_registered),
    wys_port("muxsel", DB_MUX_SELECT),
    wys_port("ena", DB_CLOCK_ENABLE, 1, k_floats_high | k_registered),
    wys_port("areset", DB_ARESET, 1, k_registered),
    wys_port("sreset", DB_SRESET, 1, k_registered),
    wys_port("dataout", DB_DATA_OUT),
    wys_port("regoutlo", DB_REG_OUT_LOW, 1, k_registered),
    wys_port("regouthi", DB_REG_OUT_HIGH, 1, k_registered),
};

// Two select bits count from 0 to 3, enough for the four clocks of inclk; widening one port means
// widening the other. No port is registered, not even the clocks, which pass through here as
// signals. The k_pin_ports table uses DB_IN_CLOCK too, but there it is one bit and registered.
constexpr WYS_PORT k_clkbuf_ports[] = {
    wys_port("inclk", DB_IN_CLOCK, 4),
    wys_port("clkselect", DB_CLOCK_SELECT, 2),
    wys_port("ena", DB_CLOCK_ENABLE, 1, k_floats_high),
    wys_port("outclk", DB_OPORT_CLOCK_OUT),
    wys_port("enaout", DB_ENABLE_OUT),
};

// Names and types have to be read within this table: clk is an output here, though an input
// elsewhere, and inclk is a DB_CLOCK, where the clock buffer's inclk is a DB_IN_CLOCK. No port is
// registered, scanclk and scanaclr included. The enable floats high, but areset does not, as a
// high level would hold the PLL in reset.
constexpr WYS_PORT k_pll_ports[] = {
    wys_port("inclk", DB_CLOCK, 2),
    wys_port("fbin", DB_FEEDBACK_CLOCK),
    wys_port("ena", DB_PLL_ENABLE, 1, k_floats_high),
    wys_port("areset", DB_ARESET),
    wys_port("clkswitch", DB_CLOCK_SWITCH),
    wys_port("scanclk", DB_SCAN_CLOCK),
    wys_port("scanaclr", DB_SCAN_CLEAR),
    wys_port("clk", DB_OPORT_CLOCK_OUT, 10),
    wys_port("extclk", DB_EXT_CLOCK_OUT, 4),
    wys_port("locked", DB_LOCKED),
    wys_port("enable0", DB_ENABLE_OUT0),
    wys_port("enable1", DB_ENABLE_OUT1),
    wys_port("sclkout", DB_VCO_CLOCK_OUT, 2),
};
