#pragma once

#include <cups/cups.h>

namespace pdv {

// The functions of the print service's client the program calls, each named once.
#define PDV_CUPS_FUNCTIONS(X) \
    X(cupsCancelJob2)         \
    X(cupsCreateJob)          \
    X(cupsDoRequest)          \
    X(cupsEncryption)         \
    X(cupsFinishDocument)     \
    X(cupsLastError)          \
    X(cupsServer)             \
    X(cupsStartDocument)      \
    X(cupsUser)               \
    X(cupsWriteRequestData)   \
    X(httpAssembleURIf)       \
    X(httpClose)              \
    X(httpConnect2)           \
    X(ippAddInteger)          \
    X(ippAddString)           \
    X(ippAddStrings)          \
    X(ippDelete)              \
    X(ippFirstAttribute)      \
    X(ippGetGroupTag)         \
    X(ippGetInteger)          \
    X(ippGetName)             \
    X(ippGetString)           \
    X(ippNewRequest)          \
    X(ippNextAttribute)       \
    X(ippPort)

// The print service's client library, loaded at first use rather than linked: the program
// starts without it and its TLS, Kerberos and service-discovery libraries, and a system
// without it behaves as one whose print server does not answer.
struct CupsLibrary {
    static constexpr const char* kSoname = "libcups.so.2";

    // The program's one, loaded by the first caller on any thread.
    static const CupsLibrary& Shared();

    // Loads the library from the file soname; loaded tells whether it has every function.
    explicit CupsLibrary(const char* soname);

    bool loaded = false;
#define PDV_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    PDV_CUPS_FUNCTIONS(PDV_CUPS_POINTER)
#undef PDV_CUPS_POINTER
};

}  // namespace pdv
