/*
 * Puts the real modal windows behind SelectionCallouts. The search callout runs a searching window
 * with the given search function and hands back its result only on OK. The settings callout
 * reports whether its window ended with OK.
 */
#include "discovery/CSearchSettingDlg.h"
#include "discovery/CSearchingDlg.h"
#include "ui/SelectionCallouts.h"

namespace pdv {

SelectionCallouts SearchWindowCallouts(SearchFunction search) {
    SelectionCallouts callouts;
    callouts.search = [search = std::move(search)](const SearchRequest& request,
                                                   Dialog& owner) -> std::optional<SearchResult> {
        CSearchingDlg window(request, search, &owner);
        if (window.DoModal() != DialogResult::Ok) return std::nullopt;
        // The result is moved out because the window is destroyed when the lambda returns.
        return std::move(window.Result);
    };
    callouts.settings = [](SearchSettingsEdit& block, const std::string& languageFile,
                           Dialog& owner) {
        CSearchSettingDlg window(block, languageFile, &owner);
        return window.DoModal() == DialogResult::Ok;
    };
    return callouts;
}

}  // namespace pdv
