// Partial reconfiguration, from two revisions of one project to two programming files: the sample in reconfigurable,
// whose base revision compiles everything and writes the personas of the static logic and of the checker, and whose
// revision "blue" takes the static logic from its persona and compiles a checker of its own.

#include "flows/damage.h"
#include "flows/demo_fixture.h"
#include "flows/signal_walk.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/project/hdb_name_mgr.h"

#include <set>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

constexpr const char* k_base_revision = "reconfigurable";
constexpr const char* k_persona_revision = "blue";
constexpr const char* k_static_persona = "persona/reconfigurable.Top.persona";
constexpr const char* k_checker_persona = "persona/reconfigurable.checker.persona";
// The flow region of the checker's masks: the first and only reconfigurable one.
constexpr MSF_REGION_ID k_checker_region = 1;

struct PERSONAS : TEST_SAMPLE {
    // The netlists are those of the sample in partitions: the blue checker's first bit reports odd parity.
    PERSONAS() : TEST_SAMPLE(k_base_revision)
    {
        fs::copy_file(source_path("samples/partitions/partitions.atoms.json"),
                      fmt::format("{}.atoms.json", k_base_revision));
        fs::copy_file(source_path("samples/partitions/change/partitions.atoms.json"),
                      fmt::format("{}.atoms.json", k_persona_revision));
    }

    // Synthesis, fit and assembly of the revision, up to the first that fails: the status of the last, and what
    // each said.
    PROGRAM_RESULT compile(const std::string& revision) const
    {
        PROGRAM_RESULT result{};
        for (const char* tool : k_tools) {
            const PROGRAM_RESULT run = run_tool(tool, {"-c", revision});
            result = {run.status, result.output + run.output};
            if (run.status != 0)
                break;
        }
        return result;
    }
};

struct Personas : testing::Test, PERSONAS {};

constexpr const char* k_checker = "parity:checker|";

// An atom that the reconfigurable partition of that instance holds. The atoms at its boundary belong to the static
// logic, though the wires at its outputs bear the names of its outputs and its ground atom the partition's name.
bool is_reconfigured(const std::string& atom, std::string_view partition = k_checker)
{
    return atom.starts_with(partition) && !atom.ends_with("~PR_OPORT") && !atom.ends_with("~PR_GND");
}

// The boundary that the static logic gives the checker: a wire at each port, or also an OR gate with the partition's
// ground atom in front of each wire at an input.
struct BOUNDARY {
    const char* name;
    const char* switches;
    bool has_or_gates;
};

constexpr BOUNDARY k_boundaries[] = {
    {"Wires", "", false},
    {"OrGates", "fitcc_pr_create_gnd_lut_and_or_gate=on\n", true},
};

struct PersonaBits : testing::TestWithParam<BOUNDARY>, PERSONAS {};

// What the fit of a revision left: where each atom stands, and the masks of its regions.
struct FIT {
    std::map<std::string, DEV_GLOBAL_ID> places;
    std::unique_ptr<MSF_PR_MASKS> masks;
};

FIT read_fit(const std::string& revision)
{
    CMP_FACADE facade(k_base_revision, revision);
    facade.set_cap_instance(facade.load_cap_instance(revision));
    HDB_NAME_MGR::init(facade.get_cap_instance());
    const CDB_CHIP_DB_ENTRY& chip = *facade.get_chip_entry();
    FIT fit;
    fit.places = places_of(*chip.get_atom_netlist());
    if (chip.get_pr_masks())
        fit.masks = std::make_unique<MSF_PR_MASKS>(*chip.get_pr_masks());
    return fit;
}

// Where a setting of the programming file lies: the top-level block of a logic cell, or a routing element.
struct SETTING_PLACE {
    bool is_routing;
    DEV_GLOBAL_ID gid;
};

