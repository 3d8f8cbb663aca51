// The databases that rapid recompile compares a changed design with. These functions are bound by name.
#pragma once

#include "platform/project/idu_partition.h"

extern "C" {
/// Deletes the post-synthesis mapping files of the partition, or of all for an empty name; the revision's post-fit
/// comparison database; or both, for the unspecified type. Missing files are no failure: the answer is always true.
bool ztk_db_util_delete_comparison_db_for_partition(const char* revision, const char* partition_name,
                                                    e_IDU_NETLIST_TYPE type);
bool ztk_db_util_delete_comparison_db(const char* revision);
/// False for any type but post-synthesis and post-fit. The post-fit database serves all partitions.
bool ztk_db_util_comparison_db_for_partition_exists(const char* revision, const char* partition_name,
                                                    e_IDU_NETLIST_TYPE type);
}
