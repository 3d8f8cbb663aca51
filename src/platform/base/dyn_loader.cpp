#include "platform/base/dyn_loader.h"

#include "platform/base/environment.h"
#include "platform/base/text.h"

#include <dlfcn.h>

namespace {

std::string& last_error()
{
    static std::string text;
    return text;
}

const char* system_error_text()
{
    const char* text = dlerror();
    return text ? text : "no reason was given";
}

} // namespace

THR_DRL_LIBRARY* thr_drl_load(std::string_view name)
{
    static GEN_STRING_MAP<void*> loaded;
    if (const auto found = loaded.find(name); found != loaded.end())
        return static_cast<THR_DRL_LIBRARY*>(found->second);
    if (name.find('/') != name.npos) {
        last_error() = fmt::format("Can't load library \"{}\": it is not a base name", name);
        return nullptr;
    }
    const std::string path = fmt::format("{}lib{}.so", gen_get_library_directory(), name);
    // Its functions are bound as they are first called, as the loader binds those of the libraries that a program
    // needs; the libraries are linked with every symbol defined, so binding them all at once found no fault sooner.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (handle)
        loaded.emplace(name, handle);
    else
        last_error() = fmt::format("Can't load library \"{}\": {}", name, system_error_text());
    return static_cast<THR_DRL_LIBRARY*>(handle);
}

void* thr_drl_find_function(THR_DRL_LIBRARY* library, const char* function)
{
    INTERNAL_ASSERT(library != nullptr);
    void* address = dlsym(library, function);
    if (!address)
        last_error() = fmt::format("Can't find function \"{}\": {}", function, system_error_text());
    return address;
}

const std::string& thr_drl_get_error()
{
    return last_error();
}

void* thr_drl_bind(std::string_view library, const char* function, const char* module, const char* file, int line)
{
    THR_DRL_LIBRARY* handle = thr_drl_load(library);
    void* address = handle ? thr_drl_find_function(handle, function) : nullptr;
    if (!address)
        MSG_INTERNAL_ERROR::report(last_error(), module, file, line);
    return address;
}
