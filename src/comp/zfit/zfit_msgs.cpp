/*
 * Registers this module's message catalog and sets up its memory tag.
 */
#include "comp/zfit/zfit_msgs.h"

#include "platform/base/tracked_alloc.h"

static const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

#define MSG_CATALOG "comp/zfit/zfit_msgs.inc"
#include "platform/base/message_catalog_register.inc"
