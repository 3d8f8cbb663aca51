#include "db/ztk/ztk_empty_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/timing/tdc_accessories.h"
#include "support/netlist/test_routing_constraints.h"

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// The preserved partition "core" holds a LUT and a register fed from the visible "src", and the first two atoms of a
// carry chain whose last atom is the visible "sink". Every net is routed, and the previous compile's constraints know
// all of it.
struct EMPTY_FLOW_DESIGN : FITTED_DESIGN {
    EMPTY_FLOW_DESIGN() : FITTED_DESIGN("[partition core]\nPARTITION_INSTANCE core")
    {
        src = atoms.lut("src");
        a = atoms.lut("core|a", {atoms.out(src)});
        reg = atoms.ff("core|reg", atoms.out(a));
        c0 = atoms.lut("core|c0", {atoms.out(reg)});
        c1 = atoms.lut("core|c1");
        atoms.connect(atoms.out(c0, DB_CARRY_OUT), c1, DB_CARRY_IN);
        sink = atoms.lut("sink");
        atoms.connect(atoms.out(c1, DB_CARRY_OUT), sink, DB_CARRY_IN);
        place(src, 1, 1);
        place(sink, 1, 2);
        place(a, 2, 1);
        place(reg, 2, 2);
        place(c0, 3, 1);
        place(c1, 3, 2);
        for (CDB_ATOM_NODE* atom : {a, reg, c0, c1})
            atom->set_bit(CDB_ATOM_BITS_POST_FIT);
        activate_partitions();
        partitions->edit_partition(1).source = BPM_PARTITION_SOURCE_POST_FIT;
        test_constrain_every_net(*compile.netlist(), &re_rcf);
        vpr_rcf.merge(&re_rcf, nullptr);

        TDC_ACCESSORIES* tdc = tdc_get_accessories();
        tdc->build_timing_netlist(compile.netlist(), {});
        tdc->set_is_sta_mode(true);
    }
    ~EMPTY_FLOW_DESIGN()
    {
        // Atoms that a test left hidden go back to the netlist, which frees them.
        for (CDB_ATOM_NODE* atom : taken_out) {
            if (!compile.netlist()->contains(atom))
                compile.netlist()->add_node(atom);
        }
        ZTK_EMPTY_UTIL::destroy();
        tdc_get_accessories()->delete_nodes_and_assignments();
        if (RCF_INTERFACE_WRAPPER* process_rcf = rcf_drl_get_rcf_wrapper_ptr())
            rcf_drl_rcf_wrapper_delete(process_rcf);
    }

    ZTK_EMPTY_UTIL* flow() const { return ZTK_EMPTY_UTIL::create_instance(compile.netlist(), device.family()); }

    std::vector<CDB_ATOM_NODE*> determine()
    {
        ZTK_EMPTY_ZIC_FILTER filter;
        std::vector<CDB_ATOM_NODE*> hidden;
        EXPECT_TRUE(flow()->determine_hide_set(&filter, &vpr_rcf, &re_rcf, bcm_netlist, &hidden));
        return hidden;
    }

    // As the fitter does: the hidden atoms leave the netlist, and come back when they are shown.
    void hide()
    {
        determine();
        std::vector<CDB_ATOM_NODE*> added;
        std::vector<CDB_ATOM_NODE*> deleted;
        ASSERT_TRUE(flow()->apply_hide_set(&added, &deleted));
        EXPECT_TRUE(added.empty());
        EXPECT_THAT(deleted, UnorderedElementsAre(a, reg));
        for (CDB_ATOM_NODE* atom : deleted)
            compile.netlist()->delete_node(atom);
        taken_out = deleted;
    }

    bool show(bool routed)
    {
        std::vector<CDB_ATOM_NODE*> added;
        std::vector<CDB_ATOM_NODE*> deleted;
        const bool ok = flow()->restore_hidden_nodes(&added, &deleted, routed);
        EXPECT_TRUE(deleted.empty());
        EXPECT_THAT(added, UnorderedElementsAre(a, reg));
        for (CDB_ATOM_NODE* atom : added)
            compile.netlist()->add_node(atom);
        return ok;
    }

