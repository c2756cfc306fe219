/*
 * Uses prctl to switch off and query the dumpable flag, and explicit_bzero to clear buffers.
 */
#include "platform/sys/SecretMemory.h"

#include <string.h>
#include <sys/prctl.h>

namespace pdv {

void KeepSecretsFromDumps() {
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool ProcessDumpable() {
    return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1;
}

void WipeBytes(void* bytes, std::size_t size) {
    if (bytes && size) explicit_bzero(bytes, size);
}

void Wipe(std::string& text) {
    // Growing to capacity brings the whole buffer into range without reallocating, so bytes beyond
    // the old size are cleared too.
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}

void Wipe(std::vector<unsigned char>& bytes) {
    bytes.resize(bytes.capacity());
    WipeBytes(bytes.data(), bytes.size());
    bytes.clear();
}

}  // namespace pdv
