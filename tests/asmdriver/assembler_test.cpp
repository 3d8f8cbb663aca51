#include "host/asmdrv/asmdrv_device_ahead.h"
#include "host/asmdrv/asmdrv_fit_check.h"
#include "host/asmdrv/asmdrv_framework.h"
#include "host/asmh/asmh_routing_in_use.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/base/file_system.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/project/pjc_project.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

#include <algorithm>
#include <span>

using testing::HasSubstr;

namespace {

// A look-up table and one routing element of a sample device, placed and routed by hand.
class Assembler : public testing::TestWithParam<DEV_FAMILY_ENUM> {
protected:
    Assembler()
    {
        std::string error;
        EXPECT_TRUE(PJC_PROJECT::get_current_project()->get_active_revision()->write_settings(&error)) << error;
        CDB_ATOM_NODE* lut = design.lut("lut", {}, 0xCA53);
        const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
        design.place(lut, die.get_global_id(DEV_ELEMENT_LCELL_COMB, k_cell));
        wire = die.get_fanouts(lut->get_location_index()).front();
        wire_type =
            static_cast<CDB_RE_TYPE>(die.get_element_desc(wire)->get_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE));
        wire_node =
            design.routing()->add_element(wire_type, wire, design.routing()->get_or_create_term(design.out(lut)));
    }

    void store_fit(bool successful)
    {
        compile.chip()->set_fit_successful(successful);
        compile.cap()->set_compile_status(successful ? HDB_STATUS_FITTED : HDB_STATUS_FIT_FAILED);
        ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    }

    static PROGRAM_RESULT assemble() { return run_program({program_path("palvor_asm"), "top"}); }

    static void expect_refusal(const std::string& reason)
    {
        const PROGRAM_RESULT result = assemble();
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.output, HasSubstr(reason));
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists("top.sof"));
    }

    static const DEV_DIE_INFO& die() { return *DMGR_UTILITY::get_current_device()->get_die_info(); }

    static CDB_RE_TYPE type_of(DEV_GLOBAL_ID gid)
    {
        return static_cast<CDB_RE_TYPE>(die().get_element_desc(gid)->get_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE));
    }

    // An element two steps on from the wire, which the wire does not reach.
    DEV_GLOBAL_ID beyond_reach() const
    {
        const std::span<const DEV_GLOBAL_ID> reached = die().get_fanouts(wire);
        const std::span<const DEV_GLOBAL_ID> beyond = die().get_fanouts(reached.front());
        const auto far = std::ranges::find_if(
            beyond, [&](DEV_GLOBAL_ID gid) { return gid != wire && std::ranges::count(reached, gid) == 0; });
        EXPECT_NE(far, beyond.end());
        return far == beyond.end() ? wire : *far;
    }

    // The nodes added: the element routed from the wire.
    std::vector<CDB_RE_NODE*> route_from_wire(DEV_GLOBAL_ID gid)
    {
        return {design.routing()->add_element(type_of(gid), gid, wire_node->get_single_oterm())};
    }

    // The nodes added: `next`, one of the wire's fan-outs, routed from the wire and again from another element.
    std::vector<CDB_RE_NODE*> route_with_two_drivers(DEV_GLOBAL_ID next)
    {
        DEV_GLOBAL_ID rival = 0;
        while (rival == wire || std::ranges::count(die().get_fanouts(rival), next) == 0)
            ++rival;
        CDB_RE_NETLIST& routing = *design.routing();
        CDB_RE_NODE* from_wire = routing.add_element(type_of(next), next, wire_node->get_single_oterm());
        CDB_RE_NODE* rival_node = routing.add_element(type_of(rival), rival, nullptr);
        return {from_wire, rival_node, routing.add_element(type_of(next), next, rival_node->get_single_oterm())};
    }

    static constexpr int k_cell = 21;
    TEST_COMPILE compile{GetParam()};
    TEST_NETLIST design{compile.cap()};
    DEV_GLOBAL_ID wire = 0;
    CDB_RE_TYPE wire_type{};
    CDB_RE_NODE* wire_node = nullptr;
};

INSTANTIATE_TEST_SUITE_P(SampleFamilies, Assembler, testing::Values(DEV_FAMILY_SORREL, DEV_FAMILY_HALVERNV));

