#include "db/ztk/ztk_postfit_compare.h"
#include "db_ztk/fitted_design.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "support/report/report_support.h"

using testing::ElementsAre;

namespace {

constexpr const char* k_section = "Fitter Incremental Compilation Section";
constexpr const char* k_table = "Incremental Compilation Preservation Failures";

// "core" kept its post-fit netlist; the netlist that the fit started from is stored as it stands when `store` is
// called, and the test then changes the fitted one.
struct PRESERVED_FIT : FITTED_DESIGN {
    PRESERVED_FIT() : FITTED_DESIGN("[partition core]\nPARTITION_INSTANCE core")
    {
        source = design_output(atoms.lut("core|source"));
        table = atoms.lut("core|table", {source});
        reg = atoms.ff("core|reg", atoms.out(table));
        free_source = atoms.out(atoms.lut("free"));
        activate_partitions();
        partitions->edit_partition(1).source = BPM_PARTITION_SOURCE_POST_FIT;
    }

    CDB_ATOM_OTERM* design_output(CDB_ATOM_NODE* atom) const { return atoms.out(atom); }

    void store() const
    {
        compile.cap()->write_pdb(dbm_get_segment_file(TEST_COMPILE::REVISION, DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY));
        CDB_CMP_ENTRY::get_db_entries(compile.cap())
            ->save(dbm_get_segment_file(TEST_COMPILE::REVISION, DBM_TYPE_MAP, DBM_SEGMENT::NETLIST));
    }

    bool compare()
    {
        ZTK_POSTFIT_COMPARE_UTIL utility(compile.facade(), partitions, compile.netlist());
        return utility.compare_postfit_netlist_to_disk();
    }

    void rewire(CDB_ATOM_OTERM* new_source) const
    {
        CDB_ATOM_ITERM* data = reg->get_input_term_by_type(DB_DATA_IN);
        data->disconnect_from_source();
        data->insert_fanin(new_source);
    }
    void preserve_routing() const { partitions->edit_partition(1).level = BPM_PRESERVE_ROUTING; }
    TEXT_ROWS failures() const { return data_rows_of(find_panel(compile.report_folder(), k_table)); }

    CDB_ATOM_OTERM* source = nullptr;
    CDB_ATOM_NODE* table = nullptr;
    CDB_ATOM_NODE* reg = nullptr;
    CDB_ATOM_OTERM* free_source = nullptr;
};

} // namespace

// It owns the previous compile's databases, which a copy would delete twice.
static_assert(!std::is_copy_constructible_v<ZTK_POSTFIT_COMPARE_UTIL>);
static_assert(!std::is_copy_assignable_v<ZTK_POSTFIT_COMPARE_UTIL>);

TEST(PostFitComparison, AnUnchangedNetlistHasNoFailures)
{
    PRESERVED_FIT fit;
    fit.preserve_routing();
    fit.store();
    EXPECT_TRUE(fit.compare());
    EXPECT_EQ(find_panel(fit.compile.report_folder(), k_table), nullptr);
}

TEST(PostFitComparison, AChangedParameterIsAFailureOfItsAtom)
{
    PRESERVED_FIT fit;
    fit.store();
    fit.reg->set(CGA_BOOL_POWER_UP_HIGH, true);
    EXPECT_FALSE(fit.compare());
    EXPECT_NE(rdb_get_folder_by_name(fit.compile.report_folder(), k_section, false), nullptr);
    EXPECT_THAT(fit.failures(), ElementsAre(TEXT_ROW{"core|reg", "Atom parameters changed"}));
}

TEST(PostFitComparison, WhatFollowsTheRoutingCountsOnlyWhereTheRoutingIsPreserved)
{
    PRESERVED_FIT fit;
    fit.store();
    fit.table->set(CGA_LUTMASK_SUM, CDB_LUTMASK(4, 0x1234));
    fit.rewire(fit.free_source);
    EXPECT_TRUE(fit.compare());

    fit.preserve_routing();
    EXPECT_FALSE(fit.compare());
    EXPECT_THAT(fit.failures(), ElementsAre(TEXT_ROW{"core|table", "Atom parameters changed"}));
}

TEST(PostFitComparison, AConnectionFromAnotherPreservedAtomIsAFailure)
{
    PRESERVED_FIT fit;
    fit.preserve_routing();
    fit.store();
    // Both a parameter and a connection: the atom is listed once, for its parameters.
    fit.rewire(fit.source);
    fit.table->set(CGA_LUTMASK_SUM, CDB_LUTMASK(4, 0x1234));
    fit.atoms.connect(fit.source, fit.table, DB_DATA_B);
    EXPECT_FALSE(fit.compare());
    EXPECT_THAT(fit.failures(), ElementsAre(TEXT_ROW{"core|reg", "Atom connection changed"},
                                            TEXT_ROW{"core|table", "Atom parameters changed"}));
    // A second run merges its rows into the table.
    EXPECT_FALSE(fit.compare());
    EXPECT_EQ(fit.failures().size(), 4u);
}

TEST(PostFitComparison, TheLogicAnalyserIsNotComparedAndAMissingAtomFailsWithoutARow)
{
    PRESERVED_FIT fit;
    fit.partitions->edit_partition(0).source = BPM_PARTITION_SOURCE_POST_FIT;
    fit.store();
    fit.atoms.lut("sld_hub:auto_hub|probe");
    EXPECT_TRUE(fit.compare());
    // Only the start of the name counts.
    fit.atoms.lut("core|sld_hub:auto_hub");
    EXPECT_FALSE(fit.compare());
    EXPECT_EQ(find_panel(fit.compile.report_folder(), k_table), nullptr);
}

TEST(PostFitComparison, WithoutTheStoredNetlistEveryPreservedAtomIsMissing)
{
    PRESERVED_FIT fit;
    EXPECT_FALSE(fit.compare());
    EXPECT_EQ(find_panel(fit.compile.report_folder(), k_table), nullptr);
}
