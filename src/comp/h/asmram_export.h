// The entry of the assembler plug-in for memory blocks.
#pragma once

#include <optional>
#include <string>

class ASMDB_ARCH_GROUP_BASE;
class ASMDB_DIE;
class CDB_ATOM_NETLIST;
class ASM_ARCH_GROUP;
class ASM_RAM_MODEL_BASE;
class CDB_CHIP_DB_ENTRY;
class FIO_PATH;

// A new writer, which the caller owns; null for a group that is not one of a memory block. The model is that of the
// group's block type and must outlive the writer. Only the groups of structured-ASIC cells need none.
ASM_ARCH_GROUP* asmram_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip,
                                              const FIO_PATH* project_path, const ASM_RAM_MODEL_BASE* ram_model);

// The first memory atom whose contents its block cannot lay out, because the block is not used in the width that the
// atom names, as a changed database can give; a sentence that names it, or none. Needs the statics of the run.
std::optional<std::string> asmram_find_content_fault(const ASMDB_DIE& die, const CDB_ATOM_NETLIST& netlist);
