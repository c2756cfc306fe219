/*
 * Filters command-line arguments into the file list and reports the refused ones. Each argument is
 * checked for length, then replaced by its shortcut target when it has one. It is then tested
 * against the active file types, checked against the list's capacity and the path limit, and
 * finally pinned and stored. Refused names are gathered and shown afterwards, in at most two
 * boxes.
 */
#include "app/CommandLineFiles.h"

#include "app/ShortName.h"
#include "platform/sys/DocumentFiles.h"
#include "platform/sys/Folders.h"
#include "platform/ui/MessageBox.h"

namespace pdv {
namespace {

constexpr size_t kMaxArgumentLength = 1024;

}  // namespace

void ReadCommandLineFiles(const std::vector<std::string>& arguments,
                          const std::vector<FileTypeRule>& activeTypes, const FileCheckTexts& texts,
                          const std::string& appTitle, FileList& files) {
    files.Count = 0;
    std::vector<std::string> unsupported;
    std::vector<std::string> tooLong;
    for (const std::string& argument : arguments) {
        // This test is on the raw argument, before any shortcut is resolved. Anything of 1024
        // characters or more is refused.
        if (argument.size() >= kMaxArgumentLength) {
            tooLong.push_back(argument);
            continue;
        }
        // A link stands for its final target, whatever its own name says.
        std::string name = argument;
        if (std::string target = ShortcutTarget(argument); !target.empty())
            name = std::move(target);
        if (!IsSupportedName(activeTypes, name)) {
            unsupported.push_back(ShortDisplayName(name));
            continue;
        }
        // When the list is full, it is emptied and the function returns at once. Only the FileOver
        // box appears, and the gathered refusals are never shown. The check runs only for names
        // that passed the type test.
        if (files.Count == kMaxFiles) {
            MessageBox(texts.FileOver, appTitle, MessageBoxButtons::Ok, MessageBoxIcon::Error);
            files.Count = 0;
            return;
        }
        // A resolved target can be longer than its argument, so the length is checked again, this
        // time against kMaxPathLength.
        if (name.size() > static_cast<size_t>(kMaxPathLength)) {
            tooLong.push_back(name);
            continue;
        }
        // Opened now, once: every printer reads the file chosen, whatever takes its name later.
        PinDocument(name);
        files.Files[files.Count++] = name;
    }
    if (!unsupported.empty()) {
        std::string text = texts.NotSupport;
        for (const auto& name : unsupported) text += "\r\n" + name;
        // The unsupported box lists short display names, while the too-long box lists full names.
        MessageBox(text + "\r\n", appTitle, MessageBoxButtons::Ok, MessageBoxIcon::Error);
    }
    if (!tooLong.empty()) {
        std::string text = texts.FileNameLong + "\r\n";
        for (const auto& name : tooLong) text += "\r\n" + name;
        MessageBox(text, appTitle, MessageBoxButtons::Ok, MessageBoxIcon::Error);
    }
}

}  // namespace pdv
