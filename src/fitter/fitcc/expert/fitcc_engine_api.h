// What a placement and routing engine exports. The fitter binds the library "fitter_router_api" by name.
#pragma once

class FITAPI;
class FITCC_ENV;

enum VPR_RESULT : int {
    VPR_SUCCESS = 0,
    VPR_SUCCESS_WITH_WARNINGS = 1,
    VPR_RETRY_PACKED_TIGHTER = 2,
    VPR_RETRY_WITHOUT_EARLY_FSYN = 3,
    VPR_FAILURE = 4,
};

// Each attempt makes one engine, runs it and deletes it. Retries are not limited: the engine must stop asking.
extern "C" {
FITAPI* fitapi_fitcc_factory(FITCC_ENV* env);
int fitapi_run_vpr(); // a VPR_RESULT
void fitapi_delete_fitapi(FITAPI* engine);
}
