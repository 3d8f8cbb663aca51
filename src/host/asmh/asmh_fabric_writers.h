// The settings of the logic fabric, which no plug-in writes.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"
#include "host/asmh/asmh_run.h"

// A writer for ASMDB_AT_LUT_MASK or ASMDB_AT_ROUTING_SELECT; null for any other arch group.
ASM_ARCH_GROUP* asmh_search_for_fabric_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group,
                                                   const CDB_CHIP_DB_ENTRY* chip, const FIO_PATH* path);
// That search, whose routing selects take the routing's elements in use that the check of the fit found, where it found
// them. They must outlive the writers.
ASMH_RUN::FACTORY asmh_make_fabric_factory(const ASMH_ROUTING_IN_USE& in_use);
