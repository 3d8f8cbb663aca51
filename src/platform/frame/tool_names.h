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
