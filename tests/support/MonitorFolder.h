#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pdv::test {

// Points the program and the test monitor at a wake-socket folder of this process, made on
// first use and removed when the process ends.
inline void UseOwnMonitorFolder() {
    struct Folder {
        Folder() {
            char pattern[] = "/tmp/pdv-monitor.XXXXXX";
            if (mkdtemp(pattern)) path = pattern;
            setenv("PDV_MONITOR_DIR", path.c_str(), 1);
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
}

// The account this test runs as, which the tests' queues name for their monitor: the test
// monitor's sections and socket belong to it.
inline std::string CurrentUserName() {
    const passwd* entry = getpwuid(geteuid());
    return entry ? entry->pw_name : "";
}

// A monitor name no other test process uses at the same time.
inline std::string UniqueMonitorName(const std::string& tag) {
    return "T" + std::to_string(getpid()) + tag;
}

}  // namespace pdv::test
