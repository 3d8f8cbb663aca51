/*
 * Runs two compiles on one netlist and checks what the second may take over from the first.
 * run_previous_compile() plays the first: it has the pre-fit files written, places the atoms,
 * saves the fit and clears the locations. A test then calls start() for a fresh environment and
 * identify_pre_fitter_constraints_for_potential_reuse(), after which the manager has data to
 * answer from. Later steps, such as routing constraints, LUT-RAM candidates and the preservation
 * report, build on that data.
 */
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/lut_ram/fitcc_lut_ram_utility.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/fitter/test_fitter.h"
#include "support/netlist/test_netlist.h"
#include "support/project/test_project.h"
#include "support/report/report_support.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace {

// Two compiles of one design with incremental reuse of the partition "core": a pad, and cones of logic that give the
// difference something to compare. The first compile leaves its pre-fit netlist and its fit for the second.
class ReusedPlacement : public testing::Test {
protected:
    ReusedPlacement() : fit(TEST_FITTER::WITH_FABRIC, DEV_FAMILY_GALTOR)
    {
        fit.device.family_record().has_new_ddb_support = true;
        for (const ACF_ASSIGNMENT& assignment :
             parse_test_settings("INCREMENTAL_REUSE = ON\n[partition core]\nPARTITION_INSTANCE core\n")
                 .get_assignments())
            fit.compile.assign(assignment);
        // The builder is local, but the atoms belong to the compile's netlist, so pad and lut stay
        // valid for both compiles.
        TEST_NETLIST design(fit.compile.cap());
        CDB_ATOM_OTERM* a = design.out(design.ff("core|a"));
        CDB_ATOM_OTERM* b = design.out(design.ff("core|b"));
        // Each of the four LUTs combines a and b and feeds a register of its own.
        for (int i = 0; i < 4; ++i)
            design.ff("core|q" + std::to_string(i), design.out(design.lut("core|sum" + std::to_string(i), {a, b})));
        pad = design.add(CDB_ATOM_IO_PAD_ENUM, "core|pad");
        lut = design.find("core|sum0");
    }
    ~ReusedPlacement() override
    {
        // The fitter is a member and would be destroyed only after this body, so it is stopped by
        // hand before the partition manager is deleted.
        fit.stop();
        bpm_drl_boundary_port_manager_delete(partitions);
    }

    // Restarts the fitter with a new partition manager in which "core" is marked as reused. The
    // old fitter is stopped before its manager goes, and the mark is set before the new one
    // starts. The reuse manager comes from the new environment, so take it afresh from each call.
    FITCC_CONSTRAINT_REUSE_MANAGER* start()
    {
        fit.stop();
        bpm_drl_boundary_port_manager_delete(partitions);
        partitions = bpm_drl_boundary_port_manager_factory(fit.compile.facade());
        partitions->initialize();
        partitions->edit_partition(partitions->get_partition_id("core")).is_reused = true;
        fit.start();
        return fit.env()->get_constraint_reuse_manager();
    }

    // The first compile, whose fit places every atom; answers where.
    std::map<const CDB_ATOM_NODE*, DEV_GLOBAL_ID> run_previous_compile()
    {
        start()->identify_pre_fitter_constraints_for_potential_reuse();
        // Turns the files written by the first compile into those that the next one reads as the
        // old state. rename() throws when a file is missing, so a first compile that wrote nothing
        // fails here and not later.
        for (const auto& [from, to] : {std::pair{"tprefit", "oprefit"}, std::pair{"tpnames", "opnames"}})
            std::filesystem::rename(gen_generate_pdb_filename(TEST_COMPILE::REVISION, from),
                                    gen_generate_pdb_filename(TEST_COMPILE::REVISION, to));
        std::map<const CDB_ATOM_NODE*, DEV_GLOBAL_ID> sites;
        // The sites are keyed by atom pointer, which works because both compiles use the same
        // netlist.
        for (CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes()) {
            place(atom);
            sites[atom] = atom->get_location_index();
        }
        EXPECT_TRUE(fit.compile.facade()->save_cap_instance(CMP_STAGE_PREVIOUS_FIT));
        // The fit was saved with the locations in place. They are cleared now so that the second
        // compile starts unplaced and its sites can come only from the saved fit.
        for (CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes())
            atom->clear_location();
        // The blocks are free again too.
        m_used.clear();
        return sites;
    }

