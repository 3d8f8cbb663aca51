#include "comp/h/asmcc_subspace_czar_export.h"
#include "host/asmh/asmh_fabric_writers.h"
#include "support/assembler/test_assembly.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <numeric>
#include <string>
#include <utility>

using testing::ElementsAre;
using testing::Pair;

namespace {

// The published indexes that are set, each as " <name>=<index>", in the order given.
std::string set_indexes(std::initializer_list<std::pair<const char*, int>> indexes)
{
    std::string text;
    for (const auto& [name, index] : indexes)
        text += index == -1 ? "" : fmt::format(" {}={}", name, index);
    return text;
}

// Each a look-up table and a register.
void give_each_logic_element_two_basic_ones(TEST_DEVICE& device)
{
    device.basic().set_int_data(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE, 4);
    device.basic().set_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE, 2);
}

class AssemblerRun : public testing::Test {
protected:
    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL};
    TEST_DEVICE& device = assembly.device;
    TEST_NETLIST& design = assembly.design;
};

// The chip model searches its lists for the blocks of each element that a small design asks about, and files every
// block in a table once the questions would cost more: the answers are the same either way. Blocks that no atom lies
// in are what makes the die large.
class AssemblerBlocks : public AssemblerRun, public testing::WithParamInterface<uint32_t> {};

INSTANTIATE_TEST_SUITE_P(EmptyBlocks, AssemblerBlocks, testing::Values(0, 1 << 14));

TEST_P(AssemblerBlocks, PublishesTheIndexesOfTheBlocksAroundEachAtom)
{
    constexpr uint32_t k_beyond_the_elements = 1 << 16;
    std::vector<uint32_t> empty_blocks(GetParam());
    std::iota(empty_blocks.begin(), empty_blocks.end(), k_beyond_the_elements);
    assembly.add_block(BLOCK_PLL, empty_blocks);
    const std::vector<TEST_IO> ios = {device.add_io(0, 1), device.add_io(0, 2), device.add_io(4, 0)};
    assembly.add_block(BLOCK_HIO, {ios[0].pad, ios[1].pad});
    assembly.add_block(BLOCK_GPIO, {ios[2].pad});
    assembly.add_block(BLOCK_DQS, {ios[2].pad});
    assembly.add_block(BLOCK_MEAB, {device.add_ram(3, 1), device.add_ram(3, 2)});
    assembly.add_block(BLOCK_MAC, {device.add_dsp(6, 1)});
    const uint32_t receiver = device.add_block({.element = DEV_ELEMENT_LVDS_RX, .x = 8, .y = 0});
    assembly.add_block(BLOCK_RX_CHANNEL,
                       {device.add_block({.element = DEV_ELEMENT_LVDS_RX, .x = 8, .y = 1}), receiver});
    const uint32_t dqs_group = device.add_block({.element = DEV_ELEMENT_DQS_LOGIC});
    const auto add = [&](const char* name, uint32_t gid) { design.place(design.lut(name), gid); };
    add("register", ios[1].output_register);
    add("gpio", ios[2].input_buffer);
    add("dqs", device.add_block({.element = DEV_ELEMENT_DQS_ENABLE, .sub_location = 0, .parent = dqs_group}));
    add("memory", device.die().get_global_id(DEV_ELEMENT_MEDIUM_EAB, 1));
    add("multiplier", device.die().get_global_id(DEV_ELEMENT_MAC_MULT, 1));
    add("clock", device.add_clock_buffer(1, 0));
    add("receiver", receiver);

    using M = ASM_MODEL;
    std::map<std::string, std::string> seen;
    assembly.before_atom = [&](CDB_ATOM_NODE* atom) {
        seen[atom->get_string_hpath()] =
            fmt::format("{} {}:", asmdb_get_user_string(M::s_atom_block_type), M::s_atom_asm_index) +
            set_indexes({{"hio", M::s_hio_index},
                         {"gpio", M::s_gpio_index},
                         {"hsio", M::s_hsio_index},
                         {"dqs", M::s_dqs_index},
                         {"meab", M::s_eab_index_meab},
                         {"rx", M::s_rx_index},
                         {"cl", M::s_cl_index}});
    };
    assembly.start().visit();

    EXPECT_THAT(seen, ElementsAre(Pair("clock", "NO_TYPE -1:"), Pair("dqs", "DQS 0: dqs=0 cl=0"),
                                  Pair("gpio", "GPIO 0: gpio=0 hsio=0 cl=0"), Pair("memory", "MEAB 1: meab=1 cl=1"),
                                  Pair("multiplier", "MAC 0: cl=0"), Pair("receiver", "RX_CHANNEL 1: rx=1 cl=1"),
                                  Pair("register", "HIO 1: hio=1 cl=1")));
}

