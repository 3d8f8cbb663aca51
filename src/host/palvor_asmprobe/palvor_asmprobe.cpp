// The assembler's debug dumps: `palvor_asmprobe <project> <flow> [options]`, such as
// `palvor_asmprobe top fit_dump -fit -ffit`. It names each file that it wrote, and ends with status 1 when an error was
// posted, such as a file that could not be written or a database that holds no fit.

#include "comp/asmdbg/asmdbg.h"
#include "host/tool_main.h"
#include "platform/base/tracked_alloc.h"
#include "platform/frame/zexe_framework.h"

#include <cstdio>

int palvor_tool_main(int argc, char** argv)
{
    mem_restart_with_huge_pages(argv);
    constexpr int k_least_arguments = 3;
    constexpr int k_failure_status = 1;
    if (argc < k_least_arguments) {
        std::fprintf(stderr, "Usage: palvor_asmprobe <project> <flow> [options]\n"
                             "Flows: fit_dump (-fit writes <revision>.fit, -ffit <revision>.ffit), custom\n");
        return 2;
    }
    zexe_set_command_line(argc, argv);
    asmdbg_init_debug_env(argv[1]);
    // A project whose databases were refused, with an error naming the file, has nothing for a flow to read.
    if (!zexe_found_errors()) {
        std::vector<const char*> flow(argv + 2, argv + argc);
        asmdbg_run_debug_flow(&flow);
    }
    ZASMDBG_FRAMEWORK::instance().release_databases();
    return zexe_found_errors() ? k_failure_status : 0;
}
