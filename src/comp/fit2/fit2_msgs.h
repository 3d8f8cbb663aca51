#pragma once

#define MSG_CATALOG "comp/fit2/fit2_msgs.inc"
#include "platform/base/message_catalog_declare.inc"

#include "platform/base/message.h"

// The library's debug line, on its own channel at the default level.
[[gnu::format(printf, 1, 2)]] void fit2_debug_print(const char* format, ...);
// Posts a message of the library's catalogue, which is then gone; answers what posting answered.
bool fit2_post_message(MSG_PTR message);
