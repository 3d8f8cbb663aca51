// The frame that the region commands share, and the priorities of wildcard members.
#pragma once

#include <tcl.h>

#include <map>
#include <string>

class TSU_REGION_MANAGER;
struct TSU_NODE_MEMBER;

/// The region manager of the open project; null after the text that says what is missing.
TSU_REGION_MANAGER* ztk_tcl_open_regions(Tcl_Interp* interp);

/// A named modification of the regions, open from construction to finish(). A command that failed is undone, when
/// the manager allows it.
class ZTK_TCL_REGION_CHANGE {
public:
    /// An empty name is the next one of the library's numbered modifications.
    ZTK_TCL_REGION_CHANGE(Tcl_Interp* interp, TSU_REGION_MANAGER* manager, bool undo_on_failure, std::string name = "");
    ~ZTK_TCL_REGION_CHANGE();
    ZTK_TCL_REGION_CHANGE(const ZTK_TCL_REGION_CHANGE&) = delete;
    ZTK_TCL_REGION_CHANGE& operator=(const ZTK_TCL_REGION_CHANGE&) = delete;

    /// False after the read-only text: nothing may be changed.
    bool is_open() const { return m_open; }
    /// Ends the modification and gives the command's status.
    int finish(int status);

private:
    Tcl_Interp* m_interp;
    TSU_REGION_MANAGER* m_manager;
    bool m_undo_on_failure;
    std::string m_name;
    bool m_open;
};

/// A change of the regions in the whole region frame: the project, the manager and the next numbered modification,
/// which is undone when `change` (of the manager, giving a Tcl status) fails.
template <typename CHANGE>
int ztk_tcl_change_regions(Tcl_Interp* interp, CHANGE change)
{
    TSU_REGION_MANAGER* manager = ztk_tcl_open_regions(interp);
    if (!manager)
        return TCL_ERROR;
    ZTK_TCL_REGION_CHANGE modification(interp, manager, true);
    if (!modification.is_open())
        return TCL_ERROR;
    return modification.finish(change(*manager));
}

/// The wildcard members of all regions by priority; of members with the same priority only the first, by region and
/// target, is there.
std::map<int, const TSU_NODE_MEMBER*> ztk_tcl_get_priority_table(const TSU_REGION_MANAGER& manager);

/// Makes room for a wildcard member that is to take priority `new_priority`: the run of members at new_priority,
/// new_priority + 1, ... moves up by one, up to the first free value or the member's own `old_priority`.
bool ztk_tcl_make_room_for_priority(int old_priority, int new_priority);
