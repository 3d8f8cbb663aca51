/*
 * Checks the handling of reconfigurable partitions: how partitions, revisions and clocks are
 * classified, which broken rules the legality check reports, how stored routing is reserved, and
 * how power tiles are divided among regions. A design starts from settings text, and its
 * partitions are activated before their classification is tested. The two utilities are
 * process-wide, so fixtures or tests destroy them, the tile utility before the other. In the tile
 * tests, uses and wishes are gathered first, and a commit then hands the resulting sets to the
 * scribe.
 */
#include "db/ztk/ztk_msgs.h"
#include "db/ztk/ztk_pr_hslp_utility.h"
#include "db/ztk/ztk_pr_utility.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

namespace {

// "slot" lies in a reconfigurable region and "flex" allows several personas; "plain" is static.
constexpr const char* k_reconfigurable_design = "[partition plain]\nPARTITION_INSTANCE plain\n"
                                                "[partition slot]\nPARTITION_INSTANCE slot\n"
                                                "PARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n"
                                                "[partition flex]\nPARTITION_INSTANCE flex\n"
                                                "PARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n"
                                                "[region r]\nXR_RECONFIGURABLE\nXR_MEMBER slot\n";

// Joins a design of the three partitions above to the process-wide utility. A test passes further
// settings, such as personas to import, as text that is appended to the common part.
struct PR_DESIGN : FITTED_DESIGN {
    explicit PR_DESIGN(const std::string& more_settings = "") : FITTED_DESIGN(k_reconfigurable_design + more_settings)
    {}

    // The first call activates the partitions, so tests add their atoms before it. Later calls
    // find the partitions set and skip that step.
    ZTK_PR_UTILITY* utility()
    {
        if (!partitions)
            activate_partitions();
        return ZTK_PR_UTILITY::get_instance(true);
    }

    // This body runs before the base class is torn down, so the utility goes while the design
    // still exists.
    ~PR_DESIGN() { ZTK_PR_UTILITY::destroy(); }
};

} // namespace

TEST(Reconfiguration, KeepsOnlyTheClocksThatReachAReconfigurablePartition)
{
    // Unlike the shared design, this one allows no multiple personas. Membership in the region
    // alone makes "slot" reconfigurable.
    FITTED_DESIGN design("[partition plain]\nPARTITION_INSTANCE plain\n[partition slot]\nPARTITION_INSTANCE slot\n"
                         "[region r]\nXR_RECONFIGURABLE\nXR_MEMBER slot");
    CDB_ATOM_OTERM* kept = design.atoms.out(design.atoms.clock_buffer("kept", nullptr));
    CDB_ATOM_OTERM* other = design.atoms.out(design.atoms.clock_buffer("other", nullptr));
    design.atoms.ff("slot|q", nullptr, kept);
    design.atoms.ff("plain|q", nullptr, other);
    // The clock already feeds a register in "slot", but without active partitions nothing ties
    // that register to a region.
    EXPECT_FALSE(ZTK_PR_UTILITY::get_instance()->pr_keeps_clock_output(kept));

    design.activate_partitions();
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(ZTK_PR_UTILITY::get_instance(true)->pr_keeps_clock_output(kept));
    EXPECT_FALSE(ZTK_PR_UTILITY::get_instance()->pr_keeps_clock_output(other));
    // Both queries after the activation together give exactly one warning.
    EXPECT_THAT(messages.numbers(), testing::ElementsAre(WZTK_PR_TLR_NO_PARTITION.number()));
    // This design is a plain FITTED_DESIGN without the destructor of PR_DESIGN, so the test has to
    // destroy the utility itself.
    ZTK_PR_UTILITY::destroy();
}

