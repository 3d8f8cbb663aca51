/*
 * Checks which partitions count as secure, under which names a signal crosses partition borders,
 * and which signals enter and leave each region. The first half asks ZTK_FSDA_UTILITY, the second
 * ZTK_FSDA_SIGNAL_MANAGER, which combines the signals of the netlist with the levels and routing
 * members of the region settings. Both hand out shared instances, so the fixtures delete them when
 * a test ends. Atoms are added first and partitions activated after them, and only then do the
 * tests look for secured regions or border crossings.
 */
#include "db/ztk/ztk_fsda.h"
#include "db/ztk/ztk_fsda_signal_manager.h"
#include "db/ztk/ztk_msgs.h"
#include "db_ztk/fitted_design.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/project/tsu_region.h"

namespace {

// "vault" and "inner" lie in the secured region "safe", whose members in name order are "aaa" (no partition), "inner"
// and "vault"; "deep" lies in the secured region "safe2", and "open" in an unsecured one.
constexpr const char* k_secured_design = "[partition vault]\nPARTITION_INSTANCE vault\n"
                                         "[partition inner]\nPARTITION_INSTANCE inner\n"
                                         "[partition open]\nPARTITION_INSTANCE open\n"
                                         "[partition deep]\nPARTITION_INSTANCE deep\n"
                                         "[region safe]\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\n"
                                         "XR_MEMBER vault\nXR_MEMBER inner\nXR_MEMBER aaa\n"
                                         "XR_ROUTING_MEMBER vault|tap = ON\n"
                                         "[region safe2]\nXR_SECURITY_LEVEL = SECURITY_LEVEL_2\nXR_MEMBER deep\n"
                                         "[region plain]\nXR_MEMBER open\n";

struct SECURED_DESIGN : FITTED_DESIGN {
    SECURED_DESIGN() : FITTED_DESIGN(k_secured_design) {}
    // Runs before the base class is torn down, so the shared utility goes while the design it was
    // made for still exists, and the next test starts with a new one.
    ~SECURED_DESIGN() { ZTK_FSDA_UTILITY::destroy(); }

    // Tests call this again after activating partitions instead of keeping the earlier pointer:
    // the first test gets no secure partitions before activation and some after it.
    ZTK_FSDA_UTILITY* utility() { return ZTK_FSDA_UTILITY::get_instance(ZTK_FSDA_STORAGE_HDB, true); }
    int pid(const char* name) const { return partitions->get_partition_id(name); }
};

std::vector<std::string> names_of(const ZTK_FSDA_UTILITY* utility, const CDB_ATOM_OTERM* output)
{
    // The placeholder proves that get_signal_names() replaces the contents of the list: the
    // callers compare the whole list, so a leftover entry would fail them.
    std::vector<std::string> names = {"stale"};
    utility->get_signal_names(output, &names);
    return names;
}

} // namespace

TEST(SecuredRegions, TheFirstPartitionOfASecuredRegionIsSecure)
{
    SECURED_DESIGN design;
    design.atoms.lut("vault|a");
    design.atoms.lut("inner|a");
    design.atoms.lut("open|a");
    design.atoms.lut("deep|a");
    // Membership in a secured region is not enough; until the partitions are activated there is
    // nothing that could be secure.
    EXPECT_FALSE(design.utility()->has_secure_partitions()) << "without partitions";

    design.activate_partitions();
    const ZTK_FSDA_UTILITY* utility = design.utility();
    EXPECT_TRUE(utility->has_secure_partitions());
    // "aaa" precedes "inner" in name order but has no partition, so it is passed over and does not
    // use up the one secure place of the region.
    EXPECT_TRUE(utility->is_secure_partition(design.pid("inner")));
    EXPECT_FALSE(utility->is_secure_partition(design.pid("open"))) << "an unsecured region";
    // "inner" comes first in name order in "safe", so "vault" is not secure.
    EXPECT_FALSE(utility->is_secure_partition(design.pid("vault")));
    EXPECT_EQ(utility->get_secure_region(design.pid("deep"))->get_name(), "safe2");
    EXPECT_EQ(utility->get_secure_region(design.pid("inner"))->get_name(), "safe");
    // An unsecured region is answered with null, not with the region "plain" that holds the
    // partition.
    EXPECT_EQ(utility->get_secure_region(design.pid("open")), nullptr);
}

