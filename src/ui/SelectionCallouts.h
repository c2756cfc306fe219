#pragma once

#include <functional>
#include <optional>
#include <string>

#include "discovery/CDeviceSearch.h"
#include "discovery/SearchRequest.h"
#include "platform/ui/Dialog.h"

namespace pdv {

// The two windows the printer selection opens: the searching window and the search settings
// window. Given from outside, so the selection can be run with stand-ins where no search may be
// made.
struct SelectionCallouts {
    // Runs a search on the request, owned by `owner`: the delivered list when it ended with OK,
    // nothing when it was cancelled.
    std::function<std::optional<SearchResult>(const SearchRequest& request, Dialog& owner)> search;
    // Lets the user edit the search settings; true when the window ended with OK (the block is
    // edited only then).
    std::function<bool(SearchSettingsEdit& block, const std::string& languageFile, Dialog& owner)>
        settings;
};

// The real windows: the searching window running `search` (the device search unless a sample
// stands in), and the search settings window.
SelectionCallouts SearchWindowCallouts(SearchFunction search = RunDeviceSearch);

}  // namespace pdv
