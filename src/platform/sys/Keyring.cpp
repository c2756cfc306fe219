#include "platform/sys/Keyring.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>

namespace pdv {
namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.prindova.PdfPassword",
        SECRET_SCHEMA_NONE,
        {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

}  // namespace

bool Keyring::Available() {
    if (const char* off = std::getenv("PDV_KEYRING"); off && std::strcmp(off, "off") == 0)
        return false;
    // Without a session bus the library would try to start one; there is no keyring then.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus && *bus;
}

bool Keyring::Store(const std::string& profile, const std::string& secret) {
    if (!Available()) return false;
    GError* error = nullptr;
    const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT,
                                                   "Prindova PDF password", secret.c_str(),
                                                   nullptr, &error, "profile", profile.c_str(),
                                                   nullptr);
    if (error) g_error_free(error);
    return ok;
}

std::optional<std::string> Keyring::Lookup(const std::string& profile) {
    if (!Available()) return std::nullopt;
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "profile",
                                                profile.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!secret) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret);
    return value;
}

void Keyring::Clear(const std::string& profile) {
    if (!Available()) return;
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "profile", profile.c_str(), nullptr);
    if (error) g_error_free(error);
}

}  // namespace pdv