std::optional<SETTING_PLACE> place_of(const ASMDB_ARCH_GROUP_BASE& group, uint32_t instance, const DEV_DIE_INFO& die)
{
    if (group.get_block_type() == BLOCK_ROUTING_MUX)
        return SETTING_PLACE{true, instance};
    if (group.get_block_type() != BLOCK_LOGIC_CELL)
        return std::nullopt;
    const DEV_GLOBAL_ID cell = die.get_global_ids(DEV_ELEMENT_LCELL_COMB).at(instance);
    return SETTING_PLACE{false,
                         die.get_ddkn_die_info()->get_place_info()->get_hierarchy_info()->get_top_level_parent(cell)};
}

bool differs(const ASMDB_ARCH_GROUP_BASE& group, uint32_t instance, const PGMIO_BITFIELD& one,
             const PGMIO_BITFIELD& other)
{
    for (uint32_t bit = 0; bit < group.get_desc().width; ++bit)
        if (group.read_bit(one, instance, bit) != group.read_bit(other, instance, bit))
            return true;
    return false;
}

TEST_P(PersonaBits, TwoPersonasShareTheStaticLogicAndItsBits)
{
    write_text_file("palvor.ini", GetParam().switches);
    const PROGRAM_RESULT base = compile(k_base_revision);
    ASSERT_EQ(base.status, 0) << base.output;
    EXPECT_THAT(base.output,
                HasSubstr(fmt::format("Generating persona file \"{}\" for static logic.", k_static_persona)));
    EXPECT_THAT(base.output, HasSubstr("Static persona includes partition \"shifter\""));
    EXPECT_THAT(base.output,
                HasSubstr(fmt::format("Generating persona file \"{}\" for reconfigurable partition \"checker\"",
                                      k_checker_persona)));
    ASSERT_TRUE(fs::exists(k_static_persona));
    const std::string static_persona = read_text_file(k_static_persona);

    // The persona revision reads the static persona back and writes only the persona of its own checker.
    const PROGRAM_RESULT blue = compile(k_persona_revision);
    ASSERT_EQ(blue.status, 0) << blue.output;
    EXPECT_THAT(blue.output, testing::Not(HasSubstr("for static logic")));
    EXPECT_TRUE(fs::exists("persona/blue.checker.persona"));
    EXPECT_EQ(read_text_file(k_static_persona), static_persona);
    EXPECT_TRUE(fs::exists(k_checker_persona));

    const FIT base_fit = read_fit(k_base_revision);
    const FIT blue_fit = read_fit(k_persona_revision);
    ASSERT_TRUE(base_fit.masks && blue_fit.masks);
    EXPECT_EQ(blue_fit.masks->get_data().block_gids, base_fit.masks->get_data().block_gids);
    const auto static_places = [](const FIT& fit) {
        std::map<std::string, DEV_GLOBAL_ID> places;
        std::ranges::copy_if(fit.places, std::inserter(places, places.end()),
                             [](const auto& place) { return !is_reconfigured(place.first); });
        return places;
    };
    EXPECT_FALSE(static_places(base_fit).empty());
    const bool has_or_gates =
        std::ranges::any_of(base_fit.places, [](const auto& place) { return place.first.ends_with("~PR_OR"); });
    EXPECT_EQ(has_or_gates, GetParam().has_or_gates);
    EXPECT_EQ(static_places(blue_fit), static_places(base_fit));

    DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string("HV8KQ144C2"));
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    const std::unique_ptr<ASMDB_DIE> database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
    const std::unique_ptr<PGMIO_BITFIELD> base_image = pgmio_read_sof("reconfigurable.sof");
    const std::unique_ptr<PGMIO_BITFIELD> blue_image = pgmio_read_sof("blue.sof");
    ASSERT_TRUE(base_image && blue_image);

    // The logic cells that the personas configure differently lie in blocks that the masks give the checker's
    // region, and the routing that differs in the region's routing. Every other setting, the static logic's and that
    // of its routing, the routing to and from the checker included, is the same in both.
    int differing_cells = 0;
    for (const ASMDB_ARCH_GROUP_BASE& group : database->get_arch_groups())
        for (uint32_t instance = 0; instance < group.get_num_instances(); ++instance) {
            if (!differs(group, instance, *base_image, *blue_image))
                continue;
            const std::optional<SETTING_PLACE> place = place_of(group, instance, die);
            ASSERT_TRUE(place) << group.get_debug_name() << " of block " << instance << " differs";
            const MSF_PR_MASKS& masks = *base_fit.masks;
            if (!place->is_routing) {
                EXPECT_TRUE(masks.has_block_gid(place->gid, k_checker_region, MSF_BLOCK_REGION_OWNERSHIP))
                    << die.get_location_name(place->gid);
                ++differing_cells;
                continue;
            }
            EXPECT_EQ(masks.get_routing_region(place->gid), k_checker_region) << die.get_location_name(place->gid);
        }
    // The changed sum of the checker's first bit.
    EXPECT_GT(differing_cells, 0);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, PersonaBits, testing::ValuesIn(k_boundaries),
                         [](const testing::TestParamInfo<BOUNDARY>& info) { return std::string(info.param.name); });