    CDB_ATOM_ITERM* input_of(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port = DB_DATA_A) const
    {
        return atom->get_input_term_by_type(port);
    }

    RCF_INTERFACE_WRAPPER re_rcf;
    RCF_INTERFACE_WRAPPER vpr_rcf;
    U2B_BCM_NETLIST* bcm_netlist = nullptr; // the previous compile's
    std::vector<CDB_ATOM_NODE*> taken_out;
    CDB_ATOM_NODE* src = nullptr;
    CDB_ATOM_NODE* a = nullptr;
    CDB_ATOM_NODE* reg = nullptr;
    CDB_ATOM_NODE* c0 = nullptr;
    CDB_ATOM_NODE* c1 = nullptr;
    CDB_ATOM_NODE* sink = nullptr;
};

} // namespace

TEST(EmptyPartitionFlow, TheFlowIsOneObjectUntilItIsDestroyed)
{
    EMPTY_FLOW_DESIGN design;
    ZTK_EMPTY_UTIL* first = design.flow();
    TEST_NETLIST other;
    EXPECT_EQ(ZTK_EMPTY_UTIL::create_instance(other.netlist(), DEV_FAMILY_GALTOR), first);
    EXPECT_EQ(ZTK_EMPTY_UTIL::get_instance(), first);
    ZTK_EMPTY_UTIL::destroy();
    EXPECT_EQ(ZTK_EMPTY_UTIL::get_instance(), nullptr);
    ZTK_EMPTY_UTIL::destroy();
    EXPECT_EQ(ZTK_NODE_LOC_OPS()({1, 2, 3}), 82254u);
}

TEST(EmptyPartitionFlow, TheSwitchesDecideOnceAndEnablingWins)
{
    TEST_COMPILE compile;
    compile.assign(ACF_EMPTY_PARTITION_FLOW, "on");
    compile.assign(ACF_FORCE_RECOMPILE, "yes");
    cfg_set_value("zic_empty_vpr_flow_force_disable", "on");
    cfg_set_value("zic_empty_vpr_flow_force_enable", "on");
    EXPECT_TRUE(ZTK_EMPTY_UTIL::is_empty_flow_enabled());
    cfg_set_value("zic_empty_vpr_flow_force_enable", "");
    EXPECT_TRUE(ZTK_EMPTY_UTIL::is_empty_flow_enabled());
    cfg_set_value("zic_empty_vpr_flow_force_disable", "");
}

TEST(EmptyPartitionFlow, TheFilterKeepsMemoriesAndAllButThePreservedPartitionsFits)
{
    EMPTY_FLOW_DESIGN design;
    CDB_ATOM_NODE* ram = design.atoms.ram("core|ram", 2, 1);
    design.partitions->update_ports();
    ZTK_EMPTY_ZIC_FILTER filter;
    EXPECT_TRUE(filter.accept(design.src));
    EXPECT_FALSE(filter.accept(design.a));
    EXPECT_TRUE(filter.accept(ram));
    design.c0->clear_bit(CDB_ATOM_BITS_POST_FIT);
    EXPECT_TRUE(filter.accept(design.c0));
    design.partitions->edit_partition(1).source = BPM_PARTITION_SOURCE_POST_SYNTHESIS;
    EXPECT_TRUE(filter.accept(design.a));
}

TEST(EmptyPartitionFlow, ItNeedsStaticTimingAndPartitions)
{
    EMPTY_FLOW_DESIGN design;
    EXPECT_TRUE(design.flow()->is_flow_supported());
    tdc_get_accessories()->set_is_sta_mode(false);
    EXPECT_FALSE(design.flow()->is_flow_supported());
}

TEST(EmptyPartitionFlow, WithoutThePreviousRoutingNothingIsHidden)
{
    EMPTY_FLOW_DESIGN design;
    ZTK_EMPTY_ZIC_FILTER filter;
    std::vector<CDB_ATOM_NODE*> hidden = {design.sink};
    EXPECT_TRUE(design.flow()->determine_hide_set(&filter, &design.vpr_rcf, nullptr, nullptr, &hidden));
    EXPECT_THAT(hidden, ElementsAre(design.sink));
    std::vector<CDB_ATOM_NODE*> added;
    std::vector<CDB_ATOM_NODE*> deleted;
    EXPECT_TRUE(design.flow()->apply_hide_set(&added, &deleted));
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(design.flow()->get_hidden_nodes(), nullptr);
}

