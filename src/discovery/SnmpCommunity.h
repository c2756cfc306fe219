#pragma once

#include <string>
#include <string_view>

namespace pdv {

// The community the program's requests carry: key "ComName" of section "SearchOption" in the
// companion network tool's LinkShare.ini, kept in the user's application-data folder under the
// setup file's Company; "public" without a company or a usable name.
std::string CommunityOfCompany(std::string_view company);

// The same from an explicit application-data folder.
std::string CommunityOfCompany(std::string_view company, const std::string& appDataFolder);

}  // namespace pdv
