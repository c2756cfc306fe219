#include "discovery/SnmpCommunity.h"

#include <filesystem>

#include "discovery/snmp/SnmpPdu.h"
#include "platform/store/IniReader.h"
#include "platform/sys/FileNames.h"
#include "platform/sys/Folders.h"

namespace pdv {

namespace {

constexpr const char* kPublic = "public";
// The caller's buffer holds 260 characters; a request's community field holds 130.
constexpr std::size_t kReadBuffer = 260;
constexpr std::size_t kMaxCommunity = decltype(SnmpPdu::Community)::capacity() - 1;

}  // namespace

std::string CommunityFromFiles(const std::string& setupIni, const std::string& appDataFolder) {
    const std::string company = IniReadString(setupIni, "Main", "Company", 256);
    if (company.empty() || appDataFolder.empty()) return kPublic;
    // The company name becomes two folder names; escaped so it stays inside the data folder.
    const std::string folder = EscapeFileName(company);
    const std::string file =
        appDataFolder + "/" + folder + "/" + folder + "-XFM/LinkShare/LinkShare.ini";
    const std::string name = IniReadString(file, "SearchOption", "ComName", kReadBuffer);
    // A name longer than a request can carry would go out cut and never match; the default
    // stands in for it.
    if (name.empty() || name.size() > kMaxCommunity) return kPublic;
    return name;
}

std::string DefaultCommunity() {
    const std::string program = ProgramPath();
    if (program.empty()) return kPublic;
    const std::string setupIni =
        (std::filesystem::path(program).parent_path() / "PDV.ini").string();
    return CommunityFromFiles(setupIni, AppDataFolder());
}

}  // namespace pdv
