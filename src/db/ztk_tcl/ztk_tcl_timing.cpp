// The worst slack, the worst slack ratio and the id of an atom of the compiled design, named in full.

#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/tcl/tcl_glue.h"

#include <fmt/format.h>
#include <limits>
#include <unordered_map>

namespace {

// The timing queries and the fingerprints borrow the compile under one tag, named after the fingerprints; the timing
// queries have none of their own. The access manager only counts borrows by the tag: nothing stored or listening reads
// its text.
constexpr const char* k_timing_tag = "ztk_on_tcl_generate_cookies";
constexpr const char* k_atom_mod_mgr = "atom_mod_mgr";
constexpr std::int32_t k_no_slack = std::numeric_limits<std::int32_t>::max();
constexpr double k_no_slack_ratio = 2.0;

/// The netlist of the last lookup with its atoms by name, and the manager that knows the timing of the last fit.
/// All of it belongs to the compile that was open then, so it goes with the project or the netlist.
struct TIMING_CACHE {
    const CDB_ATOM_NETLIST* atom_netlist = nullptr;
    std::unordered_map<std::string, CDB_ATOM_NODE*> atom_name_map;
    AMM_ATOM_MOD_MANAGER* amm = nullptr;
    AMM_ATOM_MOD_MANAGER* amm_from_disk = nullptr; ///< owned, when the manager came from the stored records

    void drop_atoms()
    {
        atom_netlist = nullptr;
        atom_name_map.clear();
    }
    void drop()
    {
        drop_atoms();
        amm = nullptr;
        if (amm_from_disk)
            DRL_BIND(k_atom_mod_mgr, amm_free)(amm_from_disk);
        amm_from_disk = nullptr;
    }
};

TIMING_CACHE& timing_cache()
{
    static TIMING_CACHE s_cache;
    static const ZTK_TCL_PROJECT_WATCH s_watch([] { s_cache.drop(); });
    return s_cache;
}

/// The compile that a timing command reads. The cache keeps the atoms of a borrowed compile for the next command, but
/// those of a stored one only while the command reads it.
struct TIMING_COMPILE {
    ZTK_TCL_COMPILE_READER reader{k_timing_tag};

    ~TIMING_COMPILE()
    {
        if (reader.reads_stored_compile())
            timing_cache().drop_atoms();
    }
};

/// The atoms of the compile that the command reads, by name; null after the error text. A borrowed action point stays
/// lent.
const std::unordered_map<std::string, CDB_ATOM_NODE*>* atoms_by_name(Tcl_Interp* interp,
                                                                     ZTK_TCL_COMPILE_READER& compile)
{
    compile.keep();
    CDB_CHIP_DB_ENTRY* chip = nullptr;
    if (ztk_tcl_get_chip_entry(interp, compile, &chip) != TCL_OK)
        return nullptr;
    const CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "l_atom_netlist != NULL");
    TIMING_CACHE& cache = timing_cache();
    if (cache.atom_netlist != netlist) {
        cache.drop();
        cache.atom_netlist = netlist;
        cache.atom_name_map = netlist->build_atom_name_map();
    }
    return &cache.atom_name_map;
}

/// The live manager when it knows the timing of a fit, else one with the records that the last fit stored.
AMM_ATOM_MOD_MANAGER& timing_manager()
{
    TIMING_CACHE& cache = timing_cache();
    if (cache.amm)
        return *cache.amm;
    AMM_ATOM_MOD_MANAGER* live = DRL_BIND(k_atom_mod_mgr, amm_get_instance)();
    INTERNAL_ASSERT_TEXT(live != nullptr, "l_amm");
    cache.amm = live;
    if (!live->has_iterm_info()) {
        ztk_tcl_debug_print("Creating amm...");
        cache.amm_from_disk = DRL_BIND(k_atom_mod_mgr, amm_create_from_disk)(DBM_TYPE_CMP);
        if (cache.amm_from_disk)
            cache.amm = cache.amm_from_disk;
    }
    return *cache.amm;
}

struct TIMING_INFO {
    std::int32_t slack = k_no_slack;
    double slack_ratio = k_no_slack_ratio;
};

/// The worst timing at the inputs of the named atom; nothing after the error text.
std::optional<TIMING_INFO> ztk_get_timing_info(Tcl_Interp* interp, const std::string& name)
{
    INTERNAL_ASSERT_TEXT(!name.empty(), "ERROR: Invalid arguments passed to internal function ztk_get_timing_info.");
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return std::nullopt;
    TIMING_COMPILE compile;
    const std::unordered_map<std::string, CDB_ATOM_NODE*>* atoms = atoms_by_name(interp, compile.reader);
    if (!atoms)
        return std::nullopt;
    const auto atom = atoms->find(name);
    if (atom == atoms->end()) {
        ztk_tcl_fail(interp, "ERROR: Invalid node name specified.");
        return std::nullopt;
    }
    AMM_ATOM_MOD_MANAGER& manager = timing_manager();
    TIMING_INFO worst;
    for (const CDB_ATOM_ITERM* input : atom->second->iterms()) {
        if (const AMM_ITERM_INFO* info = input ? manager.get_iterm_info(input) : nullptr) {
            worst.slack = std::min(worst.slack, info->slack);
            worst.slack_ratio = std::min(worst.slack_ratio, info->slack_ratio);
        }
    }
    return worst;
}

/// A timing query: the name, the lookup, and the printed answer.
int print_timing(Tcl_Interp* interp, const KTCL_ARGS& args, const char* missing_name,
                 std::string (*format)(const TIMING_INFO& info))
{
    const std::string name = args.get_one_arg_pos_option(ZTK_ARG_NODE_NAME);
    if (name.empty())
        return ztk_tcl_fail(interp, missing_name);
    const std::optional<TIMING_INFO> info = ztk_get_timing_info(interp, name);
    if (!info)
        return TCL_ERROR;
    ktcl_tcl_output(interp, format(*info), true);
    return TCL_OK;
}

} // namespace

int ztk_on_tcl_ztk_get_slack(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    return print_timing(interp, args, "ERROR: No node name provided to ztk_get_slack",
                        [](const TIMING_INFO& info) { return std::to_string(info.slack); });
}

int ztk_on_tcl_ztk_get_slack_ratio(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    return print_timing(interp, args, "ERROR: No node name provided to ztk_get_slack_ratio.",
                        [](const TIMING_INFO& info) { return fmt::format("{:f}", info.slack_ratio); });
}

int ztk_on_tcl_ztk_get_node_id(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    const std::string name = args.get_one_arg_pos_option(ZTK_ARG_NODE_NAME);
    if (name.empty())
        return ztk_tcl_fail(interp, "ERROR: No node name provided to ztk_get_node_id.");
    TIMING_COMPILE compile;
    const std::unordered_map<std::string, CDB_ATOM_NODE*>* atoms = atoms_by_name(interp, compile.reader);
    if (!atoms)
        return TCL_ERROR;
    const auto atom = atoms->find(name);
    ktcl_tcl_output(interp, std::to_string(atom == atoms->end() ? -1 : atom->second->get_id()), true);
    return TCL_OK;
}