TEST(EmptyPartitionFlow, APreservedPartitionIsHiddenButForTheCarryChainThatReachesVisibleLogic)
{
    EMPTY_FLOW_DESIGN design;
    EXPECT_THAT(design.determine(), UnorderedElementsAre(design.a, design.reg));
}

TEST(EmptyPartitionFlow, AnUnconstrainedInputKeepsItsAtomAndItsDriverVisible)
{
    EMPTY_FLOW_DESIGN design;
    design.re_rcf.remove_signal_constraint("core|a");
    EXPECT_THAT(design.determine(), ElementsAre());
}

TEST(EmptyPartitionFlow, HidingCutsTheNetsAtVirtualPortsAndReservesWhatTheHiddenLogicUses)
{
    EMPTY_FLOW_DESIGN design;
    design.hide();
    ZTK_EMPTY_UTIL* flow = design.flow();
    ASSERT_NE(flow->get_hidden_nodes(), nullptr);
    EXPECT_EQ(flow->get_hidden_nodes()->size(), 2u);

    // Cut at both ends, and seen through the cut.
    EXPECT_FALSE(design.atoms.out(design.src)->has_fanout());
    EXPECT_EQ(design.input_of(design.c0)->get_source(), nullptr);
    EXPECT_EQ(flow->get_iterm_source(design.input_of(design.a)), design.atoms.out(design.src));
    EXPECT_TRUE(flow->drives_hidden_nodes(design.atoms.out(design.src)));
    EXPECT_FALSE(flow->drives_hidden_nodes(design.atoms.out(design.c1, DB_CARRY_OUT)));
    // The hidden nets stay between hidden atoms.
    EXPECT_EQ(design.input_of(design.reg, DB_DATA_IN)->get_source(), design.atoms.out(design.a));

    ASSERT_NE(flow->get_reserved_locs(), nullptr);
    EXPECT_EQ(flow->get_reserved_locs()->size(), 2u);
    // The LABs of hidden atoms and of atoms that they drive; not the LAB that only drives them.
    EXPECT_TRUE(flow->is_lab_reserved(2, 1));
    EXPECT_TRUE(flow->is_lab_reserved(3, 1));
    EXPECT_FALSE(flow->is_lab_reserved(1, 1));
    EXPECT_FALSE(flow->is_lab_reserved(4, 3));

    // The routing that reaches hidden logic: the nets of src, a and reg, not those of the chain.
    ASSERT_NE(flow->get_reserved_rr_nodes(), nullptr);
    std::vector<std::string> nets;
    for (const ZTK_EMPTY_UTIL_RESERVED_RR_NODE* node : *flow->get_reserved_rr_nodes())
        nets.push_back(node->get_net_name());
    EXPECT_THAT(nets, UnorderedElementsAre("src", "core|a", "core|reg"));
    // The placer's set names no hidden atom any more.
    EXPECT_EQ(design.vpr_rcf.get_signal_constraint("core|a"), nullptr);
    EXPECT_NE(design.vpr_rcf.get_signal_constraint("core|c0~cout"), nullptr);
}

TEST(EmptyPartitionFlow, AfterResynchronizingTheCutInputsFindTheirDriversThroughThePorts)
{
    EMPTY_FLOW_DESIGN design;
    U2B_BCM_NETLIST previous;
    previous.cache_logical_to_physical_translation(std::make_unique<U2B_ATOM_CONTENT>(U2B_ATOM_CONTENT{{design.a}}),
                                                   std::make_unique<U2B_BCM_CONTENT>());
    design.bcm_netlist = &previous;
    design.hide();
    design.flow()->resynchronize_hidden_information();
    EXPECT_EQ(design.flow()->get_iterm_source(design.input_of(design.a)), design.atoms.out(design.src));
    EXPECT_EQ(design.flow()->get_iterm_source(design.input_of(design.c0)), nullptr);
    // The hidden atom keeps its entry.
    EXPECT_EQ(previous.get_index(design.a->get_id()), 0);
    EXPECT_THAT(previous.get_atom_info()[0]->m_atoms, ElementsAre(design.a));
}