// Each basic logic element of a logic element is a look-up table and its registers, so that the BLE indexes name the
// logic element; a LUT-RAM uses the table's place. A memory LAB's logic elements are numbered among its kind.
TEST(AssemblerIndexes, NameTheLogicElementOfEachBasicLogicElementAndTheOwnElementOfOtherKinds)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    TEST_DEVICE& device = assembly.device;
    TEST_NETLIST& design = assembly.design;
    give_each_logic_element_two_basic_ones(device);
    device.add_lab(2, 1);
    device.add_lab(2, 2);
    const DDKN_PLACE_INFO& grid = device.place();
    const auto at = [&](int y, int sub_location) { return grid.get_global_id(0, 2, y, sub_location); };
    design.place(design.lut("comb"), at(2, 6));
    design.place(design.ff("register"), at(2, 5));
    design.place(design.add(CDB_ATOM_LUTRAM_ENUM, "lutram"), at(1, 0));
    design.place(design.lut("transmitter"), device.add_block({.element = DEV_ELEMENT_LVDS_TX, .x = 5, .y = 0}));
    const DEV_GLOBAL_ID memory_lab = device.add_block({.element = DEV_ELEMENT_MEMLAB, .x = 3, .y = 1});
    design.place(design.add(CDB_ATOM_LUTRAM_ENUM, "memory_lab_lutram"),
                 device.add_block({DEV_ELEMENT_LUTRAM, 3, 1, 2, memory_lab}));
    design.place(design.ff("memory_lab_register"),
                 device.add_block({DEV_ELEMENT_FF, 3, 1, 5, memory_lab, DEV_PHYS_IMPL_LAB_FF}));

    using M = ASM_MODEL;
    std::map<std::string, std::string> seen;
    assembly.before_atom = [&](CDB_ATOM_NODE* atom) {
        seen[atom->get_string_hpath()] = set_indexes({{"comb0", M::s_ble0_comb_index},
                                                      {"comb1", M::s_ble1_comb_index},
                                                      {"lutram0", M::s_ble0_lutram_index},
                                                      {"lutram1", M::s_ble1_lutram_index},
                                                      {"ff0", M::s_ble0_ff_index},
                                                      {"ff1", M::s_ble1_ff_index},
                                                      {"tx", M::s_tx_index}});
    };
    assembly.start().visit();
    // Logic element 1 of the second LAB is logic element 5 of the die.
    EXPECT_THAT(seen, ElementsAre(Pair("comb", " comb1=5"), Pair("lutram", " lutram0=0"),
                                  Pair("memory_lab_lutram", " lutram1=0"), Pair("memory_lab_register", " ff0=1"),
                                  Pair("register", " ff0=5"), Pair("transmitter", " tx=0")));
}

