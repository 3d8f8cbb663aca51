/*
 * Checks the writers that derive settings from the way an input is connected, and those that bias
 * or power blocks according to whether they are used. Most tests run on PORT_MODEL, which answers
 * the query for the port of an arch-group type from a table that the test fills. `routed` then
 * brings a wire of a chosen routing type to that port, and the assembled setting shows how the
 * writer read it. The bias tests rely on the maps from location to index, through which blocks
 * without an atom are known too. The PLL and PMA tests use a CLXIV model or the published index of
 * an atom instead.
 */
#include "jw_test_model.h"

#include "platform/ids/acf_variable_type.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

constexpr auto k_rx_pcs_atom = CDB_ATOM_HSSI_RX_PCS_ENUM;
// The default port of an ANSWER is the one that `routed` connects, so an answer of `{}` already
// points at the routed input.
constexpr auto k_port = static_cast<DB_INPUT_PORT_TYPE>(10);

CDB_RE_TYPE re(int type)
{
    return static_cast<CDB_RE_TYPE>(type);
}

// A model that also names the input of each arch-group type.
struct PORT_MODEL : TEST_JW_MODEL {
    // With these defaults a global line is refused and an unconnected input writes nothing; a test
    // names only the fields in which it differs.
    struct ANSWER {
        DB_INPUT_PORT_TYPE port = k_port;
        long index = 0;
        bool allow_global = false, write_when_unconnected = false, unconnected_value = true;
    };
    void find_input_port_type(CDB_ATOM_NODE*, BLOCK, TYPE type, long arch_index, long block_index,
                              DB_INPUT_PORT_TYPE& port, long& port_index, bool& allow_global,
                              bool& write_when_unconnected, bool& unconnected_value) const override
    {
        // The query is recorded before the lookup, so it counts even for a type without an answer.
        // In that case the output arguments keep what the caller put there.
        queried.emplace_back(arch_index, block_index);
        const auto found = answers.find(static_cast<int>(type));
        if (found == answers.end())
            return;
        port = found->second.port;
        port_index = found->second.index;
        allow_global = found->second.allow_global;
        write_when_unconnected = found->second.write_when_unconnected;
        unconnected_value = found->second.unconnected_value;
    }
    std::map<int, ANSWER> answers;
    // (arch-group index, block index) of each query.
    mutable std::vector<std::pair<long, long>> queried;
};

class InterfaceWriters : public JwWriters {
protected:
    // A receiver PCS at block `index` whose input the routing reaches through a wire of that type and number.
    CDB_ATOM_NODE* routed(long index, CDB_RE_TYPE type, int number, std::vector<TEST_HOP> before = {})
    {
        // The location repeats after four indexes, while the block index does not, so tests stay
        // within 0 to 3 to keep their atoms apart.
        CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[index % 4].rx_pcs, index, BLOCK_JW_RX_PCS);
        // `atom` enters the block only in `model`, but these tests register `ports`. Without the
        // copy the atom would have index -1 and no block type.
        ports.blocks[rx] = model.blocks[rx];
        CDB_ATOM_ITERM* input = assembly.design.connect(assembly.design.out(driver), rx, k_port);
        // The chosen wire goes to the end of the route, next to the input; the hops in `before`
        // lie further up towards the driver.
        before.push_back({type, wire(number)});
        assembly.design.route(input, before);
        return rx;
    }
    DEV_GLOBAL_ID wire(int number)
    {
        return assembly.device.add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK, .x = 5, .y = 5, .index = number});
    }
    void assemble_with_ports(DEV_FAMILY_ENUM family = DEV_FAMILY_CLXIV) { assemble(family, &ports); }

    PORT_MODEL ports;
    CDB_ATOM_NODE* driver = assembly.design.lut("driver");
};

TEST_F(InterfaceWriters, AFastMuxWritesTheKindAndNumberOfItsLine)
{
    assembly.add_group(group_type(1068), BLOCK_JW_RX_PCS);
    // The global clock of block 1 needs this permission; with the default answer the run would
    // stop.
    ports.answers[1068] = {.allow_global = true};
    routed(0, CDB_RE_DKN_LAB_LINE_ENUM, 3);
    routed(1, CDB_RE_GLOBAL_CLOCK_ENUM, 4);
    routed(2, re(1459), 4);
    assemble_with_ports();
    // The value depends on the kind of line as well as on its number: number 4 gives 5 on a global
    // clock but 4 on a line of type 1459. The LAB line with number 3 gives 0.
    EXPECT_EQ(setting(1068, 0), 0u);
    EXPECT_EQ(setting(1068, 1), 5u);
    EXPECT_EQ(setting(1068, 2), 4u);
}

