#pragma once

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace pdv::test {

// A session bus with an unlocked keyring of its own, in a home folder of its own, started by
// keyring-session.sh: inside `networkNamespace` when one is named (a bus listens on an abstract
// socket, which only its own namespace reaches). Not running when the tools are missing.
class KeyringBus {
  public:
    explicit KeyringBus(const std::string& networkNamespace = {}) {
        if (std::system("command -v dbus-launch gnome-keyring-daemon >/dev/null 2>&1") != 0) return;
        std::string command =
            std::string(PDV_SOURCE_DIR) + "/tests/support/keyring-session.sh " + home_.path();
        if (!networkNamespace.empty())
            command = "/usr/sbin/ip netns exec " + networkNamespace + " " + command;
        FILE* out = popen(command.c_str(), "r");
        if (!out) return;
        char line[512];
        while (std::fgets(line, sizeof line, out)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            const size_t eq = text.find('=');
            if (eq == std::string::npos) continue;
            if (text.substr(0, eq) == "DBUS_SESSION_BUS_PID")
                busPid_ = std::atoi(text.c_str() + eq + 1);
            else
                environment.push_back(text);
        }
        if (pclose(out) != 0) busPid_ = 0;
    }
    ~KeyringBus() {
        // The keyring daemon leaves with its bus.
        if (busPid_ > 0) kill(busPid_, SIGTERM);
    }
    KeyringBus(const KeyringBus&) = delete;
    KeyringBus& operator=(const KeyringBus&) = delete;

    bool Running() const { return busPid_ > 0; }
    // How to reach it: NAME=value lines for the environment of whoever uses it.
    std::vector<std::string> environment;

  private:
    TempDir home_;
    int busPid_ = 0;
};

}  // namespace pdv::test