TEST(EmptyPartitionFlow, ShowingTheAtomsRestoresTheirConnectionsAndThePlacersConstraints)
{
    EMPTY_FLOW_DESIGN design;
    design.hide();
    EXPECT_TRUE(design.show(false));
    EXPECT_EQ(design.input_of(design.a)->get_source(), design.atoms.out(design.src));
    EXPECT_EQ(design.input_of(design.c0)->get_source(), design.atoms.out(design.reg));
    ZTK_EMPTY_UTIL* flow = design.flow();
    EXPECT_EQ(flow->get_hidden_nodes(), nullptr);
    EXPECT_EQ(flow->get_reserved_locs(), nullptr);
    EXPECT_EQ(flow->get_reserved_rr_nodes(), nullptr);
    EXPECT_EQ(flow->get_reserved_rr_edges(), nullptr);
    EXPECT_FALSE(flow->drives_hidden_nodes(design.atoms.out(design.src)));
    // The reservations answer after the fit too.
    EXPECT_TRUE(flow->is_lab_reserved(2, 1));

    // The whole set of the placer is the process's own again.
    const RCF_INTERFACE_WRAPPER* restored = rcf_drl_get_rcf_wrapper_ptr();
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored->get_signal_constraint("core|a"), nullptr);
    // A second restore has nothing to do.
    std::vector<CDB_ATOM_NODE*> added;
    std::vector<CDB_ATOM_NODE*> deleted;
    EXPECT_TRUE(flow->restore_hidden_nodes(&added, &deleted, false));
    EXPECT_TRUE(added.empty());
}

// A failed load of the saved set keeps the process's own constraints, and says so.
TEST(EmptyPartitionFlow, AFailedReloadKeepsTheCurrentConstraintsAndFails)
{
    EMPTY_FLOW_DESIGN design;
    design.hide();
    RCF_INTERFACE_WRAPPER* current = rcf_drl_rcf_wrapper_factory();
    rcf_drl_set_rcf_wrapper_ptr(current);
    ASSERT_TRUE(FIO_FILE_SYSTEM::remove_if_exists(
        RCF_DB_MANAGER::get_file_name(FIO_PATH(gen_get_db_dir_full_name()).fullpath() + ".empty-vpr")));
    EXPECT_FALSE(design.show(false));
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), current);
}

// The previous routing names wires that this device lacks, so the hidden nets cannot get it back.
TEST(EmptyPartitionFlow, RoutingThatCannotBeRebuiltFailsTheShow)
{
    EMPTY_FLOW_DESIGN design;
    design.atoms.route_all();
    design.hide();
    EXPECT_FALSE(design.show(true));
    EXPECT_EQ(design.input_of(design.a)->get_source(), design.atoms.out(design.src));
}

// The entries of the previous compile's block configurations that hold atoms of hidden LABs move to the chip; the
// configuration database, where the chip has one, forgets those atoms.
TEST(EmptyPartitionFlow, ShownAtomsTakeTheirBlockConfigurationsFromThePreviousCompile)
{
    for (const bool has_config_db : {false, true}) {
        EMPTY_FLOW_DESIGN design;
        U2B_BCM_NETLIST previous;
        for (CDB_ATOM_NODE* atom : {design.a, design.c0})
            previous.cache_logical_to_physical_translation(std::make_unique<U2B_ATOM_CONTENT>(U2B_ATOM_CONTENT{{atom}}),
                                                           std::make_unique<U2B_BCM_CONTENT>());
        auto config_db = std::make_shared<U2B_CONFIG_DB>();
        config_db->add_config({design.c0});
        config_db->add_config({design.sink});
        if (has_config_db)
            design.compile.chip()->set_u2b_config_db(config_db);
        design.bcm_netlist = &previous;
        design.hide();
        EXPECT_TRUE(design.show(true));

        const U2B_BCM_NETLIST* moved = design.compile.chip()->get_bcm_netlist();
        ASSERT_NE(moved, nullptr);
        EXPECT_NE(moved->get_index(design.a->get_id()), -1);
        EXPECT_NE(moved->get_index(design.c0->get_id()), -1) << "its LAB is fed by hidden logic";
        EXPECT_EQ(previous.get_index(design.a->get_id()), -1);
        EXPECT_EQ(config_db->lookup_config(design.c0) == nullptr, has_config_db);
        EXPECT_NE(config_db->lookup_config(design.sink), nullptr);
    }
}

