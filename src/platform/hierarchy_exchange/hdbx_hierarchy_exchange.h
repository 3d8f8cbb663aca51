// The interface of the library "hierarchy_exchange": an action point (names, options and settings) as a text that
// another release, or another project, can read. Its users bind it by name and do not link it.
#pragma once

#include "platform/base/file_path.h"

class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_INSTANCE_NAME;

extern "C" {
// The whole hierarchy. False, and the user is told, when the file cannot be written.
bool hdbx_drl_hdbx_write(const FIO_PATH& path, const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, bool compress);
// The names below `root`, with paths relative to it, as the hierarchy of a design whose top is `root`.
bool hdbx_drl_hdbx_submodule_write(const FIO_PATH& path, const HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                   const HDB_INSTANCE_NAME* root, bool compress);
// A new action point that the caller owns. False, with null, and the user is told, when the file is missing or
// damaged.
bool hdbx_drl_hdbx_read(const FIO_PATH& path, HDB_CMP_ACTION_PT_INSTANCE** cap_inst);
}
