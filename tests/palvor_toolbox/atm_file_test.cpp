/*
 * Writes a small netlist to two files, once whole and once as the submodule core:u1 alone, and
 * reads both back under a second action point. The netlists are compared as lines of text, since
 * the atoms read back are other objects than those written. A last read, of a file that does not
 * exist, must fail with a message that names the file.
 */
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/toolbox/cga_atm_file.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

namespace {

// Gives one line for each atom in the netlist's order: id, path, location, then the path of each
// input's source. An input without a source adds nothing to the line.
std::vector<std::string> describe(const CDB_ATOM_NETLIST& netlist)
{
    std::vector<std::string> lines;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        std::string line =
            fmt::format("{} {} at {}", atom->get_id(), atom->get_string_hpath(), atom->get_location_index());
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source())
                line += " <" + input->get_source()->get_string_hpath();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(AtmFile, ANetlistComesBackWithItsNamesInAnotherActionPoint)
{
    TEST_COMPILE compile;
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_NODE* lut = design.lut("core:u1|sum", {design.out(design.ff("core:u1|q"))});
    design.ff("outside|q", design.out(lut));
    TEST_NETLIST::place(lut, 5);
    const std::vector<std::string> before = describe(*compile.netlist());

    ASSERT_TRUE(cga_write_atm_file("whole.atm", {}, compile.chip(), DEV_FAMILY_SORREL, compile.cap(), compile.netlist(),
                                   CGA_ATM_FILE_USE_VERSION_CONVERSION, CGA_ATM_FILE_CONTENT_POST_FIT, true));
    std::map<std::uint32_t, std::string> names;
    ASSERT_TRUE(cga_write_atm_file_for_submodule(
        "core.atm", {}, compile.chip(), DEV_FAMILY_SORREL, compile.cap(), compile.name("core:u1"), compile.netlist(),
        CGA_ATM_FILE_USE_PARTITION_EXPORT, CGA_ATM_FILE_CONTENT_POST_FIT, names));
    // Exporting the submodule must not rename or move the atoms in memory, although the map that
    // it fills holds names relative to core:u1, such as "sum" for core:u1|sum.
    EXPECT_EQ(describe(*compile.netlist()), before);
    EXPECT_EQ(names.at(lut->get_instance_name_id()), "sum");

    HDB_CMP_ACTION_PT_INSTANCE other("other", "other");
    const HDB_CAP_INST_SCOPE scope(&other);
    std::unique_ptr<CGA_ATOM_HIERARCHY_LIST> hierarchies;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    CDB_ATOM_NETLIST* netlist = nullptr;
    // The reader may be told another content than the writer's.
    ASSERT_TRUE(cga_read_atm_file("whole.atm", "", &hierarchies, &chip, &other, &netlist,
                                  CGA_ATM_FILE_USE_PARTITION_EXPORT, CGA_ATM_FILE_CONTENT_POST_SYNTHESIS));
    EXPECT_EQ(describe(*netlist), before);
    EXPECT_EQ(hierarchies->size(), 1U);
    // The list holds plain pointers, so the test deletes the one hierarchy itself before the next
    // read is given the same list.
    delete hierarchies->front();

    ASSERT_TRUE(cga_read_atm_file("core.atm", "new:place", &hierarchies, &chip, &other, &netlist,
                                  CGA_ATM_FILE_USE_PARTITION_EXPORT, CGA_ATM_FILE_CONTENT_POST_FIT));
    // The register is made while the arguments of the LUT's call are evaluated, so its id is one
    // lower. Both atoms move from core:u1 to new:place, the LUT keeps location 5, and outside|q is
    // not in the file.
    EXPECT_EQ(describe(*netlist),
              (std::vector<std::string>{fmt::format("{} new:place|q at {}", lut->get_id() - 1, CDB_NO_LOCATION),
                                        fmt::format("{} new:place|sum at 5 <new:place|q", lut->get_id())}));
    delete hierarchies->front();

    const CAPTURED_MESSAGES messages;
    EXPECT_FALSE(cga_read_atm_file("missing.atm", "", &hierarchies, &chip, &other, &netlist,
                                   CGA_ATM_FILE_USE_PARTITION_EXPORT, CGA_ATM_FILE_CONTENT_POST_FIT));
    EXPECT_THAT(messages.text(), testing::HasSubstr("missing.atm"));
}