TEST(AssemblerIndexes, AFractionalPllBlockHasTheKindThatItsDataGive)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    TEST_DEVICE& device = assembly.device;
    const TEST_FRACTIONAL_PLL_BLOCK first = device.add_fractional_pll_block(1, 1, 1);
    const TEST_FRACTIONAL_PLL_BLOCK second = device.add_fractional_pll_block(1, 3, 2);
    const DEV_GLOBAL_ID empty = device.add_block({.element = DEV_ELEMENT_PLL_BLOCK, .x = 3, .y = 1});
    assembly.start();
    ASMCC_CHIP_MODEL& model = *ASM_MODEL::s_chip_model;
    EXPECT_EQ(model.get_ff_pll_type(first.block), ASMCC_HV_FF_PLL_FIRST);
    EXPECT_EQ(model.get_ff_pll_type(second.block), ASMCC_HV_FF_PLL_SECOND);
    EXPECT_EQ(model.get_ff_pll_type(empty), ASMCC_HV_NOT_FF_PLL);
    EXPECT_EQ(model.get_ff_pll_type(first.plls[0]), ASMCC_HV_NOT_FF_PLL);
}

// Makes one subspace of eight bits for each of two instances, and writes the instance's number into it.
struct NUMBERING_CZAR : ASMCC_SUBSPACE_CZAR {
    NUMBERING_CZAR() { register_subspace_czar(this); }
    void set_bits(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE type, std::vector<DB_BIT_SETTING>& bits) override
    {
        write_bits_to_subspace(index, type, bits);
    }
    uint32_t get_subspace_index(uint32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE) override { return 0; }
    void print(std::ostream*, std::vector<std::string>*, uint32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE) const override {}
    void initialize_subspaces(const ASMDB_DIE*) override
    {
        for (const uint32_t instance : {0U, 1U})
            generate_new_subspace(instance, BLOCK_JW_CMU, 8);
    }
    uint32_t get_gid_for_subspace(ASMDB_ARCH_GROUP_BLOCK_TYPE, uint32_t id) const override { return id; }
    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override
    {
        std::vector<DB_BIT_SETTING> bits = {{.address = pgmio_get_area_address(PGMIO_AREA::CFF) + 1, .value = 1}};
        if (get_num_subspaces(BLOCK_JW_CMU) > 0)
            set_bits(1, BLOCK_JW_CMU, bits);
    }
};

TEST_F(AssemblerRun, HandsOutTheSubspacesOfTheCzarAsSectionsOfTheProgrammingFile)
{
    assembly.start().add_model(std::make_unique<NUMBERING_CZAR>(), ASMH_VISIT::WITH_WRITERS);
    assembly.run([](auto...) { return nullptr; });
    const std::vector<PGMIO_SECTION> sections = assembly.start().get_subspace_sections();
    ASSERT_EQ(sections.size(), 2U);
    EXPECT_EQ(sections[1].kind, PGMIO_SECTION_KIND::SUBSPACE);
    EXPECT_EQ(sections[1].block_type, BLOCK_JW_CMU);
    EXPECT_EQ(sections[1].id, 1U);
    EXPECT_EQ(sections[1].area, PGMIO_AREA::CFF);
    EXPECT_EQ(sections[1].bit_count, 8U);
    EXPECT_THAT(sections[0].bytes, ElementsAre(0));
    EXPECT_THAT(sections[1].bytes, ElementsAre(2));
}

struct LOGGER : ASM_ARCH_GROUP {
    LOGGER(std::string& text, char letter) : ASM_ARCH_GROUP(nullptr), log(text), name(letter) {}
    ~LOGGER() override { note("~"); }
    int query_beginning_of_phase() override { return name == 'm'; }
    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_beginning_of_phase(ASMDB_SETTING_STREAMS&) override { note("("); }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&) override { note(atom->get_string_hpath()); }
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override { note(")"); }
    void note(const std::string& event) { log += name + event + " "; }

    std::string& log;
    char name;
};

TEST_F(AssemblerRun, VisitsModelsBeforeWritersAndLeavesNothingRegistered)
{
    for (const char* name : {"1", "2"})
        design.place(design.lut(name), device.add_ram(3, *name - '0'));
    assembly.add_group(ASMDB_AT_U2B_ENUM, BLOCK_MAC);
    std::string log;
    assembly.start().add_model(std::make_unique<LOGGER>(log, 'x'), ASMH_VISIT::WITH_WRITERS);
    ASM_MODEL::register_asm_block_model(assembly.start().add_model(std::make_unique<LOGGER>(log, 'm')), BLOCK_MAC);
    assembly.run([&](auto...) { return new LOGGER(log, 'w'); });
    assembly.finish();

    EXPECT_EQ(log, "m( m1 m2 m) x1 w1 x2 w2 x) w) w~ m~ x~ ");
    EXPECT_EQ(ASM_MODEL::get_asm_block_model(BLOCK_MAC), nullptr);
    EXPECT_EQ(ASM_MODEL::s_dirt, nullptr);
}