TEST_P(Assembler, WritesAFileFromWhichTheSettingsReadBack)
{
    store_fit(true);
    const PROGRAM_RESULT result = assemble();
    ASSERT_EQ(result.status, 0) << result.output;

    const auto image = pgmio_read_sof("top.sof");
    const auto database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
    const ASMDB_ARCH_GROUP_BASE& masks = *database->find_arch_group(ASMDB_AT_LUT_MASK, BLOCK_LOGIC_CELL, 0);
    EXPECT_EQ(image->get_name(), compile.chip()->get_device_name());
    EXPECT_EQ(*masks.read_setting(*image, k_cell) & 0xFFFF, 0xCA53u);
    EXPECT_EQ(masks.read_setting(*image, k_cell + 1), 0);
    EXPECT_NE(database->find_arch_group(ASMDB_AT_ROUTING_SELECT, BLOCK_ROUTING_MUX)->read_setting(*image, wire), 0);
}

TEST_P(Assembler, RefusesAnythingButACompleteFit)
{
    expect_refusal("has not been fitted");
    compile.chip()->set_fit_ran_check_ios(true);
    store_fit(true);
    expect_refusal("was not a complete one");
    store_fit(false);
    expect_refusal("The last fit of revision \"top\" failed");
}

// Fits that the part cannot hold, as a database changed behind its checksum could give.
TEST_P(Assembler, RefusesAnAtomOnAnElementOfAnotherKind)
{
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    design.place(design.lut("stray", {}, 1), die.get_global_id(DEV_ELEMENT_LCELL_COMB, 0) + 1);
    store_fit(true);
    expect_refusal("atom \"stray\" stands on element");
}

TEST_P(Assembler, RefusesAnAtomOfATypeThatItsElementDoesNotHold)
{
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const DEV_GLOBAL_ID cell = die.get_global_id(DEV_ELEMENT_LCELL_COMB, 0);
    TEST_NETLIST::place(design.ff("stray"), DEV_ELEMENT_LCELL_COMB, cell);
    store_fit(true);
    expect_refusal(
        fmt::format("atom \"stray\" is of type ff, which element {} does not hold", die.get_location_name(cell)));
}

TEST_P(Assembler, RefusesAPinWithAStandardThatItsPadDoesNotSupport)
{
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    constexpr int k_no_standard = 9999;
    CDB_ATOM_NODE* pad = design.input_pin("stray").pad;
    design.place(pad, die.get_global_id(DEV_ELEMENT_IO_PAD, 0));
    pad->set(CGA_ENUM_IO_STANDARD, k_no_standard);
    store_fit(true);
    expect_refusal("atom \"stray\" has I/O standard 9999, which its pad does not support");
}

TEST_P(Assembler, RefusesAnElementWithTwoDrivers)
{
    route_with_two_drivers(die().get_fanouts(wire).front());
    store_fit(true);
    expect_refusal("has two drivers");
}

// The first fault in the routing's order is the one told, whether the die finds the drivers' fan-ins or, once it has
// all its edges, walks them for the drivers' places beside the rest of the check, and whether the routing is listed
// whole or, padded with thousands of undriven elements between the faults, in halves side by side.
TEST_P(Assembler, TellsTheFirstFaultOfTheRouting)
{
    constexpr int k_padding_for_halves = 9'000;
    const DEV_GLOBAL_ID next = die().get_fanouts(wire).front();
    const DEV_GLOBAL_ID far = beyond_reach();
    const std::string unreachable = fmt::format("routing element {} is driven by element {}, which cannot drive it",
                                                die().get_location_name(far), wire);
    const std::string two_drivers = fmt::format("routing element {} has two drivers", die().get_location_name(next));
    struct CASE {
        const char* name;
        bool unreachable_first;
        const std::string& fault;
    };
    const CASE cases[] = {{"unreachable first", true, unreachable}, {"two drivers first", false, two_drivers}};
    for (const bool has_every_edge : {false, true}) {
        if (has_every_edge)
            die().get_fanins(die().get_global_ids(DEV_ELEMENT_LAB).front()); // a block's, which only the graph tells
        ASSERT_EQ(die().get_ddkn_die_info()->get_route_info()->has_deferred_edges(), !has_every_edge);
        for (const int padding : {0, k_padding_for_halves}) {
            for (const CASE& each : cases) {
                SCOPED_TRACE(fmt::format("{}, every edge added: {}, padding: {}", each.name, has_every_edge, padding));
                std::vector<CDB_RE_NODE*> added;
                for (const bool unreachable : {each.unreachable_first, !each.unreachable_first}) {
                    const std::vector<CDB_RE_NODE*> nodes =
                        unreachable ? route_from_wire(far) : route_with_two_drivers(next);
                    added.insert(added.end(), nodes.begin(), nodes.end());
                    for (int pad = 0; pad < padding && unreachable == each.unreachable_first; ++pad)
                        added.push_back(design.routing()->add_element(type_of(next), next, nullptr));
                }
                EXPECT_EQ(asmdrv_find_fit_fault(die(), *compile.chip()), each.fault);
                design.routing()->delete_nodes(added);
            }
        }
    }
}

