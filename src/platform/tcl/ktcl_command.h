#pragma once

// Command definitions and the parser that checks a call against one.

#include <tcl.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

/// Option ids that mean the same in every library; a library numbers its own options from KTCL_OPTION_FIRST_OWN.
enum KTCL_COMMON_OPTION {
    KTCL_OPTION_UNKNOWN = 0,
    KTCL_OPTION_H = 1,
    KTCL_OPTION_HELP = 2,
    KTCL_OPTION_LONG_HELP = 3,
    KTCL_OPTION_FIRST_OWN = 4
};

enum KTCL_VALUE_KIND {
    KTCL_FLAG = 0,
    KTCL_TEXT = 1,
    KTCL_TEXT_OR_EMPTY = 2, ///< The value may be left out at the end of the call.
    KTCL_UNSIGNED = 4,      ///< Checked only when it is read as a number, since it may also be read as text.
    KTCL_LIST = 5           ///< Named: one word that is a Tcl list. Positional: all the positional words.
};

enum KTCL_OPTION_FLAGS : unsigned { KTCL_REQUIRED = 0, KTCL_POSITIONAL = 0x1, KTCL_OPTIONAL = 0x100 };

struct KTCL_OPTION_ENTRY {
    int id;
    KTCL_VALUE_KIND kind;
    unsigned flags;
    std::vector<int> allowed_values; ///< Value ids; empty when any text is allowed.

    bool is_positional() const { return flags & KTCL_POSITIONAL; }
    bool is_optional() const { return flags & KTCL_OPTIONAL; }
};

struct KTCL_CMD_DEFINITION {
    const char* category;
    const char* name;
    const char* (*option_enum_to_name)(int);
    const char* (*value_enum_to_name)(int);         ///< Needed only by options with allowed values.
    std::vector<KTCL_OPTION_ENTRY> options;         ///< Without the help options; at most one is positional.
    std::vector<std::vector<int>> exclusive_groups; ///< At most one option of each group may be given.
    std::vector<std::vector<int>> required_groups;  ///< At least one option of each group must be given.
    /// The command's own reading of an option's name (the word without its dash): the id of the named option it
    /// stands for, or any other value for none. Without it, a name stands for the option that it spells, or else for
    /// all the options that it begins.
    int (*option_name_to_enum)(const char* name) = nullptr;
};

/// A definition, ready for any number of calls.
class KTCL_CMD {
public:
    explicit KTCL_CMD(KTCL_CMD_DEFINITION definition);

    const KTCL_CMD_DEFINITION& get_definition() const { return m_definition; }
    const KTCL_OPTION_ENTRY* find_option(int id) const;
    const KTCL_OPTION_ENTRY* find_positional_option() const;
    /// "-name" for a named option, "<name>" for the positional one.
    std::string get_option_label(int id) const;

    /// The ids of the named options that `word` (without its dash) can stand for: what the definition's own reading
    /// of names gives, or else the option of that very name, or else all that begin with it.
    std::vector<int> match_option(std::string_view word) const;
    /// The id of an allowed value, which must be spelt in full; 0 when the word is none.
    int resolve_value(const KTCL_OPTION_ENTRY& option, std::string_view word) const;
    std::string list_values(const KTCL_OPTION_ENTRY& option, std::string_view separator) const;

    std::string get_usage() const;
    std::string get_long_help() const;
    std::string list_options(const std::vector<int>& ids) const;

private:
    std::string describe_option(const KTCL_OPTION_ENTRY& option) const;

    KTCL_CMD_DEFINITION m_definition;
    std::map<std::string, int, std::less<>> m_named_options;
};

/// The arguments of one call. Texts and objects that the getters give live as long as this object.
class KTCL_ARGS {
public:
    /// Problems are reported to the given interpreter, or to the framework's.
    explicit KTCL_ARGS(Tcl_Interp* interp = nullptr);
    ~KTCL_ARGS();
    KTCL_ARGS(const KTCL_ARGS&) = delete;
    KTCL_ARGS& operator=(const KTCL_ARGS&) = delete;

    /// TCL_OK when the words fit the definition, else TCL_ERROR with the reason as the interpreter's result.
    /// `*answered` is set when the call asked for help, which has then been printed. Word 0 is the command's name.
    int process_tcl_command_arguments(const KTCL_CMD& cmd, bool* answered, int objc, Tcl_Obj* const objv[]);
    int process_tcl_command_arguments(const KTCL_CMD& cmd, bool* answered, int argc, const char* const argv[]);

    bool is_option_specified_by_user(int id) const { return m_values.contains(id); }
    bool get_no_arg_option(int id) const { return is_option_specified_by_user(id); }
    /// Empty when the option is absent, never null.
    const char* get_one_arg_option(int id) const;
    /// Null when the option is absent.
    Tcl_Obj* get_tcl_obj_one_arg_option(int id) const;
    /// The id of the value, or 0 when the option is absent.
    int get_enum_arg_option(int id) const;
    /// `*given` tells whether the option was given as a number that fits; the result is 0 when it was not.
    unsigned get_uint_arg_option(int id, bool* given) const;
    std::vector<std::string> get_mult_arg_option(int id) const;

    /// A command has one positional option, so these take its id or 0 alike.
    const char* get_one_arg_pos_option(int id = 0) const;
    std::vector<std::string> get_mult_arg_pos_option(int id = 0) const;
    std::vector<Tcl_Obj*> get_tcl_obj_mult_arg_pos_option(int id = 0) const;

private:
    class PARSER;

    void add_value(int id, Tcl_Obj* value);

    Tcl_Interp* m_interp;
    const KTCL_CMD* m_cmd = nullptr;
    int m_positional_id = KTCL_OPTION_UNKNOWN;
    std::map<int, std::vector<Tcl_Obj*>> m_values;
};

/// The frame of a command procedure: parses the call and, unless that fails or answers a help request, gives the
/// result of `work(args)`.
template <typename WORD, typename WORK>
int ktcl_run_command(Tcl_Interp* interp, const KTCL_CMD& cmd, int count, WORD words, WORK&& work)
{
    KTCL_ARGS args(interp);
    bool answered = false;
    const int status = args.process_tcl_command_arguments(cmd, &answered, count, words);
    return status != TCL_OK || answered ? status : work(args);
}
