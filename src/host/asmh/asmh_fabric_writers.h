// The settings of the logic fabric, which no plug-in writes.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"

// A writer for ASMDB_AT_LUT_MASK or ASMDB_AT_ROUTING_SELECT; null for any other arch group.
ASM_ARCH_GROUP* asmh_search_for_fabric_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group,
                                                   const CDB_CHIP_DB_ENTRY* chip, const FIO_PATH* path);
