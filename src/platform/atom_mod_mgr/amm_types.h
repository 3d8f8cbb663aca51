#pragma once

#include <cstdint>
#include <initializer_list>

// Kinds of modification. One that is not named here is refused for every reason.
enum e_AMM_ATOM_MOD_OPS : int {
    AMM_OP_ANY = 0,
    AMM_OP_MANUAL_DUPLICATION = 1,
    AMM_OP_DUPLICATE_REGISTER = 7,
    AMM_OP_CHANGE_ATOM_TYPE = 23,
    AMM_OP_INVERT_INPUT = 24,
    AMM_OP_BUFFER_INPUT = 25,
};

// Why an output is protected: the positions in an AMM_REASON_SET.
enum e_AMM_PROTECTION_REASON : int {
    AMM_REASON_DONT_TOUCH = 0,
    AMM_REASON_SYNTHESIS_PRESERVE = 1,
    AMM_REASON_DRIVES_CLOCK = 2, // timing rule: the analysis knows a clock by the node that drives it
    AMM_REASON_PARTITION_BOUNDARY = 13,
    AMM_REASON_PLACEMENT_PRESERVED = 14,
    AMM_REASON_ROUTING_PRESERVED = 15,
    AMM_REASON_TILES_PRESERVED = 16,
    AMM_REASON_LOCKED_TO_LAB = 20,
};

using AMM_REASON_SET = std::uint64_t;

constexpr AMM_REASON_SET amm_reason_set(std::initializer_list<e_AMM_PROTECTION_REASON> reasons)
{
    AMM_REASON_SET set = 0;
    for (const e_AMM_PROTECTION_REASON reason : reasons)
        set |= AMM_REASON_SET{1} << reason;
    return set;
}

// An atom among the records of connections, as the manager finds it by its name for a caller that makes the records of
// several of its connections (AMM_ATOM_MOD_MANAGER::find_or_add_iterm_atom).
enum class AMM_RECORDED_ATOM : std::uint32_t {};

// What the last fit measured of one connection, kept for the next compile. A slack is in picoseconds.
struct AMM_ITERM_INFO {
    static constexpr std::int32_t k_no_slack = 2147483647;
    // What timing analysis answers for a connection that it found no slack for; never stored as a slack.
    static constexpr std::int32_t k_no_value_slack = -2147483647;

    std::int32_t slack = k_no_slack;
    std::int32_t hold_slack = k_no_slack;
    double slack_ratio = 1.0;
    float min_delay_budget = -1.0F;
    float max_delay_budget = -1.0F;

    bool operator==(const AMM_ITERM_INFO&) const = default;
};

enum e_AMM_ATOM_MOD_PRESERVE_LEVEL : int {
    AMM_PRESERVE_NOTHING = 0,
    AMM_PRESERVE_PLACEMENT = 1,
    AMM_PRESERVE_ROUTING = 2,
    AMM_PRESERVE_TILES = 3,
};

// What a run keeps of the placement that its netlist came with.
enum e_AMM_MODE : int {
    AMM_MODE_NORMAL = 0, // what the design partitions ask for
    AMM_MODE_REUSE_FIT = 1,
    AMM_MODE_IO_SMART_RECOMPILE = 2,
    AMM_MODE_PLACEMENT_ONLY = 3,
};

enum e_AMM_ALGORITHM_TYPE_ENUM : int { AMM_ALGORITHM_DUPLICATION = 1, AMM_ALGORITHM_PERIPHERY = 2 };

// On whose behalf a utility edits the netlist; it hands this back in every notice.
enum AMM_OPERATION_ENUM : int {
    AMM_OPERATION_UNSPECIFIED = 0,
    AMM_OPERATION_MANUAL_DUPLICATION = 1,
    AMM_OPERATION_PLACEMENT = 2,
    AMM_OPERATION_PHYSICAL_SYNTHESIS = 3,
    AMM_OPERATION_FSYN_SOLO_DUP = 37, ///< rapid recompile's own register duplication after a merge
};

enum AMM_ATOM_MOD_ACTION_ENUM : int {
    AMM_ACTION_DUPLICATE = 0,
    AMM_ACTION_CREATE = 1,
    AMM_ACTION_DELETE = 2,
    AMM_ACTION_MODIFY = 3,
    AMM_ACTION_MERGE = 4,
};
