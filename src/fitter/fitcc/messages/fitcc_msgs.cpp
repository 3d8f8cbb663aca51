#include "fitter/fitcc/messages/fitcc_msgs.h"

#include "platform/base/debug_print.h"
#include "platform/base/text.h"
#include "platform/base/tracked_alloc.h"

static const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

#define MSG_CATALOG "fitter/fitcc/messages/fitcc_msgs.inc"
#include "platform/base/message_catalog_register.inc"

MSG_PTR fitcc_msg_debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MSG_PTR msg = MSG_POST::make_text(MSG_POST_DEBUG, stl_vsprintf(format, args));
    va_end(args);
    msg->set_enabled(msg_is_debug_enabled(PALVOR_MODULE_TAG));
    return msg;
}
