#include "support/base/test_support.h"

#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;

namespace {

void collect(const std::vector<MSG_PTR>& messages, unsigned number, std::vector<const MSG_POST*>& found)
{
    for (const MSG_PTR& message : messages) {
        if (message->get_id() == number)
            found.push_back(message.get());
        collect(message->get_sub_messages(), number, found);
    }
}

} // namespace

testing::Matcher<const std::string&> is_internal_error(const std::string& module, const std::string& text)
{
    return AllOf(HasSubstr("Internal Error: Module: " + module + ","), HasSubstr(text));
}

CAPTURED_MESSAGES::CAPTURED_MESSAGES()
    : m_listener(MSG_REPORT::get_default_report().add_listener(
          [this](const MSG_POST& message) { m_messages.push_back(std::make_unique<MSG_POST>(message)); })),
      m_console_was_on(MSG_REPORT::get_default_report().set_console_output(false))
{}

CAPTURED_MESSAGES::~CAPTURED_MESSAGES()
{
    MSG_REPORT::get_default_report().remove_listener(m_listener);
    MSG_REPORT::get_default_report().set_console_output(m_console_was_on);
    if (testing::Test::HasFailure())
        std::fputs(text().c_str(), stdout);
}

std::vector<unsigned> CAPTURED_MESSAGES::numbers() const
{
    std::vector<unsigned> numbers;
    for (const MSG_PTR& message : m_messages)
        numbers.push_back(message->get_id());
    return numbers;
}

std::vector<const MSG_POST*> CAPTURED_MESSAGES::find_all(unsigned number) const
{
    std::vector<const MSG_POST*> found;
    collect(m_messages, number, found);
    return found;
}

std::string CAPTURED_MESSAGES::text_of(unsigned number) const
{
    const std::vector<const MSG_POST*> found = find_all(number);
    return found.empty() ? "" : found.front()->get_text();
}

std::string CAPTURED_MESSAGES::text() const
{
    std::string text;
    for (const MSG_PTR& message : m_messages)
        text += message->to_display_text();
    return text;
}

CAPTURED_DEBUG::CAPTURED_DEBUG()
{
    msg_set_debug_sink([this](std::string_view, std::string_view line) { m_lines.emplace_back(line); });
}

CAPTURED_DEBUG::~CAPTURED_DEBUG()
{
    msg_set_debug_sink({});
}

bool CAPTURED_DEBUG::has(const std::string& piece_of_a_line) const
{
    return std::ranges::any_of(m_lines, [&](auto& line) { return line.find(piece_of_a_line) != line.npos; });
}

SCOPED_SWITCH::SCOPED_SWITCH(std::string name, const std::string& value)
    : m_name(std::move(name)), m_old_value(cfg_get_value(m_name))
{
    cfg_set_value(m_name, value);
}

SCOPED_SWITCH::~SCOPED_SWITCH()
{
    cfg_set_value(m_name, m_old_value);
}

TEMP_FOLDER::TEMP_FOLDER()
    : m_path(fs::canonical(fs::temp_directory_path()) / "palvor_XXXXXX"), m_previous(fs::current_path())
{
    INTERNAL_ASSERT(mkdtemp(m_path.data()) != nullptr);
    fs::current_path(m_path);
}

TEMP_FOLDER::~TEMP_FOLDER()
{
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
    fs::remove_all(m_path, ignored);
}

std::string read_text_file(const std::string& path)
{
    std::string error;
    const std::optional<std::string> text = fio_read_file(path, &error);
    EXPECT_TRUE(text.has_value()) << error;
    return text.value_or("");
}

void write_text_file(const std::string& path, const std::string& text)
{
    FIO_FILE_SYSTEM::mkdir(FIO_PATH(path).full_directory());
    std::string error;
    EXPECT_TRUE(fio_write_file(path, text, &error)) << error;
}

std::string source_path(const std::string& relative)
{
    // The build folder's data/ is a link into the repository.
    return fs::read_symlink(gen_get_palvor_path() + "data").parent_path() / relative;
}

std::string program_path(const std::string& name)
{
    return gen_get_palvor_path() + "bin/" + name;
}

PROGRAM_RESULT run_program(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipe_ends[2];
    INTERNAL_ASSERT(pipe2(pipe_ends, O_CLOEXEC) == 0);
    const auto [read_end, write_end] = pipe_ends;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, write_end, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, write_end, STDERR_FILENO);
    pid_t child = 0;
    INTERNAL_ASSERT_TEXT(posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0,
                         "Can't start " + arguments.front());
    posix_spawn_file_actions_destroy(&actions);
    close(write_end);

    std::string output;
    char block[4096];
    for (ssize_t size; (size = read(read_end, block, sizeof block)) > 0;)
        output.append(block, size);
    close(read_end);

    int status = 0;
    INTERNAL_ASSERT(waitpid(child, &status, 0) == child);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), output};
}

PROGRAM_RESULT run_stock_tclsh(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "tclsh8.6");
    Dl_info sanitizer;
    if (dladdr(dlsym(RTLD_DEFAULT, "__asan_init"), &sanitizer))
        arguments.insert(arguments.begin(), {"env", "ASAN_OPTIONS=detect_leaks=0",
                                             fmt::format("LD_PRELOAD={} libstdc++.so.6", sanitizer.dli_fname)});
    return run_program(arguments);
}
