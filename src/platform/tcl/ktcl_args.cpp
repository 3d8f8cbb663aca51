/*
 * Turns the words of a Tcl call into values stored by option id, checks them against the command's
 * definition and serves them through getters. process_tcl_command_arguments gives the words after
 * the command's name to a PARSER, which takes them from the front and stores values with
 * add_value. Missing options and broken group rules can only be found once the words are used up,
 * so those checks come last. The getters read what parsing left in m_values, and the positional
 * ones also need the id that parsing looks up.
 */
#include "platform/tcl/ktcl_command.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fmt/format.h>
#include <span>

namespace {

/// A lone dash and a negative number are values.
bool is_option_word(std::string_view word)
{
    // So "-" and "-5" are values, while "-fast" and also "-.5" are options. The cast is needed
    // because isdigit is undefined for negative char values.
    return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

std::vector<std::string> texts_of(const std::vector<Tcl_Obj*>& objects)
{
    std::vector<std::string> texts;
    for (Tcl_Obj* object : objects)
        texts.emplace_back(Tcl_GetString(object));
    return texts;
}

} // namespace

/// Reads the words of one call into a KTCL_ARGS. A step that answers false has left its reason in the interpreter.
class KTCL_ARGS::PARSER {
public:
    // Dereferences the command pointer of the arguments, which must therefore be set before a
    // parser is built.
    PARSER(KTCL_ARGS& args, std::span<Tcl_Obj* const> words) : m_args(args), m_cmd(*args.m_cmd), m_words(words) {}

    bool parse()
    {
        while (!m_words.empty() && !m_answered) {
            Tcl_Obj* word = take_word();
            const std::string_view text = Tcl_GetString(word);
            // After "--" every word is a value, so that a path may start with '-'.
            if (!m_options_ended && text == "--") {
                // Only the first "--" is dropped; a second one is an ordinary positional value.
                m_options_ended = true;
                continue;
            }
            const bool is_option = !m_options_ended && is_option_word(text);
            if (!(is_option ? read_named_option(text) : read_positional_value(word)))
                return false;
        }
        // A help request skips these checks, so help can be had without giving the required
        // arguments. Words after the help option are not read at all.
        return m_answered || (check_required_options() && check_groups());
    }

    bool answered() const { return m_answered; }

private:
    Tcl_Obj* take_word()
    {
        Tcl_Obj* word = m_words.front();
        m_words = m_words.subspan(1);
        return word;
    }

    // The result is false in every case, so a check can report its reason and fail in one return
    // statement.
    bool refuse(const std::string& reason) const
    {
        // The reason may quote the user's words, so it is passed as an argument and not as the
        // format, where a percent sign would be interpreted.
        ktcl_error_msg(m_args.m_interp, "ERROR: %s\n%s", reason.c_str(), m_cmd.get_usage().c_str());
        return false;
    }

    bool read_named_option(std::string_view word)
    {
        const std::vector<int> ids = m_cmd.match_option(word.substr(1));
        if (ids.empty())
            return refuse(fmt::format("Unknown option: {}", word));
        if (ids.size() > 1)
            return refuse(fmt::format("Ambiguous option: {} could be any of {}", word, m_cmd.list_options(ids)));

        const int id = ids.front();
        // Ids below KTCL_OPTION_FIRST_OWN are the help options. They have no entry in the
        // definition, so they must be dealt with before find_option is dereferenced below.
        if (id < KTCL_OPTION_FIRST_OWN) {
            const std::string help = id == KTCL_OPTION_LONG_HELP ? m_cmd.get_long_help() : m_cmd.get_usage();
            ktcl_tcl_output(m_args.m_interp, help, true);
            m_answered = true;
            return true;
        }
        if (m_args.is_option_specified_by_user(id))
            return refuse(fmt::format("Option {} is given more than once", m_cmd.get_option_label(id)));
        // The empty entry alone marks the option as given. That is all a flag ever stores, and it
        // is what makes a repeated option fail the check above.
        m_args.m_values.try_emplace(id);
        return read_option_value(*m_cmd.find_option(id));
    }

    // An option that needs a value takes the next word whatever it looks like: in "-out -force", a
    // text option "-out" gets the value "-force". KTCL_TEXT_OR_EMPTY goes without a value only
    // when no word is left.
    bool read_option_value(const KTCL_OPTION_ENTRY& option)
    {
        if (option.kind == KTCL_FLAG || (option.kind == KTCL_TEXT_OR_EMPTY && m_words.empty()))
            return true;
        if (m_words.empty())
            return refuse(fmt::format("Option {} needs a value", m_cmd.get_option_label(option.id)));
        if (option.kind != KTCL_LIST)
            return store_value(option, take_word());

        int count = 0;
        Tcl_Obj** elements = nullptr;
        // Without an interpreter Tcl leaves no message of its own, and refuse supplies one. The
        // element array belongs to the list object, so nothing is freed here. An empty list is
        // accepted and leaves the option given but without values.
        if (Tcl_ListObjGetElements(nullptr, take_word(), &count, &elements) != TCL_OK)
            return refuse(fmt::format("The value of {} is not a list", m_cmd.get_option_label(option.id)));
        return std::all_of(elements, elements + count, [&](Tcl_Obj* value) { return store_value(option, value); });
    }

    bool read_positional_value(Tcl_Obj* word)
    {
        const KTCL_OPTION_ENTRY* option = m_cmd.find_positional_option();
        // A list option collects one positional word per call of this method, while any other kind
        // accepts a single word and refuses the second.
        if (!option || (option->kind != KTCL_LIST && m_args.is_option_specified_by_user(option->id)))
            return refuse(fmt::format("Unexpected argument: \"{}\"", Tcl_GetString(word)));
        return store_value(*option, word);
    }