TEST_F(InterfaceWriters, ThePortQueryTakesTheGroupsOwnIndexBeforeTheBlockIndex)
{
    assembly.add_group(group_type(1068), BLOCK_JW_RX_PCS, 7);
    ports.answers[1068] = {};
    routed(2, CDB_RE_DKN_LAB_LINE_ENUM, 3);
    assemble_with_ports();
    // The group index 7 and the block index 2 differ, so swapped arguments would show. One group
    // and one atom make exactly one query.
    EXPECT_EQ(ports.queried, (std::vector<std::pair<long, long>>{{7, 2}}));
}

TEST_F(InterfaceWriters, AFastMuxRefusesAGlobalLineThatThePortDoesNotAllow)
{
    assembly.add_group(group_type(1068), BLOCK_JW_RX_PCS);
    ports.answers[1068] = {};
    // The same line as for block 1 in the first fast mux test, where the permission turned it into
    // the value 5.
    routed(1, CDB_RE_GLOBAL_CLOCK_ENUM, 4);
    EXPECT_ASMJW_ERROR(assemble_with_ports(), "allow_global_connection");
}

// The PCLK source element of the second kind: the routing proxy passes through those of the first kind (445), which
// therefore never reach these writers as a first useful source.
TEST_F(InterfaceWriters, APclkInterfaceWritesNothingButTheKindOfASourceOfTheSecondKind)
{
    assembly.add_group(group_type(1343), BLOCK_JW_RX_PCS);
    assembly.add_group(group_type(1342), BLOCK_JW_RX_PCS);
    assembly.add_group(group_type(1277), BLOCK_JW_RX_PCS);
    for (const int type : {1343, 1342, 1277})
        ports.answers[type] = {};
    routed(1, re(555), 1);
    assemble_with_ports();
    // The 0 is a value that was really written, unlike the two groups below, which leave no
    // setting.
    EXPECT_EQ(setting(1343, 1), 0u);
    EXPECT_EQ(setting(1342, 1), std::nullopt);
    EXPECT_EQ(setting(1277, 1), std::nullopt);
}

TEST_F(InterfaceWriters, APclkInterfaceRefusesAnyOtherSource)
{
    assembly.add_group(group_type(1343), BLOCK_JW_RX_PCS);
    ports.answers[1343] = {};
    // A LAB line is acceptable to the fast mux above, but not to this group: the run stops instead
    // of writing a default.
    routed(1, CDB_RE_DKN_LAB_LINE_ENUM, 1);
    EXPECT_ASMJW_ERROR(assemble_with_ports(), "Illegal RE type");
}

TEST_F(InterfaceWriters, AnInverterWritesWhetherTheInputDiffersFromItsFloatingLevel)
{
    assembly.add_group(group_type(1655), BLOCK_JW_RX_PCS);
    ports.answers[1655] = {.write_when_unconnected = true, .unconnected_value = true};
    // This atom only serves to ask for the floating level of the port. It is entered in `model`
    // but not in `ports`, so it has no block during the run and gets no setting.
    const bool floats_high =
        atom(k_rx_pcs_atom, column.quads[0].channels[0].rx_pcs, 9, BLOCK_JW_RX_PCS)->floats_high(k_port);
    for (const long index : {0, 1, 2}) {
        CDB_ATOM_NODE* rx = atom(k_rx_pcs_atom, column.quads[0].channels[index].rx_pcs, index, BLOCK_JW_RX_PCS);
        ports.blocks[rx] = model.blocks[rx];
        // Index 0 is tied to the floating level and gives 0, index 1 to the opposite level and
        // gives 1. Index 2 stays unconnected, so its 1 can come only from the answer.
        if (index < 2)
            assembly.design.tie(index == 0 ? floats_high : !floats_high, rx, k_port);
    }
    assemble_with_ports();
    EXPECT_EQ(setting(1655, 0), 0u);
    EXPECT_EQ(setting(1655, 1), 1u);
    EXPECT_EQ(setting(1655, 2), 1u); // unconnected, as the port query says
}

