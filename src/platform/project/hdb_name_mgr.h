// Which action point the name ids of netlists and reports refer to.
#pragma once

#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_id_map.h"

#include <cstdint>
#include <string>
#include <vector>

/// Keeps a stack of open action points, which it does not own; ids resolve in the top one. An action point that is
/// destroyed leaves the stack by itself.
class HDB_NAME_MGR {
public:
    /// Makes the action point the only open one.
    static void init(HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
    static void uninit();
    static bool is_initialized();

    /// Opens another action point on top, until close_cap_inst() restores the previous one.
    static void open_cap_inst(HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
    static void close_cap_inst();
    /// The top action point; null when none is open.
    static HDB_CMP_ACTION_PT_INSTANCE* get_cap_inst();
    /// The bottom one, which is the compile's own; null when none is open.
    static HDB_CMP_ACTION_PT_INSTANCE* get_main_cap_inst();

    /// Null for id 0, for a destroyed name, and when no action point is open.
    static HDB_INSTANCE_NAME* get_iname(HDB_NAME_ID id);
    static HDB_NAME_ID get_iname_id(const HDB_INSTANCE_NAME* name) { return name ? name->get_id() : HDB_NO_NAME_ID; }
    /// Every id in use is below this one.
    static HDB_NAME_ID get_next_iname_id();
    /// Destroys the name with its descendants and their options.
    static void destroy_iname(HDB_NAME_ID id);

    /// Gives the root of the open action point the entity of the name, as the database of a partition below that name
    /// has it. The answer, never 0, is what zic_restore_root_source_component() needs to give the root its own again.
    static std::uint32_t zic_set_root_source_component(const HDB_INSTANCE_NAME* name);
    static void zic_restore_root_source_component(std::uint32_t token);

    /// Gives the flag to every instance and group that encloses a name with the flag, so that the names of a
    /// netlist can be found by walking down from the root.
    static void keep_obsv_name(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, HDB_INSTANCE_NAME_FLAG::FLAG flag);

    /// Brings the names of another action point, as an earlier compile left them, into the tree of the first root:
    /// each name goes to the same path, which is created where there is none, with its flags, its group, its other
    /// name and its synthesis source, and with the options that a compiler stage gave it. With a partition other than
    /// the root, only the names inside the instances of that partition in the other action point come, with the levels
    /// above them. Fills `old_to_new` with the id of each name that came, by its id in the other action point.
    /// False, changing nothing, for another action point that has no such partition.
    static bool zic_merge_child_cap(const std::vector<HDB_INSTANCE_NAME*>& roots,
                                    const HDB_CMP_ACTION_PT_INSTANCE* child_cap_inst, HDB_NAME_ID_MAP* old_to_new,
                                    const std::string& partition_name);

private:
    friend class HDB_CMP_ACTION_PT_INSTANCE;
    static void forget(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);
};

/// Keeps an action point open for a scope.
class HDB_CAP_INST_SCOPE {
public:
    explicit HDB_CAP_INST_SCOPE(HDB_CMP_ACTION_PT_INSTANCE* cap_inst) { HDB_NAME_MGR::open_cap_inst(cap_inst); }
    HDB_CAP_INST_SCOPE(const HDB_CAP_INST_SCOPE&) = delete;
    HDB_CAP_INST_SCOPE& operator=(const HDB_CAP_INST_SCOPE&) = delete;
    ~HDB_CAP_INST_SCOPE() { HDB_NAME_MGR::close_cap_inst(); }
};
