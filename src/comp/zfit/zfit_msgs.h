/*
 * Declares the module's messages from the catalog that zfit_msgs.cpp registers.
 */
#pragma once

#define MSG_CATALOG "comp/zfit/zfit_msgs.inc"
#include "platform/base/message_catalog_declare.inc"
