#pragma once

#define MSG_CATALOG "fitter/fitcc/messages/fitcc_msgs.inc"
#include "platform/base/message_catalog_declare.inc"

// A message for the library's debug channel, for where one is queued in place of a user message.
[[gnu::format(printf, 1, 2)]] MSG_PTR fitcc_msg_debug(const char* format, ...);
