#pragma once

#define MSG_CATALOG "db/ztk/ztk_msgs.inc"
#include "platform/base/message_catalog_declare.inc"

/// Posts the message to the report, or to the default one for null, and answers whether it was shown.
bool ztk_post_msg(MSG_PTR message, MSG_REPORT* report = nullptr);
