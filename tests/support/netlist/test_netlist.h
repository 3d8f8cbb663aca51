// A netlist with placement and routing, made in memory:
//
//   TEST_NETLIST design;                                   or design(cap), to build in an action point that exists
//   CDB_ATOM_OTERM* clock = design.input_pin("clk").signal;
//   CDB_ATOM_NODE* next = design.lut("next", {design.input_pin("a").signal}, 0x5555);
//   design.output_pin("q", design.out(design.ff("state", design.out(next), clock)));
//   design.place(next, DEV_ELEMENT_LCELL_COMB, gid);
//   design.route(next->get_input_term_by_type(DB_DATA_A), {{CDB_RE_DKN_LAB_LINE_ENUM, wire_gid}});
#pragma once

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "support/project/test_project.h"

// The pad bears the pin's name; its buffers are "<name>~input" and "<name>~output".
struct TEST_PIN {
    CDB_ATOM_NODE* pad = nullptr;
    CDB_ATOM_NODE* input_buffer = nullptr;
    CDB_ATOM_NODE* output_buffer = nullptr;
    CDB_ATOM_OTERM* signal = nullptr; // what the core reads
};

struct TEST_HOP {
    CDB_RE_TYPE type;
    std::uint32_t global_id = CDB_NO_LOCATION;
};

class TEST_NETLIST {
public:
    // Opens a TEST_PROJECT of its own.
    TEST_NETLIST();
    // Builds in the action point's chip entry, which is created when there is none.
    explicit TEST_NETLIST(HDB_CMP_ACTION_PT_INSTANCE* cap);

    HDB_CMP_ACTION_PT_INSTANCE* cap() const { return m_cap; }
    CDB_CHIP_DB_ENTRY* chip() const;
    CDB_ATOM_NETLIST* netlist() const { return chip()->get_atom_netlist(); }
    CDB_RE_NETLIST* routing() const { return chip()->get_re_netlist(); }
    // Created when there is none.
    HDB_INSTANCE_NAME* name(const std::string& path) const;
    // Null when no atom has the name.
    CDB_ATOM_NODE* find(const std::string& path) const;

    // An atom without terminals.
    CDB_ATOM_NODE* add(CDB_ATOM_TYPE type, const std::string& path) const;
    // Creates the output. That of the type's first output port has the atom's name, with "[index]" on a bus; any
    // other is "<atom>~<port>".
    CDB_ATOM_OTERM* out(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int index = 0) const;
    // The same for bit 0 of the type's first output port.
    CDB_ATOM_OTERM* out(CDB_ATOM_NODE* atom) const;
    // Create the input. A null source leaves it open.
    CDB_ATOM_ITERM* connect(CDB_ATOM_OTERM* source, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int index = 0) const;
    CDB_ATOM_ITERM* tie(bool level, CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int index = 0) const;

    // The inputs go to DB_DATA_A and up. The table has four inputs, or six when more than four are given.
    CDB_ATOM_NODE* lut(const std::string& path, const std::vector<CDB_ATOM_OTERM*>& inputs = {},
                       std::uint64_t mask = 0x6996966996696996) const;
    // A null source leaves the terminal out.
    CDB_ATOM_NODE* ff(const std::string& path, CDB_ATOM_OTERM* data = nullptr, CDB_ATOM_OTERM* clock = nullptr) const;
    CDB_ATOM_NODE* clock_buffer(const std::string& path, CDB_ATOM_OTERM* source) const;
    // A single-port memory with its widths, addresses, outputs and slices, and no inputs.
    CDB_ATOM_NODE* ram(const std::string& path, int address_width, int data_width) const;
    // Answers the output atom; the multiplier that feeds it is "<path>_mult". Neither has operands.
    CDB_ATOM_NODE* multiplier(const std::string& path, int base_width = 18) const;
    TEST_PIN input_pin(const std::string& path) const;
    TEST_PIN output_pin(const std::string& path, CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* enable = nullptr) const;
    TEST_PIN bidir_pin(const std::string& path, CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* enable) const;

    // In a block of the given kind, or of the atom's default one.
    static void place(CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM element, std::uint32_t global_id);
    static void place(CDB_ATOM_NODE* atom, std::uint32_t global_id);
    // Routes the input from its source through these elements, and answers them. An element that the net has at that
    // step already is shared.
    std::vector<CDB_RE_NODE*> route(CDB_ATOM_ITERM* input, const std::vector<TEST_HOP>& hops = {}) const;
    // Gives every atom its routing node, and joins every input that is not yet routed directly to its source.
    void route_all() const;

private:
    TEST_PIN add_pad(const std::string& path, CDB_ATOM_BITS_ENUM direction) const;
    void add_input_buffer(TEST_PIN& pin) const;
    void add_output_buffer(TEST_PIN& pin, CDB_ATOM_OTERM* source, CDB_ATOM_OTERM* enable) const;

    std::unique_ptr<TEST_PROJECT> m_own_project;
    HDB_CMP_ACTION_PT_INSTANCE* m_cap;
};
