// The steps of a flow that a flow of its own leaves as they are.
#include "comp/asmdbg/asmdbg.h"

ASMDBG_DEBUG_FLOW::~ASMDBG_DEBUG_FLOW() = default;

void ASMDBG_DEBUG_FLOW::reset() {}

void ASMDBG_DEBUG_FLOW::setup() {}

void ASMDBG_DEBUG_FLOW::finish() {}

bool ASMDBG_DEBUG_FLOW::has_option(const std::string& name) const
{
    return m_opt_map.contains(name);
}