TEST(Reconfiguration, ARevisionIsAPersonaRevisionOnlyWhenItImportsTheStaticLogicAndEveryCvpPersona)
{
    // Each row adds one persona to the row before. Top alone is not enough; Top with "flex", the
    // one CVP partition, makes a persona revision. The persona of "slot" is not needed for that,
    // but it makes the revision an aggregate one, with all PR partitions taken from personas.
    const struct {
        const char* settings;
        bool is_persona_revision, all_pr_from_personas, is_aggregate;
    } cases[] = {
        {"", false, false, false},
        {"[partition Top]\nPARTITION_INPUT_PERSONA = top.persona\n", false, false, false},
        {"[partition Top]\nPARTITION_INPUT_PERSONA = top.persona\n"
         "[partition flex]\nPARTITION_INPUT_PERSONA = flex.persona\n",
         true, false, false},
        {"[partition Top]\nPARTITION_INPUT_PERSONA = top.persona\n"
         "[partition flex]\nPARTITION_INPUT_PERSONA = flex.persona\n"
         "[partition slot]\nPARTITION_INPUT_PERSONA = slot.persona\n",
         true, true, true},
    };
    for (const auto& c : cases) {
        // Each case needs its own design, since the settings are given at construction. Its
        // destructor removes the utility before the next case starts.
        PR_DESIGN design(c.settings);
        const ZTK_PR_UTILITY* utility = design.utility();
        const int plain = design.partitions->get_partition_id("plain");
        const int slot = design.partitions->get_partition_id("slot");
        const int flex = design.partitions->get_partition_id("flex");
        // Both "slot" and "flex" allow several personas. Lying in a region makes "slot" a PR
        // partition and keeps it from counting as CVP, while "flex", outside any region, is CVP.
        EXPECT_TRUE(utility->is_pr_partition(slot) && !utility->is_cvp_partition(slot)) << "in a region: PR only";
        EXPECT_TRUE(utility->is_cvp_partition(flex) && !utility->is_pr_or_cvp_partition(plain));
        EXPECT_EQ(utility->is_persona_revision(), c.is_persona_revision) << c.settings;
        EXPECT_EQ(utility->is_base_revision(), !c.is_persona_revision) << c.settings;
        EXPECT_EQ(utility->all_pr_partitions_from_personas(), c.all_pr_from_personas) << c.settings;
        EXPECT_EQ(utility->is_aggregate_revision(), c.is_aggregate) << c.settings;
        EXPECT_EQ(utility->use_global_signal_routing_constraints(), !c.is_persona_revision) << c.settings;
    }
}

