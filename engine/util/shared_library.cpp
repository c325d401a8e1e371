/*
 * Opens a library with the dynamic loader, binding all its symbols at once, and keeps either the
 * handle or the reason for the failure.
 */
#include "engine/util/shared_library.hpp"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const std::string& soname) : soname_(soname) {
    handle_ = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // Read just once, because dlerror clears its message when asked.
        const char* why = dlerror();
        error_ = why ? why : "cannot be loaded";
    }
}

void* SharedLibrary::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

}  // namespace engine
