#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_msgs.h"
#include "db/ztk/ztk_pr_utility.h"
#include "db_ztk/fitted_design.h"
#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/idu_partition.h"

namespace {

// "slot" lies in a reconfigurable region; "plain" is static.
constexpr const char* k_persona_design = "[partition plain]\nPARTITION_INSTANCE plain\n"
                                         "[partition slot]\nPARTITION_INSTANCE slot\n"
                                         "PARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n"
                                         "[region r]\nXR_RECONFIGURABLE\nXR_MEMBER slot\n";

struct PERSONA_DESIGN : FITTED_DESIGN {
    explicit PERSONA_DESIGN(const std::string& more_settings = "") : FITTED_DESIGN(k_persona_design + more_settings)
    {
        atoms.lut("plain|a");
        atoms.lut("slot|a");
        activate_partitions();
        for (const char* file : {"top.Top.cmp.cdb", "top.plain.cmp.cdb", "top.slot.cmp.cdb", "top.slot.map.cdb"})
            write_text_file(std::string("db/compiled_partitions/") + file, file);
        utility = ZTK_PR_UTILITY::get_instance(true);
        slot = partitions->get_partition_id("slot");
    }
    ~PERSONA_DESIGN() { ZTK_PR_UTILITY::destroy(); }

    std::string persona_of(int pid) const
    {
        std::string name;
        EXPECT_TRUE(utility->get_output_persona_file_name(pid, &name));
        return name;
    }

    ZTK_PR_UTILITY* utility;
    int slot;
};

std::vector<std::string> compiled_partitions()
{
    std::vector<std::string> names;
    for (const std::string& file : FIO_FILE_SYSTEM::find_files("db/compiled_partitions/*"))
        names.push_back(FIO_PATH(file).filename());
    return names;
}

/// A persona of the slot that a release of another version wrote, under the name given.
void write_foreign_persona(const std::string& name)
{
    write_text_file("foreign/top.slot.cmp.cdb", "old");
    write_text_file("foreign/top.db_info", "1");
    write_text_file("foreign/list", "foreign/top.slot.cmp.cdb\nforeign/top.db_info\n");
    const ARC_ARCHIVE_REQUEST request{.m_archive_path = name, .m_file_list_path = "foreign/list"};
    ASSERT_TRUE(DRL_BIND("project_archiver", arc_drl_archive)(&request));
}

} // namespace

TEST(Personas, APersonaMadeInOneRevisionExtractsInAnotherUnderItsName)
{
    PERSONA_DESIGN design;
    const std::string persona = design.persona_of(design.slot);
    EXPECT_EQ(persona, "persona/top.slot.persona");
    // A temporary folder that exists already is left alone, and the next free name is used.
    for (const char* busy : {"db/tmp_persona_dir", "db/tmp_persona_dir_0"})
        FIO_FILE_SYSTEM::mkdir(busy);
    ASSERT_TRUE(design.utility->create_persona_file(design.slot, persona));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(persona));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("persona/top.slot.zarlog"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/tmp_persona_dir_1"));
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_directory("db/tmp_persona_dir_0"));

    FIO_FILE_SYSTEM::remove_files("db/compiled_partitions/top.slot.*");
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(design.utility->extract_persona_file(design.slot, persona, "B"));
    EXPECT_TRUE(messages.numbers().empty());
    // The release's record comes along and stamps the databases of the revision.
    EXPECT_THAT(compiled_partitions(), testing::ElementsAre("B.db_info", "B.slot.cmp.cdb", "B.slot.map.cdb",
                                                            "top.Top.cmp.cdb", "top.plain.cmp.cdb"));
    EXPECT_EQ(read_text_file("db/compiled_partitions/B.slot.map.cdb"), "top.slot.map.cdb");
}

TEST(Personas, TheStaticPersonaHoldsEveryStaticPartition)
{
    PERSONA_DESIGN design;
    const std::string persona = design.persona_of(BPM_TOP_PARTITION);
    ASSERT_TRUE(design.utility->create_persona_file(BPM_TOP_PARTITION, persona));
    FIO_FILE_SYSTEM::remove_files("db/compiled_partitions/*");
    write_text_file("db/compiled_partitions/top.slot.cmp.cdb", "kept");
    // A static partition without databases of its own has nothing to remove, and nothing else goes in its place.
    design.partitions->edit_partition(design.partitions->get_partition_id("plain")).db_path.clear();
    write_text_file(".hidden", "");
    EXPECT_TRUE(design.utility->extract_persona_file(BPM_TOP_PARTITION, persona, "top"));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(".hidden"));
    EXPECT_THAT(compiled_partitions(),
                testing::ElementsAre("top.Top.cmp.cdb", "top.db_info", "top.plain.cmp.cdb", "top.slot.cmp.cdb"));
}