TEST(Reconfiguration, OnlyCoreLogicMayBeReconfigured)
{
    FITTED_DESIGN design;
    // The query takes just an atom, so no partitions have to be activated for this test.
    const ZTK_PR_UTILITY* utility = ZTK_PR_UTILITY::get_instance(true);
    // Makes registers that differ only in name and mode, so the different answers in the table
    // come from the mode: the LAB and unpacked modes pass, and the MEMLAB mode does not.
    const auto modal_ff = [&](const char* name, DEV_PHYS_IMPL_ENUM mode) {
        CDB_ATOM_NODE* ff = design.atoms.ff(name);
        ff->set_mode(mode);
        return ff;
    };
    const struct {
        CDB_ATOM_NODE* atom;
        bool allowed;
    } cases[] = {
        {design.atoms.lut("lut"), true},
        {design.atoms.ram("ram", 4, 8), true},
        {design.atoms.multiplier("mult"), true},
        {modal_ff("lab_ff", DEV_PHYS_IMPL_LAB_FF), true},
        {modal_ff("any_ff", DEV_PHYS_IMPL_UNPACKED_FF), true},
        {modal_ff("memlab_ff", DEV_PHYS_IMPL_MEMLAB), false},
        {design.atoms.input_pin("pin").input_buffer, false},
        {design.atoms.clock_buffer("clock", nullptr), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utility->is_node_allowed_in_pr_partition(c.atom), c.allowed) << c.atom->get_string_hpath();
    ZTK_PR_UTILITY::destroy();
}

TEST(Reconfiguration, TheLegalityCheckReportsEveryBrokenRule)
{
    // Importing Top and "flex" makes this a persona revision, which brings in the rule about the
    // base revision. The partition "inner" lies below "slot" and breaks the rule against children.
    PR_DESIGN design("[partition inner]\nPARTITION_INSTANCE slot|inner\n"
                     "[partition Top]\nPARTITION_INPUT_PERSONA = top.persona\n"
                     "[partition flex]\nPARTITION_INPUT_PERSONA = flex.persona\n");
    // The LUT and the RAM are allowed where they are. The pin in "slot" breaks a rule, while the
    // same kind of pin in "plain" does not, because that partition is static.
    design.atoms.lut("slot|lut");
    design.atoms.ram("flex|ram", 4, 8);
    design.atoms.input_pin("slot|pin");
    design.atoms.lut("slot|inner|lut");
    design.atoms.input_pin("plain|pin");
    ZTK_PR_UTILITY* utility = design.utility();
    ASSERT_TRUE(utility->is_persona_revision());

    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(utility->check_pr_legality(design.compile.netlist()));
    // The order is part of the check: first the periphery nodes, then the child partition, then
    // the missing assignment. The check goes on after the first error, so one run reports all
    // three.
    EXPECT_THAT(messages.numbers(),
                testing::ElementsAre(EZTK_PR_NODE_DISALLOWED_TOP.number(), EZTK_PR_CHILDREN_DISALLOWED.number(),
                                     EZTK_PR_MISSING_BASE_REVISION_ASSIGNMENT.number()));
    // One error, with a sub-message for each atom of the pin in the reconfigurable partition.
    std::vector<std::string> nodes;
    for (const MSG_PTR& node : messages.find_all(EZTK_PR_NODE_DISALLOWED_TOP.number()).front()->get_sub_messages())
        nodes.push_back(node->get_text());
    EXPECT_THAT(nodes, testing::ElementsAre("Reconfigurable partition \"slot\" contains periphery node \"slot|pin\"",
                                            "Reconfigurable partition \"slot\" contains periphery node "
                                            "\"slot|pin~input\""));
    EXPECT_THAT(messages.text_of(EZTK_PR_CHILDREN_DISALLOWED.number()),
                testing::HasSubstr("\"slot\" with unsupported child partition \"inner\""));

    // The assignment mends the persona revision; a partition that the compiler made is refused, unless a switch
    // allows it.
    design.compile.assign(ACF_BASE_REVISION, "base");
    // The partition changed here is the static one, so the refusal is not limited to
    // reconfigurable partitions.
    design.partitions->edit_partition(design.partitions->get_partition_id("plain")).kind =
        static_cast<BPM_PARTITION_KIND>(2);
    messages.clear();
    EXPECT_FALSE(utility->check_pr_legality(design.compile.netlist()));
    EXPECT_THAT(messages.numbers(),
                testing::ElementsAre(EZTK_PR_NODE_DISALLOWED_TOP.number(), EZTK_PR_CHILDREN_DISALLOWED.number(),
                                     EZTK_PR_AUTO_PARTITION_DISALLOWED.number()));
    cfg_set_value("pr_ignore_auto_partitions", "on");
    messages.clear();
    // The check still fails with the switch on, because the pin and the child partition in "slot"
    // remain. Only the error about the compiler's partition must be gone.
    EXPECT_FALSE(utility->check_pr_legality(design.compile.netlist()));
    EXPECT_FALSE(messages.has(EZTK_PR_AUTO_PARTITION_DISALLOWED.number()));
}

TEST(Reconfiguration, BidirectionalPortsOfReconfigurablePartitionsAreRefused)
{
    PR_DESIGN design;
    design.atoms.lut("flex|driver");
    design.atoms.lut("plain|driver");
    ZTK_PR_UTILITY* utility = design.utility();
    // Both partitions get the same kind of port, but just one error is expected, and it names
    // "flex". The static "plain" may have such a port.
    for (const char* partition : {"flex", "plain"})
        design.partitions->create_virtual_port(design.partitions->get_partition_id(partition),
                                               BPM_BOUNDARY_PORT_TYPE_BIDIR,
                                               design.compile.name(std::string(partition) + "|io")->get_id());
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(utility->check_pr_legality(design.compile.netlist()));
    EXPECT_EQ(messages.count(EZTK_PR_BIDIR_PORT_NOT_SUPPORTED.number()), 1);
    EXPECT_THAT(messages.text_of(EZTK_PR_BIDIR_PORT_NOT_SUPPORTED.number()), testing::HasSubstr("\"flex\""));
    cfg_set_value("pr_allow_bidir_ports", "on");
    messages.clear();
    // The result is not tested here; what counts is that the switch silences this one error.
    utility->check_pr_legality(design.compile.netlist());
    EXPECT_FALSE(messages.has(EZTK_PR_BIDIR_PORT_NOT_SUPPORTED.number()));
}

TEST(Reconfiguration, ADesignWithoutReconfigurablePartitionsIsAlwaysLegal)
{
    FITTED_DESIGN design("[partition plain]\nPARTITION_INSTANCE plain\n");
    // This pin would be refused in a reconfigurable partition. Here no partition is
    // reconfigurable, so the check passes without a single message.
    design.atoms.input_pin("plain|pin");
    design.activate_partitions();
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(ZTK_PR_UTILITY::get_instance(true)->check_pr_legality(design.compile.netlist()));
    EXPECT_TRUE(messages.numbers().empty());
    ZTK_PR_UTILITY::destroy();
}

TEST(Reconfiguration, StoredConstraintsJoinTheProcessSetAndReserveTheirRouting)
{
    PR_DESIGN design;
    // The two wires have the positions that the route text below names, so each route line can
    // find a routing node on the device. That gives the two reserved nodes.
    design.device.add_wire({DEV_ELEMENT_ROW_WIRE, 1, 1, -1, 0});
    design.device.add_wire({DEV_ELEMENT_ROW_WIRE, 2, 1, -1, 0});
    design.atoms.lut("slot|source");
    ZTK_PR_UTILITY* utility = design.utility();
    std::string file;
    // The name is fetched before anything is stored. It serves below to show that the constraints
    // were saved under it.
    utility->get_auto_pr_constraints_file_name(&file);

    utility->store_pr_routing_constraints("");
    EXPECT_EQ(utility->get_reserved_rr_node_vec(), nullptr);
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr) << "an empty text changes nothing";

    const std::string text = "net \"slot|source\"\n  route ROW_WIRE X1 Y1 I0\n  route ROW_WIRE X2 Y1 I0\n"
                             "  dest *\nend\n";
    utility->store_pr_routing_constraints(text);
    ASSERT_NE(utility->get_reserved_rr_node_vec(), nullptr);
    EXPECT_EQ(utility->get_reserved_rr_node_vec()->size(), 2u);
    EXPECT_TRUE(RCF_DB_MANAGER::exists_pdb(file));
    RCF_INTERFACE_WRAPPER* active = rcf_drl_get_rcf_wrapper_ptr();
    ASSERT_NE(active, nullptr) << "without a set of its own, the process takes the new one";
    EXPECT_NE(active->get_signal_constraint("slot|source"), nullptr);

    // With a set of its own, the process keeps it and takes the new nets into it.
    RCF_INTERFACE_WRAPPER own;
    // Gives the process's own set a different net, so that taking in "slot|source" is a merge into
    // a set that already has content.
    RCF_INTERFACE_SIGNAL_CONSTRAINT other("other");
    other.add_destination(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::destination("x", "DATAA", -1), -1);
    own.add_signal_constraint(other);
    // The own set becomes the active one before the former set is deleted, so the process does not
    // point to a deleted set in between.
    rcf_drl_set_rcf_wrapper_ptr(&own);
    rcf_drl_rcf_wrapper_delete(active);
    utility->store_pr_routing_constraints(text);
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), &own);
    EXPECT_NE(own.get_signal_constraint("slot|source"), nullptr);
    // Storing the same text twice leaves two reserved nodes, not four: the second call does not
    // add to the first.
    EXPECT_EQ(utility->get_reserved_rr_node_vec()->size(), 2u);
    // The own set is a local object, so the process must let go of its address before the test
    // ends.
    rcf_drl_set_rcf_wrapper_ptr(nullptr);
}