TEST_F(InterfaceWriters, UnusedCmusAreBiasedAtTheEndOfThePhase)
{
    assembly.add_group(group_type(1859), BLOCK_JW_CMU);
    // The map lists both CMUs although only the first gets an atom. It is the only place where the
    // unused CMU 1 appears, so without it there would be no block to bias.
    ports.gid_maps[BLOCK_JW_CMU] = {{column.quads[0].cmu, 0}, {column.quads[1].cmu, 1}};
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu, 0, BLOCK_JW_CMU);
    ports.blocks[cmu] = model.blocks[cmu];
    assemble_with_ports();
    EXPECT_EQ(setting(1859, 0), 0u);
    EXPECT_EQ(setting(1859, 1), 1u);
}

// Three hard IPs cover the three cases: used, unused beside a used one, and unused on a side
// without any. Block index 0 is the used one, 1 its neighbour on the left and 2 the one on the
// right.
class HardIpBias : public InterfaceWriters {
protected:
    void SetUp() override
    {
        for (const int type : {1860, 1861})
            assembly.add_group(group_type(type), BLOCK_HSSI_PCIE_HIP);
        // Two hard IPs on the left, one on the right; the first is used.
        const DEV_GLOBAL_ID hips[] = {assembly.device.add_pcie_hard_ip(1, 2), assembly.device.add_pcie_hard_ip(1, 7),
                                      assembly.device.add_pcie_hard_ip(11, 2)};
        for (long index = 0; index < 3; ++index)
            ports.gid_maps[BLOCK_HSSI_PCIE_HIP][hips[index]] = static_cast<uint64_t>(index);
        // Only this hard IP gets an atom; the other two are known through the map of locations
        // alone.
        CDB_ATOM_NODE* hip = atom(CDB_ATOM_HSSI_PCIE_HIP_ENUM, hips[0], 0, BLOCK_HSSI_PCIE_HIP);
        ports.blocks[hip] = model.blocks[hip];
    }
    std::vector<std::optional<uint32_t>> biases(int type)
    {
        return {setting(type, 0), setting(type, 1), setting(type, 2)};
    }
    using BIASES = std::vector<std::optional<uint32_t>>;
};

TEST_F(HardIpBias, AnUnusedHardIpTakesTheVssBiasOnASideWithoutAUsedOne)
{
    assemble_with_ports();
    // A used block takes 0 in group 1860 but 2 in group 1861. The unused ones agree in both
    // groups: 1 beside a used block and 2, the VSS bias, where the side has none.
    EXPECT_EQ(biases(1860), (BIASES{0u, 1u, 2u}));
    EXPECT_EQ(biases(1861), (BIASES{2u, 1u, 2u}));
}

TEST_F(HardIpBias, TheHighVoltageOptionOfASideKeepsItsUnusedHardIpsOffVss)
{
    assembly.compile.assign(ACF_TRANSCEIVER_RIGHT_SIDE_VOLTAGE, "HIGH");
    assemble_with_ports();
    // Compared with the test before, only the right side changes, from 2 to 1. The left one
    // already had 1 because of its used neighbour.
    EXPECT_EQ(biases(1860), (BIASES{0u, 1u, 1u}));
}

TEST_F(HardIpBias, TheSwitchForcesVssOnEveryUnusedHardIp)
{
    // The voltage option is set as well, to show that the switch wins over it. Block 1 also goes
    // to 2 despite its used neighbour, while the used block 0 keeps its 0.
    assembly.compile.assign(ACF_TRANSCEIVER_RIGHT_SIDE_VOLTAGE, "HIGH");
    // The switch is tied to this object, so the object has to exist while the run takes place.
    SCOPED_SWITCH force("asmjw_force_vss_bias_on_unused_hip");
    assemble_with_ports();
    EXPECT_EQ(biases(1860), (BIASES{0u, 2u, 2u}));
}

// The CLXIV model's physical IQ tap is block 3 of the group's type.
struct IQ_TAP_MODEL : ASMJW_CLXIV_MODEL {
    IQ_TAP_MODEL() : ASMJW_CLXIV_MODEL(ASMJW_WITHOUT_DEVICE_MAPS{}) {}
    // The fixed index 3 is the block index under which the PLL tests look up their settings,
    // whatever tap was routed.
    void convert_iqtap_re_to_phys_iqtap(uint32_t re_gid, uint32_t* phys_gid, long* index,
                                        BLOCK* block_type) const override
    {
        *phys_gid = re_gid;
        *index = 3;
        *block_type = BLOCK_JW_RX_PCS;
    }
};

