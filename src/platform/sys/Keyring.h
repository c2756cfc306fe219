#pragma once

#include <optional>
#include <string>

namespace pdv {

struct SecretLibrary;

// The desktop's keyring (the Secret Service), for the one secret the program keeps: the saved
// PDF password of a user profile, filed under the profile's company key. Every call fails fast
// and quietly when no keyring answers or its client library cannot be loaded; PDV_KEYRING=off
// in the environment turns it off. Each call goes through the given client library, by default
// the program's one, loaded at the first call that needs it.
class Keyring {
  public:
    static bool Available(const SecretLibrary* library = nullptr);
    // True when the keyring took the secret.
    static bool Store(const std::string& profile, const std::string& secret,
                      const SecretLibrary* library = nullptr);
    // The secret, or nothing when there is none or no keyring answers.
    static std::optional<std::string> Lookup(const std::string& profile,
                                             const SecretLibrary* library = nullptr);
    // True when a keyring answered: it holds nothing for the profile any more.
    static bool Clear(const std::string& profile, const SecretLibrary* library = nullptr);
};

}  // namespace pdv
