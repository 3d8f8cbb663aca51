// The exit status of the suite's Tcl shells. Header-only, for the programs' `main`s.
#pragma once

#include "platform/base/message.h"
#include "platform/tcl/tcl_glue.h"

#include <cstdint>
#include <cstdlib>

namespace tcl_exit_status_detail {

constexpr int k_failure_status = 1;

// Tcl's exit, whether the script ended or called `exit`: a status of success becomes a failure once an error has been
// posted. The shell then ends as it would have, with Tcl's channels flushed.
[[noreturn]] inline void exit_counting_posted_errors(ClientData client_data)
{
    int status = static_cast<int>(reinterpret_cast<std::intptr_t>(client_data));
    if (status == EXIT_SUCCESS && MSG_REPORT::get_default_report().get_error_count() > 0)
        status = k_failure_status;
    Tcl_SetExitProc(nullptr);
    Tcl_Exit(status);
}

} // namespace tcl_exit_status_detail

// From now on the process fails when a command posted an error and returned normally, as the other tools count the
// errors posted during their run; a status other than success that the script's own `exit` gives is kept.
inline void tcl_fail_exit_on_posted_errors()
{
    Tcl_SetExitProc(tcl_exit_status_detail::exit_counting_posted_errors);
}
