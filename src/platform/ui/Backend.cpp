/*
 * Holds the process's one backend in a mutex-guarded slot, which is filled with a console backend
 * on first use, and gives the screenless defaults for measures and file dialogs.
 */
#include "platform/ui/Backend.h"

#include <cstdlib>
#include <mutex>

#include "platform/ui/console/ConsoleBackend.h"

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
    // The slot is only filled here or by InstallBackend, so the reference returned stays valid
    // until the next install.
    if (!slot) slot = std::make_unique<ConsoleBackend>();
    return *slot;
}

std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend) {
    std::lock_guard lock(BackendMutex());
    std::swap(BackendSlot(), backend);
    return backend;
}

void Backend::OpenFileDialog(const FileDialogRequest& request, ModalId id, FileReply reply) {
    (void)request, (void)id;
    // The default never shows anything: it replies at once, on the asking thread, with a cancelled
    // answer.
    reply(FileDialogAnswer{});
}

std::optional<FontMetrics> Backend::MeasureFont(const LogFont& font) const {
    if (font.faceName.empty()) return std::nullopt;
    // Example: a height of -12 gives 12, so the average width is 6.
    const int height = font.height == 0 ? 16 : std::abs(font.height);
    return FontMetrics{height / 2, height};
}

int Backend::TextWidth(const LogFont& font, std::string_view text) const {
    const auto metrics = MeasureFont(font);
    if (!metrics) return 0;
    int characters = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter
    // counts once; at height 16 each character is 8 pixels wide.
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters * metrics->averageCharWidth;
}

DialogResult DefaultAnswer(const MessageBoxRequest& request) {
    if (request.defaultAnswer != DialogResult::None) return request.defaultAnswer;
    return request.buttons == MessageBoxButtons::YesNo ? DialogResult::Yes : DialogResult::Ok;
}

}  // namespace pdv
