#include "platform/frame/zcu_usage_data.h"

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/profiler.h"
#include "platform/device/dstr_text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/ids/dev_family.h"

#include <fmt/format.h>

bool ZCU_TV2_UTIL::tv2_enabled()
{
    return cfg_is_on("talvane_usage_data");
}

ZCU_TV2_DETAILS* ZCU_TV2_DETAILS::get_instance()
{
    static ZCU_TV2_DETAILS s_details;
    return &s_details;
}

void tv2_call_init_data(DEV_FAMILY_ENUM family)
{
    ZCU_TV2_COMPILATION_ENTRY& entry = ZCU_TV2_DETAILS::get_instance()->get_compilation_entry();
    entry.family = family != DEV_FAMILY_INVALID ? dstr_get_user_string(family) : "";
    entry.start_time = gen_get_sec_wallclock();
}

void tv2_call_send_data(const std::string& revision, const char* short_app_name)
{
    if (!ZCU_TV2_UTIL::tv2_enabled())
        return;
    const ZCU_TV2_COMPILATION_ENTRY& entry = ZCU_TV2_DETAILS::get_instance()->get_compilation_entry();
    const std::string record =
        fmt::format("family={}\nelapsed={}\npeak_memory_mb={:.0f}\n", entry.family,
                    gen_format_elapsed_sec(gen_get_sec_wallclock() - entry.start_time), gen_get_peak_memory_mb());
    const std::string path = gen_generate_pdb_filename(revision, fmt::format("{}.usage", short_app_name));
    if (std::string error; !fio_write_file(path, record, &error))
        msg_post_warning(error);
}

void tv2_fitter_call_init_data()
{
    ZCU_TV2_DETAILS::get_instance()->get_compilation_entry().start_time = gen_get_sec_wallclock();
}

void tv2_fitter_call_send_data()
{
    tv2_call_send_data(ZCU_FRAMEWORK::get_zcu_instance()->get_cap(), fstr_get_short_app_name(FSTR_EXE_FITTER));
}
