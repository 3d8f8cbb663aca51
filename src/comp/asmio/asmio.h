// The plug-in's factories. Each answers a new writer, which the caller owns, or null for a group that it does not know.
#pragma once

class ASMDB_ARCH_GROUP_BASE;
class ASM_ARCH_GROUP;
class CDB_CHIP_DB_ENTRY;
class FIO_PATH;

// Asks the register factory of the chip's family, and then its DQS factory. The pin model must be registered.
ASM_ARCH_GROUP* asmio_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY* chip,
                                             const FIO_PATH* path);

// These do not look at the family.
ASM_ARCH_GROUP* asmio_search_for_mio_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY* chip,
                                                 const FIO_PATH* path);
ASM_ARCH_GROUP* asmio_search_for_dqs_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY* chip,
                                                 const FIO_PATH* path);
ASM_ARCH_GROUP* asmio_search_for_h5_dqs_arch_groups(const ASMDB_ARCH_GROUP_BASE* group, const CDB_CHIP_DB_ENTRY* chip,
                                                    const FIO_PATH* path);
ASM_ARCH_GROUP* asmio_search_for_obrelv_mio_arch_groups(const ASMDB_ARCH_GROUP_BASE* group,
                                                        const CDB_CHIP_DB_ENTRY* chip, const FIO_PATH* path,
                                                        bool is_user_family_8);
ASM_ARCH_GROUP* asmio_search_for_obrelv_dqs_arch_groups(const ASMDB_ARCH_GROUP_BASE* group,
                                                        const CDB_CHIP_DB_ENTRY* chip, const FIO_PATH* path,
                                                        bool is_user_family_8);
