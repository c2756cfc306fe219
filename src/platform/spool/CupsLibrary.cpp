/*
 * Fills the function table by name from the shared library.
 */
#include "platform/spool/CupsLibrary.h"

#include "platform/base/LoadedLibrary.h"

namespace pdv {

CupsLibrary::CupsLibrary(const char* soname) {
    const LoadedLibrary library(soname);
    loaded = true;
// Resolve runs before the && test, so one missing function clears loaded while later names are
// still resolved.
#define PDV_CUPS_RESOLVE(name) loaded = library.Resolve(#name, name) && loaded;
    PDV_CUPS_FUNCTIONS(PDV_CUPS_RESOLVE)
#undef PDV_CUPS_RESOLVE
}

const CupsLibrary& CupsLibrary::Shared() {
    static const CupsLibrary library(kSoname);
    return library;
}

}  // namespace pdv