TEST(ReconfigurationDeathTest, StepsOfTheEarlierInterfaceMustNotBeCalled)
{
    FITTED_DESIGN design;
    EXPECT_DEATH(ZTK_PR_UTILITY::get_instance()->is_boundary_logic_inserted(), "should not be called anymore");
    // The text breaks off after its first word, without a net name, routes or an end, so the
    // parser fails and the check on its result stops the process.
    EXPECT_DEATH(ZTK_PR_UTILITY::get_instance()->store_pr_routing_constraints("net"), "pr_parse_ok");
}

namespace {

// Tile t covers column t of the small device.
struct TILED_DESIGN : PR_DESIGN {
    static constexpr int k_num_tiles = 5;

    // The tiles and the number of tile settings are in place before the utilities are made,
    // because the tile utility checks that number when it is created for a persona revision. Two
    // regions, 1 and 2, are registered with the scribe; in the results, region 0 stands for the
    // static logic.
    explicit TILED_DESIGN(const std::string& more_settings = "") : PR_DESIGN(more_settings)
    {
        for (int x = 0; x < k_num_tiles; ++x)
            device.place().get_back_bias_region_info()->add_tile({x, 0, 1, 4});
        compile.chip()->get_pwr_tile_setting_info()->init_tiles(k_num_tiles);
        utility();
        scribe.set_num_regions(2);
        scribe.register_region_id(1);
        scribe.register_region_id(2);
    }
    // Runs before the destructor of PR_DESIGN, so the tile utility goes before the utility for the
    // partitions.
    ~TILED_DESIGN() { ZTK_PR_HSLP_UTILITY::destroy(); }

