#pragma once

// How much physical information a delay annotation uses. A higher mode supersedes a lower one.
enum TAPI_INVOKE_MODE : int {
    TAPI_INVOKE_NONE = -1,
    TAPI_INVOKE_SWITCH_MODEL = 0,
    TAPI_INVOKE_POST_SYNTHESIS = 1,
    TAPI_INVOKE_POST_PLACEMENT = 2,
    TAPI_INVOKE_POST_ROUTING = 3,
    TAPI_INVOKE_KEEP_DELAYS = 4,
};

enum dat_timing_models : int {
    DAT_INVALID_MODEL = -1,
    DAT_DEFAULT_MODEL = 0, // the slow corner
    DAT_FAST_MODEL = 1,
    DAT_ALL_MODELS = 5,
    DAT_CURRENT_MODEL = 6,
};

// Whether an annotation gives the connected inputs the delays that the model keeps of them, or leaves the inputs the
// delays that they carry, for a caller that would put those back.
enum class TAPI_INPUT_DELAYS { GIVEN, LEFT };
