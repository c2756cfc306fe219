#pragma once

#include <string>

namespace pdv {

// The community of requests that name none: key "ComName" of section "SearchOption" in the
// companion network tool's LinkShare.ini, else "public". Read afresh on every call.
std::string DefaultCommunity();

// The same from an explicit setup file (for its "Company") and application-data folder.
std::string CommunityFromFiles(const std::string& setupIni, const std::string& appDataFolder);

}  // namespace pdv