    // Commits what the tile utility has gathered so far and returns the tiles per region as the
    // scribe received them. This works only after the test has given that scribe to the tile
    // utility.
    std::map<MSF_REGION_ID, std::set<int>> committed()
    {
        ZTK_PR_HSLP_UTILITY::commit_data();
        return scribe.get_data().power_tiles;
    }

    MSF_SCRIBE_INTERFACE scribe;
};

} // namespace

TEST(PowerTiles, EachRegionGetsTheTilesItAloneWantsAndTheStaticLogicKeepsTheRest)
{
    TILED_DESIGN design;
    ZTK_PR_HSLP_UTILITY* tiles = ZTK_PR_HSLP_UTILITY::get_instance();
    tiles->set_scribe(&design.scribe);
    const int slot = design.partitions->get_partition_id("slot");
    // The static logic needs tile 3 at high speed and uses tile 4 at low power. Tile 3 must
    // therefore stay with it, whatever a region asks for.
    tiles->note_tile_used_by_partition(BPM_TOP_PARTITION, 3, CDB_PWR_TILE_SETTING_HIGH_SPEED);
    tiles->note_tile_used_by_partition(BPM_TOP_PARTITION, 4, CDB_PWR_TILE_SETTING_LOW_POWER);
    tiles->note_tile_used_by_partition(slot, 1, CDB_PWR_TILE_SETTING_HIGH_SPEED);

    // The first argument is the tile and the last one the region. Two wishes by one region for the
    // same tile count as one and cause no conflict.
    tiles->prefer_tile_for_region(1, 1, 1);
    tiles->prefer_tile_for_region(1, 2, 1); // the same region again
    tiles->prefer_tile_for_region(2, 1, 1);
    tiles->prefer_tile_for_region(2, 1, 2); // a conflict: the static logic takes it
    tiles->prefer_tile_for_region(3, 1, 2); // the static logic needs it
    tiles->prefer_tile_for_region(0, 1, 2); // tile 0 stands for none
    // Tile 1 goes to region 1, which alone wants it. Tile 2 is wanted by both regions and falls to
    // the static logic, which also keeps tile 3. Region 2 loses both its wishes but still gets an
    // entry, an empty one. Tile 4 is used at low power and is not listed.
    const std::map<MSF_REGION_ID, std::set<int>> expected = {{0, {2, 3}}, {1, {1}}, {2, {}}};
    EXPECT_EQ(design.committed(), expected);
    EXPECT_EQ(design.committed(), expected) << "a second commit gives the same";

    const ZTK_PR_HSLP_UTILITY::TILE_SET *contested, *low_power;
    tiles->get_tile_sets(&contested, &low_power);
    // Just tile 2 was wanted by two regions. Tile 3 was lost to the static logic, which does not
    // make it contested.
    EXPECT_THAT(*contested, testing::ElementsAre(2u));
    EXPECT_TRUE(low_power->empty());
}

