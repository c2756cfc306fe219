#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/ModelProfile.h"
#include "app/PrinterEntry.h"
#include "platform/base/FixedString.h"

namespace pdv {

// What one device search works from: built from the search settings and the model table by the
// window that asks for the search, and owned by it until the search has ended.
struct SearchRequest {
    uint16_t TimeOut = 0;  // seconds the broadcast waits for answers
    uint16_t AddressNum = 0;
    uint16_t AddressTotal = 0;  // single addresses the list covers
    std::span<const AddressRange> Addresses;
    int32_t SearchSettingsChanged = 0;  // not read by the search
    int32_t UseIpOption = 0;
    uint16_t ModelCount = 0;
    std::span<const ModelProfile> Models;
    FixedString<260> LanguageFile;
    // The SNMP community of the installation (CommunityOfCompany); empty asks with "public".
    std::string Community;
};

// The search settings as the search settings window edits them: its opener copies them out of
// the settings and, when the window ends with OK and SearchSettingsChanged is 1, back in.
struct SearchSettingsEdit {
    uint16_t TimeOut = 0;
    int32_t UseIpOption = 0;
    std::vector<AddressRange> Addresses;
    uint16_t AddressTotal = 0;  // single addresses the list covers
    int32_t SearchSettingsChanged = 0;
};

}  // namespace pdv