struct GATED_LOGGER : LOGGER {
    using LOGGER::LOGGER;
    const int32_t* query_atom_gate() override { return &ASM_MODEL::s_hio_index; }
};

TEST_F(AssemblerRun, AGatedVisitorSeesOnlyTheAtomsWhoseIndexIsPublished)
{
    const TEST_IO io = device.add_io(0, 1);
    assembly.add_block(BLOCK_HIO, {io.pad});
    design.place(design.lut("1"), device.add_ram(3, 1));
    design.place(design.lut("2"), io.output_register);
    std::string log;
    // Visitors that share a gate are passed over together, and called in their order where it is open.
    assembly.start().add_model(std::make_unique<GATED_LOGGER>(log, 'g'));
    assembly.start().add_model(std::make_unique<GATED_LOGGER>(log, 'h'));
    assembly.start().add_model(std::make_unique<LOGGER>(log, 'x'));
    assembly.start().visit();
    assembly.finish();

    EXPECT_EQ(log, "x1 g2 h2 x2 g) h) x) x~ h~ g~ ");
}

// Acts only on the atoms whose names start with its letter, and notes the index of the first basic logic element's
// look-up table that each is shown with.
struct KIND_LOGGER : LOGGER {
    using LOGGER::LOGGER;
    int query_atom_kinds() override { return 1; }
    bool acts_on(const CDB_ATOM_NODE* atom) override { return atom->get_string_hpath().front() == name; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&) override
    {
        note(fmt::format("{}:{}", atom->get_string_hpath(), ASM_MODEL::s_ble0_comb_index));
    }
};

// Where every visitor of a phase tells the atoms that it acts on, each sees those alone, preprocessed whole; beside a
// visitor of every atom, it sees them all.
TEST(AssemblerKinds, AVisitorThatTellsItsAtomsApartSeesThemAloneWhereEveryVisitorOfThePhaseDoes)
{
    TEST_ASSEMBLY assembly(DEV_FAMILY_HALVERNV);
    TEST_DEVICE& device = assembly.device;
    TEST_NETLIST& design = assembly.design;
    give_each_logic_element_two_basic_ones(device);
    device.add_lab(2, 1);
    const auto at = [&](int sub_location) { return device.place().get_global_id(0, 2, 1, sub_location); };
    design.place(design.lut("a"), at(0));
    design.place(design.lut("b"), at(4));
    std::string log;
    assembly.start().add_model(std::make_unique<KIND_LOGGER>(log, 'a'));
    assembly.start().add_model(std::make_unique<KIND_LOGGER>(log, 'b'));
    assembly.start().add_model(std::make_unique<KIND_LOGGER>(log, 'a'), ASMH_VISIT::WITH_WRITERS);
    assembly.start().add_model(std::make_unique<LOGGER>(log, 'x'), ASMH_VISIT::WITH_WRITERS);
    assembly.start().visit();
    assembly.finish();

    EXPECT_EQ(log, "aa:0 bb:1 a) b) aa:0 xa ab:1 xb a) x) x~ a~ b~ a~ ");
}

// Notes the block that each atom is published as, while the writer of a group or a model visits it.
struct BLOCK_LOGGER : ASM_ARCH_GROUP {
    BLOCK_LOGGER(const ASMDB_ARCH_GROUP_BASE* group, std::map<std::string, std::string>& seen)
        : ASM_ARCH_GROUP(group), seen(seen)
    {}
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&) override
    {
        const std::string reader =
            m_asmdb_arch_group ? asmdb_get_user_string(m_asmdb_arch_group->get_block_type()) : std::string("model");
        seen[atom->get_string_hpath() + " to " + reader] =
            fmt::format("{} {} cl={}", asmdb_get_user_string(ASM_MODEL::s_atom_block_type), ASM_MODEL::s_atom_asm_index,
                        ASM_MODEL::s_cl_index);
    }

    std::map<std::string, std::string>& seen;
};