TEST(EmptyPartitionFlow, ShowingTheRoutedAtomsPutsTheirPreviousRoutingBack)
{
    EMPTY_FLOW_DESIGN design;
    design.atoms.route_all();
    // The previous compile's constraints are those of this routing.
    design.re_rcf.clear();
    ASSERT_TRUE(design.re_rcf.collect(design.compile.netlist(), RCF_COLLECT_ROUTING_AND_PLACEMENT));
    design.hide();
    // The fit rips up the route into the hidden register.
    CDB_RE_OBJECT* routed_input = design.input_of(design.reg, DB_DATA_IN)->get_equivalent_re_iterm();
    // The restore may rebuild the node, so the input is looked up again afterwards.
    ASSERT_NE(routed_input, nullptr);
    ASSERT_NE(routed_input->get_source_node(), nullptr);
    const std::uint32_t last_hop = routed_input->get_source_node()->get_global_id();
    routed_input->remove_fanin();
    EXPECT_TRUE(design.show(true));
    ASSERT_NE(design.input_of(design.reg, DB_DATA_IN)->get_equivalent_re_iterm(), nullptr);
    const CDB_RE_NODE* restored = design.input_of(design.reg, DB_DATA_IN)->get_equivalent_re_iterm()->get_source_node();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->get_global_id(), last_hop);
}

TEST(EmptyPartitionFlow, ShowingWithoutRoutingOnTheChipAnswersTrue)
{
    EMPTY_FLOW_DESIGN design;
    design.hide();
    EXPECT_TRUE(design.show(true));
    EXPECT_EQ(design.input_of(design.a)->get_source(), design.atoms.out(design.src));
}

namespace {

// Keeps visible the atoms that it names.
class NAME_FILTER : public ZTK_EMPTY_FILTER {
public:
    explicit NAME_FILTER(std::set<std::string> names) : m_names(std::move(names)) {}
    bool accept(const CDB_ATOM_NODE* atom) override { return m_names.contains(atom->get_string_hpath()); }

private:
    std::set<std::string> m_names;
};

// A design that a test builds and places; the flow starts from the atoms that the test names, with all the routing
// constrained, and answers the names of what it would hide.
struct KEEP_SET_DESIGN : FITTED_DESIGN {
    ~KEEP_SET_DESIGN()
    {
        ZTK_EMPTY_UTIL::destroy();
        tdc_get_accessories()->delete_nodes_and_assignments();
    }

    std::set<std::string> hidden_when_keeping(std::set<std::string> visible,
                                              const std::vector<RCF_PLACEMENT_RECORD>& other_atoms = {})
    {
        RCF_INTERFACE_WRAPPER re_rcf;
        RCF_INTERFACE_WRAPPER vpr_rcf;
        test_constrain_every_net(*compile.netlist(), &re_rcf);
        for (const RCF_PLACEMENT_RECORD& record : other_atoms)
            re_rcf.add_placement_record(record);
        TDC_ACCESSORIES* tdc = tdc_get_accessories();
        tdc->build_timing_netlist(compile.netlist(), {});
        tdc->set_is_sta_mode(true);
        NAME_FILTER filter(std::move(visible));
        std::vector<CDB_ATOM_NODE*> hidden;
        ZTK_EMPTY_UTIL::create_instance(compile.netlist(), device.family())
            ->determine_hide_set(&filter, &vpr_rcf, &re_rcf, nullptr, &hidden);
        ZTK_EMPTY_UTIL::destroy();
        std::set<std::string> names;
        for (const CDB_ATOM_NODE* atom : hidden)
            names.insert(atom->get_string_hpath());
        return names;
    }

