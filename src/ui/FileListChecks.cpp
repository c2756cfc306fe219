#include "ui/FileListChecks.h"

#include "app/ModelProfiles.h"
#include "app/ShortName.h"
#include "platform/sys/FileKind.h"
#include "platform/sys/Folders.h"

namespace pdv {
namespace {

void Note(std::string& list, std::string_view item) {
    list += "\r\n";
    list += item;
}

}  // namespace

bool IsSupportedFile(const ModelProfile* profile, std::string_view path) {
    return profile && IsSupportedName(profile->FileTypes, path) == 1;
}

FileBatch CheckNames(const std::vector<std::string>& names, const FileList& listed,
                     const ModelProfile* profile, bool limit) {
    FileBatch batch;
    const int before = std::min<int>(listed.Count, kMaxFiles);
    for (const std::string& name : names) {
        if (name.size() > static_cast<std::size_t>(kMaxPathLength)) {
            Note(batch.tooLong, name);
            continue;
        }
        // A link is listed as what it stands for, whatever its own name says.
        std::string path = name;
        if (std::string target = ShortcutTarget(name); !target.empty()) path = std::move(target);
        if (path.size() > static_cast<std::size_t>(kMaxPathLength)) {
            Note(batch.tooLong, path);
            continue;
        }
        // A folder, a device or a name that is no local path cannot be printed, whatever its
        // extension.
        if (path.empty() || path.front() != '/' || !IsSupportedFile(profile, path) ||
            !IsRegularFile(path)) {
            Note(batch.notSupported, ShortDisplayName(path));
            continue;
        }
        if (limit && before + static_cast<int>(batch.taken.size()) >= kMaxFiles) {
            batch.overLimit = true;
            return batch;
        }
        for (int i = 0; i < before; ++i) {
            if (listed.Files[i] == path) {
                Note(batch.sameFile, ShortDisplayName(path));
                break;
            }
        }
        batch.taken.push_back(std::move(path));
    }
    return batch;
}

}  // namespace pdv
