#include "db/ztk/ztk_db_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/ztl_md5.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"

#include <sstream>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// Partitions "a" and "b", and "c" with "d" as one partition of two hierarchies; options, file dependencies and digests
// on several of them.
struct NAMED_DESIGN {
    NAMED_DESIGN()
    {
        for (const char* path : {"a|x", "a|y", "b|z", "c|w", "d|v"})
            compile.name(path);
        compile.assign(ACF_PRESERVE_REGISTER, "ON", "a|x");
        compile.assign(ACF_PRESERVE_REGISTER, "ON", "b|z");
        HDB_SOURCE_FILE* a_file = cap()->create_source_file("a.v");
        HDB_SOURCE_FILE* secret = cap()->create_source_file("b.v");
        deps().add_dependent(id("a"), a_file);
        deps().add_dependent(cap()->get_rooted_at()->get_id(), cap()->create_source_file("top.v"));
        deps().add_secure_dependent(id("b|z"), secret);
        cap()->set_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS, "a", "digest of a");
        cap()->set_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS, "b", "digest of b");
        cap()->set_partition_md5(HDB_PARTITION_STAGE_FIT, "b", "fitted b");
    }

    HDB_CMP_ACTION_PT_INSTANCE* cap() const { return compile.cap(); }
    HDB_FILE_DEPENDENCIES& deps() const { return cap()->get_file_dependencies(); }
    HDB_INSTANCE_NAME* name(const std::string& path) const { return cap()->get_rooted_at()->find_in_descendants(path); }
    HDB_NAME_ID id(const std::string& path) const { return name(path)->get_id(); }

    // The names that ids reach, with their parents and options; the dependencies; the digests.
    std::string snapshot() const
    {
        std::ostringstream text;
        for (const HDB_INSTANCE_NAME* iname : cap()->get_name_vector()) {
            if (!iname)
                continue;
            text << iname->get_id() << ' ' << iname->get_short_hpath() << " <- "
                 << (iname->get_parent() ? iname->get_parent()->get_id() : 0) << " options "
                 << iname->get_options().size() << '\n';
        }
        for (const auto* dependents : {&deps().get_hier_dependents(), &deps().get_secure_dependents()}) {
            for (const auto& [id, files] : *dependents)
                text << "depends " << id << ' ' << files.size() << '\n';
        }
        for (const HDB_PARTITION_STAGE stage : {HDB_PARTITION_STAGE_SYNTHESIS, HDB_PARTITION_STAGE_FIT}) {
            if (const auto* digests = cap()->get_raw_partition_md5(stage))
                for (const auto& [key, digest] : *digests)
                    text << "digest " << stage << ' ' << key << ' ' << digest << '\n';
        }
        return text.str();
    }

    // The paths that ids still reach.
    std::vector<std::string> kept_paths() const
    {
        std::vector<std::string> paths;
        for (const HDB_INSTANCE_NAME* iname : cap()->get_name_vector()) {
            if (iname && iname != cap()->get_rooted_at())
                paths.push_back(iname->get_short_hpath(HDB_HPATH_NO_ENTITIES));
        }
        return paths;
    }

    // "d" is a partition of its own; the others form the partition of the roots.
    ZTK_DB_UTIL::PARTITION_MAP partitions(const std::vector<HDB_INSTANCE_NAME*>& roots) const
    {
        ZTK_DB_UTIL::PARTITION_MAP map = {{name("a"), 1}, {name("b"), 2}, {name("c"), 3}, {name("d"), 4}};
        for (const HDB_INSTANCE_NAME* root : roots)
            map[root] = 0;
        return map;
    }

    TEST_COMPILE compile;
};

} // namespace

TEST(HierarchyPruning, OneRootLeavesItsBranchBelowTheTopAndTheRestoreGivesAllBack)
{
    NAMED_DESIGN design;
    const std::string before = design.snapshot();
    HDB_INSTANCE_NAME* top = design.cap()->get_rooted_at();
    const HDB_NAME_ID top_id = top->get_id();
    const HDB_NAME_ID root_id = design.id("a");

    ZTK_DB_UTIL::prune_hdb(design.cap(), {design.name("a")}, design.partitions({design.name("a")}), nullptr);
    EXPECT_THAT(design.kept_paths(), UnorderedElementsAre("x", "y"));
    EXPECT_EQ(design.cap()->get_instance_name(root_id), nullptr);
    EXPECT_EQ(top->find_in_descendants("x")->get_options().size(), 1u);
    // The top stands for the root: it takes the root's files, and the partition keeps only its own digest.
    EXPECT_EQ(design.deps().get_direct_dependents(top_id).size(), 1u);
    EXPECT_EQ((*design.deps().get_direct_dependents(top_id).begin())->get_name(), "a.v");
    EXPECT_TRUE(design.deps().get_secure_dependents().empty());
    EXPECT_THAT(*design.cap()->get_raw_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS),
                ElementsAre(std::pair<const std::string, std::string>("a", "digest of a")));
    EXPECT_EQ(design.cap()->get_raw_partition_md5(HDB_PARTITION_STAGE_FIT), nullptr);

    ZTK_DB_UTIL::restore_hdb(design.cap());
    EXPECT_EQ(design.snapshot(), before);
}

