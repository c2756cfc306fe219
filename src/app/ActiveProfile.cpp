/*
 * Builds one profile from the models of a list of printers and turns a profile into the open-file
 * dialog's filter. BuildActiveProfile looks up each printer's model with FindModel and skips
 * models already collected. It copies the first model's tables with TablesOf, then folds each
 * further model in with Merge. Merge unites the file types, keeping the rule with the most
 * extensions per name, and narrows papers, media and trays to names every model has. FileFilterOf
 * reads only FileTypes.
 */
#include "app/ActiveProfile.h"

#include <algorithm>

#include "app/ModelProfiles.h"

namespace pdv {
namespace {

// Only the four tables are copied. FileSizeLimit is set to 0, and every other field keeps its
// default.
ModelProfile TablesOf(const ModelProfile& model) {
    ModelProfile profile;
    profile.FileTypes = model.FileTypes;
    profile.Papers = model.Papers;
    profile.Media = model.Media;
    profile.Trays = model.Trays;
    profile.FileSizeLimit = 0;
    return profile;
}

// Removes each entry of kept whose Name appears nowhere in other. Survivors keep their order.
void KeepShared(std::vector<OptionEntry>& kept, const std::vector<OptionEntry>& other) {
    std::erase_if(kept, [&](const OptionEntry& entry) {
        return std::none_of(other.begin(), other.end(),
                            [&](const OptionEntry& o) { return o.Name == entry.Name; });
    });
}

void Merge(ModelProfile& profile, const ModelProfile& model) {
    std::vector<FileTypeRule>& table = profile.FileTypes;
    for (const FileTypeRule& incoming : model.FileTypes) {
        auto same = std::find_if(table.begin(), table.end(),
                                 [&](const FileTypeRule& r) { return r.Name == incoming.Name; });
        // A new name is appended at the end. For an existing name, the incoming rule replaces it
        // in place only with strictly more extensions. Example: TIFF with 2 extensions, then TIFF
        // with 3: the second wins and keeps the first one's position. With equal counts the
        // earlier rule stays.
        if (same == table.end()) {
            table.push_back(incoming);
        } else if (incoming.ExtCount > same->ExtCount) {
            *same = incoming;
        }
    }
    // Rules with a non-empty Lang move to the front. The stable partition keeps the relative order
    // within both groups.
    std::stable_partition(table.begin(), table.end(),
                          [](const FileTypeRule& r) { return !r.Lang.empty(); });
    KeepShared(profile.Papers, model.Papers);
    KeepShared(profile.Media, model.Media);
    KeepShared(profile.Trays, model.Trays);
}

}  // namespace

void BuildActiveProfile(const std::vector<ModelProfile>& models,
                        std::span<const PrinterEntry> printers,
                        std::optional<ModelProfile>& active) {
    if (models.empty()) return;
    // With one printer of unknown model, the function returns with active untouched. The
    // multi-printer path falls back to the first model instead.
    if (printers.size() == 1) {
        if (const ModelProfile* model = FindModel(models, printers.front()))
            active = TablesOf(*model);
        return;
    }
    std::vector<const ModelProfile*> collected;
    for (const PrinterEntry& printer : printers) {
        // Skips a printer whose model name is already among the collected models, so each model is
        // merged once.
        const bool seen =
            std::any_of(collected.begin(), collected.end(),
                        [&](const ModelProfile* m) { return m->MachineName == printer.ModelName; });
        if (seen) continue;
        if (const ModelProfile* model = FindModel(models, printer)) collected.push_back(model);
    }
    // Also reached with an empty printer span, since the loop then collects nothing.
    if (collected.empty()) {
        active = TablesOf(models.front());
        return;
    }
    active = TablesOf(*collected.front());
    for (std::size_t i = 1; i < collected.size(); ++i) Merge(*active, *collected[i]);
}

OpenFileFilter FileFilterOf(const ModelProfile& profile) {
    OpenFileFilter result;
    for (const FileTypeRule& rule : profile.FileTypes) {
        // The count is clamped so that no more than kMaxExtensions entries of Extensions are read.
        const int count = std::min<int>(rule.ExtCount, kMaxExtensions);
        std::string description(rule.Name.view());
        std::string patterns;
        description += "(";
        for (int e = 0; e < count; ++e) {
            const std::string pattern = "*." + std::string(rule.Extensions[e].view());
            // Example: Name TIFF with tif and tiff gives "TIFF(*.tif;*.tiff)|*.tif; *.tiff; |".
            description += (e ? ";" : "") + pattern;
            patterns += pattern + "; ";
        }
        result.filter += description + ")|" + patterns + "|";
    }
    // The default extension stays empty when there are no rules or the first rule has no
    // extensions.
    if (!profile.FileTypes.empty() && profile.FileTypes.front().ExtCount > 0)
        result.defaultExtension = profile.FileTypes.front().Extensions[0].view();
    return result;
}

}  // namespace pdv
