/*
 * Builds one small design for each of two families, runs the full set of fitter reports on it and
 * checks the formatted text. The design has a buffered clock, a register fed by a lookup table,
 * pins and a memory, which give the panels looked for something to list. Atoms are placed first,
 * then routed, and only then are the reports run.
 */
#include "platform/report/rdb_text_report.h"
#include "reportgen/report_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Puts each atom in the next free block of its kind.
void place_and_route(const TEST_NETLIST& design)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    std::map<DEV_ELEMENT_ENUM, int> used;
    for (CDB_ATOM_NODE* atom : design.netlist()->nodes()) {
        const DEV_ELEMENT_ENUM element = atom->get_default_dev_element();
        // A kind not seen before starts at zero in the map, so its atoms take blocks 0, 1, 2 and
        // so on, and no two share one.
        TEST_NETLIST::place(atom, device->get_die_info()->get_global_id(element, used[element]++));
    }
    design.route_all();
}

TEST(SampleDevices, HaveTheDataThatTheStandardRunReads)
{
    for (const DEV_FAMILY_ENUM family : {DEV_FAMILY_SORREL, DEV_FAMILY_HALVERNV}) {
        TEST_COMPILE compile(family);
        const TEST_NETLIST design(compile.cap());
        CDB_ATOM_OTERM* clock = design.out(design.clock_buffer("buffer", design.input_pin("clk").signal));
        CDB_ATOM_NODE* state =
            design.ff("state", design.out(design.lut("next", {design.input_pin("a").signal})), clock);
        state->get_input_term_by_type(DB_CLOCK)->set_global(CDB_GLOBAL_TYPE_GLOBAL_CLOCK);
        design.output_pin("q", design.out(state));
        design.ram("table", 4, 4);
        place_and_route(design);
        RPT_MANAGER(compile.facade()).do_fitter_reports(true);

        const std::string text = rdb_format_report("", *compile.report_folder());
        for (const char* panel :
             {"Resource Usage Summary", "Control Signals", "RAM Summary", "Interconnect Usage Summary"})
            EXPECT_THAT(text, HasSubstr(panel)) << family;
        EXPECT_THAT(text, Not(HasSubstr("<name not available>")));
    }
}

} // namespace