TEST(PowerTiles, APersonaRevisionTakesTheStaticTilesFromThePartitionRecords)
{
    TILED_DESIGN design("[partition Top]\nPARTITION_INPUT_PERSONA = top.persona\n"
                        "[partition flex]\nPARTITION_INPUT_PERSONA = flex.persona\n");
    // In these records, true goes with a high-speed tile and false with a low-power one. Tile 3
    // thus ends up with region 0, while tile 4 of Top and tile 2 of "flex" start out as low-power
    // tiles of the static logic.
    design.partitions->edit_partition(BPM_TOP_PARTITION).tiles = {TILED_DESIGN::k_num_tiles, {{3, true}, {4, false}}};
    design.partitions->edit_partition(design.partitions->get_partition_id("flex")).tiles = {TILED_DESIGN::k_num_tiles,
                                                                                            {{2, false}}};
    // The persona of "slot" is not imported, so its record must not count as static logic. Tile 1
    // stays free for a region.
    design.partitions->edit_partition(design.partitions->get_partition_id("slot")).tiles = {TILED_DESIGN::k_num_tiles,
                                                                                            {{1, true}}};
    ZTK_PR_HSLP_UTILITY* tiles = ZTK_PR_HSLP_UTILITY::get_instance();
    tiles->set_scribe(&design.scribe);
    // If this use counted, the static logic would keep tile 1 and region 1 would not get it. In a
    // persona revision the records decide instead.
    tiles->note_tile_used_by_partition(BPM_TOP_PARTITION, 1, CDB_PWR_TILE_SETTING_HIGH_SPEED); // not fitted here
    tiles->prefer_tile_for_region(1, 1, 1);
    tiles->prefer_tile_for_region(4, 1, 1);
    // Region 1 gets tile 1 and also tile 4, which the static logic holds only at low power. Region
    // 2 asked for nothing and has no entry, unlike in the test above, where its lost wishes left
    // an empty one.
    const std::map<MSF_REGION_ID, std::set<int>> expected = {{0, {3}}, {1, {1, 4}}};
    EXPECT_EQ(design.committed(), expected);
    const ZTK_PR_HSLP_UTILITY::TILE_SET *contested, *low_power;
    tiles->get_tile_sets(&contested, &low_power);
    EXPECT_THAT(*low_power, testing::ElementsAre(2u)) << "a tile that a region wants is no longer the static logic's";
}

