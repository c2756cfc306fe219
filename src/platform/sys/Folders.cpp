#include "platform/sys/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace pdv {
namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string FromEnvironment(const char* variable, const char* belowHome) {
    // Relative values are invalid by the desktop's rules and ignored.
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    return HomeFolder() + belowHome;
}

}  // namespace

std::string ProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string AppDataFolder() {
    return FromEnvironment("XDG_DATA_HOME", "/.local/share");
}

std::string ConfigFolder() {
    return FromEnvironment("XDG_CONFIG_HOME", "/.config");
}

std::string RuntimeFolder() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') return value;
    // The temporary folder is everyone's: we keep a folder of our own there, and use it only
    // when it is still ours alone (anyone could have made it first, or made it a link).
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/pdv-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return {};
    return folder;
}

std::string ShortcutTarget(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    std::unique_ptr<char, decltype(&std::free)> target(realpath(path.c_str(), nullptr), &std::free);
    return target ? std::string(target.get()) : std::string();
}

}  // namespace pdv
