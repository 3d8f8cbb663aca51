#pragma once

#define MSG_CATALOG "comp/asmjw/asmjw_msgs.inc"
#include "platform/base/message_catalog_declare.inc"

// One printf-style line on the plug-in's debug channel.
void xcvrgen_debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