// The static persona records no tiles when its chip has no power-tile settings, as no fit records them then: the
// persona revision has none to take. On a chip with tiles a static persona without a record of them is a fault.
TEST(PowerTilesDeathTest, APersonaRevisionTakesNoTilesOnAChipWithoutThem)
{
    constexpr const char* k_personas = "[partition Top]\nPARTITION_INPUT_PERSONA = top.persona\n"
                                       "[partition flex]\nPARTITION_INPUT_PERSONA = flex.persona\n";
    {
        // A PR_DESIGN sets up no tiles on the chip, so the tile utility can be made although Top
        // has no record of tiles.
        PR_DESIGN design(k_personas);
        ASSERT_TRUE(design.utility()->is_persona_revision());
        const ZTK_PR_HSLP_UTILITY::TILE_SET *contested, *low_power;
        ZTK_PR_HSLP_UTILITY::get_instance()->get_tile_sets(&contested, &low_power);
        EXPECT_TRUE(low_power->empty());
        // Has to be called by hand, because only TILED_DESIGN destroys the tile utility in its
        // destructor.
        ZTK_PR_HSLP_UTILITY::destroy();
    }
    // The same personas on a chip with five tiles: now the missing record stops the process as
    // soon as the tile utility is made.
    TILED_DESIGN design(k_personas);
    EXPECT_DEATH(ZTK_PR_HSLP_UTILITY::get_instance(), "int_num_tiles > 0");
}

TEST(PowerTilesDeathTest, AFitWithReconfigurableRegionsMustAskForTiles)
{
    TILED_DESIGN design;
    ZTK_PR_HSLP_UTILITY::get_instance();
    // No region has asked for a tile, and with regions in the design the commit refuses to go on.
    // The switch set below lets the same empty commit pass.
    EXPECT_DEATH(ZTK_PR_HSLP_UTILITY::commit_data(), "fitcc_pr_disable_bitmask_creation");
    cfg_set_value("vpr_force_used_high_speed_low_power_tiles_to_high_speed", "on");
    ZTK_PR_HSLP_UTILITY::commit_data();
    ZTK_PR_HSLP_UTILITY::destroy();
    // A commit does not create the utility. Once it is destroyed, the call stops at the check for
    // an instance.
    EXPECT_DEATH(ZTK_PR_HSLP_UTILITY::commit_data(), "l_singleton_pr_hslp_util");
}

TEST(PowerTiles, WithoutReconfigurableRegionsNothingIsAssigned)
{
    FITTED_DESIGN design;
    ZTK_PR_UTILITY::get_instance(true);
    // The commit needs an existing instance, so one is made first even though there is nothing to
    // assign.
    ZTK_PR_HSLP_UTILITY::get_instance();
    // With no reconfigurable region, an empty commit passes without the switch that the test above
    // needs.
    ZTK_PR_HSLP_UTILITY::commit_data(); // without a scribe too
    ZTK_PR_HSLP_UTILITY::destroy();
    ZTK_PR_UTILITY::destroy();
}

TEST(Reconfiguration, AReconfigurablePartitionOfSeveralHierarchiesIsRefused)
{
    // The partition "slot" has two instances, "slot" and "spare", and the test puts a LUT below
    // each of them.
    FITTED_DESIGN design("[partition slot]\nPARTITION_INSTANCE slot\nPARTITION_INSTANCE spare\n"
                         "PARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n[region r]\nXR_RECONFIGURABLE\nXR_MEMBER slot\n");
    design.atoms.lut("slot|a");
    design.atoms.lut("spare|a");
    design.activate_partitions();
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(ZTK_PR_UTILITY::get_instance(true)->check_pr_legality(design.compile.netlist()));
    // LUTs are allowed in such a partition, so the second hierarchy is the one rule broken and
    // gives the only message.
    EXPECT_THAT(messages.numbers(), testing::ElementsAre(EZTK_PR_MULTI_HIERARCHY_PARTITION_NOT_ALLOWED.number()));
    ZTK_PR_UTILITY::destroy();
}
