// Libraries bound by name. The loader looks only beside the suite's own libraries, and never unmaps one: objects that
// a library made are used after its handle is released.
#pragma once

#include "platform/base/internal_error.h"

#include <string>
#include <string_view>

struct THR_DRL_LIBRARY;

// `name` is a base name, such as "atom_mod_mgr". Both answer null on failure.
THR_DRL_LIBRARY* thr_drl_load(std::string_view name);
void* thr_drl_find_function(THR_DRL_LIBRARY* library, const char* function);
// The text of the last failure.
const std::string& thr_drl_get_error();

void* thr_drl_bind(std::string_view library, const char* function, const char* module, const char* file, int line);

// The function of that library, with the type of its extern "C" declaration. A missing library or function is an
// internal error of the calling library, with the loader's text.
//     AMM_ATOM_MOD_MANAGER* manager = DRL_BIND("atom_mod_mgr", amm_get_instance)();
#define DRL_BIND(library, function)                                                                                    \
    reinterpret_cast<decltype(&function)>(thr_drl_bind(library, #function, PALVOR_MODULE_TAG, __FILE__, __LINE__))
