/*
 * Resolve comes first in each step, so every listed function is still tried after one fails, while
 * loaded stays false.
 */
#include "platform/sys/SecretLibrary.h"

#include "platform/base/LoadedLibrary.h"

namespace pdv {

SecretLibrary::SecretLibrary(const char* soname) {
    const LoadedLibrary library(soname);
    loaded = true;
#define PDV_SECRET_RESOLVE(name) loaded = library.Resolve(#name, name) && loaded;
    PDV_SECRET_FUNCTIONS(PDV_SECRET_RESOLVE)
#undef PDV_SECRET_RESOLVE
}

const SecretLibrary& SecretLibrary::Shared() {
    static const SecretLibrary library(kSoname);
    return library;
}

}  // namespace pdv
