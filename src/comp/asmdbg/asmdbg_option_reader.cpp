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
        if (option[0] == '-' && !is_digit(option[1])) {
            text += 1;
            current = &m_opt_map[text];
            current->clear();
            continue;
        }
        if (current == nullptr && option[0] == '-')
            INTERNAL_ERROR(fmt::format("Value \"{}\" is not associated with any option/argument", option));
        if (current == nullptr)
            INTERNAL_ERROR(fmt::format("Value \"{}\" is not associated with any option/argument (did you forget the "
                                       "\"-\" ? )",
                                       option));
        current->push_back(text);
    }
}

std::unique_ptr<ASMDBG_DEBUG_FLOW> ASMDBG_DEBUG_FLOW_FACTORY::create_flow(ASMDBG_OPTIONS&)
{
    INTERNAL_ERROR("Should not instanciate Abstract class ASMDBG_DEBUG_FLOW");
}

ASMDBG_DEBUG_FLOW_SERVER::ASMDBG_DEBUG_FLOW_SERVER()
{
    register_factory(new ASMDBG_CUSTOM_DEBUG_FLOW_FACTORY, "ASMDBG_CUSTOM_DEBUG_FLOW");
    register_alias("ASMDBG_CUSTOM_DEBUG_FLOW", "custom");
    register_factory(new ASMDBG_FIT_DUMP_FLOW_FACTORY, "ASMDBG_FIT_DUMP_FLOW");
    register_alias("ASMDBG_FIT_DUMP_FLOW", "fit_dump");
}

ASMDBG_DEBUG_FLOW_SERVER& ASMDBG_DEBUG_FLOW_SERVER::get_instance()
{
    static ASMDBG_DEBUG_FLOW_SERVER* s_instance = new ASMDBG_DEBUG_FLOW_SERVER;
    return *s_instance;
}

void ASMDBG_DEBUG_FLOW_SERVER::register_factory(ASMDBG_DEBUG_FLOW_FACTORY* factory, const std::string& name)
{
    m_factories[name] = factory;
}

bool ASMDBG_DEBUG_FLOW_SERVER::register_alias(const std::string& existing, const std::string& alias)
{
    const auto factory = m_factories.find(existing);
    if (factory == m_factories.end())
        return false;
    m_factories[alias] = factory->second;
    return true;
}

std::unique_ptr<ASMDBG_DEBUG_FLOW> ASMDBG_DEBUG_FLOW_SERVER::create_flow(const std::string& name,
                                                                         ASMDBG_OPTIONS& options) const
{
    const auto factory = m_factories.find(name);
    return factory == m_factories.end() ? nullptr : factory->second->create_flow(options);
}
