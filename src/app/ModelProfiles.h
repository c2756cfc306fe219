#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ModelProfile.h"
#include "app/PrintSettings.h"
#include "app/SetupRecord.h"

namespace pdv {

// Texts of the language file the command-line and file-list checks show.
struct FileCheckTexts {
    std::string NotSupport;    // IDS_NOT_SUPPORT
    std::string FileNameLong;  // IDS_FILE_NAME_LONG
    std::string FileOver;      // IDS_FILE_OVER
};

// Counts the installation files may give, held to these so that a wrong or hostile number
// cannot ask for unbounded memory or time; a larger count reads as the limit.
inline constexpr int kMaxModels = kMaxSetupModels;  // `Model Num`
inline constexpr int kMaxModelFileTypes = 64;       // `Support file`
inline constexpr int kMaxOptionNames = 32;          // "%dOptionNum"
inline constexpr int kMaxTableEntries = 256;        // PaperNum, MediaNum, TrayNum, BindingNum
inline constexpr int kMaxPortNames = 64;            // PortNum

// Reads the model files the setup record lists, in its order, with the texts of its language file.
// 1 on success; 0 (with models left empty) when the language file or a model file is missing, no
// model is listed, or one of the texts is missing; also when a model file names no model (no
// Machine under [Main]: binary data or another file in its place), whose path then goes to
// namelessModel when given.
int LoadModelProfiles(const SetupRecord& setup, std::vector<ModelProfile>& models,
                      int32_t& deptCodeEnabled, FileCheckTexts& texts,
                      std::string* namelessModel = nullptr);

// The model of a printer: the one at its ModelIndex when the names agree, else the first of its
// name; nullptr when no model has its name.
const ModelProfile* FindModel(const std::vector<ModelProfile>& models, const PrinterEntry& printer);

// Fills s.ActiveFileTypes with the merged file types of the configured printers' models.
void BuildActiveFileTypes(PrintSettings& s);

// 1 when the name's extension is one of the active file types' extensions (ASCII case ignored).
int IsSupportedName(const std::vector<FileTypeRule>& activeTypes, std::string_view name);

}  // namespace pdv