TEST(Personas, AMissingPersonaOrOneOfAnotherReleaseIsRefused)
{
    PERSONA_DESIGN design;
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(design.utility->extract_persona_file(design.slot, "persona/none.persona", "top"));
    ASSERT_THAT(messages.numbers(), testing::ElementsAre(EZTK_PR_PERSONA_FILE_MISSING.number()));
    EXPECT_EQ(messages.all().front()->get_sub_messages().front()->get_id(), EZTK_PR_PERSONA_FILE_BAD.number());

    write_foreign_persona("top.old.persona");
    messages.clear();
    EXPECT_FALSE(design.utility->extract_persona_file(design.slot, "top.old.persona", "B"));
    EXPECT_THAT(messages.numbers(), testing::ElementsAre(EZTK_PR_PERSONA_FILE_VERSION_MISMATCH.number()));
    EXPECT_THAT(compiled_partitions(), testing::Not(testing::Contains("B.slot.cmp.cdb")));

    cfg_set_value("pr_ignore_persona_version", "on");
    messages.clear();
    EXPECT_TRUE(design.utility->extract_persona_file(design.slot, "top.old.persona", "B"));
    EXPECT_TRUE(messages.numbers().empty());
    EXPECT_EQ(read_text_file("db/compiled_partitions/B.slot.cmp.cdb"), "old");
}

TEST(Personas, OnlyThePersonasThatThisReleaseCannotReadAreRemoved)
{
    PERSONA_DESIGN design;
    EXPECT_TRUE(design.utility->remove_incompatible_persona_files()) << "without a folder of personas";
    ASSERT_TRUE(design.utility->create_persona_file(design.slot, "persona/top.slot.persona"));
    // A persona keeps its release's record under the name of the revision that made it, whatever it is called now.
    FIO_FILE_SYSTEM::copy("persona/top.slot.persona", "persona/renamed.persona");
    write_foreign_persona("persona/old.persona");
    write_text_file("persona/damaged.persona", "not an archive");

    // Without a folder to look into them, none is known to be unreadable, and all are kept.
    std::filesystem::rename("db", "db_aside");
    write_text_file("db", "");
    EXPECT_TRUE(design.utility->remove_incompatible_persona_files());
    EXPECT_EQ(FIO_FILE_SYSTEM::find_files("persona/*").size(), 4u);
    FIO_FILE_SYSTEM::remove("db");
    std::filesystem::rename("db_aside", "db");

    EXPECT_TRUE(design.utility->remove_incompatible_persona_files());
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("persona/*"),
                testing::ElementsAre("persona/renamed.persona", "persona/top.slot.persona"));
    EXPECT_TRUE(FIO_FILE_SYSTEM::find_files("db/tmp_persona_dir*").empty());
}

TEST(Personas, ABaseRevisionWritesThePersonasOfWhatItCompiled)
{
    PERSONA_DESIGN design;
    write_text_file("persona/stale.persona", "");
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(design.utility->flow_create_all_active_persona_files());
    EXPECT_THAT(messages.numbers(), testing::ElementsAre(WZTK_PR_EXISTING_PERSONA_DELETED.number(),
                                                         IZTK_PR_PERSONA_CREATED_FOR_STATIC.number(),
                                                         IZTK_PR_PERSONA_CREATED_FOR_PR_PARTITION.number()));
    EXPECT_EQ(messages.find_all(IZTK_PR_PERSONA_CREATED_FOR_STATIC.number()).front()->get_sub_messages().size(), 2u)
        << "Top and plain";
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("persona/*"),
                testing::ElementsAre("persona/top.Top.persona", "persona/top.slot.persona"));
}

TEST(Personas, AFailedPersonaIsNoSuccess)
{
    PERSONA_DESIGN design;
    // A file where the folder of personas should be.
    write_text_file("persona", "");
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(design.utility->flow_create_all_active_persona_files());
    EXPECT_TRUE(messages.has(IZTK_PR_PERSONA_CREATED_FOR_PR_PARTITION.number())) << "every persona was attempted";
}