// The rows of the report's partition statistics about connections and ports, from "Connections" to the table's end.
std::string boundary_statistics(const std::string& report_file)
{
    const std::string report = read_text_file(report_file);
    const std::size_t table = report.find("Fitter Partition Statistics\n---");
    const std::size_t first = report.find("| Connections ", table);
    const std::size_t end = report.find("\n\n", first);
    EXPECT_NE(table, std::string::npos);
    EXPECT_NE(first, std::string::npos);
    return first == std::string::npos ? std::string() : report.substr(first, end - first);
}

// The wires at the checker's boundary that the persona revision takes from the static persona are joined to the
// checker's signals and to the boundary ports as the base revision's fit joined its own: each partition's connections
// and ports read the same in both reports.
TEST_F(Personas, APersonaRevisionJoinsTheBoundaryWiresAsTheBaseRevision)
{
    ASSERT_SUCCEEDS(compile(k_base_revision));
    ASSERT_SUCCEEDS(compile(k_persona_revision));
    const std::string base = boundary_statistics(fmt::format("{}.fit.rpt", k_base_revision));
    EXPECT_THAT(base,
                HasSubstr("|     -- Output Ports                                  | 8                   | 16     "));
    EXPECT_EQ(boundary_statistics(fmt::format("{}.fit.rpt", k_persona_revision)), base);
}

// A third revision takes the static logic from the base's persona and the checker from blue's: every atom stands
// where blue's fit put it, and the routing of each partition is that of the fit that placed it.
TEST_F(Personas, ARevisionThatTakesEveryPartitionFromPersonasKeepsTheirFits)
{
    ASSERT_SUCCEEDS(compile(k_base_revision));
    ASSERT_SUCCEEDS(compile(k_persona_revision));
    constexpr const char* k_aggregate = "green";
    fs::copy_file(fmt::format("{}.atoms.json", k_persona_revision), fmt::format("{}.atoms.json", k_aggregate));
    fs::copy_file(fmt::format("{}.zsf", k_persona_revision), fmt::format("{}.zsf", k_aggregate));
    edit(fmt::format("{}.zsf", k_aggregate), "PARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n",
         "PARTITION_ALLOW_MULTIPLE_PERSONAS = ON\nPARTITION_INPUT_PERSONA = persona/blue.checker.persona\n");
    ASSERT_SUCCEEDS(compile(k_aggregate));
    EXPECT_EQ(read_fit(k_aggregate).places, read_fit(k_persona_revision).places);
}

// Names that mean something to Tcl, to a shell or to a file system, for the checker and its region.
constexpr const char* k_odd_partition = R"(odd [part] {x} $y "q")";
constexpr const char* k_odd_region = R"(box [1] {a b} $z "r")";

