/*
 * Overrides the base class's reset, setup and finish with empty steps too.
 */
#include "comp/asmdbg/asmdbg.h"

void ASMDBG_CUSTOM_DEBUG_FLOW::reset() {}

void ASMDBG_CUSTOM_DEBUG_FLOW::setup() {}

void ASMDBG_CUSTOM_DEBUG_FLOW::run() {}

void ASMDBG_CUSTOM_DEBUG_FLOW::finish() {}
