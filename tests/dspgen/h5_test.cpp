/*
 * Checks how the input multiplexer settings of the Halvernv DSP block follow from a port mapping
 * and the routed netlist together. A stub block model supplies the mapping from the atom's clock
 * to a physical port, and the route supplies the line that drives it. The writer must produce the
 * number of that line, or an error when the mapping and the route name different multiplexers.
 */
#include "comp/h/asmcc_u2b_model_export.h"
#include "dspgen/mac_bench.h"
#include "platform/assembler/block_map_netlist.h"

namespace {

// Maps physical port 2 of block 0 to the atom's clock.
class MAPPED_BLOCK : public ASMCC_U2B_MODEL {
public:
    MAPPED_BLOCK(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE physical_port)
        : ASMCC_U2B_MODEL(BLOCK_MAC, nullptr), m_logical(atom->get_id(), DB_CLOCK, 0), m_physical_port(physical_port)
    {}

    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override
    {
        // The physical index 2 must match the index of the group that is read at the end of the
        // test, and the multiplexer index in the route.
        get_u2b_port_mapping(0)->add_mapping(m_logical, {get_bcm_atom(0)->get_id(), m_physical_port, 2});
    }

private:
    U2B_PORT m_logical;
    DB_INPUT_PORT_TYPE m_physical_port;
};

TEST(BlockConfiguration, AnInputMultiplexerSelectsItsDriver)
{
    // In the good cases the route passes a multiplexer with index 2, like the mapping, and starts
    // with index 5, the expected setting. The last case goes through multiplexer 3 instead. A null
    // error means the assembly must succeed.
    const struct {
        ASMDB_ARCH_GROUP_TYPE type;
        DB_INPUT_PORT_TYPE physical_port;
        std::vector<std::pair<CDB_RE_TYPE, int>> route;
        const char* error = nullptr;
    } cases[] = {
        {ASMDB_AT_H5_DSP_ROWCLK,
         DB_DSP_ROW_CLOCK,
         {{CDB_RE_BLK_CLK_BUF_ENUM, 5},
          {CDB_RE_ROWCLK_BUFFER_ENUM, 0},
          {CDB_RE_ROWCLKSEL, 2},
          {CDB_RE_GLOBAL_LOCAL_SEL, 0}}},
        {ASMDB_AT_H5_DSP_LEIM, DB_DSP_LEIM_IN, {{CDB_RE_DKN_LAB_LINE_ENUM, 5}, {CDB_RE_LEIM_ENUM, 2}}},
        {ASMDB_AT_H5_DSP_LEIM,
         DB_DSP_LEIM_IN,
         {{CDB_RE_DKN_LAB_LINE_ENUM, 5}, {CDB_RE_LEIM_ENUM, 3}},
         "U2B leim mapping does not match RE netlist"},
    };
    for (const auto& c : cases) {
        TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
        CDB_ATOM_NODE* atom = assembly.design.add(CDB_ATOM_HALVERNV_MAC_ENUM, "dsp");
        assembly.design.place(atom, assembly.device.add_block({.element = DEV_ELEMENT_MAC, .x = 1, .y = 1}));
        assembly.add_block(BLOCK_MAC, {atom->get_location_index()});
        std::vector<TEST_HOP> hops;
        for (const auto& [type, index] : c.route)
            hops.push_back({type, assembly.device.add_wire({.element = DEV_ELEMENT_BLOCK_INPUT_LINE, .index = index})});
        assembly.design.route(assembly.design.connect(assembly.design.out(assembly.design.lut("clk")), atom, DB_CLOCK),
                              hops);
        // Group 2 is the mapped one. Group 1 has no mapping and must stay without a value.
        for (const int index : {1, 2})
            assembly.add_group(c.type, BLOCK_MAC, index);
        // The assembly owns the model and hands back a pointer for the registration, which has to
        // happen before the run so that the writers can find the block.
        ASM_MODEL::register_asm_block_model(
            assembly.start().add_model(std::make_unique<MAPPED_BLOCK>(atom, c.physical_port)), BLOCK_MAC);

        // The last argument is a null MAC model: these groups work from the registered block model
        // and do not need one.
        const auto factory = [](auto... arguments) { return asmmac_search_for_arch_groups(arguments..., nullptr); };
        if (c.error) {
            EXPECT_MAC_ERROR(assembly.run(factory), c.error);
            continue;
        }
        assembly.run(factory);
        EXPECT_EQ(assembly.setting(c.type, 0, 2), 5);
        EXPECT_EQ(assembly.setting(c.type, 0, 1), std::nullopt);
    }
}

} // namespace