TEST_F(InterfaceWriters, APllsSecondInputFindsTheTapThatItsFirstLacks)
{
    constexpr auto k_pll_input = static_cast<DB_INPUT_PORT_TYPE>(7);
    constexpr int k_tap_location = 1;
    assembly.add_group(group_type(2539), BLOCK_JW_RX_PCS, k_tap_location);
    assembly.add_group(group_type(2538), BLOCK_JW_RX_PCS, k_tap_location);
    CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_CLX_PLL_ENUM, "pll");
    TEST_NETLIST::place(pll, assembly.device.add_fractional_pll_block(8, 8).plls[0]);
    // Literal 0 is tied to a constant and thus leads to no tap. Literal 1 carries the route, so a
    // writer that stopped at the first literal would find nothing.
    assembly.design.tie(false, pll, k_pll_input, 0);
    CDB_ATOM_ITERM* input = assembly.design.connect(assembly.design.out(driver), pll, k_pll_input, 1);
    // The tap wire has `k_tap_location` as its number, the same as the index of the two groups;
    // the IQTXRX wire in front of it has number 2, which is where the value comes from.
    assembly.design.route(
        input, {{CDB_RE_IQTXRX_LINE_ENUM, wire(2)}, {re(553), wire(k_tap_location)}, {CDB_RE_PLL_INPUT_ENUM, wire(0)}});
    IQ_TAP_MODEL clxiv;
    assemble(DEV_FAMILY_CLXIV, &clxiv);
    // An IQ input of the far kind at location index 2 is 2 + 8.
    EXPECT_EQ(assembly.setting(group_type(2539), 3, k_tap_location), 10u);
    EXPECT_EQ(assembly.setting(group_type(2538), 3, k_tap_location), std::nullopt);
}

TEST_F(InterfaceWriters, ATapOfTheSecondKindIsSelectedAtItsLocationOrFourAboveTheUpperSelectsIndex)
{
    constexpr auto k_pll_input = static_cast<DB_INPUT_PORT_TYPE>(7);
    constexpr int k_tap_location = 5;
    // The tap lies at location 5. Groups 2539 and 2540 match it with their own index, whereas 2541
    // matches with index 1, since 1 + 4 = 5. 2541 at index 5 and 2538 are the counterexamples and
    // stay without a setting.
    const std::pair<int, int> groups[] = {{2538, 5}, {2539, 5}, {2540, 5}, {2541, 1}, {2541, 5}};
    for (const auto& [type, index] : groups)
        assembly.add_group(group_type(type), BLOCK_JW_RX_PCS, index);
    CDB_ATOM_NODE* pll = assembly.design.add(CDB_ATOM_CLX_PLL_ENUM, "pll");
    TEST_NETLIST::place(pll, assembly.device.add_fractional_pll_block(8, 8).plls[0]);
    CDB_ATOM_ITERM* input = assembly.design.connect(assembly.design.out(driver), pll, k_pll_input, 0);
    assembly.design.route(
        input, {{CDB_RE_IQTXRX_LINE_ENUM, wire(2)}, {re(553), wire(k_tap_location)}, {CDB_RE_PLL_INPUT_ENUM, wire(0)}});
    IQ_TAP_MODEL clxiv;
    assemble(DEV_FAMILY_CLXIV, &clxiv);
    EXPECT_EQ(assembly.setting(group_type(2538), 3, 5), std::nullopt);
    EXPECT_EQ(assembly.setting(group_type(2539), 3, 5), 10u);
    EXPECT_EQ(assembly.setting(group_type(2540), 3, 5), 10u);
    EXPECT_EQ(assembly.setting(group_type(2541), 3, 1), 10u);
    EXPECT_EQ(assembly.setting(group_type(2541), 3, 5), std::nullopt);
}

TEST_F(InterfaceWriters, PmaDirectInversionsSkipTheMiddleOfTheGroup)
{
    constexpr auto k_block = static_cast<BLOCK>(307);
    assembly.add_group(group_type(3232), k_block);
    std::map<const CDB_ATOM_NODE*, int32_t> published;
    // The three atoms share one location and one block type, so the published index is the only
    // thing that separates them.
    for (const int32_t index : {3, 7, 9}) {
        CDB_ATOM_NODE* added = assembly.design.add(CDB_ATOM_HALVERNV_HSSI_PMA_CDR_ATT_ENUM, fmt::format("a{}", index));
        TEST_NETLIST::place(added, column.quads[0].channels[0].rx_pma);
        added->set(CGA_BOOL_PMA_DIRECT, true);
        assembly.design.tie(true, added, in(6310));
        published[added] = index;
    }
    // The hook refers to the local map, which therefore has to last until the run is over. Atoms
    // not in the map are reset to no block.
    assembly.before_atom = [&](CDB_ATOM_NODE* atom) {
        const auto found = published.find(atom);
        ASM_MODEL::s_atom_asm_index = found == published.end() ? -1 : found->second;
        ASM_MODEL::s_atom_block_type = found == published.end() ? BLOCK_NO_TYPE : k_block;
    };
    assemble(DEV_FAMILY_OBRELV);
    const auto written = assembly.settings(group_type(3232));
    // The atoms are published at 3, 7 and 9, but the settings are at 0, 3 and 7. The published
    // index is thus not simply the index of the setting, and no two of the atoms fall on the same
    // one.
    EXPECT_EQ(written.size(), 3u);
    EXPECT_TRUE(written.contains(0) && written.contains(7) && written.contains(3));
}

} // namespace

