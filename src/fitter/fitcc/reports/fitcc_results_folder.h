#pragma once

#include "platform/report/rdb_folder.h"

class FITCC_ENV;

// The folder of the compilation report in which the fitter files its panels; never null.
RDB_FOLDER_OBJECT* fitcc_get_results_folder(const FITCC_ENV* env);