TEST_F(Personas, AReconfigurablePartitionAndRegionWithOddNamesPassAsData)
{
    for (const char* revision : {k_base_revision, k_persona_revision}) {
        const std::string settings = fmt::format("{}.zsf", revision);
        edit(settings, "[partition checker]", R"([partition "odd [part] {x} $y ""q"""])");
        edit(settings, "[region slot]", R"([region "box [1] {a b} $z ""r"""])");
    }
    ASSERT_SUCCEEDS(compile(k_base_revision));
    const PROGRAM_RESULT blue = compile(k_persona_revision);
    ASSERT_EQ(blue.status, 0) << blue.output;
    // The persona's file bears the partition's name as the partitions' databases do.
    const std::string persona = "persona/blue.odd%20%5Bpart%5D%20%7Bx%7D%20%24y%20%22q%22.persona";
    EXPECT_THAT(blue.output, HasSubstr(fmt::format("Generating persona file \"{}\" for reconfigurable partition "
                                                   "\"{}\"",
                                                   persona, k_odd_partition)));
    EXPECT_TRUE(fs::exists(persona));
    const std::string report = read_text_file("blue.fit.rpt");
    EXPECT_THAT(report, AllOf(HasSubstr(k_odd_partition), HasSubstr(k_odd_region)));
}

// The counter in a reconfigurable region of its own as well: the reset and the enable enter it and the checker.
void make_counter_reconfigurable(const std::string& settings)
{
    TEST_SAMPLE::edit(settings,
                      "PARTITION_INSTANCE counter:count\nPARTITION_NETLIST = POST_FIT\n"
                      "PARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n",
                      "PARTITION_INSTANCE counter:count\nPARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n");
    write_text_file(settings, read_text_file(settings) + "\n[region tally]\nXR_RECTANGLE = X1_Y9_X8_Y16\n"
                                                         "XR_RESERVED = ON\nXR_RECONFIGURABLE = ON\n"
                                                         "XR_MEMBER counter:count\n");
}

// For each atom outside the reconfigurable partitions that feeds atoms inside them, the partitions that it feeds.
std::map<std::string, std::set<std::string_view>> entries_of(const std::string& revision,
                                                             const std::vector<std::string_view>& partitions)
{
    CMP_FACADE facade(k_base_revision, revision);
    facade.set_cap_instance(facade.load_cap_instance(revision));
    HDB_NAME_MGR::init(facade.get_cap_instance());
    std::map<std::string, std::set<std::string_view>> entries;
    for (const CDB_ATOM_NODE* atom : facade.get_chip_entry()->get_atom_netlist()->nodes())
        for (const std::string_view partition : partitions) {
            if (!is_reconfigured(atom->get_string_hpath(), partition))
                continue;
            for (const CDB_ATOM_ITERM* input : atom->iterms())
                if (const CDB_ATOM_NODE* source = input->get_source_node();
                    source && !is_reconfigured(source->get_string_hpath(), partition))
                    entries[source->get_string_hpath()].insert(partition);
        }
    return entries;
}

struct TwoReconfigurablePartitions : testing::TestWithParam<BOUNDARY>, PERSONAS {};