TEST(SecuredRegions, ASignalIsKnownByTheNamesOfThePortsThroughWhichItLeavesItsPartition)
{
    SECURED_DESIGN design;
    CDB_ATOM_NODE* source = design.atoms.lut("vault|a");
    CDB_ATOM_NODE* sink = design.atoms.lut("open|b", {design.atoms.out(source)});
    EXPECT_THAT(names_of(design.utility(), design.atoms.out(source)), testing::ElementsAre("vault|a"))
        << "without partitions, the netlist's own name";

    design.activate_partitions();
    const CDB_ATOM_ITERM* input = sink->get_input_term_by_type(DB_DATA_A);
    // The chain is followed from the sink back towards the source: "entry" leads into "open", and
    // its parent "exit" leads out of "vault".
    const int entry = design.partitions->get_iterm_boundary_port(input);
    const int exit = design.partitions->get_parent_boundary_port(entry);
    // Another name on the way out of "vault", and one on the way into "open", which no longer counts as leaving.
    const int tap = design.partitions->create_virtual_port(design.pid("vault"), BPM_BOUNDARY_PORT_TYPE_OUTPUT,
                                                           design.compile.name("vault|tap")->get_id(), exit);
    design.partitions->create_virtual_port(design.pid("open"), BPM_BOUNDARY_PORT_TYPE_INPUT,
                                           design.compile.name("open|in")->get_id(), tap);
    const ZTK_FSDA_UTILITY* utility = design.utility();
    // Both names lie on ports that lead out of "vault". "open|in" is on the same signal but leads
    // into a partition, so it is missing from the list.
    EXPECT_THAT(names_of(utility, design.atoms.out(source)), testing::ElementsAre("vault|a", "vault|tap"));

    // An input is known by its nearest named crossing to the source, and then by the next.
    EXPECT_EQ(utility->get_named_boundary_port(input, BPM_OPEN), exit);
    EXPECT_EQ(utility->get_named_boundary_port(input, exit), BPM_OPEN);
    std::vector<std::string> names;
    utility->get_signal_names(input, &names);
    EXPECT_THAT(names, testing::ElementsAre("vault|a"));

    const TSU_REGION* safe = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED)->get_region_by_name("safe");
    const TSU_REGION* plain = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED)->get_region_by_name("plain");
    // The settings of "safe" list only "vault|tap" as a routing member, so a check of the name
    // "vault|a" alone would miss it.
    EXPECT_TRUE(utility->is_fsda_routing_member(design.atoms.out(source), safe)) << "by its second name";
    EXPECT_FALSE(utility->is_fsda_routing_member(design.atoms.out(source), plain));
}

TEST(SecuredRegions, AnInputBufferCarriesTheNameOfItsPin)
{
    SECURED_DESIGN design;
    const TEST_PIN pin = design.atoms.input_pin("vault|pin");
    design.activate_partitions();
    // The signal is driven by the buffer, yet it answers with the instance name of the pad.
    EXPECT_EQ(design.utility()->get_signal_iname(pin.signal), pin.pad->get_instance_name());
}

TEST(SecuredRegionsDeathTest, NullArgumentsAreFaults)
{
    SECURED_DESIGN design;
    const ZTK_FSDA_UTILITY* utility = design.utility();
    std::vector<std::string> names;
    // The cast picks the overload for outputs, since a bare null would fit the one for inputs as
    // well. EXPECT_DEATH runs the call in a child process, so this process and its design go on
    // unharmed, and the text must match the message of the fault.
    EXPECT_DEATH(utility->get_signal_names(static_cast<const CDB_ATOM_OTERM*>(nullptr), &names), "oterm");
    EXPECT_DEATH(utility->get_named_boundary_port(nullptr, BPM_OPEN), "iterm");
    EXPECT_DEATH(ZTK_FSDA_UTILITY::get_instance(static_cast<e_ZTK_FSDA_STORAGE_TYPE>(0), false),
                 "m_storage_type == ZTK_FSDA_STORAGE_HDB");
}

namespace {

// Two partitions in secured regions, one in an unsecured region, and the top partition in none.
constexpr const char* k_signals_design = "[partition vault]\nPARTITION_INSTANCE vault\n"
                                         "[partition keep]\nPARTITION_INSTANCE keep\n"
                                         "[partition open]\nPARTITION_INSTANCE open\n"
                                         "[region safe]\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\nXR_MEMBER vault\n"
                                         "XR_MEMBER keep\nTS_SIGNAL_SECURITY_LEVEL vault|a = SECURITY_LEVEL_2\n"
                                         "TS_SIGNAL_SECURITY_LEVEL vault|ghost = SECURITY_LEVEL_1\n"
                                         "[region plain]\nXR_MEMBER open\n"
                                         "[region wire]\nXR_ROUTING_INTERFACE = ON\nXR_ROUTING_MEMBER vault|a = ON\n"
                                         "[region off]\nXR_ENABLED = OFF\n";

struct SIGNALS_DESIGN : FITTED_DESIGN {
    SIGNALS_DESIGN() : FITTED_DESIGN(k_signals_design)
    {
        // The trait is set before a manager is requested, as in the other test that builds its own
        // design.
        device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
        // One source with three kinds of reader: "keep" in the same region, "open" in another
        // region and "c" in the top partition. The pin below gives the opposite direction, a
        // signal that enters "vault" from the top.
        CDB_ATOM_NODE* a = atoms.lut("vault|a");
        atoms.lut("keep|k", {atoms.out(a)});
        atoms.lut("open|b", {atoms.out(a)});
        atoms.lut("c", {atoms.out(a)});
        const TEST_PIN pin = atoms.input_pin("in");
        atoms.lut("vault|d", {pin.signal});
        activate_partitions();
    }
    // The managers are shared as well and are deleted while the netlist and the settings of this
    // design still exist.
    ~SIGNALS_DESIGN() { ZTK_FSDA_SIGNAL_MANAGER::delete_instances(); }

