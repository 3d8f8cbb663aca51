#pragma once

#define MSG_CATALOG "comp/fit2/fit2_msgs.inc"
#include "platform/base/message_catalog_declare.inc"
