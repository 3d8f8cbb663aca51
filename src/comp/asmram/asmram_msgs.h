/*
 * Declares the messages of the catalog named by MSG_CATALOG.
 */
#pragma once

#define MSG_CATALOG "comp/asmram/asmram_msgs.inc"
#include "platform/base/message_catalog_declare.inc"