    // At the block of that element and sub-location in the LAB, whichever kind the atom is.
    void place_at(CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM element, int x, int y, int index)
    {
        atoms.place(atom, device.place().get_blocks_at_coordinate(element, x, y).at(index));
    }
};

} // namespace

// One atom of each combination of control signals in a LAB stays, with its drivers.
TEST(EmptyPartitionKeepSet, ALabKeepsOneAtomForEachSetOfControlSignals)
{
    KEEP_SET_DESIGN design;
    CDB_ATOM_NODE* clk = design.place(design.atoms.lut("clk"), 2, 1);
    CDB_ATOM_NODE* en = design.place(design.atoms.lut("en"), 2, 2);
    design.place(design.atoms.ff("kept", nullptr, design.atoms.out(clk)), 1, 1);
    design.place(design.atoms.ff("same", nullptr, design.atoms.out(clk)), 1, 1);
    CDB_ATOM_NODE* other = design.place(design.atoms.ff("other", nullptr, design.atoms.out(clk)), 1, 1);
    design.atoms.connect(design.atoms.out(en), other, DB_CLOCK_ENABLE);
    EXPECT_THAT(design.hidden_when_keeping({"kept"}), ElementsAre("same"));
}

TEST(EmptyPartitionKeepSet, TwoLutsOfOneAleShareWhenTheirInputsAddUpToTen)
{
    struct CASE {
        int second_inputs;
        std::set<std::string> hidden;
    };
    const std::vector<CASE> cases = {
        // Sharing keeps both LUTs with all their drivers.
        {5, {}},
        {4, {"first_driver", "second", "second_driver"}},
    };
    for (const CASE& c : cases) {
        KEEP_SET_DESIGN design;
        cfg_set_value("zic_empty_fractured_check", "off");
        CDB_ATOM_OTERM* first_driver = design.atoms.out(design.place(design.atoms.lut("first_driver"), 2, 1));
        CDB_ATOM_OTERM* second_driver = design.atoms.out(design.place(design.atoms.lut("second_driver"), 2, 2));
        CDB_ATOM_NODE* first = design.atoms.lut("first", std::vector(5, first_driver));
        CDB_ATOM_NODE* second = design.atoms.lut("second", std::vector(c.second_inputs, second_driver));
        // The second LUT stands in the first one's ALE.
        design.place_at(first, DEV_ELEMENT_LCELL_COMB, 1, 1, 0);
        design.place_at(second, DEV_ELEMENT_FF, 1, 1, 0);
        EXPECT_EQ(design.hidden_when_keeping({"first"}), c.hidden) << c.second_inputs;
        cfg_set_value("zic_empty_fractured_check", "");
    }
}

TEST(EmptyPartitionKeepSet, AKeptMemoryKeepsItsNeighboursAndWhatSharesItsBlock)
{
    KEEP_SET_DESIGN design;
    CDB_ATOM_NODE* address = design.place(design.atoms.lut("address"), 1, 1);
    CDB_ATOM_NODE* ram = design.atoms.ram("ram", 2, 1);
    CDB_ATOM_NODE* packed = design.atoms.ram("packed", 2, 1);
    design.atoms.ram("elsewhere", 2, 1);
    design.atoms.connect(design.atoms.out(address), ram, DB_PORT_A_ADDRESS);
    design.place(design.atoms.lut("reader", {design.atoms.out(ram, DB_PORT_A_DATA_OUT)}), 2, 1);
    design.place_at(ram, DEV_ELEMENT_MEDIUM_EAB, 5, 1, 0);
    design.place_at(packed, DEV_ELEMENT_MEDIUM_EAB, 5, 1, 0);
    // "elsewhere" stands nowhere, so it shares no block.
    EXPECT_THAT(design.hidden_when_keeping({"ram"}), ElementsAre("elsewhere"));
}

TEST(EmptyPartitionKeepSet, WhatCannotBeHiddenAndTheClocksOfKeptAtomsStay)
{
    KEEP_SET_DESIGN design;
    CDB_ATOM_NODE* clk = design.place(design.atoms.lut("clk"), 2, 1);
    CDB_ATOM_NODE* buffer = design.atoms.clock_buffer("buffer", design.atoms.out(clk));
    design.place(design.atoms.ff("kept", nullptr, design.atoms.out(buffer)), 1, 1);
    design.place(design.atoms.lut("free"), 3, 1);
    // The clock buffer is no atom that the flow hides; its driver then stays as a clock driver of a kept atom.
    EXPECT_THAT(design.hidden_when_keeping({"kept"}), ElementsAre("free"));
}

