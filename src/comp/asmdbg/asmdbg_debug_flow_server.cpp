/*
 * Builds a debug flow from its name: the constructor fills one table with full names and short
 * aliases, and create_flow looks a name up there and passes the options to the factory it finds.
 */
#include "comp/asmdbg/asmdbg.h"
#include "platform/base/internal_error.h"

std::unique_ptr<ASMDBG_DEBUG_FLOW> ASMDBG_DEBUG_FLOW_FACTORY::create_flow(ASMDBG_OPTIONS&)
{
    INTERNAL_ERROR("Should not instanciate Abstract class ASMDBG_DEBUG_FLOW");
}

ASMDBG_DEBUG_FLOW_SERVER::ASMDBG_DEBUG_FLOW_SERVER()
{
    register_factory(new ASMDBG_CUSTOM_DEBUG_FLOW_FACTORY, "ASMDBG_CUSTOM_DEBUG_FLOW");
    // The full name has to be registered first, since register_alias looks it up in the same
    // table; in the other order it returns false and adds nothing.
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
    // Both names now hold the same factory pointer, so replacing the full name's factory later
    // leaves the alias on the old one.
    m_factories[alias] = factory->second;
    return true;
}

std::unique_ptr<ASMDBG_DEBUG_FLOW> ASMDBG_DEBUG_FLOW_SERVER::create_flow(const std::string& name,
                                                                         ASMDBG_OPTIONS& options) const
{
    const auto factory = m_factories.find(name);
    // An unknown name gives null, which asmdbg_run_debug_flow turns into an internal error.
    return factory == m_factories.end() ? nullptr : factory->second->create_flow(options);
}
