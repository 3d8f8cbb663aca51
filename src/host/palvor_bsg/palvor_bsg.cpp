// The block netlist of a fitted project: `palvor_bsg <project> [--json FILE] [--verilog FILE]` imports the fitted
// atoms, configures every block of the project's block-configuration model, if it has one, and writes the netlist as
// JSON, as structural Verilog, or both.

#include "comp/bsg/bsg_json.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/h/bsgi_flow_tracker_export.h"
#include "host/tool_main.h"
#include "platform/asmm/asmm_types.h"
#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/base/tracked_alloc.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_name_mgr.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace {

constexpr int k_usage_status = 2;
constexpr int k_failure_status = 1;

struct ARGUMENTS {
    std::string project;
    std::string json_file;
    std::string verilog_file;
};

std::optional<ARGUMENTS> parse_arguments(int argc, char** argv)
{
    ARGUMENTS arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if ((argument == "--json" || argument == "--verilog") && i + 1 < argc)
            (argument == "--json" ? arguments.json_file : arguments.verilog_file) = argv[++i];
        else if (arguments.project.empty() && !argument.starts_with("-"))
            arguments.project = argument;
        else
            return std::nullopt;
    }
    if (arguments.project.empty() || (arguments.json_file.empty() && arguments.verilog_file.empty()))
        return std::nullopt;
    return arguments;
}

// Opens the project's fitted databases and its device; false, after an error, when there are none.
bool open_fitted_design(ZCU_FRAMEWORK& frame, const std::string& project)
{
    frame.set_project(project);
    if (!frame.create_facade())
        return false;
    CMP_FACADE* facade = frame.get_facade();
    if (!facade->open_databases())
        return false;
    HDB_CMP_ACTION_PT_INSTANCE* cap = facade->load_cap_instance(facade->get_output_base_name());
    if (cap != nullptr) {
        if (!HDB_NAME_MGR::is_initialized())
            HDB_NAME_MGR::init(cap);
        facade->set_cap_instance(cap);
    }
    if (cap == nullptr || facade->get_chip_entry() == nullptr) {
        msg_post_error(fmt::format("Project {} has no fitted design: run the fitter first", project));
        return false;
    }
    // A synthesis copied over the fit would be exported as if its atoms had been placed.
    if (const std::string no_fit = cmp_no_fit_error(*cap, facade->get_revision_name()); !no_fit.empty()) {
        msg_post_error(no_fit);
        return false;
    }
    cga_init_for(facade->get_chip_entry()->get_user_family_enum());
    return zcu_require_ddb(facade);
}

// Every type of configured block is a flow, also those that are only reached through the routing.
bool track_model_block_types()
{
    DBCM_CHIP* chip = nullptr;
    if (!pdb_try([&] { chip = DBCM_DB_MANAGER::get_or_create_instance().read_chip(); }) || chip == nullptr)
        return false;
    std::set<std::string> types;
    for (const auto& entry : chip->get_device().get_top_level_instances())
        types.insert(entry.second.get_type().cname());
    for (const std::string& type : types)
        BSGI_FLOW_TRACKER::get_instance().add_flow(type);
    return true;
}

void build_netlist(BSG_NETLIST& netlist)
{
    bsgi_init_project();
    bsgi_import_atom_netlist(&netlist);
    // Without a model there is nothing to configure, and no block-configuration data to read.
    if (track_model_block_types())
        bsgi_run_listed_flows(&netlist);
    netlist.commit_recipes_to_netlist();
    bsgi_optimize_bsg_netlist(&netlist);
    bsgi_rename_pins_to_icd_names(&netlist);
    bsgi_unload_project();
}

bool write_outputs(BSG_NETLIST& netlist, const ARGUMENTS& arguments)
{
    std::string error;
    if (!arguments.json_file.empty()) {
        BSG_JSON element;
        netlist.dump_json_obj(element);
        if (!fio_write_file(arguments.json_file, element.dump(1) + "\n", &error)) {
            msg_post_error(error);
            return false;
        }
        msg_post_info(fmt::format("Wrote the block netlist as JSON to {}", arguments.json_file));
    }
    if (!arguments.verilog_file.empty()) {
        std::ostringstream verilog;
        netlist.write_verilog(verilog);
        if (!fio_write_file(arguments.verilog_file, verilog.str(), &error)) {
            msg_post_error(error);
            return false;
        }
        msg_post_info(fmt::format("Wrote the block netlist as Verilog to {}", arguments.verilog_file));
    }
    return true;
}

} // namespace

int palvor_tool_main(int argc, char** argv)
{
    mem_restart_with_huge_pages(argv);
    const std::optional<ARGUMENTS> arguments = parse_arguments(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "Usage: palvor_bsg <project> [--json FILE] [--verilog FILE]\n"
                             "Writes the block netlist of the project's fitted design; give at least one file.\n");
        return k_usage_status;
    }
    ZCU_FRAMEWORK frame(FSTR_EXE_ASSEMBLER);
    frame.set_process_ends_after_run();
    BSG_NETLIST netlist;
    bool success = open_fitted_design(frame, arguments->project);
    if (success) {
        // The blocks of a block-configuration model are configured from the device's assembler database.
        try {
            build_netlist(netlist);
            success = write_outputs(netlist, *arguments);
        } catch (const ASMM_DATABASE_ERROR& error) {
            msg_post_error(error.what());
            success = false;
        }
    }
    frame.release_databases();
    return success ? 0 : k_failure_status;
}
