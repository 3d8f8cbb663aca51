/*
 * Reaches the report's current folder through the environment's facade, with an internal error
 * when the environment or the report is absent.
 */
#include "fitter/fitcc/reports/fitcc_results_folder.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/report/rdb_report.h"

RDB_FOLDER_OBJECT* fitcc_get_results_folder(const FITCC_ENV* env)
{
    INTERNAL_ASSERT(env);
    const RDB_REPORT* report = env->get_cmp()->get_report();
    INTERNAL_ASSERT_TEXT(report, "results_folder != NULL");
    return report->get_current_folder();
}