namespace {

TEST_F(InterfaceWriters, EveryQuadIsPoweredWhenTheDeviceSaysSo)
{
    assembly.add_group(group_type(1856), BLOCK_JW_QUAD);
    // The flag belongs to the kind of element, not to a single quad, so both quads get a 1
    // although neither holds an atom.
    assembly.device.element(DEV_ELEMENT_HSSI_QUAD).set_int_data(static_cast<DEV_ELEMENT_DESC_INT_DATA_ENUM>(20), 1);
    assemble_with_ports();
    EXPECT_EQ(assembly.settings(group_type(1856)), (std::map<uint32_t, uint32_t>{{0, 1}, {1, 1}}));
}

TEST_F(InterfaceWriters, NoQuadIsPoweredWhenTheDeviceDoesNotSaySo)
{
    assembly.add_group(group_type(1856), BLOCK_JW_QUAD);
    assembly.device.element(DEV_ELEMENT_HSSI_QUAD).set_int_data(static_cast<DEV_ELEMENT_DESC_INT_DATA_ENUM>(20), 0);
    assemble_with_ports();
    // Without the flag nothing is written, not even a 0.
    EXPECT_TRUE(assembly.settings(group_type(1856)).empty());
}

TEST_F(InterfaceWriters, UsedHardIpsArePoweredAndCmusOfTheirBlocksEnableTheAuxiliaryInterface)
{
    constexpr auto k_aux_cmu = static_cast<BLOCK>(233);
    assembly.add_group(group_type(1858), BLOCK_HSSI_PCIE_HIP);
    assembly.add_group(group_type(1855), k_aux_cmu);
    CDB_ATOM_NODE* hip =
        atom(CDB_ATOM_HSSI_PCIE_HIP_ENUM, assembly.device.add_pcie_hard_ip(8, 2), 2, BLOCK_HSSI_PCIE_HIP);
    // The CMU is in the first quad but has block index 1: the index comes from the model and not
    // from the location. The hard IP likewise has index 2 only because the test says so.
    CDB_ATOM_NODE* cmu = atom(CDB_ATOM_HALVERNIIJW_CMU_ENUM, column.quads[0].cmu, 1, k_aux_cmu);
    ports.blocks[hip] = model.blocks[hip];
    ports.blocks[cmu] = model.blocks[cmu];
    assemble_with_ports();
    EXPECT_EQ(assembly.setting(group_type(1858), 2), 1u);
    EXPECT_EQ(assembly.setting(group_type(1855), 1), 2u);
}

TEST_F(InterfaceWriters, APldPcsInterfaceGroupReadsThePortOfItsType)
{
    constexpr auto k_block = static_cast<BLOCK>(389);
    assembly.add_group(group_type(3277), k_block, 0);
    CDB_ATOM_NODE* pcs = assembly.design.add(CDB_ATOM_HSSI_COMMON_PLD_PCS_INTERFACE_ENUM, "pcs");
    TEST_NETLIST::place(pcs, column.quads[0].channels[0].rx_pcs);
    const bool floats_high = pcs->floats_high(in(6472));
    assembly.design.tie(!floats_high, pcs, in(6472));
    // The second port is tied to its floating level and would give 0. The expected 1 therefore
    // proves that the group reads port 6472.
    assembly.design.tie(floats_high, pcs, in(6646));
    assembly.before_atom = [&](CDB_ATOM_NODE* visited) {
        // Only `pcs` gets a block, with index 5, and the setting is looked up under that index.
        ASM_MODEL::s_atom_asm_index = visited == pcs ? 5 : -1;
        ASM_MODEL::s_atom_block_type = visited == pcs ? k_block : BLOCK_NO_TYPE;
    };
    assemble(DEV_FAMILY_OBRELV);
    EXPECT_EQ(assembly.setting(group_type(3277), 5, 0), 1u);
}

} // namespace
