/*
 * Writes the state of the clock region checker to the debug output and to developer files, to help
 * explain a capacity failure. The general dump lists the monitored nets and then the regions,
 * while the others record atom constraints, the netlist and the monitored paths. They read the
 * body's records without changing them, and all but the path log are guarded by settings.
 */
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker_body.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_atom_dumper.h"

#include <sstream>

void FITCC_CLOCK_REGION_CHECKER_BODY::dump(const char* title, int level) const
{
    if (level < FITCC_CLOCK_REGION::DUMP_ANYTHING)
        return;
    if (!m_enable_dump) {
        DEBUG_PRINTF("FITCC_CLOCK_REGION_CHECKER_BODY (%s) skipping dump without ini", title);
        return;
    }

    // Shared by all checkers in the process and advanced only when a dump is really made, so the
    // files are numbered 1, 2, 3 without gaps.
    static int s_next_dump_number = 1;
    const std::string file_name = fmt::format("zic_clk_region_checker_dump.{}.out", s_next_dump_number++);
    std::ostringstream file;
    file << "Format: <clk_region_id>,<x_min>,<y_min>,<x_max>,<y_max>,<global_usage>\n";

    DEBUG_PRINTF("FITCC_CLOCK_REGION_CHECKER_BODY contents begin: %s", title);
    DEBUG_PRINTF("  total num_regions:               %4d", get_num_regions());
    DEBUG_PRINTF("  total num global nets monitored: %4d", static_cast<int>(m_monitored_nets.size()));
    DEBUG_PRINTF("  Monitored nets are: ");
    for (int net_number = 0; const auto& [net_id, region_ids] : m_monitored_nets) {
        DEBUG_PRINTF("    %2d) id %d has %d regions:", net_number++, net_id, static_cast<int>(region_ids.size()));
        for (int region_number = 0; const int region_id : region_ids)
            DEBUG_PRINTF("      %3d) region id %d has %d receiving atoms", region_number++, region_id,
                         get_region(region_id).get_num_receiving_atoms(net_id));
    }
    DEBUG_PRINTF("  Monitored regions are: ");
    // Each region is given the stream as well as the level, so its rows follow the format line
    // written above.
    for (const FITCC_CLOCK_REGION& region : m_regions)
        region.dump(level, file);
    gen_write_developer_file(file_name, file.str());
    DEBUG_PRINTF("FITCC_CLOCK_REGION_CHECKER_BODY contents end  : %s", title);
}

void FITCC_CLOCK_REGION_CHECKER_BODY::dump_atom_constraints_on_error() const
{
    // The setting is held in a static, so it serves all later calls.
    static const CFG_READ_ONCE<bool> s_enabled("fitcc_crc_dump_atom_constraints_on_error");
    if (!s_enabled)
        return;
    const FITCC_DESIGN* design = m_env->get_design();
    for (const CDB_ATOM_NODE* atom : design->get_atoms_in_id_order()) {
        const int atom_id = atom->get_id();
        // With no candidate given, temporary constraints are included. For an atom locked to a
        // block this is the area of the whole block, not the single site.
        const FMAIN_LOCKED_CONSTRAINT area = get_atom_block_rectangle(atom).rectangle;
        if (!area.has_constraint())
            continue;
        DEBUG_PRINTF(" CRC: atom %6d %s", atom_id, design->get_atom_name(atom_id).c_str());
        DEBUG_PRINTF(" CRC:      loc: %s", area.get_descriptive_location_string().c_str());
    }
}

void FITCC_CLOCK_REGION_CHECKER_BODY::dump_netlist_before_error() const
{
    if (!cfg_is_on("fitcc_clock_region_dump_netlist_before_error"))
        return;
    const std::string path = m_env->get_cmp()->get_output_base_name() + ".prefit_before_clock_region_error";
    DEBUG_PRINTF("Dumping netlist to %s", path.c_str());
    CUT_ATOM_DUMPER(m_env->get_chip_db_entry()).dump_current_atom_netlist(path);
}

void FITCC_CLOCK_REGION_CHECKER_BODY::write_monitor_log() const
{
    std::string log;
    // The optional must hold a set when this is called. Being a set, it yields the paths sorted
    // and without duplicates.
    for (const std::string& path : *m_monitor_paths) {
        DEBUG_PRINTF("FITCC_CRC: %s", path.c_str());
        log += path + '\n';
    }
    // Appends, so paths logged by earlier calls stay in the file.
    gen_append_developer_file("crcpaths.log", log);
}
