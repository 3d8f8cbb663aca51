// What the library "power_analyser" offers to those who bind it by name.
#pragma once

class RDB_OBJECT;

// The table of the activity files that the last analysis read, for the caller to own; null when it read none.
extern "C" RDB_OBJECT* pan_drl_get_files_read_panel();
