#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/FileList.h"
#include "app/ModelProfile.h"

namespace pdv {

// Whether the extension of path (after the last dot of its final name) is one of the profile's
// file types' extensions, ASCII case ignored. No profile takes nothing.
bool IsSupportedFile(const ModelProfile* profile, std::string_view path);

// The outcome of the checks on one batch of names to add to the file list.
struct FileBatch {
    std::vector<std::string> taken;  // paths to append, in order
    // The refused and the doubtful, each item preceded by CR LF: short display names of the
    // files not supported and of those already listed (these are taken all the same), full
    // paths of those too long.
    std::string notSupported;
    std::string sameFile;
    std::string tooLong;
    // With the limit: a name passed while ten files were listed; the whole batch is void.
    bool overLimit = false;
};

// Checks each name in turn: a name of more than 259 characters is too long; a link stands for
// its final target (which is then checked for length too); what is not a regular file of a
// supported extension, named by its absolute path, is not supported; a path already in the list
// before this batch is noted as the same file. With `limit`, a name that passes while the list
// (with what this batch took) holds ten files ends the batch as over the limit.
FileBatch CheckNames(const std::vector<std::string>& names, const FileList& listed,
                     const ModelProfile* profile, bool limit);

}  // namespace pdv