    const ZTK_FSDA_SIGNAL_MANAGER* manager()
    {
        return ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED, compile.facade());
    }
};

std::vector<std::string> names_of(const ZTK_FSDA_SIGNAL_SET* signals)
{
    std::vector<std::string> names;
    // Joins name and type into one text, such as "in Input Pin", so that one comparison covers
    // both. The order is that of the set, which the tests rely on.
    for (const ZTK_FSDA_SIGNAL* signal : *signals)
        names.push_back(signal->get_name() + " " + signal->get_type_ui_str());
    return names;
}

} // namespace

TEST(SecuredSignals, EachIncludedRegionKnowsTheSignalsThatEnterAndLeaveIt)
{
    SIGNALS_DESIGN design;
    const ZTK_FSDA_SIGNAL_MANAGER* manager = design.manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->loaded_signals_from_last_compilation());
    // "vault|a" reaches "keep" inside its region, and leaves it for "open" and the top partition; "vault|ghost" is
    // known only from its level.
    EXPECT_THAT(names_of(manager->get_region_output_signals("safe")),
                testing::ElementsAre("vault|a Partition Output", "vault|ghost Unknown"));
    EXPECT_THAT(names_of(manager->get_region_input_signals("safe")), testing::ElementsAre("in Input Pin"));
    EXPECT_THAT(names_of(manager->get_region_input_signals("plain")), testing::ElementsAre("vault|a Partition Output"));
    // The root region holds the top partition, which no region names.
    EXPECT_THAT(names_of(manager->get_region_input_signals("Root_Region")),
                testing::ElementsAre("vault|a Partition Output"));
    EXPECT_THAT(names_of(manager->get_region_output_signals("Root_Region")), testing::ElementsAre("in Input Pin"));
    // Null says that the region is not included at all. A caller has to check for it before it
    // walks the set.
    EXPECT_EQ(manager->get_region_input_signals("wire"), nullptr) << "a routing interface";
    EXPECT_EQ(manager->get_region_input_signals("off"), nullptr) << "disabled";

    // The first entry is "vault|a", as the comparison of the output signals above shows.
    const ZTK_FSDA_SIGNAL* a = *manager->get_region_output_signals("safe")->begin();
    // The signal's own assignment sets level 2, although its region "safe" has level 1.
    EXPECT_EQ(a->get_fsda_level(), TSU_FSDA_LEVEL_2);
    EXPECT_TRUE(a->has_fsda_level_asgmt() && a->has_fsda_routing_region_asgmt());
    EXPECT_THAT(*a->get_fsda_routing_region_names(), testing::ElementsAre("wire"));
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    EXPECT_EQ(a->get_src_region_id(), regions->get_region_by_name("safe")->get_id());
    // Regions and partitions are counted differently: "keep" lies in "safe", the source region, so
    // it adds no destination region, but it does count among the three destination partitions
    // below.
    EXPECT_THAT(*a->get_dst_region_ids(),
                testing::ElementsAre(TSU_ROOT_ID, regions->get_region_by_name("plain")->get_id()));
    EXPECT_EQ(a->get_dst_partition_bpm_ids()->size(), 3u) << "keep, open and the top partition";
}

