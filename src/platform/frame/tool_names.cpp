#include "platform/frame/tool_names.h"

#include "platform/base/internal_error.h"
#include "platform/report/rdb_texts.h"

namespace {

struct TOOL {
    FSTR_EXECUTABLE_ENUM id;
    const char* exe_name;
    const char* app_name;
    const char* short_app_name;
    const char* dbg_name;
    bool allows_tcl;
    bool parallel_publicly_supported;
};

constexpr TOOL k_tools[] = {
    // Synthesis reads its netlist from the command line alone; only the fitter works on several processors.
    {FSTR_EXE_SYNTHESIS, "palvor_map", RDB_TECHNOLOGY_MAPPER, "map", "MAP", false, false},
    {FSTR_EXE_ASSEMBLER, "palvor_asm", "Assembler", "asm", "ASM", true, false},
    {FSTR_EXE_FITTER, "palvor_fit", "Fitter", "fit", "FIT", true, true},
    {FSTR_EXE_TIMING_ANALYZER, "palvor_sta", "Timing Analyzer", "sta", "STA", true, false},
};

const TOOL& find_tool(FSTR_EXECUTABLE_ENUM id)
{
    for (const TOOL& tool : k_tools)
        if (tool.id == id)
            return tool;
    INTERNAL_ERROR("Unknown executable");
}

} // namespace

const char* fstr_get_exe_name(FSTR_EXECUTABLE_ENUM tool)
{
    return find_tool(tool).exe_name;
}

const char* fstr_get_app_name(FSTR_EXECUTABLE_ENUM tool)
{
    return find_tool(tool).app_name;
}

const char* fstr_get_short_app_name(FSTR_EXECUTABLE_ENUM tool)
{
    return find_tool(tool).short_app_name;
}

const char* fstr_get_dbg_name(FSTR_EXECUTABLE_ENUM tool)
{
    return find_tool(tool).dbg_name;
}

bool fstr_allows_tcl(FSTR_EXECUTABLE_ENUM tool)
{
    return find_tool(tool).allows_tcl;
}

bool fstr_parallel_publicly_supported(FSTR_EXECUTABLE_ENUM tool)
{
    return find_tool(tool).parallel_publicly_supported;
}
