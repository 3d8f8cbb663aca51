// What the suite's tools are called.
#pragma once

enum FSTR_EXECUTABLE_ENUM : int {
    FSTR_EXE_SYNTHESIS = 1,
    FSTR_EXE_ASSEMBLER = 5,
    FSTR_EXE_FITTER = 31,
    FSTR_EXE_TIMING_ANALYZER = 45,
};

const char* fstr_get_exe_name(FSTR_EXECUTABLE_ENUM tool);       // "palvor_fit"
const char* fstr_get_app_name(FSTR_EXECUTABLE_ENUM tool);       // "Fitter"
const char* fstr_get_short_app_name(FSTR_EXECUTABLE_ENUM tool); // "fit", as in "top.fit.rpt"
const char* fstr_get_dbg_name(FSTR_EXECUTABLE_ENUM tool);       // "FIT", as debug output names the tool
// Whether a script may drive the tool in place of its command line.
bool fstr_allows_tcl(FSTR_EXECUTABLE_ENUM tool);
// Whether users are offered the tool's use of several processors.
bool fstr_parallel_publicly_supported(FSTR_EXECUTABLE_ENUM tool);
