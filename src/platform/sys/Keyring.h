#pragma once

#include <optional>
#include <string>

namespace pdv {

// The desktop's keyring (the Secret Service), for the one secret the program keeps: the saved
// PDF password of a user profile, filed under the profile's company key. Every call fails fast
// and quietly when no keyring answers; PDV_KEYRING=off in the environment turns it off.
class Keyring {
public:
    static bool Available();
    // True when the keyring took the secret.
    static bool Store(const std::string& profile, const std::string& secret);
    // The secret, or nothing when there is none or no keyring answers.
    static std::optional<std::string> Lookup(const std::string& profile);
    static void Clear(const std::string& profile);
};

}  // namespace pdv
