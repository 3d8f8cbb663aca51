// The automatic partitioner of a synthesized design. The library is bound by name as "auto_partitioner".
#pragma once

#include <tcl.h>

#include <cstdint>

/// A limit that the caller leaves open.
inline constexpr std::uint32_t ACE_LFP_NOT_GIVEN = 0xFFFFFFFF;

enum ACE_LFP_TIMING_MODE : std::uint32_t {
    ACE_LFP_NO_TIMING = 0,
    ACE_LFP_USE_TIMING = 1,
    ACE_LFP_USE_STORED_TIMING = 2
};

struct ACE_LFP_OPTIONS {
    std::uint32_t timing_mode = ACE_LFP_NO_TIMING;
    std::uint32_t random_mode = 0; ///< candidates in a shuffled order instead of the largest first
    std::uint32_t max_partitions = ACE_LFP_NOT_GIVEN;
    std::uint32_t percent_to_partition = ACE_LFP_NOT_GIVEN; ///< of the design's logic
    std::uint32_t logic_min = ACE_LFP_NOT_GIVEN;
    std::uint32_t logic_max = ACE_LFP_NOT_GIVEN;
    std::uint32_t dsp_min = ACE_LFP_NOT_GIVEN;
    std::uint32_t dsp_max = ACE_LFP_NOT_GIVEN;
    std::uint32_t mem_bit_min = ACE_LFP_NOT_GIVEN;
    std::uint32_t mem_bit_max = ACE_LFP_NOT_GIVEN;
};

enum ACE_LFP_RETURN_CODE : int {
    ACE_LFP_PARTITIONED = 0,
    ACE_LFP_NOTHING_TO_PARTITION = 1,
    ACE_LFP_FAILED = 2,             ///< a partition could not be created; the user is told why
    ACE_LFP_SETTINGS_READ_ONLY = 3, ///< the settings file cannot be changed; the user is told
    ACE_LFP_NOT_SYNTHESIZED = 4,
    ACE_LFP_NO_SUCH_MODULE = 5,
    ACE_LFP_NO_TIMING_DATA = 6,
    ACE_LFP_FAMILY_NOT_SUPPORTED = 7,
};

/// The timing data that a run with ACE_LFP_USE_TIMING or ACE_LFP_USE_STORED_TIMING reads: one line
/// "<slack> <node>" for each node, in the database folder; the name is the rest of the line.
inline constexpr const char* ACE_LFP_TIMING_DATA_EXTENSION = ".auto_partition_timing";

extern "C" {
/// Makes design partitions of the instances below the first instance of the module `top_level`, or below the root
/// without one, in the open project's settings.
int ace_lfp_auto_partition_design(Tcl_Interp* interp, const char* top_level, const ACE_LFP_OPTIONS* options);
}
