/*
 * Keeps one record per process, built at the first call.
 */
#include "platform/toolbox/cut_tv2_iwap_info.h"

CUT_TV2_IWAP_INFO* CUT_TV2_IWAP_INFO::get_instance()
{
    static CUT_TV2_IWAP_INFO s_info;
    return &s_info;
}
