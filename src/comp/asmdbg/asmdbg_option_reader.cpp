/*
 * Sorts the arguments of a debug flow into option names, each with the list of values that follow
 * it.
 */
#include "comp/asmdbg/asmdbg.h"
#include "platform/base/internal_error.h"

#include <cctype>

namespace {

bool is_digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// "-name" starts an option; any other text, "-2" included, is a value of the option before it.
ASMDBG_DEBUG_FLOW::ASMDBG_DEBUG_FLOW(ASMDBG_OPTIONS& options)
{
    std::vector<const char*>* current = nullptr;
    for (const char*& text : options) {
        if (text == nullptr || *text == '\0')
            continue;
        const std::string_view option(text);
        if (option == "-")
            INTERNAL_ERROR("Unvalid Option \"-\"");
        // option[1] exists here, because empty text and a lone "-" were dealt with above.
        if (option[0] == '-' && !is_digit(option[1])) {
            // Drops the dash in the caller's own list, as text is a reference into options.
            text += 1;
            current = &m_opt_map[text];
            // A repeated option starts afresh: "-a 1 -a 2" leaves only "2" under "a".
            current->clear();
            continue;
        }
        if (current == nullptr && option[0] == '-')
            INTERNAL_ERROR(fmt::format("Value \"{}\" is not associated with any option/argument", option));
        if (current == nullptr)
            INTERNAL_ERROR(fmt::format("Value \"{}\" is not associated with any option/argument (did you forget the "
                                       "\"-\" ? )",
                                       option));
        // Stores the pointer and not the text, so the argument strings must outlive the flow's use
        // of them.
        current->push_back(text);
    }
}
