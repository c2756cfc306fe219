#pragma once

#include <libsecret/secret.h>

namespace pdv {

// The functions of the keyring's client the program calls, each named once; the GLib ones
// come from the libraries it loads.
#define PDV_SECRET_FUNCTIONS(X)     \
    X(secret_password_storev_sync)  \
    X(secret_password_lookupv_sync) \
    X(secret_password_clearv_sync)  \
    X(secret_password_free)         \
    X(g_error_free)                 \
    X(g_hash_table_new)             \
    X(g_hash_table_insert)          \
    X(g_hash_table_unref)           \
    X(g_str_equal)                  \
    X(g_str_hash)

// The keyring's client library, loaded at first use rather than linked: the program starts
// without it and its GIO and GObject, and a system without it has no keyring.
struct SecretLibrary {
    static constexpr const char* kSoname = "libsecret-1.so.0";

    // The program's one, loaded by the first caller on any thread.
    static const SecretLibrary& Shared();

    // Loads the library from the file soname; loaded tells whether it has every function.
    explicit SecretLibrary(const char* soname);

    bool loaded = false;
#define PDV_SECRET_POINTER(name) decltype(&::name) name = nullptr;
    PDV_SECRET_FUNCTIONS(PDV_SECRET_POINTER)
#undef PDV_SECRET_POINTER
};

}  // namespace pdv
