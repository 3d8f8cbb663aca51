/*
 * Shares one record across the process, built at the first call.
 */
#include "platform/toolbox/cut_tv2_zic_info.h"

CUT_TV2_ZIC_INFO* CUT_TV2_ZIC_INFO::get_instance()
{
    static CUT_TV2_ZIC_INFO s_info;
    return &s_info;
}
