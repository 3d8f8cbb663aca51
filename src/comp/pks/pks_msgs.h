#pragma once

#define MSG_CATALOG "comp/pks/pks_msgs.inc"
#include "platform/base/message_catalog_declare.inc"

class HDB_INSTANCE_NAME;

// IPKS_PKS_RAM_IS_ACTUALLY_ROM_SUB for an instance, which may be null; the null twin when the instance disables it.
MSG_PTR pks_msg_IPKS_PKS_RAM_IS_ACTUALLY_ROM_SUB(const HDB_INSTANCE_NAME* instance_name, const std::string& path);