// The element two steps on from the wire, routed straight from it.
TEST_P(Assembler, RefusesAnElementThatItsDriverCannotReach)
{
    const DEV_GLOBAL_ID far = beyond_reach();
    route_from_wire(far);
    const std::string fault = fmt::format("routing element {} is driven by element {}, which cannot drive it",
                                          die().get_location_name(far), wire);
    // The die finds the fan-ins of so small a routing while it defers its edges, as the assembler's own die does; once
    // it has all its edges, the check reads the wire's fan-outs instead.
    ASSERT_TRUE(die().get_ddkn_die_info()->get_route_info()->has_deferred_edges());
    EXPECT_EQ(asmdrv_find_fit_fault(die(), *compile.chip()), fault);
    die().get_fanins(die().get_global_ids(DEV_ELEMENT_LAB).front()); // a block's, which only the whole graph tells
    ASSERT_FALSE(die().get_ddkn_die_info()->get_route_info()->has_deferred_edges());
    EXPECT_EQ(asmdrv_find_fit_fault(die(), *compile.chip()), fault);
    store_fit(true);
    expect_refusal(fault);
}

// Of a sound routing whose drivers' places the check walked for, once the die has every edge, the routing selects are
// handed each element with a source, in the routing's order, with its driver and the driver's place among its fan-ins;
// an element whose source stands on no element has no driver. A routing whose fan-ins the die found while it deferred
// its edges, and one with a fault, hand over nothing.
TEST_P(Assembler, HandsTheRoutingSelectsTheElementsInUseOfARoutingThatItWalkedFor)
{
    const DEV_GLOBAL_ID next = die().get_fanouts(wire).front();
    route_from_wire(next);
    const DEV_GLOBAL_ID loose = die().get_fanouts(next).back();
    CDB_RE_NETLIST& routing = *design.routing();
    routing.add_element(type_of(loose), loose, routing.get_or_create_term(design.out(design.lut("unplaced"))));
    const auto element = [&](DEV_GLOBAL_ID gid, DEV_GLOBAL_ID driver) {
        const std::span<const DEV_GLOBAL_ID> fanins = die().get_fanins(gid);
        const auto below = std::ranges::lower_bound(fanins, driver);
        return ASMH_ROUTING_IN_USE::ELEMENT{.gid = gid,
                                            .driver = driver,
                                            .edges_below = static_cast<uint32_t>(below - fanins.begin()),
                                            .is_edge = below != fanins.end() && *below == driver,
                                            .driver_reaches_block = die().get_element_desc(driver)->get_bool_data(
                                                DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS)};
    };

    ASMH_ROUTING_IN_USE in_use;
    ASSERT_TRUE(die().get_ddkn_die_info()->get_route_info()->has_deferred_edges());
    EXPECT_EQ(asmdrv_find_fit_fault(die(), *compile.chip(), nullptr, in_use), std::nullopt);
    EXPECT_TRUE(in_use.elements.empty());

    die().get_fanins(die().get_global_ids(DEV_ELEMENT_LAB).front()); // a block's, which only the whole graph tells
    EXPECT_EQ(asmdrv_find_fit_fault(die(), *compile.chip(), nullptr, in_use), std::nullopt);
    const DEV_GLOBAL_ID cell = die().get_global_id(DEV_ELEMENT_LCELL_COMB, k_cell);
    const std::vector<ASMH_ROUTING_IN_USE::ELEMENT> expected = {
        element(wire, cell), element(next, wire), {.gid = loose, .driver = DEV_ILLEGAL_GLOBAL_ID}};
    EXPECT_EQ(in_use.elements, expected);
    EXPECT_TRUE(std::ranges::all_of(std::span(expected).first(2), &ASMH_ROUTING_IN_USE::ELEMENT::is_edge));

    route_from_wire(beyond_reach());
    EXPECT_NE(asmdrv_find_fit_fault(die(), *compile.chip(), nullptr, in_use), std::nullopt);
    EXPECT_TRUE(in_use.elements.empty());
}

