/*
 * Passes the module's debug text to the message system and registers its message catalog and
 * memory tag.
 */
#include "comp/asmjw/asmjw_msgs.h"

#include "platform/base/debug_print.h"
#include "platform/base/tracked_alloc.h"

#include <cstdarg>

namespace {

// Registered first and released last of the plug-in's objects.
const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

} // namespace

// The include below takes the catalog's path from this macro, so the define must precede it.
#define MSG_CATALOG "comp/asmjw/asmjw_msgs.inc"
#include "platform/base/message_catalog_register.inc"

void xcvrgen_debug_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    va_end(args);
}
