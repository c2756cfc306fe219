#include "platform/ui/Backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ui/console/ConsoleBackend.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace pdv {
namespace {

std::mutex& BackendMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<Backend>& BackendSlot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

}  // namespace

Backend& CurrentBackend() {
    std::lock_guard lock(BackendMutex());
    auto& slot = BackendSlot();
    if (!slot) slot = std::make_unique<ConsoleBackend>();
    return *slot;
}

std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend) {
    std::lock_guard lock(BackendMutex());
    std::swap(BackendSlot(), backend);
    return backend;
}

std::unique_ptr<Backend> CreateBackendFromEnvironment() {
    const char* chosen = std::getenv("PDV_UI");
    if (chosen && std::strcmp(chosen, "headless") == 0) return std::make_unique<HeadlessBackend>();
    // The desktop backend comes with the windows; until then the console serves every run.
    return std::make_unique<ConsoleBackend>();
}

DialogResult DefaultAnswer(const MessageBoxRequest& request) {
    if (request.defaultAnswer != DialogResult::None) return request.defaultAnswer;
    return request.buttons == MessageBoxButtons::YesNo ? DialogResult::Yes : DialogResult::Ok;
}

}  // namespace pdv
