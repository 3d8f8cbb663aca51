/*
 * Registers the ztk message catalog and posts a message after pointing it at the caller's report.
 */
#include "db/ztk/ztk_msgs.h"

#include "platform/base/tracked_alloc.h"

static const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

#define MSG_CATALOG "db/ztk/ztk_msgs.inc"
#include "platform/base/message_catalog_register.inc"

bool ztk_post_msg(MSG_PTR message, MSG_REPORT* report)
{
    message->set_report(report);
    return message->post();
}