TEST(Personas, APersonaRevisionExtractsItsPersonasAndTakesThemAsFinishedFits)
{
    // The base revision writes the personas ...
    PERSONA_DESIGN persona;
    ASSERT_TRUE(persona.utility->flow_create_all_active_persona_files());
    FIO_FILE_SYSTEM::remove_files("db/compiled_partitions/*");
    // ... which a revision that names them as input personas takes in.
    persona.compile.assign(
        {.variable = ACF_PARTITION_INPUT_PERSONA, .value = "persona/top.Top.persona", .section = "Top"});
    persona.utility = ZTK_PR_UTILITY::get_instance(true);
    ASSERT_TRUE(persona.utility->is_persona_revision());
    EXPECT_TRUE(persona.utility->flow_process_input_persona_assignments());
    EXPECT_THAT(compiled_partitions(), testing::ElementsAre("top.Top.cmp.cdb", "top.db_info", "top.plain.cmp.cdb"));

    EXPECT_TRUE(persona.utility->flow_override_partition_settings());
    const IDU_PARTITION_MANAGER* partitions = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    for (const char* name : {"Top", "plain"}) {
        const IDU_PARTITION* partition = partitions->get_partition_by_name(name);
        EXPECT_EQ(partition->get_netlist_type(), IDU_NETLIST_TYPE_POST_FIT) << name;
        EXPECT_EQ(partition->get_preservation_level(), IDU_PRESERVE_ROUTING) << name;
        EXPECT_TRUE(partition->get_preserve_tiles()) << name;
        EXPECT_EQ(persona.partitions->get_partition(persona.partitions->get_partition_id(name)).source,
                  BPM_PARTITION_SOURCE_POST_FIT);
    }
    EXPECT_NE(partitions->get_partition_by_name("slot")->get_netlist_type(), IDU_NETLIST_TYPE_POST_FIT)
        << "compiled in this revision";
}

namespace {

/// A reconfigurable partition whose compiled databases hold its placed atoms, archived as its persona.
struct VERIFIED_DESIGN : FITTED_DESIGN {
    VERIFIED_DESIGN() : FITTED_DESIGN(k_persona_design)
    {
        lut = place(atoms.lut("slot|l"), 1, 1);
        ff = place(atoms.ff("slot|q", atoms.out(lut)), 1, 1);
        atoms.lut("plain|unplaced");
        activate_partitions();
        const IDU_PARTITION* partition =
            IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_name("slot");
        EXPECT_TRUE(ZTK_DB_UTIL::write_cdb(partition, DBM_TYPE_CMP, compile.chip()));
        EXPECT_TRUE(ZTK_DB_UTIL::write_hdb(partition, DBM_TYPE_CMP, compile.cap()));
        utility = ZTK_PR_UTILITY::get_instance(true);
        slot = partitions->get_partition_id("slot");
        EXPECT_TRUE(utility->create_persona_file(slot, k_persona));
    }
    ~VERIFIED_DESIGN() { ZTK_PR_UTILITY::destroy(); }

    static constexpr const char* k_persona = "persona/top.slot.persona";
    CDB_ATOM_NODE* lut;
    CDB_ATOM_NODE* ff;
    ZTK_PR_UTILITY* utility;
    int slot;
};

} // namespace

TEST(PersonaVerification, APersonaThatTheNetlistHoldsAlikePasses)
{
    VERIFIED_DESIGN design;
    EXPECT_TRUE(design.utility->test_verify_one_input_persona(design.slot, VERIFIED_DESIGN::k_persona,
                                                              design.compile.netlist()));
    EXPECT_TRUE(FIO_FILE_SYSTEM::find_files("db/tmp_persona_dir*").empty());
    // Only partitions with an input persona are verified.
    EXPECT_TRUE(design.utility->verify_input_personas(design.compile.netlist()));
}

TEST(PersonaVerificationDeathTest, AnyDifferenceEndsTheRun)
{
    VERIFIED_DESIGN design;
    design.ff->set_mode(DEV_PHYS_IMPL_MEMLAB);
    EXPECT_DEATH(design.utility->test_verify_one_input_persona(design.slot, VERIFIED_DESIGN::k_persona,
                                                               design.compile.netlist()),
                 "Internal Error.*ok");
    const std::unique_ptr<CDB_ATOM_NODE> removed = design.compile.netlist()->take_node(design.lut);
    EXPECT_DEATH(design.utility->test_verify_one_input_persona(design.slot, VERIFIED_DESIGN::k_persona,
                                                               design.compile.netlist()),
                 "niter != end_niter");
}

TEST(PersonaVerificationDeathTest, EveryUnsignedParameterCountsButThoseThatAFitMayChange)
{
    const struct {
        CGA_UINT_DATA_ENUM parameter;
        bool compared;
    } cases[] = {
        {CGA_UINT_BIT_NUMBER, true},
        {CGA_UINT_MODE, true},
        {CGA_UINT_UNPRESERVED_BY_FIT_3, false},
        {static_cast<CGA_UINT_DATA_ENUM>(349), false},
    };
    for (const auto& [parameter, compared] : cases) {
        VERIFIED_DESIGN design;
        design.ff->set(parameter, 7u);
        const auto verify = [&] {
            return design.utility->test_verify_one_input_persona(design.slot, VERIFIED_DESIGN::k_persona,
                                                                 design.compile.netlist());
        };
        if (compared)
            EXPECT_DEATH(verify(), "Internal Error.*ok") << parameter;
        else
            EXPECT_TRUE(verify()) << parameter;
    }
}
