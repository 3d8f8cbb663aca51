/*
 * Registers the message catalogue and sends debug lines and messages on their way; MSG_CATALOG
 * must be defined before the include that reads it.
 */
#include "comp/fit2/fit2_msgs.h"

#include "platform/base/debug_print.h"
#include "platform/base/tracked_alloc.h"

#include <cstdarg>

static const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

#define MSG_CATALOG "comp/fit2/fit2_msgs.inc"
#include "platform/base/message_catalog_register.inc"

void fit2_debug_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    va_end(args);
}

bool fit2_post_message(MSG_PTR message)
{
    return message->post();
}