// A signal that enters two reconfigurable partitions is cut at the boundary of each, by a wire of each partition's
// own, also in the revision that takes the static logic, and with it the wires, from the persona.
TEST_P(TwoReconfigurablePartitions, EachTakesASignalThatEntersBothThroughAWireOfItsOwn)
{
    write_text_file("palvor.ini", GetParam().switches);
    for (const char* revision : {k_base_revision, k_persona_revision})
        make_counter_reconfigurable(fmt::format("{}.zsf", revision));
    ASSERT_SUCCEEDS(compile(k_base_revision));
    ASSERT_SUCCEEDS(compile(k_persona_revision));

    for (const char* revision : {k_base_revision, k_persona_revision}) {
        SCOPED_TRACE(revision);
        const auto entries = entries_of(revision, {"counter:count|", k_checker});
        int reset_wires = 0;
        for (const auto& [source, partitions] : entries) {
            // The clock reaches the regions on its own network.
            if (source == "clock")
                continue;
            EXPECT_TRUE(source.ends_with("~PR_IPORT")) << source;
            EXPECT_EQ(partitions.size(), 1u) << source;
            reset_wires += source.starts_with("reset_n~input~");
        }
        EXPECT_EQ(reset_wires, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, TwoReconfigurablePartitions, testing::ValuesIn(k_boundaries),
                         [](const testing::TestParamInfo<BOUNDARY>& info) { return std::string(info.param.name); });

// The shifter, whose outputs feed the checker, in a reconfigurable region of its own: each signal from the one to the
// other enters the checker through a wire that the static logic holds in the checker's region, though the wire's name
// is that of the shifter's output and so of a member of the shifter's region.
TEST_F(Personas, AReconfigurablePartitionFeedsAnotherThroughAWireInTheRegionOfTheOne)
{
    const std::string settings = fmt::format("{}.zsf", k_base_revision);
    edit(settings,
         "PARTITION_INSTANCE shift_reg:shifter\nPARTITION_NETLIST = POST_FIT\nPARTITION_PRESERVATION = PLACEMENT\n",
         "PARTITION_INSTANCE shift_reg:shifter\nPARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n");
    write_text_file(settings, read_text_file(settings) + "\n[region lane]\nXR_RECTANGLE = X2_Y9_X9_Y16\n"
                                                         "XR_RESERVED = ON\nXR_RECONFIGURABLE = ON\n"
                                                         "XR_MEMBER shift_reg:shifter\n");
    const PROGRAM_RESULT base = compile(k_base_revision);
    ASSERT_EQ(base.status, 0) << base.output;
    EXPECT_THAT(base.output, testing::Not(HasSubstr("cannot add location assignment")));

    const FIT fit = read_fit(k_base_revision);
    DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string("HV8KQ144C2"));
    const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
    int wires_into_checker = 0;
    for (const auto& [atom, gid] : fit.places) {
        if (!atom.starts_with("shift_reg:shifter|q") || !atom.ends_with("~PR_IPORT"))
            continue;
        const DEV_LOCATION location = die.get_location(gid);
        EXPECT_TRUE(location[DEV_LOCATION_X] >= 10 && location[DEV_LOCATION_X] <= 17 && location[DEV_LOCATION_Y] >= 1 &&
                    location[DEV_LOCATION_Y] <= 8)
            << atom << " at " << die.get_location_name(gid);
        ++wires_into_checker;
    }
    EXPECT_GT(wires_into_checker, 0);
}

// The shifter as the only reconfigurable partition, in a region that a designer may give it anywhere that holds it:
// at the die's edge, beside a column of memory or DSP blocks, or in the middle. Its nets stay within the region,
// where some outputs find no wire of their own that leads on.
struct ShifterRegions : testing::TestWithParam<const char*>, PERSONAS {};

TEST_P(ShifterRegions, RouteTheOnlyReconfigurablePartitionWithinItsRegion)
{
    const std::string settings = fmt::format("{}.zsf", k_base_revision);
    edit(settings,
         "PARTITION_INSTANCE shift_reg:shifter\nPARTITION_NETLIST = POST_FIT\nPARTITION_PRESERVATION = PLACEMENT\n",
         "PARTITION_INSTANCE shift_reg:shifter\nPARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n");
    edit(settings, "PARTITION_INSTANCE parity:checker\nPARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n",
         "PARTITION_INSTANCE parity:checker\n");
    edit(
        settings,
        "[region slot]\nXR_RECTANGLE = X10_Y1_X17_Y8\nXR_RESERVED = ON\nXR_RECONFIGURABLE = ON\nXR_MEMBER "
        "parity:checker\n",
        fmt::format(
            "[region lane]\nXR_RECTANGLE = {}\nXR_RESERVED = ON\nXR_RECONFIGURABLE = ON\nXR_MEMBER shift_reg:shifter\n",
            GetParam()));
    ASSERT_SUCCEEDS(run_tool("palvor_map", {"-c", k_base_revision}));
    const PROGRAM_RESULT fit = run_tool("palvor_fit", {"-c", k_base_revision});
    EXPECT_EQ(fit.status, 0) << fit.output;
}

INSTANTIATE_TEST_SUITE_P(Personas, ShifterRegions,
                         testing::Values("X1_Y1_X8_Y8", "X2_Y1_X9_Y8", "X10_Y1_X17_Y8", "X18_Y1_X25_Y8",
                                         "X2_Y9_X9_Y16"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A shell that opens the project and changes a partition has compiled nothing itself: it asks the last compile that
// the revision stored. The checker's logic and registers may take part in several personas, the pins of the top may
// not.
constexpr const char* k_persona_query = R"(package require ::palvor::zic_toolkit
project_open [lindex $argv 0]
set_partition -partition checker -netlist_type POST_FIT
puts [list personas [partition_supports_multiple_persona -partition checker] \
          [partition_supports_multiple_persona -partition Top]]
)";

TEST_F(Personas, AShellAsksTheStoredCompileWhetherAPartitionMayTakeSeveralPersonas)
{
    const PROGRAM_RESULT synthesis = run_tool("palvor_map", {"-c", k_base_revision});
    ASSERT_EQ(synthesis.status, 0) << synthesis.output;
    write_text_file("personas.tcl", k_persona_query);
    const PROGRAM_RESULT query = run_program({program_path("palvor_sh"), "-t", "personas.tcl", k_base_revision});
    ASSERT_EQ(query.status, 0) << query.output;
    EXPECT_THAT(query.output, HasSubstr("personas 1 0"));
}

// The persona's databases bear the base revision's name, and its boundary ports the base's paths: the persona
// revision takes and replaces only its own databases, and those of the base stay as the base left them.
TEST_F(Personas, APersonaRevisionLeavesTheBaseRevisionsDatabases)
{
    ASSERT_SUCCEEDS(compile(k_base_revision));
    const auto base_databases = [] {
        std::map<std::string, std::string> files = regular_files("db");
        std::erase_if(files, [](const auto& file) { return file.first.find(k_base_revision) == std::string::npos; });
        return files;
    };
    const std::map<std::string, std::string> base = base_databases();
    ASSERT_FALSE(base.empty());
    for (int compile_count = 0; compile_count < 2; ++compile_count)
        ASSERT_SUCCEEDS(compile(k_persona_revision));
    EXPECT_EQ(base_databases(), base);
}

// A damaged static persona ends the persona revision's fit with an error that names it, or is taken as it is; the
// revision's last good compile stays as it was.
TEST_F(Personas, ADamagedPersonaFailsTheFitThatReadsItAndKeepsTheLastGoodOne)
{
    ASSERT_SUCCEEDS(compile(k_base_revision));
    ASSERT_SUCCEEDS(compile(k_persona_revision));
    const std::map<std::string, std::string> good = regular_files(".");
    const std::map<std::string, std::string> good_databases = regular_files("db");
    std::mt19937 random(46);
    for (const DAMAGE kind : list_damages()) {
        SCOPED_TRACE(testing::Message() << "damage " << kind);
        damage(k_static_persona, kind, random);
        const PROGRAM_RESULT fit = run_tool("palvor_fit", {"-c", k_persona_revision});
        if (fit.status != 0) {
            EXPECT_EQ(fit.status, EXIT_FAILURE) << fit.output;
            EXPECT_THAT(fit.output, testing::ContainsRegex("Error \\(14204[123]\\)"));
            EXPECT_THAT(fit.output, HasSubstr(fmt::format("Persona file \"{}/{}\"", fs::current_path().string(),
                                                          k_static_persona)));
            EXPECT_EQ(regular_files("db"), good_databases);
        }
        restore(good);
    }
}

// A fit whose personas cannot be written fails, so that no one takes its personas for written; the databases of the
// revision stay as they were.
TEST_F(Personas, AFitWhosePersonasCannotBeWrittenFails)
{
    write_text_file("persona", "a file where the folder of the personas goes");
    ASSERT_EQ(run_tool("palvor_map", {"-c", k_base_revision}).status, 0);
    const std::map<std::string, std::string> synthesized = regular_files("db");
    const PROGRAM_RESULT fit = run_tool("palvor_fit", {"-c", k_base_revision});
    EXPECT_EQ(fit.status, EXIT_FAILURE) << fit.output;
    EXPECT_THAT(fit.output, HasSubstr("Can't write the persona files of the reconfigurable partitions"));
    EXPECT_EQ(regular_files("db"), synthesized);
}

} // namespace
