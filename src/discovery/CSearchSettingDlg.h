#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/SearchRequest.h"
#include "platform/ui/Dialog.h"

namespace pdv {

// Control ids of the search settings window.
inline constexpr int IDC_CHK_RANGE = 1031;
inline constexpr int IDC_RDO_RANGE = 1033;
inline constexpr int IDC_IPADDRESS_START = 1023;
inline constexpr int IDC_STC_DLGSERCHSETTING02 = 1039;
inline constexpr int IDC_IPADDRESS_END = 1024;
inline constexpr int IDC_RDO_DIRECT = 1035;
inline constexpr int IDC_IPADDRESS_DIRECT = 1037;
inline constexpr int IDC_BTN_IPADD = 1026;
inline constexpr int IDC_BTN_IPDEL = 1028;
inline constexpr int IDC_LST_SEARCHIP = 1078;
inline constexpr int IDC_LAB_TIME_OUT = 1073;
inline constexpr int IDC_EDT_TIMEOUT = 1029;
inline constexpr int IDC_SPN_TIMEOUT = 1042;
inline constexpr int IDC_LAB_SECONDS = 1074;
inline constexpr int IDC_STC_DLGSERCHSETTING01 = 1038;

// The address list's limits: what one search's address workers can run.
inline constexpr std::int64_t kMaxRangeAddresses = 255;
inline constexpr std::int64_t kMaxListAddresses = 255;
inline constexpr int kMinSearchTimeOut = 1;
inline constexpr int kMaxSearchTimeOut = 60;

// A list row: " 10.  0.  0.  1 -  10.  0.  0.255" for a range, " 10.  0.  0.  1" for one address.
std::string AddressRowText(const AddressRange& entry);
// The entry a row shows: four numbers separated by dots, and four more after a "-" for a range.
AddressRange AddressRowEntry(std::string_view row);
// The single addresses an entry covers (end - start + 1 of a range, the addresses read as 32-bit
// numbers), and those of a whole list.
std::int64_t AddressCount(const AddressRange& entry);
std::int64_t AddressCount(const std::vector<AddressRange>& entries);

// Why an entry cannot join the list, or nothing when it can: the message text's key. `total` is
// what the list covers now.
std::optional<std::string_view> RefuseAddressEntry(const std::vector<AddressRange>& entries,
                                                   std::int64_t total, const AddressRange& entry);

// What the time-out field shows for what was typed, or nothing when it stays: digits read as far
// as they go, 0 or nothing becomes 1, more than 60 becomes 60, a leading zero is dropped.
std::optional<std::string> TimeOutRewrite(std::string_view text);

// The search settings window: whether the address list is searched, the list of single addresses
// and ranges, and the SNMP time-out.
class CSearchSettingDlg : public Dialog {
  public:
    // Edits `block` in place only on OK (commit); Cancel leaves it untouched.
    CSearchSettingDlg(SearchSettingsEdit& block, std::string languageFile, Dialog* owner = nullptr);

    static DialogTemplate MakeTemplate();

  protected:
    bool OnInitDialog() override;
    void OnCommand(const Command& command) override;

  private:
    void ApplyEnabling();
    void Add();
    void Delete();
    void TimeOutChanged();
    void Commit();
    void Refuse(std::string_view key);
    // The entries the list's rows show.
    std::vector<AddressRange> RowEntries() const;
    void AppendRow(const AddressRange& entry);

    SearchSettingsEdit& block_;
    std::string languageFile_;
    std::vector<AddressRange> entries_;
    std::int64_t total_ = 0;
};

}  // namespace pdv
