// The questions of incremental compilation's regression tests about one atom of the compiled netlist, and the
// consistency tests of incremental compilation and of regions.

#include "db/ztk/ztk_tlr_correctness_test.h"
#include "db/ztk/ztk_zic_correctness_test.h"
#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idb_database.h"
#include "platform/tcl/tcl_glue.h"

#include <cstdio>
#include <fmt/format.h>

namespace {

constexpr const char* k_unassigned = "Unassigned";

/// The node id of the call; nothing after the error text for an empty or negative one. A text that is no number
/// reads as node 0.
std::optional<int> read_node_id(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    const char* text = args.get_one_arg_option(ZTK_ARG_NODE_ID);
    int id = 0;
    if (!*text || (std::sscanf(text, "%d", &id) == 1 && id < 0)) {
        ztk_tcl_fail(interp, "ERROR: Invalid node id specified");
        return std::nullopt;
    }
    return id;
}

/// The chip entry of the compile that the command reads: null after the error text when there is none; missing entries
/// behind one are a fault of the databases.
CDB_CHIP_DB_ENTRY* compiled_chip(Tcl_Interp* interp, ZTK_TCL_COMPILE_READER& compile)
{
    if (!compile.get()) {
        ztk_tcl_fail(interp, ZTK_TCL_NO_ACTION_POINT_TEXT);
        return nullptr;
    }
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries_no_update(compile.get());
    INTERNAL_ASSERT_TEXT(entries != nullptr, "ZTK_TCL couldn't get the DB entries!");
    CDB_CHIP_DB_ENTRY* chip = entries->get_chip_db_entry(0);
    INTERNAL_ASSERT_TEXT(chip != nullptr, "ZTK_TCL couldn't get the chip entry!");
    return chip;
}

/// The id-field database of the compile, read from disk at its first use for the open project.
const IDB_DATABASE* id_field_database(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst)
{
    static bool s_idb_loaded = false;
    static const ZTK_TCL_PROJECT_WATCH s_watch([] { s_idb_loaded = false; });
    if (!s_idb_loaded) {
        s_idb_loaded = true;
        std::unique_ptr<IDB_DATABASE> database;
        pdb_try([&] { database = IDB_DATABASE::create_from_disk(cap_inst.get_name()); });
        IDB_DATABASE::set_default(std::move(database));
    }
    return IDB_DATABASE::get_instance();
}

std::optional<GEN_RECT> constraint_of(const IDB_DATABASE& database, const CDB_ATOM_NODE& node)
{
    return database.get_data<GEN_RECT>(node.get_instance_name_id(), IDB_CONSTRAINT_RECTANGLE);
}

/// A node query: the project, the node id, the compile and its chip entry, then the answer.
template <typename ANSWER>
int answer_about_node(Tcl_Interp* interp, const KTCL_ARGS& args, const char* tag, ANSWER answer)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    const std::optional<int> id = read_node_id(interp, args);
    if (!id)
        return TCL_ERROR;
    ZTK_TCL_COMPILE_READER compile(tag);
    CDB_CHIP_DB_ENTRY* chip = compiled_chip(interp, compile);
    if (!chip)
        return TCL_ERROR;
    const std::string text = answer(compile, *chip, *id);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    return TCL_OK;
}

/// A consistency test of the compile that the command reads, which the test finds as the open one; a test that finds
/// errors says so in the result, with status 0.
template <typename TEST>
int run_correctness_test(Tcl_Interp* interp, const char* tag, const char* failure)
{
    ZTK_TCL_COMPILE_READER compile(tag);
    CDB_CHIP_DB_ENTRY* chip = nullptr;
    const int status = ztk_tcl_get_chip_entry(interp, compile, &chip);
    if (status == TCL_OK) {
        TEST test;
        if (!test.work())
            ztk_tcl_fail(interp, failure);
    }
    return status;
}

} // namespace

int ztk_on_tcl_get_partition_of_node(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    return answer_about_node(interp, args, "ztk_on_tcl_get_partition_of_node",
                             [](ZTK_TCL_COMPILE_READER& compile, CDB_CHIP_DB_ENTRY& chip, int id) {
                                 CDB_ATOM_NETLIST* netlist = chip.get_atom_netlist();
                                 INTERNAL_ASSERT_TEXT(netlist != nullptr, "ZTK_TCL could not get the netlist!");
                                 const BPM_BOUNDARY_PORT_MANAGER* bp_manager = compile.load_bpm(netlist);
                                 const int partition = bp_manager->get_node_partition(id);
                                 return bp_manager->get_partition_name(partition == BPM_OPEN ? 0 : partition);
                             });
}

int ztk_on_tcl_get_tessel_of_node(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    return answer_about_node(interp, args, "ztk_on_tcl_get_tessel_of_node",
                             [](ZTK_TCL_COMPILE_READER&, CDB_CHIP_DB_ENTRY& chip, int id) {
                                 const CDB_DFP_RESULT* floorplan = chip.get_dfp_result();
                                 const std::string* region = floorplan ? floorplan->get_atom_tlr_name(id) : nullptr;
                                 return region ? *region : std::string(k_unassigned);
                             });
}

int ztk_on_tcl_get_constraint_of_node(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    return answer_about_node(interp, args, "ztk_on_tcl_get_constraint_of_node",
                             [](ZTK_TCL_COMPILE_READER& compile, CDB_CHIP_DB_ENTRY& chip, int id) {
                                 const CDB_ATOM_NETLIST* netlist = chip.get_atom_netlist();
                                 INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
                                 // Looked up afresh each time: the netlist may have been replaced since.
                                 const CDB_ATOM_NODE* node = netlist->get_node_by_id(id);
                                 const IDB_DATABASE* database = id_field_database(*compile.get());
                                 const std::optional<GEN_RECT> box =
                                     database && node ? constraint_of(*database, *node) : std::nullopt;
                                 return box ? fmt::format("X{}_Y{}_X{}_Y{}", box->x, box->y, box->x + box->width - 1,
                                                          box->y + box->height - 1)
                                            : std::string();
                             });
}

int ztk_on_tcl_get_unconstrained_nodes(Tcl_Interp* interp, const KTCL_ARGS&)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    ZTK_TCL_COMPILE_READER compile("ztk_on_tcl_get_unconstrained_nodes");
    const CDB_CHIP_DB_ENTRY* chip = compiled_chip(interp, compile);
    if (!chip)
        return TCL_ERROR;
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    if (const IDB_DATABASE* database = id_field_database(*compile.get())) {
        const CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
        INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
        for (const CDB_ATOM_NODE* node : netlist->nodes()) {
            const std::optional<GEN_RECT> box = constraint_of(*database, *node);
            if (!box || box->width <= 0 || box->height <= 0)
                Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj(node->get_id()));
        }
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int ztk_on_tcl_test_zic_correctness(Tcl_Interp* interp, const KTCL_ARGS&)
{
    return run_correctness_test<ZTK_ZIC_CORRECTNESS_TEST>(interp, "ztk_on_tcl_test_zic_correctness",
                                                          "ERROR: ZIC Correctness Test detected errors!");
}

int ztk_on_tcl_test_tessel_correctness(Tcl_Interp* interp, const KTCL_ARGS&)
{
    return run_correctness_test<ZTK_TLR_CORRECTNESS_TEST>(interp, "ztk_on_tcl_test_tessel_correctness",
                                                          "ERROR: Tessel Correctness Test detected errors!");
}
