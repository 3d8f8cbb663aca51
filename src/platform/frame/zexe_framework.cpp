#include "platform/frame/zexe_framework.h"

#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"

#include <cstdlib>

namespace {

std::string s_command_line;
bool s_ipc_mode = false;

std::string count_of(int count, const char* noun)
{
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

} // namespace

bool ZEXE_FRAMEWORK::check_if_customer_release() const
{
    return gen_debug_is_customer_build();
}

std::string ZEXE_FRAMEWORK::get_usages() const
{
    return fmt::format("Usage: {} <project> [-c <revision>]", get_exe_name());
}

void ZEXE_FRAMEWORK::set_tcl_mode(bool on)
{
    INTERNAL_ASSERT_TEXT(!on || allows_tcl(), fmt::format("{} can't be driven by a script", get_exe_name()));
    m_tcl_mode = on;
}

bool ZEXE_FRAMEWORK::process_file_argument(const std::string& argument)
{
    msg_post_error(fmt::format("{} takes no file argument, but was given \"{}\"", get_exe_name(), argument));
    return false;
}

bool ZEXE_FRAMEWORK::run()
{
    if (!post_check_arguments() || !create_facade())
        return false;
    zexe_trigger_ie(*this);
    const bool prepared = initialize_databases() && initialize_talvane();
    const bool succeeded = prepared && parallel_begin() && execute() && write_databases() && write_reports();
    parallel_end();
    const bool kept = succeeded && !zexe_found_errors() && keep_written_databases_at_end();
    const bool released = release_databases();
    if (prepared)
        cleanup_talvane();
    return released && kept && !zexe_found_errors();
}

int ZEXE_FRAMEWORK::report_outcome(bool succeeded) const
{
    const MSG_REPORT& messages = MSG_REPORT::get_default_report();
    msg_post_info(fmt::format("{} was {}. {}, {}", get_app_name(), succeeded ? "successful" : "unsuccessful",
                              count_of(messages.get_error_count(), "error"),
                              count_of(messages.get_warning_count(), "warning")));
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}

bool zexe_found_errors()
{
    return MSG_REPORT::get_default_report().get_error_count() > 0;
}

void zexe_set_command_line(int argc, const char* const* argv)
{
    s_command_line = FIO_PATH(argv[0]).filename();
    for (int i = 1; i < argc; ++i)
        s_command_line.append(" ").append(argv[i]);
}

const std::string& zexe_get_command_line()
{
    return s_command_line;
}

bool zexe_is_ipc_mode()
{
    return s_ipc_mode;
}

void zexe_set_ipc_mode(bool on)
{
    s_ipc_mode = on;
}

void zexe_trigger_ie(const ZEXE_FRAMEWORK& framework)
{
    if (cfg_get_value("zexe_trigger_ie") == framework.get_exe_name())
        INTERNAL_ERROR_FMT("Internal error requested for {}", framework.get_exe_name());
}
