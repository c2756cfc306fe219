#pragma once

#include <dlfcn.h>

namespace pdv {

// A shared library the program loads when it first needs it, not at every start: the print
// service's and the keyring's clients bring dozens of libraries that most runs never use.
// Once loaded it stays for the life of the process (its threads and handlers may outlive any
// caller), so nothing here closes it.
class LoadedLibrary {
  public:
    // Loads the file of that name by the usual search; a missing one leaves it unloaded.
    explicit LoadedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

    // Sets function to the named symbol of the library or of the libraries it loaded; false
    // (and a null function) when the library is not loaded or has no such symbol.
    template <typename Function>
    bool Resolve(const char* name, Function*& function) const {
        function = handle_ ? reinterpret_cast<Function*>(dlsym(handle_, name)) : nullptr;
        return function != nullptr;
    }

  private:
    void* handle_;
};

}  // namespace pdv