    bool store_value(const KTCL_OPTION_ENTRY& option, Tcl_Obj* value)
    {
        const char* text = Tcl_GetString(value);
        // Zero means no match, so an allowed value must not have the id 0. Only the text is
        // stored; get_enum_arg_option resolves it again.
        if (!option.allowed_values.empty() && !m_cmd.resolve_value(option, text))
            return refuse(fmt::format("Illegal value \"{}\" for {}: must be one of {}", text,
                                      m_cmd.get_option_label(option.id), m_cmd.list_values(option, ", ")));
        m_args.add_value(option.id, value);
        return true;
    }

    bool check_required_options() const
    {
        for (const KTCL_OPTION_ENTRY& option : m_cmd.get_definition().options)
            if (!option.is_optional() && !m_args.is_option_specified_by_user(option.id))
                return refuse(fmt::format("Required argument {} is missing", m_cmd.get_option_label(option.id)));
        return true;
    }

    bool check_groups() const
    {
        // For a group of options 4, 5 and 6, a call with 4 and 6 counts two and breaks an
        // exclusive group, but satisfies a required one.
        const auto is_given = [&](int id) { return m_args.is_option_specified_by_user(id); };
        for (const std::vector<int>& group : m_cmd.get_definition().exclusive_groups)
            if (std::ranges::count_if(group, is_given) > 1)
                return refuse("Only one of these options may be given: " + m_cmd.list_options(group));
        for (const std::vector<int>& group : m_cmd.get_definition().required_groups)
            if (std::ranges::none_of(group, is_given))
                return refuse("One of these options must be given: " + m_cmd.list_options(group));
        return true;
    }

    KTCL_ARGS& m_args;
    const KTCL_CMD& m_cmd;
    std::span<Tcl_Obj* const> m_words;
    bool m_answered = false;
    bool m_options_ended = false;
};

KTCL_ARGS::KTCL_ARGS(Tcl_Interp* interp) : m_interp(interp ? interp : ktcl_get_interpreter()) {}

KTCL_ARGS::~KTCL_ARGS()
{
    // Gives back the one reference that add_value took for each stored value.
    for (const auto& [id, values] : m_values)
        for (Tcl_Obj* value : values)
            Tcl_DecrRefCount(value);
}

void KTCL_ARGS::add_value(int id, Tcl_Obj* value)
{
    // The call's own references may go before the getters are used, so each stored value is held
    // by one of ours.
    Tcl_IncrRefCount(value);
    m_values[id].push_back(value);
}

int KTCL_ARGS::process_tcl_command_arguments(const KTCL_CMD& cmd, bool* answered, int objc, Tcl_Obj* const objv[])
{
    // Only the address is kept, so the command must outlive the use of get_enum_arg_option.
    m_cmd = &cmd;
    if (const KTCL_OPTION_ENTRY* positional = cmd.find_positional_option())
        m_positional_id = positional->id;

    // The command's name is cut off here, so the count must be at least 1.
    PARSER parser(*this, std::span(objv, objc).subspan(1));
    const bool accepted = parser.parse();
    *answered = parser.answered();
    return accepted ? TCL_OK : TCL_ERROR;
}

int KTCL_ARGS::process_tcl_command_arguments(const KTCL_CMD& cmd, bool* answered, int argc, const char* const argv[])
{
    // These words are local to this call; values read afterwards rely on the references taken in
    // add_value.
    const KTCL_WORDS words(std::vector<std::string>(argv, argv + argc));
    return process_tcl_command_arguments(cmd, answered, words.size(), words.data());
}

Tcl_Obj* KTCL_ARGS::get_tcl_obj_one_arg_option(int id) const
{
    const auto found = m_values.find(id);
    // An option given without a value, such as a flag, yields null just like an absent one.
    return found == m_values.end() || found->second.empty() ? nullptr : found->second.front();
}

const char* KTCL_ARGS::get_one_arg_option(int id) const
{
    Tcl_Obj* value = get_tcl_obj_one_arg_option(id);
    return value ? Tcl_GetString(value) : "";
}

int KTCL_ARGS::get_enum_arg_option(int id) const
{
    Tcl_Obj* value = get_tcl_obj_one_arg_option(id);
    return value ? m_cmd->resolve_value(*m_cmd->find_option(id), Tcl_GetString(value)) : 0;
}

unsigned KTCL_ARGS::get_uint_arg_option(int id, bool* given) const
{
    const std::string_view text = get_one_arg_option(id);
    unsigned number = 0;
    // The whole text must be decimal digits: "12x" stops before the end, and an empty text, a sign
    // or a number too large for unsigned is an error.
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    *given = error == std::errc() && end == text.end();
    return *given ? number : 0;
}

std::vector<std::string> KTCL_ARGS::get_mult_arg_option(int id) const
{
    const auto found = m_values.find(id);
    return found == m_values.end() ? std::vector<std::string>() : texts_of(found->second);
}

const char* KTCL_ARGS::get_one_arg_pos_option(int) const
{
    // The parameter is ignored. If the command has no positional option, the id is still
    // KTCL_OPTION_UNKNOWN, under which nothing is stored, and the result is an empty text.
    return get_one_arg_option(m_positional_id);
}

std::vector<std::string> KTCL_ARGS::get_mult_arg_pos_option(int) const
{
    return get_mult_arg_option(m_positional_id);
}

std::vector<Tcl_Obj*> KTCL_ARGS::get_tcl_obj_mult_arg_pos_option(int) const
{
    const auto found = m_values.find(m_positional_id);
    // The vector is a copy but its pointers carry no extra reference, so a caller that keeps one
    // beyond this object must take its own.
    return found == m_values.end() ? std::vector<Tcl_Obj*>() : found->second;
}
