#pragma once

#define MSG_CATALOG "comp/asmjw/asmjw_msgs.inc"
#include "platform/base/message_catalog_declare.inc"

// One printf-style line on the plug-in's debug channel.
void xcvrgen_debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Warning 116000, which the writers post when they change the programming files for a silicon erratum; the null
// twin when the warning is suppressed.
MSG_PTR asmjw_msg_WASMJW_ASMJW_PCIE_GEN2_X8_SIM();
