/*
 * Uses stat, which follows links, so a link reports its target's kind.
 */
#include "platform/sys/FileKind.h"

#include <sys/stat.h>

namespace pdv {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace pdv
