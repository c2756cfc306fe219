#include "platform/sys/Keyring.h"

#include <cstdlib>
#include <cstring>

#include "platform/sys/SecretLibrary.h"

namespace pdv {
namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.prindova.PdfPassword",
        SECRET_SCHEMA_NONE,
        {{"profile", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// The client library to use, or null when the keyring is off or cannot answer; loads the
// program's library only when a keyring may answer.
const SecretLibrary* Client(const SecretLibrary* library) {
    if (const char* off = std::getenv("PDV_KEYRING"); off && std::strcmp(off, "off") == 0)
        return nullptr;
    // Without a session bus the library would try to start one; there is no keyring then.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return nullptr;
    if (!library) library = &SecretLibrary::Shared();
    return library->loaded ? library : nullptr;
}

// The attributes that file a secret: the profile alone. The table refers to the strings.
class Attributes {
  public:
    Attributes(const SecretLibrary& lib, const std::string& profile)
        : lib_(lib), table_(lib.g_hash_table_new(lib.g_str_hash, lib.g_str_equal)) {
        lib.g_hash_table_insert(table_, const_cast<char*>("profile"),
                                const_cast<char*>(profile.c_str()));
    }
    ~Attributes() { lib_.g_hash_table_unref(table_); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    GHashTable* Table() const { return table_; }

  private:
    const SecretLibrary& lib_;
    GHashTable* table_;
};

}  // namespace

bool Keyring::Available(const SecretLibrary* library) {
    return Client(library) != nullptr;
}

bool Keyring::Store(const std::string& profile, const std::string& secret,
                    const SecretLibrary* library) {
    const SecretLibrary* lib = Client(library);
    if (!lib) return false;
    const Attributes attributes(*lib, profile);
    GError* error = nullptr;
    const gboolean ok =
        lib->secret_password_storev_sync(Schema(), attributes.Table(), SECRET_COLLECTION_DEFAULT,
                                         "Prindova PDF password", secret.c_str(), nullptr, &error);
    if (error) lib->g_error_free(error);
    return ok;
}

std::optional<std::string> Keyring::Lookup(const std::string& profile,
                                           const SecretLibrary* library) {
    const SecretLibrary* lib = Client(library);
    if (!lib) return std::nullopt;
    const Attributes attributes(*lib, profile);
    GError* error = nullptr;
    gchar* secret =
        lib->secret_password_lookupv_sync(Schema(), attributes.Table(), nullptr, &error);
    if (error) lib->g_error_free(error);
    if (!secret) return std::nullopt;
    std::string value(secret);
    lib->secret_password_free(secret);
    return value;
}

bool Keyring::Clear(const std::string& profile, const SecretLibrary* library) {
    const SecretLibrary* lib = Client(library);
    if (!lib) return false;
    const Attributes attributes(*lib, profile);
    GError* error = nullptr;
    // False without an error is a keyring that had nothing to remove.
    lib->secret_password_clearv_sync(Schema(), attributes.Table(), nullptr, &error);
    if (!error) return true;
    lib->g_error_free(error);
    return false;
}

}  // namespace pdv