    // Takes the first free block of the atom's default element, going up each column before moving
    // to the next x. If no block is free, the atom stays unplaced.
    void place(CDB_ATOM_NODE* atom)
    {
        const DEV_ELEMENT_ENUM element = atom->get_default_dev_element();
        for (int x = 0; x < fit.device.place().get_nx() && !atom->is_placed(); ++x)
            for (int y = 0; y < fit.device.place().get_ny() && !atom->is_placed(); ++y) {
                const auto blocks = fit.device.place().get_blocks_at_coordinate(element, x, y);
                // Counts the blocks taken in this cell and starts at 0 for a new key. With two
                // blocks in a cell, the first two atoms get blocks 0 and 1, and the third moves on
                // to another cell.
                int& used = m_used[{element, x, y}];
                if (used < static_cast<int>(blocks.size()))
                    atom->set_location(element, blocks[used++]);
            }
    }

    TEST_FITTER fit;
    BPM_BOUNDARY_PORT_MANAGER* partitions = nullptr;
    CDB_ATOM_NODE* pad = nullptr;
    CDB_ATOM_NODE* lut = nullptr;

private:
    std::map<std::tuple<DEV_ELEMENT_ENUM, int, int>, int> m_used;
};

TEST_F(ReusedPlacement, PeripheralAtomsKeepTheirSitesAndARetryReusesNothing)
{
    const auto previous = run_previous_compile();
    FITCC_CONSTRAINT_REUSE_MANAGER* reuse = start();
    ASSERT_TRUE(reuse->is_incremental_reuse_enabled());
    reuse->identify_pre_fitter_constraints_for_potential_reuse();
    ASSERT_TRUE(reuse->has_constraint_reuse_data());

    // Both atoms have a site to reuse, but only the pad's has been turned into a constraint, as
    // the checks that follow show.
    EXPECT_EQ(reuse->get_reusable_location_of_node(pad), previous.at(pad));
    EXPECT_EQ(reuse->get_reusable_location_of_node(lut), previous.at(lut));
    const FMAIN_LOCATION_CONSTRAINT& pad_constraint = fit.design()->get_atom_location_constraint(pad->get_id());
    EXPECT_TRUE(pad_constraint.get_source().is_source(CONSTRAINT_SOURCE_PREVIOUS_FIT));
    EXPECT_TRUE(pad_constraint.get_locked_constraint().is_specified_exactly());
    // The core's logic is not peripheral: its sites are left to the family.
    EXPECT_FALSE(fit.design()->get_atom_location_constraint(lut->get_id()).has_constraint());

    // A further fitting attempt drops the reuse: the same call now leaves no data and no sites,
    // though the incremental pre-fitter stays supported.
    fit.env()->increment_num_fitting_attempts();
    reuse->identify_pre_fitter_constraints_for_potential_reuse();
    EXPECT_FALSE(reuse->has_constraint_reuse_data());
    EXPECT_TRUE(reuse->supports_incremental_prefitter());
    EXPECT_EQ(reuse->get_reusable_location_of_node(pad), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(reuse->get_reusable_location_of_node(lut), DEV_ILLEGAL_GLOBAL_ID);
}

TEST_F(ReusedPlacement, AnInvalidatedAtomLosesItsSiteAndItsBlock)
{
    run_previous_compile();
    FITCC_CONSTRAINT_REUSE_MANAGER* reuse = start();
    reuse->identify_pre_fitter_constraints_for_potential_reuse();
    ASSERT_TRUE(reuse->has_constraint_reuse_data());
    // Looks for another atom whose site has the same top-level parent as the LUT's, that is, one
    // in the same block. place() fills a cell before it goes on, so such an atom is expected.
    const CDB_ATOM_NODE* neighbour = nullptr;
    const unsigned lut_site = reuse->get_reusable_location_of_node(lut);
    for (const CDB_ATOM_NODE* atom : fit.compile.netlist()->nodes()) {
        const unsigned site = reuse->get_reusable_location_of_node(atom);
        if (atom != lut && site != DEV_ILLEGAL_GLOBAL_ID &&
            fit.device.place().get_hierarchy_info()->get_top_level_parent(site) ==
                fit.device.place().get_hierarchy_info()->get_top_level_parent(lut_site))
            neighbour = atom;
    }
    // Without a neighbour the checks below would show nothing about the block.
    ASSERT_TRUE(neighbour);

    // This affects the LUT alone at first. The neighbour loses its site only when
    // remove_invalid_lab_constraints() extends the loss to the whole block, and the pad, which is
    // elsewhere, keeps its own.
    reuse->invalidate_reusable_location_of_node(lut);
    EXPECT_EQ(reuse->get_reusable_location_of_node(lut), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_NE(reuse->get_reusable_location_of_node(neighbour), DEV_ILLEGAL_GLOBAL_ID);
    reuse->remove_invalid_lab_constraints();
    EXPECT_EQ(reuse->get_reusable_location_of_node(neighbour), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_NE(reuse->get_reusable_location_of_node(pad), DEV_ILLEGAL_GLOBAL_ID);
}

TEST_F(ReusedPlacement, AFirstCompileHasNothingToReuse)
{
    // No earlier compile has left files, so the manager finds no data. Its queries must still
    // answer, with an illegal id, -1 or false.
    FITCC_CONSTRAINT_REUSE_MANAGER* reuse = start();
    reuse->identify_pre_fitter_constraints_for_potential_reuse();
    EXPECT_TRUE(reuse->supports_incremental_prefitter());
    EXPECT_FALSE(reuse->has_constraint_reuse_data());
    EXPECT_EQ(reuse->get_reusable_location_of_node(pad), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(reuse->get_ram_port_usage_of_node(pad), -1);
    GEN_STRING_MAP<unsigned> gids;
    EXPECT_FALSE(reuse->load_gids_from_previous_compilation(&gids));
    EXPECT_FALSE(reuse->is_a_created_wirelut(lut) || reuse->is_a_created_intra_ale_duplicate(lut) ||
                 reuse->is_atom_pre_lut_rotated(lut));
}

TEST_F(ReusedPlacement, TheRoutingConstraintsOfThePreviousCompileAreReadOnce)
{
    run_previous_compile();
    std::string name = gen_generate_pdb_filename(TEST_COMPILE::REVISION, DBM_TYPE_FITTER_POST_FIT_COMPARISON);
    // The debug text and save_pdb() both use the name without its last four characters.
    name.resize(name.size() - 4);
    FITCC_CONSTRAINT_REUSE_MANAGER* reuse = start();
    reuse->identify_pre_fitter_constraints_for_potential_reuse();
    ASSERT_TRUE(reuse->has_constraint_reuse_data());
    {
        // The inner scope ends this capture before the next one begins. With no file yet, the call
        // reports the error and leaves no wrapper behind.
        CAPTURED_DEBUG debug;
        reuse->add_routing_constraints();
        EXPECT_TRUE(debug.has("ERROR reading " + name + "!"));
        EXPECT_FALSE(rcf_drl_get_rcf_wrapper_ptr());
    }
    // Saves a wrapper without constraints as the file of the previous compile. It is deleted again
    // before the second try, so that the last check sees only what add_routing_constraints()
    // leaves.
    RCF_INTERFACE_WRAPPER* saved = rcf_drl_rcf_wrapper_factory();
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(name, saved));
    rcf_drl_rcf_wrapper_delete(saved);
    CAPTURED_DEBUG debug;
    reuse->add_routing_constraints();
    EXPECT_TRUE(debug.has("Previous incr reuse RCF has 0 constraints."));
    EXPECT_TRUE(debug.has("Previous incr reuse RCF has 0 constraint(s) after filtering"));
    // An empty set of constraints does not stay as the process's own.
    EXPECT_FALSE(rcf_drl_get_rcf_wrapper_ptr());
}

TEST_F(ReusedPlacement, TheSinksOfAnAtomAreToldApart)
{
    run_previous_compile();
    FITCC_CONSTRAINT_REUSE_MANAGER* reuse = start();
    // Each flag starts at the opposite of its final expected value, so a call that writes nothing
    // cannot pass the later checks.
    bool other = false, duplicate = true, dedicated = true;
    reuse->get_intra_ale_duplicate_info(lut, &other, &duplicate, &dedicated);
    EXPECT_FALSE(other); // left as they are without a difference
    reuse->identify_pre_fitter_constraints_for_potential_reuse();
    ASSERT_TRUE(reuse->has_constraint_reuse_data());
    reuse->get_intra_ale_duplicate_info(lut, &other, &duplicate, &dedicated);
    EXPECT_TRUE(other);
    EXPECT_FALSE(duplicate || dedicated);
    std::vector<int> ids;
    // The three outputs that are not wanted may be null. An atom with no inputs to transfer gives
    // 0 and leaves the list empty.
    EXPECT_EQ(reuse->get_intra_ale_iterms_to_transfer(lut, nullptr, nullptr, nullptr, &ids), 0);
    EXPECT_TRUE(ids.empty());
    // Rebuilding the fitter's own atoms needs the family's netlist adjustment.
    EXPECT_INTERNAL_ERROR(reuse->add_fitter_created_nodes(), "FITCC", "netlist_adjust_iface != NULL");
}

TEST_F(ReusedPlacement, ThePlacementStepsBeginWithTheLutRamCandidates)
{
    run_previous_compile();
    FITCC_CONSTRAINT_REUSE_MANAGER* reuse = start();
    reuse->identify_pre_fitter_constraints_for_potential_reuse();
    ASSERT_TRUE(reuse->has_constraint_reuse_data());
    ASSERT_TRUE(reuse->finds_lutram_candidates());
    // The candidates are converted through the family's LUT-RAM utility, which must exist.
    EXPECT_INTERNAL_ERROR(reuse->identify_placement_constraints_for_potential_reuse(), "FITCC", "lut_ram_util != NULL");

    // Created by the test because the step above stopped without it, and destroyed again right
    // after the step, so that it does not remain for other tests.
    FITCC_LUT_RAM_UTILITY::create_utility(0);
    CAPTURED_DEBUG debug;
    reuse->identify_placement_constraints_for_potential_reuse();
    FITCC_LUT_RAM_UTILITY::destroy_utility();
    // Finds the first debug line that contains the text, or end() if there is none.
    const auto position = [&debug](const std::string& text) {
        return std::ranges::find_if(debug.lines(),
                                    [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // An assertion, because the comparison of positions needs a line that was really found. The
    // earlier line has the smaller iterator.
    ASSERT_NE(position("Found 0 LUTRAM conversion candidates"), debug.lines().end());
    EXPECT_LT(position("Found 0 LUTRAM conversion candidates"), position("Added 0 constraints to the reusable"));
}

TEST_F(ReusedPlacement, ThePreservedAtomsAreCountedForEveryInstanceAboveThem)
{
    run_previous_compile();
    FITCC_CONSTRAINT_REUSE_MANAGER* reuse = start();
    reuse->identify_pre_fitter_constraints_for_potential_reuse();
    ASSERT_TRUE(reuse->has_constraint_reuse_data());
    // Takes exactly one atom out of the preserved ones, which is the difference that the rows must
    // show.
    reuse->invalidate_constraint_reuse_data(lut);
    // The report has to exist before the statistics are stored in it, and be flushed before the
    // panel is read back.
    ZTK_ZIC_RPT::create_zic_report(fit.compile.facade());
    reuse->cache_preserved_stats();
    ZTK_ZIC_RPT::flush_zic_report();

    const int num_atoms = fit.compile.netlist()->size();
    const TEXT_ROWS rows =
        data_rows_of(find_panel(fit.compile.report_folder(), "Incremental Compilation Netlist Preservation"));
    // The root and "core", in the order of their paths; no atom's own name.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_LT(rows[0][0], rows[1][0]);
    for (const TEXT_ROW& row : rows) {
        // All atoms lie in "core", so the root and "core" have the same counts. With 11 atoms,
        // both rows would read 11 in total and 10 preserved.
        EXPECT_EQ(row[1], std::to_string(num_atoms));
        EXPECT_EQ(row[2], std::to_string(num_atoms - 1));
    }
}

} // namespace
