/*
 * Sends printf-style lines to the module's debug channel, and answers a settings switch that is
 * looked up on the first call and then kept.
 */
#include "db/ztk/ztk_debug.h"

#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"

#include <cstdarg>

void ztk_debug_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    va_end(args);
}

bool ztk_zic_pdb_debug()
{
    static const bool s_is_on = cfg_is_on("zic_pdb_debug");
    return s_is_on;
}
