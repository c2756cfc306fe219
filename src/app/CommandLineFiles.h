#pragma once

#include <string>
#include <vector>

#include "app/FileList.h"
#include "app/ModelProfile.h"
#include "app/ModelProfiles.h"

namespace pdv {

// Takes the file names of the command line into the file list, in order, and tells the user in
// boxes (caption appTitle) which names were refused and why.
void ReadCommandLineFiles(const std::vector<std::string>& arguments,
                          const std::vector<FileTypeRule>& activeTypes,
                          const FileCheckTexts& texts, const std::string& appTitle,
                          FileList& files);

}  // namespace pdv
