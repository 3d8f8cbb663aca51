#include "platform/base/internal_error.h"

#include "platform/base/earlier_check.h"
#include "platform/base/file_replacement.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Exit-time destructors are skipped: they would run over the state that has just been found unsound. A file written
// beside the check that failed leaves nothing.
[[noreturn]] void stop_run(const std::string& text, int status)
{
    fio_remove_uncommitted_at_stop();
    std::fflush(nullptr);
    std::fputs(text.c_str(), stderr);
    std::_Exit(status);
}

} // namespace

void MSG_INTERNAL_ERROR::report(std::string_view text, const char* module, const char* file, int line)
{
    MSG_EARLIER_CHECK::settle_all();
    std::string_view source = file;
    while (source.starts_with("../"))
        source.remove_prefix(3);
    stop_run(fmt::format("Internal Error: Module: {}, File: {}, Line: {}\n{}\n", module, source, line, text),
             EXIT_STATUS);
}