TEST(EmptyPartitionKeepSet, AKeptRegisterKeepsItsFirstFanoutWhenNoneIsKept)
{
    KEEP_SET_DESIGN design;
    CDB_ATOM_NODE* reg = design.place(design.atoms.ff("reg"), 1, 1);
    design.place(design.atoms.lut("first", {design.atoms.out(reg)}), 2, 1);
    design.place(design.atoms.lut("second", {design.atoms.out(reg)}), 3, 1);
    design.place(design.atoms.ff("lonely"), 4, 1);
    EXPECT_THAT(design.hidden_when_keeping({"reg", "lonely"}), ElementsAre("second"));
}

// A LAB where the previous compile placed an atom that this netlist does not have was shared with another
// partition: all of its logic stays.
TEST(EmptyPartitionKeepSet, ALabThatTheLastCompileSharedStaysWhole)
{
    KEEP_SET_DESIGN design;
    design.place(design.atoms.lut("a"), 1, 1);
    design.place(design.atoms.lut("b"), 1, 1);
    design.place(design.atoms.lut("c"), 2, 1);
    const DEV_GLOBAL_ID shared_lab = design.device.place().get_blocks_at_coordinate(DEV_ELEMENT_LCELL_COMB, 1, 1).at(3);
    EXPECT_THAT(design.hidden_when_keeping({}, {{shared_lab, "gone"}}), UnorderedElementsAre("a", "b", "c"));
    cfg_set_value("zic_empty_expand_partial_labs", "on");
    EXPECT_THAT(design.hidden_when_keeping({}, {{shared_lab, "gone"}}), ElementsAre("c"));
    cfg_set_value("zic_empty_expand_partial_labs", "");
}

// Where the LABs need their block configurations, an atom without one stays, and so does its LAB.
TEST(EmptyPartitionKeepSet, WithoutBlockConfigurationsTheLabsOfFamiliesThatNeedThemStay)
{
    KEEP_SET_DESIGN design;
    design.place(design.atoms.lut("a"), 1, 1);
    design.place(design.atoms.lut("b"), 2, 1);
    design.place(design.atoms.lut("c"), 2, 1);
    EXPECT_THAT(design.hidden_when_keeping({"a"}), UnorderedElementsAre("b", "c"));
    design.device.set_traits({DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT});
    EXPECT_THAT(design.hidden_when_keeping({"a"}), ElementsAre());
}

// A pad stays with every atom of its I/O element: all pads, or, without the switch, those of kept I/O atoms.
TEST(EmptyPartitionKeepSet, AnIoElementStaysWhole)
{
    struct CASE {
        bool keep_pins;
        bool keep_buffer;
        bool hidden;
    };
    for (const CASE& c : {CASE{true, false, false}, CASE{false, false, true}, CASE{false, true, false}}) {
        KEEP_SET_DESIGN design;
        const TEST_PIN pin = design.atoms.input_pin("in");
        const TEST_IO io = design.device.add_io(0, 1);
        design.atoms.place(pin.pad, io.pad);
        design.atoms.place(pin.input_buffer, io.input_buffer);
        design.place(design.atoms.lut("x", {pin.signal}), 1, 1);
        cfg_set_value("zic_empty_keep_pins", c.keep_pins ? "on" : "off");
        std::set<std::string> visible = {"x"};
        if (c.keep_buffer)
            visible.insert(pin.input_buffer->get_string_hpath());
        const std::set<std::string> hidden = design.hidden_when_keeping(visible);
        cfg_set_value("zic_empty_keep_pins", "");
        const std::set<std::string> element = {pin.pad->get_string_hpath(), pin.input_buffer->get_string_hpath()};
        EXPECT_EQ(hidden, c.hidden ? element : std::set<std::string>{}) << c.keep_pins << c.keep_buffer;
    }
}
