// What nearly every test needs. CTest runs each test in a process of its own.
#pragma once

#include "platform/base/internal_error.h"
#include "platform/base/message.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

// The statement ends the process with an internal error of that module, whose text holds `text` (not a pattern).
#define EXPECT_INTERNAL_ERROR(statement, module, text)                                                                 \
    EXPECT_EXIT(statement, testing::ExitedWithCode(MSG_INTERNAL_ERROR::EXIT_STATUS), is_internal_error(module, text))

testing::Matcher<const std::string&> is_internal_error(const std::string& module, const std::string& text);

// Collects the messages posted while it lives, and keeps them off the console unless the test fails.
class CAPTURED_MESSAGES {
public:
    CAPTURED_MESSAGES();
    ~CAPTURED_MESSAGES();
    CAPTURED_MESSAGES(const CAPTURED_MESSAGES&) = delete;
    CAPTURED_MESSAGES& operator=(const CAPTURED_MESSAGES&) = delete;

    const std::vector<MSG_PTR>& all() const { return m_messages; }
    // Of the top-level messages, in order.
    std::vector<unsigned> numbers() const;
    // These four see sub-messages too.
    std::vector<const MSG_POST*> find_all(unsigned number) const;
    int count(unsigned number) const { return static_cast<int>(find_all(number).size()); }
    bool has(unsigned number) const { return count(number) != 0; }
    std::string text_of(unsigned number) const; // of the first; empty when there is none
    // Everything, as the user would have seen it.
    std::string text() const;
    void clear() { m_messages.clear(); }

private:
    std::vector<MSG_PTR> m_messages;
    int m_listener;
    bool m_console_was_on;
};

// Collects the debug lines of every module while it lives.
class CAPTURED_DEBUG {
public:
    CAPTURED_DEBUG();
    ~CAPTURED_DEBUG();
    CAPTURED_DEBUG(const CAPTURED_DEBUG&) = delete;
    CAPTURED_DEBUG& operator=(const CAPTURED_DEBUG&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    bool has(const std::string& piece_of_a_line) const;

private:
    std::vector<std::string> m_lines;
};

// Sets a developer switch while it lives.
class SCOPED_SWITCH {
public:
    explicit SCOPED_SWITCH(std::string name, const std::string& value = "on");
    ~SCOPED_SWITCH();
    SCOPED_SWITCH(const SCOPED_SWITCH&) = delete;
    SCOPED_SWITCH& operator=(const SCOPED_SWITCH&) = delete;

private:
    std::string m_name;
    std::string m_old_value;
};

// A new, empty folder that is the current directory while it lives, and is then removed.
class TEMP_FOLDER {
public:
    TEMP_FOLDER();
    ~TEMP_FOLDER();
    TEMP_FOLDER(const TEMP_FOLDER&) = delete;
    TEMP_FOLDER& operator=(const TEMP_FOLDER&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_previous;
};

// A failure of either fails the test. Writing creates missing folders.
std::string read_text_file(const std::string& path);
void write_text_file(const std::string& path, const std::string& text);

// A file of the repository, such as "samples/demo", and a program of this build, such as "palvor_fit".
std::string source_path(const std::string& relative);
std::string program_path(const std::string& name);

struct PROGRAM_RESULT {
    int status;         // the exit status, or minus the number of the signal that ended the program
    std::string output; // both streams, in order
};

// Runs the program in the current directory, without a shell. A name without '/' is searched for on the PATH.
PROGRAM_RESULT run_program(const std::vector<std::string>& arguments);
// The system's own tclsh, which must be given the sanitizer's run-time library before it can load ours.
PROGRAM_RESULT run_stock_tclsh(std::vector<std::string> arguments);