TEST(SecuredSignals, AReloadFollowsAnEditOfTheAssignmentsWithoutDuplicatingTheirSignals)
{
    SIGNALS_DESIGN design;
    const ZTK_FSDA_SIGNAL_MANAGER* manager = design.manager();
    design.compile.assign({.variable = ACF_XR_ENABLED, .value = "OFF", .section = "plain"});
    // With true only the assignments are read again. The manager pointer from before stays in use,
    // while the sets and signals are fetched anew from it.
    EXPECT_TRUE(ZTK_FSDA_SIGNAL_MANAGER::reload(IDU_STORAGE_TYPE_COMPILED, true));
    EXPECT_THAT(names_of(manager->get_region_output_signals("safe")),
                testing::ElementsAre("vault|a Partition Output", "vault|ghost Unknown"));
    EXPECT_EQ(manager->get_region_input_signals("plain"), nullptr) << "disabled now";
    // Its partition is no longer held by an included region, so the root region takes in its signals.
    const ZTK_FSDA_SIGNAL* a = *manager->get_region_output_signals("safe")->begin();
    // "open" and the top partition both fall to the root region now, and its id appears once.
    EXPECT_THAT(*a->get_dst_region_ids(), testing::ElementsAre(TSU_ROOT_ID));
    EXPECT_TRUE(manager->loaded_signals_from_last_compilation()) << "the netlist's signals stay";
    // Only the compiled manager was requested in this test, and a reload does not create the other
    // one.
    EXPECT_FALSE(ZTK_FSDA_SIGNAL_MANAGER::reload(IDU_STORAGE_TYPE_PROJECT, true)) << "no such manager";
}

TEST(SecuredSignals, PathsBecomeKeysWithoutSpacesEntitiesOrTheLeadingBar)
{
    const struct {
        const char* path;
        bool is_valid;
        const char* normalized;
        const char* canonical;
    } cases[] = {
        {"   ", true, "|", "|"},
        {" |top:t|cnt:c|q ", true, "top:t|cnt:c|q", "t|c|q"},
        {" a|*b? ", true, "a|*b?", "a|*b?"},
        {" a||b ", false, " a||b ", " a||b "},
    };
    for (const auto& c : cases) {
        // normalize_hpath() changes the string in place, so it works on a copy and c.path stays as
        // it was for the canonical form below.
        std::string path = c.path;
        // Outer spaces and the leading bar go, and a blank path becomes "|". The canonical form
        // also drops the part before each colon: "top:t|cnt:c|q" becomes "t|c|q". Wildcards are
        // allowed, but the empty name in "a||b" is not, and such a path is left untouched by both
        // functions, spaces included.
        EXPECT_EQ(ZTK_FSDA_SIGNAL_MANAGER::normalize_hpath(&path), c.is_valid) << c.path;
        EXPECT_EQ(path, c.normalized) << c.path;
        EXPECT_EQ(ZTK_FSDA_SIGNAL_MANAGER::canonicalize_hpath(c.path), c.canonical) << c.path;
    }
}

TEST(SecuredSignals, TheProjectsManagerReadsTheLastCompileOfTheOpenRevision)
{
    SIGNALS_DESIGN design;
    // No facade is passed here, unlike for the compiled manager; this one finds the last compile
    // by itself.
    const ZTK_FSDA_SIGNAL_MANAGER* manager = ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT, nullptr), manager) << "made once";
    EXPECT_TRUE(manager->loaded_signals_from_last_compilation());
    EXPECT_THAT(names_of(manager->get_region_input_signals("plain")), testing::ElementsAre("vault|a Partition Output"));
    // With false the signals of the netlist are loaded again too, so the count below would be 2 if
    // the old ones were kept beside the new.
    EXPECT_TRUE(ZTK_FSDA_SIGNAL_MANAGER::reload(IDU_STORAGE_TYPE_PROJECT, false));
    EXPECT_EQ(manager->get_region_input_signals("plain")->size(), 1u) << "a full reload does not add twice";
}

TEST(SecuredSignals, APartitionOfSeveralHierarchiesInASecuredRegionIsWarnedOfAtEveryLoad)
{
    // Only "left" is a member of the secured region, but its partition also spans "right", and
    // that is what the warning is about.
    FITTED_DESIGN design("[partition multi]\nPARTITION_INSTANCE left\nPARTITION_INSTANCE right\n"
                         "[region safe]\nXR_SECURITY_LEVEL = SECURITY_LEVEL_1\nXR_MEMBER left\n");
    design.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
    design.atoms.lut("left|a");
    design.atoms.lut("right|a");
    design.activate_partitions();
    // Has to exist before the manager is made, because the first load already issues one of the
    // two warnings.
    CAPTURED_MESSAGES messages;
    ASSERT_NE(ZTK_FSDA_SIGNAL_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED, design.compile.facade()), nullptr);
    // Reading only the assignments again is enough to repeat the warning, which brings the count
    // to 2.
    ZTK_FSDA_SIGNAL_MANAGER::reload(IDU_STORAGE_TYPE_COMPILED, true);
    EXPECT_EQ(messages.count(WZTK_ZIC_MULTI_HIERARCHY_PARTITION_CANNOT_BE_IN_SECURED_REGION.number()), 2);
    // This test uses the plain FITTED_DESIGN, which unlike SIGNALS_DESIGN has no destructor here
    // that deletes the managers.
    ZTK_FSDA_SIGNAL_MANAGER::delete_instances();
}
