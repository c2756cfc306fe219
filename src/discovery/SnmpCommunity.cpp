#include "discovery/SnmpCommunity.h"

#include "discovery/SnmpPdu.h"
#include "platform/store/IniReader.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"

namespace pdv {

namespace {

// The caller's buffer holds 260 characters; a request's community field holds 130.
constexpr std::size_t kReadBuffer = 260;
constexpr std::size_t kMaxCommunity = decltype(SnmpPdu::Community)::capacity() - 1;

}  // namespace

std::string CommunityOfCompany(std::string_view company, const std::string& appDataFolder) {
    if (company.empty() || appDataFolder.empty()) return std::string(kPublicCommunity);
    // The company name becomes two folder names; escaped so it stays inside the data folder.
    const std::string folder = EscapeFileName(std::string(company));
    const std::string file =
        appDataFolder + "/" + folder + "/" + folder + "-XFM/LinkShare/LinkShare.ini";
    const std::string name = IniReadString(file, "SearchOption", "ComName", kReadBuffer);
    // A name longer than a request can carry would go out cut and never match; the default
    // stands in for it.
    if (name.empty() || name.size() > kMaxCommunity) return std::string(kPublicCommunity);
    return name;
}

std::string CommunityOfCompany(std::string_view company) {
    return CommunityOfCompany(company, AppDataFolder());
}

}  // namespace pdv
