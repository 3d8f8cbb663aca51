// The assembler's debug dumps: `palvor_asmprobe <project> <flow> [options]`, such as
// `palvor_asmprobe top fit_dump -fit -ffit`.

#include "comp/asmdbg/asmdbg.h"
#include "platform/base/tracked_alloc.h"

#include <cstdio>

int main(int argc, char** argv)
{
    mem_restart_with_huge_pages(argv);
    constexpr int k_least_arguments = 3;
    if (argc < k_least_arguments) {
        std::fprintf(stderr, "Usage: palvor_asmprobe <project> <flow> [options]\n"
                             "Flows: fit_dump (-fit writes <revision>.fit, -ffit <revision>.ffit), custom\n");
        return 2;
    }
    zexe_set_command_line(argc, argv);
    asmdbg_init_debug_env(argv[1]);
    std::vector<const char*> flow(argv + 2, argv + argc);
    asmdbg_run_debug_flow(&flow);
    ZASMDBG_FRAMEWORK::instance().release_databases();
    return 0;
}