// An element that is two blocks, as a receive buffer is its channel's receiver and a sub-block of its triplet, is that
// block to the writers of each; to a model, and to writers of the blocks around it, it is the first.
TEST_F(AssemblerRun, AnElementThatIsSeveralBlocksIsEachOfThemToItsOwnWriters)
{
    const uint32_t first = device.add_ram(3, 1), second = device.add_ram(3, 2);
    assembly.add_block(BLOCK_JW_RX_PMA, {second});
    assembly.add_block(BLOCK_PM_PMA3_BOT_RX_BUF, {first, second});
    assembly.add_block(BLOCK_MEAB, {first});
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE block : {BLOCK_JW_RX_PMA, BLOCK_PM_PMA3_BOT_RX_BUF, BLOCK_MAC})
        assembly.add_group(ASMDB_AT_U2B_ENUM, block);
    design.place(design.lut("both"), second);
    design.place(design.lut("one"), first);
    std::map<std::string, std::string> seen;
    assembly.start().add_model(std::make_unique<BLOCK_LOGGER>(nullptr, seen), ASMH_VISIT::WITH_WRITERS);
    assembly.run([&](const ASMDB_ARCH_GROUP_BASE* group, auto...) { return new BLOCK_LOGGER(group, seen); });

    EXPECT_THAT(seen,
                ElementsAre(Pair("both to JW_RX_PMA", "JW_RX_PMA 0 cl=0"), Pair("both to MAC", "JW_RX_PMA 0 cl=0"),
                            Pair("both to PM_PMA3_BOT_RX_BUF", "PM_PMA3_BOT_RX_BUF 1 cl=1"),
                            Pair("both to model", "JW_RX_PMA 0 cl=0"), Pair("one to JW_RX_PMA", "MEAB 0 cl=0"),
                            Pair("one to MAC", "MEAB 0 cl=0"),
                            Pair("one to PM_PMA3_BOT_RX_BUF", "PM_PMA3_BOT_RX_BUF 0 cl=0"),
                            Pair("one to model", "MEAB 0 cl=0")));
}

TEST_F(AssemblerRun, ALutMaskAbsorbsInversionsAndTies)
{
    device.add_lab(2, 2);
    assembly.describe_like_sample("family14", {"blocks", "fabric"});
    CDB_ATOM_OTERM* signal = design.input_pin("a").signal;
    CDB_ATOM_NODE* lut = design.lut("and3", {signal, signal}, 0x8080);
    lut->get_input_term_by_type(DB_DATA_A)->set_invert();
    design.tie(true, lut, DB_DATA_C);
    design.place(lut, device.die().get_global_id(DEV_ELEMENT_LCELL_COMB, 2));
    assembly.run(asmh_search_for_fabric_arch_groups);

    EXPECT_THAT(assembly.settings(ASMDB_AT_LUT_MASK, 0), ElementsAre(Pair(2, 0x4444)));
}

// A table of fewer inputs than the group's rows has each row read the row of its own inputs: its bits repeat.
TEST_F(AssemblerRun, ALutMaskOfFewerInputsRepeatsOverTheGroupsRows)
{
    struct TABLE {
        int inputs;
        std::uint64_t mask;
        uint32_t setting;
    };
    constexpr TABLE k_tables[] = {{0, 0x1, 0xffff}, {1, 0x2, 0xaaaa}, {2, 0x8, 0x8888}, {3, 0x96, 0x9696}};
    device.add_lab(2, 2);
    assembly.describe_like_sample("family14", {"blocks", "fabric"});
    std::map<uint32_t, uint32_t> expected;
    for (std::size_t place = 0; place < std::size(k_tables); ++place) {
        CDB_ATOM_NODE* lut = design.add(CDB_ATOM_LCELL_COMB_ENUM, fmt::format("table{}", place));
        lut->set(CGA_LUTMASK_SUM, {k_tables[place].inputs, k_tables[place].mask});
        design.out(lut);
        design.place(lut, device.die().get_global_id(DEV_ELEMENT_LCELL_COMB, static_cast<int>(place)));
        expected[static_cast<uint32_t>(place)] = k_tables[place].setting;
    }
    assembly.run(asmh_search_for_fabric_arch_groups);

    EXPECT_EQ(assembly.settings(ASMDB_AT_LUT_MASK, 0), expected);
}

