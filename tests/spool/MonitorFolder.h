#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pdv::test {

// Points the program and the test monitor at a wake-socket folder of this process, made once.
inline void UseOwnMonitorFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/pdv-monitor.XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string path = made ? made : "";
        setenv("PDV_MONITOR_DIR", path.c_str(), 1);
        return path;
    }();
    (void)folder;
}

// A monitor name no other test process uses at the same time.
inline std::string UniqueMonitorName(const std::string& tag) {
    return "T" + std::to_string(getpid()) + tag;
}

}  // namespace pdv::test