// A fan-out that a changed database moved elsewhere leaves the routing of its former input without a driver.
TEST_P(Assembler, RefusesAnElementThatDrivesOthersButHasNoDriver)
{
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const DEV_GLOBAL_ID next = die.get_fanouts(wire).front();
    design.routing()->add_element(
        static_cast<CDB_RE_TYPE>(die.get_element_desc(next)->get_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE)), next,
        wire_node->get_single_oterm());
    wire_node->get_single_iterm()->remove_fanin();
    store_fit(true);
    expect_refusal(fmt::format("routing element {} drives others, but nothing drives it", die.get_location_name(wire)));
}

TEST_P(Assembler, RefusesARoutedInputOfAnAtomThatHasNoDriver)
{
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    CDB_ATOM_NODE* sink = design.lut("sink", {design.out(design.find("lut"))}, 0x5555);
    design.place(sink, die.get_global_id(DEV_ELEMENT_LCELL_COMB, k_cell + 1));
    design.routing()->get_or_create_term(sink->get_input_term_by_type(DB_DATA_A));
    store_fit(true);
    expect_refusal("input dataa[0] of atom \"sink\" is connected, but its routing has no driver");
}

// The device of the part that the fit's head names is made ahead, and let go should the fit read name another, as a
// fit saved meanwhile would.
TEST_P(Assembler, MakesTheDeviceOfTheFitsPartAhead)
{
    const CMP_STAGE_DATABASE fit("top", CMP_STAGE_FITTED);
    EXPECT_EQ(ASMDRV_DEVICE_AHEAD::start(fit), nullptr);
    store_fit(true);
    const DEV_PART_ENUM part = compile.chip()->get_part_enum();

    const std::unique_ptr<ASMDRV_DEVICE_AHEAD::READY> ready = ASMDRV_DEVICE_AHEAD::start(fit)->take(part);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->device->get_basic_info()->get_part_enum(), part);
    EXPECT_NE(ready->device.get(), DMGR_UTILITY::get_current_device());
    EXPECT_NE(ready->take_die(), nullptr);
    EXPECT_EQ(ASMDRV_DEVICE_AHEAD::start(fit)->take(static_cast<DEV_PART_ENUM>(part + 1)), nullptr);
}

// Only a netlist file large for the die has the die add the routing elements that it defers before the fit is read.
TEST_P(Assembler, PreparesTheDieAheadOnlyForALargeNetlistFile)
{
    const DEV_PART_ENUM part = compile.chip()->get_part_enum();
    for (const bool is_large : {false, true}) {
        const std::shared_ptr<DEV_DEVICE> device = DMGR_UTILITY::make_device(part);
        const DDKN_ROUTE_INFO& graph = *device->get_die_info()->get_ddkn_die_info()->get_route_info();
        ASSERT_TRUE(graph.has_deferred_elements());
        asmdrv_prepare_die_for_netlist_file(*device->get_die_info(), is_large ? std::uint64_t{1} << 40 : 1 << 10);
        EXPECT_EQ(graph.has_every_element(), is_large) << is_large;
    }
}

TEST_P(Assembler, TwoAssembliesInOneProcessGiveTheSameImage)
{
    store_fit(true);
    CAPTURED_MESSAGES messages;
    std::vector<std::string> files;
    for (int round = 0; round < 2; ++round) {
        ASMDRV_FRAMEWORK framework;
        ASSERT_TRUE(framework.open_project("top", "") && framework.run());
        files.push_back(read_text_file("top.sof"));
        FIO_FILE_SYSTEM::remove("top.sof");
    }
    EXPECT_TRUE(files[0] == files[1]);
}

} // namespace
