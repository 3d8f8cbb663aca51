#include "comp/fit2/fit2_msgs.h"

#include "platform/base/tracked_alloc.h"

static const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

#define MSG_CATALOG "comp/fit2/fit2_msgs.inc"
#include "platform/base/message_catalog_register.inc"
