#pragma once
// A shared library loaded at run time rather than linked: a feature that
// few sessions use, or that must not cost start-up anything, loads its
// library when first needed and resolves its entry points by name. A
// library that is not there, or lacks an entry point, is a reason the
// feature is not available, never a failure to start.
//
// The library stays loaded for the life of the process (some, GTK for one,
// cannot be unloaded once started). Not thread-safe: load on one thread.

#include <string>

namespace engine {

class SharedLibrary {
public:
    // Loads `soname` ("libfoo.so.1"), its own dependencies with it, kept
    // apart from the process's other symbols.
    explicit SharedLibrary(const std::string& soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& soname() const { return soname_; }
    // Why it could not be loaded (the loader's words), or "".
    const std::string& error() const { return error_; }

    // The entry point `name`, from the library or one of its dependencies,
    // into `fn` (a function pointer of the entry point's type); false and
    // nullptr when there is none.
    template <class Fn>
    bool Resolve(Fn& fn, const char* name) const {
        fn = reinterpret_cast<Fn>(Symbol(name));
        return fn != nullptr;
    }
    void* Symbol(const char* name) const;

private:
    std::string soname_;
    std::string error_;
    void* handle_ = nullptr;
};

}  // namespace engine