TEST(HierarchyPruning, ThreeRootsHangBelowDummiesUntilTheRestore)
{
    NAMED_DESIGN design;
    const std::string before = design.snapshot();
    const std::vector<HDB_INSTANCE_NAME*> roots = {design.name("a"), design.name("b"), design.name("c")};

    ZTK_DB_UTIL::prune_hdb(design.cap(), roots, design.partitions(roots), nullptr);
    EXPECT_THAT(design.kept_paths(),
                UnorderedElementsAre("dummy0", "dummy0|a", "dummy0|a|x", "dummy0|a|y", "dummy1", "dummy1|b",
                                     "dummy1|b|z", "dummy2", "dummy2|c", "dummy2|c|w"));
    ZTK_DB_UTIL::restore_hdb(design.cap());
    EXPECT_EQ(design.snapshot(), before);
    EXPECT_EQ(design.cap()->get_rooted_at()->find_in_children("dummy0"), nullptr);
    EXPECT_NE(design.cap()->find_source_component("corvani_reserved_zic_dummy_entity"), nullptr);
}

TEST(HierarchyPruning, TheNetlistKeepsTheNamesThatItsAtomsUse)
{
    NAMED_DESIGN design;
    const SCOPED_SWITCH names_only("ztk_db_util_keep_hierarchy", "off");
    TEST_NETLIST atoms(design.cap());
    atoms.lut("b|z");
    ZTK_DB_UTIL::prune_hdb(design.cap(), design.cap()->get_rooted_at(), design.compile.netlist());
    EXPECT_THAT(design.kept_paths(), UnorderedElementsAre("b", "b|z"));
    ZTK_DB_UTIL::restore_hdb(design.cap());
}

TEST(HierarchyPruning, EachPruneCachesTheDigestsAnew)
{
    NAMED_DESIGN design;
    ZTK_DB_UTIL::prune_hdb(design.cap(), design.name("a"), nullptr);
    ZTK_DB_UTIL::restore_hdb(design.cap());
    design.cap()->set_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS, "a", "changed since");
    const std::string before = design.snapshot();

    ZTK_DB_UTIL::prune_hdb(design.cap(), design.name("a"), nullptr);
    EXPECT_EQ(design.cap()->get_raw_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS)->at("a"), "changed since");
    ZTK_DB_UTIL::restore_hdb(design.cap());
    EXPECT_EQ(design.snapshot(), before);
}

TEST(HierarchyPruningDeathTest, PruneAndRestoreAlternate)
{
    NAMED_DESIGN design;
    EXPECT_INTERNAL_ERROR(ZTK_DB_UTIL::restore_hdb(design.cap()), "ZTK", "!l_cached_roots.empty()");
    ZTK_DB_UTIL::prune_hdb(design.cap(), design.name("a"), nullptr);
    EXPECT_INTERNAL_ERROR(ZTK_DB_UTIL::prune_hdb(design.cap(), design.name("a"), nullptr), "ZTK",
                          "l_cached_parents.empty()");
    // The cache is the process's: the tests that follow start from a restored one.
    ZTK_DB_UTIL::restore_hdb(design.cap());
}

TEST(SourceFiles, AnImportedDatabaseKeepsOnlyTheProjectsOwnSources)
{
    TEST_COMPILE compile;
    const struct {
        const char* name;
        int type;
        bool is_generated;
        bool is_kept;
    } cases[] = {{"design.v", 11, false, true},
                 {"library.v", 12, false, true},
                 {"generated.v", 11, true, false},
                 {"imported.zxp", 166, false, false}};
    for (const auto& c : cases) {
        HDB_SOURCE_FILE* file = compile.cap()->create_source_file(c.name);
        file->set_type(c.type);
        if (c.is_generated)
            file->set_flag(HDB_SOURCE_FILE::GENERATED);
    }
    EXPECT_TRUE(ZTK_DB_UTIL::prune_imported_source_files(compile.cap()));
    for (const auto& c : cases)
        EXPECT_EQ(compile.cap()->find_source_file(c.name) != nullptr, c.is_kept) << c.name;
    EXPECT_FALSE(ZTK_DB_UTIL::prune_imported_source_files(compile.cap()));
}

TEST(SourceFiles, APersonaIsRecordedOnceWithTheDigestOfItsContents)
{
    TEST_COMPILE compile;
    write_text_file("slot.persona", "persona");
    EXPECT_TRUE(ZTK_DB_UTIL::add_persona_file_as_source("slot.persona", compile.cap()));
    HDB_SOURCE_FILE* file = compile.cap()->find_source_file("slot.persona");
    ASSERT_NE(file, nullptr);
    const std::int64_t stamp = file->get_time_stamp();
    EXPECT_GT(stamp, 0);
    EXPECT_EQ(file->get_md5_digest(), ZTL_MD5().update("persona").hex_digest());

    write_text_file("slot.persona", "changed");
    EXPECT_TRUE(ZTK_DB_UTIL::add_persona_file_as_source("slot.persona", compile.cap()));
    EXPECT_EQ(compile.cap()->get_source_files().size(), 1u);
    EXPECT_EQ(file->get_time_stamp(), stamp);
    EXPECT_EQ(file->get_md5_digest(), ZTL_MD5().update("persona").hex_digest());
}