TEST_F(AssemblerRun, ARoutingElementSelectsItsDriverAmongItsFanIns)
{
    std::vector<uint32_t> wires;
    for (int index = 0; index < 5; ++index)
        wires.push_back(device.add_wire({.element = DEV_ELEMENT_PIA, .index = index}));
    const uint32_t block = device.add_ram(3, 1);
    device.connect({block, wires[2], wires[3]});
    device.connect({wires[0], wires[3]});
    device.connect({wires[4], wires[3]}); // above the driver, so it leaves the driver's position as it is
    assembly.describe_like_sample("family14", {"blocks", "fabric"});
    CDB_ATOM_NODE* source = design.lut("source");
    design.place(source, block);
    CDB_ATOM_NODE* sink = design.lut("sink", {design.out(source), design.out(source)});
    design.route(sink->get_input_term_by_type(DB_DATA_A), {{CDB_RE_WIRE_ENUM, wires[2]}, {CDB_RE_WIRE_ENUM, wires[3]}});
    assembly.run(asmh_search_for_fabric_arch_groups);
    EXPECT_THAT(assembly.settings(ASMDB_AT_ROUTING_SELECT), ElementsAre(Pair(wires[2], 1), Pair(wires[3], 2)));

    assembly.finish();
    design.route(sink->get_input_term_by_type(DB_DATA_B), {{CDB_RE_WIRE_ENUM, wires[1]}});
    EXPECT_INTERNAL_ERROR(assembly.run(asmh_search_for_fabric_arch_groups), "ASMH", "cannot drive it");
}

// The routing's elements in use as the check of a fit hands them over: each with a source, in the routing's order,
// with its driver's place among its fan-ins and what the driver's kind reaches.
ASMH_ROUTING_IN_USE check_elements_in_use(const TEST_DEVICE& device, const CDB_RE_NETLIST& routing)
{
    ASMH_ROUTING_IN_USE in_use;
    for (const CDB_RE_NODE* node : routing.nodes()) {
        const CDB_RE_NODE* source = node->is_routing_resource() ? node->get_source_node() : nullptr;
        if (!source)
            continue;
        const DEV_GLOBAL_ID gid = node->get_global_id(), driver = source->get_global_id();
        const std::span<const DEV_GLOBAL_ID> fanins = device.route().get_fanins(gid);
        const auto below = std::ranges::lower_bound(fanins, driver);
        const DEV_ELEMENT_DESC* kind = device.device().get_die_info()->get_element_desc(driver);
        in_use.elements.push_back(
            {.gid = gid,
             .driver = driver,
             .edges_below = static_cast<uint32_t>(below - fanins.begin()),
             .is_edge = below != fanins.end() && *below == driver,
             .driver_reaches_block = kind && kind->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS)});
    }
    return in_use;
}

// A routing of thousands of elements is sorted out beside the visits of the atoms; a small one at the end of the phase.
// Either way, a driver whose kind reaches its whole block may drive an element without an edge, which is then the
// block's own writers' business, or by an edge, which selects it; the elements after it are selected as before it.
// The same holds where the routing selects take the elements in use that the check of the fit found.
class AssemblerRoutingSizes : public AssemblerRun, public testing::WithParamInterface<std::tuple<int, bool>> {};

INSTANTIATE_TEST_SUITE_P(Wires, AssemblerRoutingSizes, testing::Combine(testing::Values(6, 9000), testing::Bool()));

