// A library's messages are one list, from which both the factories and the registration come.
//
//   xyz_msgs.inc    MESSAGE(171000, EXYZ_FAIL, "Can't fit design in device")
//                   MESSAGE(171016, EXYZ_BAD_PIN, "Node %1!s! has no pin %2!d!", MSG_TEXT, int)
//                   CRITICAL_MESSAGE(171017, WXYZ_RISKY, "...")       a warning of severity level 1
//                   MESSAGE_ID(171018, MSG_POST_INFO)                 registered, but built by no factory here
//
//   xyz_msgs.h      #define MSG_CATALOG "comp/xyz/xyz_msgs.inc"
//                   #include "platform/base/message_catalog_declare.inc"
//
//   xyz_msgs.cpp    #define MSG_CATALOG "comp/xyz/xyz_msgs.inc"
//                   #include "platform/base/message_catalog_register.inc"
//
// Each id is then a factory: `EXYZ_BAD_PIN(name, 3)` makes the message, and `EXYZ_BAD_PIN.post(name, 3)` posts it at
// once. The first letter of the id gives the severity. A placeholder without an argument does not compile.
#pragma once

#include "platform/base/message.h"

#include <array>
#include <concepts>
#include <initializer_list>

// A text argument. A null pointer is the empty text.
struct MSG_TEXT {
    MSG_TEXT(const char* value) : text(value ? value : "") {}
    MSG_TEXT(const std::string& value) : text(value) {}
    MSG_TEXT(std::string_view value) : text(value) {}
    std::string_view text;
};

struct MSG_ID {
    unsigned number;
    MSG_POST_TYPE type;
};

class MSG_DEFINITION {
public:
    constexpr unsigned number() const { return m_id.number; }
    constexpr MSG_ID id() const { return m_id; }

protected:
    consteval MSG_DEFINITION(unsigned number, const char* name, const char* text, int severity_level, int arg_count)
        : m_id{number, type_of(name[0])}, m_name(name), m_text(text), m_severity_level(severity_level)
    {
        for (const char* c = text; *c; ++c) {
            int argument = 0;
            if (*c == '%')
                for (; c[1] >= '0' && c[1] <= '9'; ++c)
                    argument = argument * 10 + (c[1] - '0');
            if (argument > arg_count && c[1] == '!')
                a_placeholder_has_no_argument();
        }
    }

    enum INDEX_QUERY { ASK_INDEX, SKIP_INDEX };
    MSG_PTR make(std::span<const std::string> args, INDEX_QUERY query = ASK_INDEX) const;

    static std::string to_text(MSG_TEXT value) { return std::string(value.text); }
    static std::string to_text(std::integral auto value) { return std::to_string(value); }

private:
    // Never defined: a constant expression that reaches one of these fails to compile under its name.
    static void a_placeholder_has_no_argument();
    static void the_id_must_start_with_e_w_or_i();

    static consteval MSG_POST_TYPE type_of(char letter)
    {
        if (letter != 'E' && letter != 'W' && letter != 'I')
            the_id_must_start_with_e_w_or_i();
        return letter == 'E' ? MSG_POST_ERROR : letter == 'W' ? MSG_POST_WARNING : MSG_POST_INFO;
    }

    MSG_ID m_id;
    const char* m_name;
    const char* m_text;
    int m_severity_level;
};

template <class... ARGS>
class MSG_FACTORY : public MSG_DEFINITION {
public:
    consteval MSG_FACTORY(unsigned number, const char* name, const char* text, int severity_level = 0)
        : MSG_DEFINITION(number, name, text, severity_level, sizeof...(ARGS))
    {}

    // The message, or its null twin when it is a suppressed warning or information.
    [[nodiscard]] MSG_PTR operator()(ARGS... args) const
    {
        return make(std::array<std::string, sizeof...(ARGS)>{to_text(args)...});
    }

    // The message even when its number is suppressed in the default index, for the few messages that are silenced
    // only per instance.
    [[nodiscard]] MSG_PTR make_unsuppressed(ARGS... args) const
    {
        return make(std::array<std::string, sizeof...(ARGS)>{to_text(args)...}, SKIP_INDEX);
    }

    // False when the message is suppressed.
    bool post(ARGS... args) const { return (*this)(args...)->post(); }
};

// Enters ids in the default index when a library is loaded.
class MSG_ID_REGISTRAR {
public:
    MSG_ID_REGISTRAR(const char* module, std::initializer_list<MSG_ID> ids);

    // What the library with that module tag has registered, in its order.
    static const std::vector<MSG_ID>& get_ids(const std::string& module);
};
