/*
 * Registers the module's message catalog and memory tag, and passes formatted debug text to the
 * platform's message log under the module's tag.
 */
#include "comp/asmram/asmram_msgs.h"

#include "comp/h/asmram_model_export.h"
#include "platform/base/debug_print.h"
#include "platform/base/tracked_alloc.h"

namespace {

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

} // namespace

#define MSG_CATALOG "comp/asmram/asmram_msgs.inc"
#include "platform/base/message_catalog_register.inc"

void ramgen_debug_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    va_end(args);
}