TEST_P(AssemblerRoutingSizes, EachElementSelectsItsDriverButOneDrivenInsideItsBlock)
{
    const auto [wire_count, takes_check] = GetParam();
    device.element(DEV_ELEMENT_LOCAL_LINE).set_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS);
    const uint32_t spare = device.add_wire({.element = DEV_ELEMENT_PIA, .index = 0});
    const uint32_t block = device.add_ram(3, 1);
    std::vector<uint32_t> chain = {block};
    for (int index = 1; index <= wire_count; ++index)
        chain.push_back(device.add_wire({.element = DEV_ELEMENT_PIA, .index = index}));
    const uint32_t inside = device.add_wire({.element = DEV_ELEMENT_LOCAL_LINE, .index = 0}); // no edge onwards
    const uint32_t joined = device.add_wire({.element = DEV_ELEMENT_LOCAL_LINE, .index = 1});
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(chain.size() / 3), inside);
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(chain.size() * 2 / 3), joined);
    for (std::size_t hop = 1; hop < chain.size(); ++hop) {
        if (chain[hop - 1] != inside)
            device.connect({chain[hop - 1], chain[hop]});
        if (hop % 2 == 0)
            device.connect({spare, chain[hop]}); // below every driver, so it moves the driver one place up
    }
    assembly.describe_like_sample("family14", {"blocks", "fabric"});
    CDB_ATOM_NODE* source = design.lut("source");
    design.place(source, block);
    CDB_ATOM_NODE* sink = design.lut("sink", {design.out(source)});
    std::vector<TEST_HOP> hops;
    for (std::size_t hop = 1; hop < chain.size(); ++hop) {
        const bool is_local = chain[hop] == inside || chain[hop] == joined;
        hops.push_back({is_local ? CDB_RE_LOCAL_LINE_ENUM : CDB_RE_WIRE_ENUM, chain[hop]});
    }
    design.route(sink->get_input_term_by_type(DB_DATA_A), hops);
    const ASMH_ROUTING_IN_USE in_use = check_elements_in_use(device, *design.routing());
    assembly.run(takes_check ? asmh_make_fabric_factory(in_use) : asmh_search_for_fabric_arch_groups);

    std::map<uint32_t, uint32_t> expected;
    for (std::size_t hop = 1; hop < chain.size(); ++hop)
        if (chain[hop - 1] != inside)
            expected[chain[hop]] = hop % 2 == 0 ? 2 : 1;
    EXPECT_EQ(assembly.settings(ASMDB_AT_ROUTING_SELECT), expected);
}

// Each net's element is its own node of the routing, so one element can come with two drivers.
TEST_F(AssemblerRun, ARoutingElementThatTwoNetsDriveIsAFault)
{
    const uint32_t first_wire = device.add_wire({.element = DEV_ELEMENT_PIA, .index = 0});
    const uint32_t second_wire = device.add_wire({.element = DEV_ELEMENT_PIA, .index = 1});
    const uint32_t shared = device.add_wire({.element = DEV_ELEMENT_PIA, .index = 2});
    device.connect({first_wire, shared});
    device.connect({second_wire, shared});
    assembly.describe_like_sample("family14", {"blocks", "fabric"});
    CDB_ATOM_NODE* first = design.lut("first");
    CDB_ATOM_NODE* second = design.lut("second");
    CDB_ATOM_NODE* sink = design.lut("sink", {design.out(first), design.out(second)});
    design.route(sink->get_input_term_by_type(DB_DATA_A), {{CDB_RE_WIRE_ENUM, first_wire}, {CDB_RE_WIRE_ENUM, shared}});
    design.route(sink->get_input_term_by_type(DB_DATA_B),
                 {{CDB_RE_WIRE_ENUM, second_wire}, {CDB_RE_WIRE_ENUM, shared}});

    EXPECT_INTERNAL_ERROR(assembly.run(asmh_search_for_fabric_arch_groups), "ASMH", "has two drivers");
}

} // namespace
