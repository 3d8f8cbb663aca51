#include "host/family_fitter/ffit_rapid_recompile.h"

#include "db/ztk/rapid_recompile/ztk_rr_fsyn.h"
#include "db/ztk/rapid_recompile/ztk_rr_report.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_partition.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"

#include <memory>
#include <optional>

namespace {

constexpr const char* k_report_table = "Rapid Recompile Summary";

// The table that receives a row for each partition, in the fitter's folder of this fit's report, for as long as the
// partitions of the fit are written. The next fit of the process replaces the report, and places a table of its own.
class REPORT_TABLE_SCOPE {
public:
    explicit REPORT_TABLE_SCOPE(const CMP_FACADE& facade)
    {
        RDB_REPORT* report = facade.get_report(true);
        INTERNAL_ASSERT(report != nullptr);
        RDB_FOLDER_OBJECT* folder = report->get_current_folder();
        INTERNAL_ASSERT(folder != nullptr);
        ZTK_RR_REPORT::set_table(folder->add_object_to_list(rdb_create_table(k_report_table)));
    }
    ~REPORT_TABLE_SCOPE() { ZTK_RR_REPORT::release_table(); }
    REPORT_TABLE_SCOPE(const REPORT_TABLE_SCOPE&) = delete;
    REPORT_TABLE_SCOPE& operator=(const REPORT_TABLE_SCOPE&) = delete;
};

// False when a database that the partition's rapid recompile reads cannot be read, which the run has posted.
bool write_hybrid_netlist(CMP_FACADE& facade, const IDU_PARTITION* partition, const FFIT_TAKE_HYBRID_NETLIST& take,
                          ZTK_RR_SHARED_NAME_TREES_SCOPE& shared_trees)
{
    ZTK_RR_UTILITY utility(partition);
    std::unique_ptr<ZTK_RR_FSYN> physical_synthesis;
    if (ZTK_RR_UTILITY::is_fitter_rapid_recompile_fsyn_flow_enabled()) {
        physical_synthesis = std::make_unique<ZTK_RR_FSYN>(&facade);
        utility.register_callback(physical_synthesis.get());
    }
    const bool is_written = utility.diff_and_write_hybrid_netlist();
    DEBUG_PRINTF("Rapid recompile of partition %s: %s", partition->get_name().c_str(),
                 is_written ? "hybrid netlist written" : "nothing written");
    if (is_written) {
        std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names = utility.take_hybrid_names();
        std::optional<CDB_STORED_PLACES> places = utility.take_hybrid_places();
        take(*partition, names.get(), places ? &*places : nullptr);
        // A run that merged nothing into its last fit's tree, as the root partition's does where only the logic of
        // another changed, leaves it as the file holds it, which the next runs would read again.
        shared_trees.hand_over_unchanged(names);
    }
    return !utility.has_unreadable_database();
}

} // namespace

bool ffit_is_rapid_recompile()
{
    return ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled();
}

bool ffit_write_hybrid_netlists(CMP_FACADE& facade, const std::vector<const IDU_PARTITION*>& partitions,
                                FFIT_READ_NAME_TREES read, const FFIT_TAKE_HYBRID_NETLIST& take)
{
    // Where no name changed since the last synthesis, the split takes its tree for the current one's, which it then
    // stands for as well.
    const CMP_STAGE_DATABASE synthesis(facade.get_revision_name(), CMP_STAGE_SYNTHESIZED);
    const HDB_CMP_ACTION_PT_INSTANCE* previous = read.previous_synthesis.get();
    synthesis.keep_alike_hierarchy(read.previous_synthesis);
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> synthesis_names;
    const bool is_stored = DRL_BIND("netlist_splitter", asplit_store_synthesis)(&facade, &synthesis_names);
    if (!read.previous_synthesis)
        read.previous_synthesis = synthesis.take_back_alike_hierarchy();
    if (!is_stored)
        return false;
    const REPORT_TABLE_SCOPE table(facade);
    // The split has written every partition's databases of the synthesis, which the runs now only read, and their
    // name tree from the synthesis's, which stands for it.
    ZTK_RR_SHARED_NAME_TREES_SCOPE shared_trees;
    if (!partitions.empty()) {
        const IDU_PARTITION* first = partitions.front();
        HDB_CMP_ACTION_PT_INSTANCE* current = synthesis_names.get();
        shared_trees.share(first, DBM_TYPE_MAP, std::move(synthesis_names));
        if (current && current == previous)
            shared_trees.share_also(first, DBM_TYPE_FITTER_RR_PREVIOUS, current);
        shared_trees.share(first, DBM_TYPE_FITTER_RR_PREVIOUS, std::move(read.previous_synthesis));
        shared_trees.hand_over(first, DBM_TYPE_CMP, std::move(read.fitted));
    }
    for (const IDU_PARTITION* partition : partitions)
        if (!write_hybrid_netlist(facade, partition, take, shared_trees))
            return false;
    return true;
}
