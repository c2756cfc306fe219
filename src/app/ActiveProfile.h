#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/ModelProfile.h"
#include "app/PrinterEntry.h"

namespace pdv {

// The merged profile of a list of printers: the file types all their models take (a type of one
// name once, with the most extensions any model gives it; types without a printer language
// last) and the paper sizes, media and trays every model has. Only FileTypes, Papers, Media and
// Trays are filled.
//
// One printer whose model is unknown leaves `active` as it was; no printer, or none of known
// model, gives the first model's profile.
void BuildActiveProfile(const std::vector<ModelProfile>& models,
                        std::span<const PrinterEntry> printers,
                        std::optional<ModelProfile>& active);

// What the open-file dialog offers for a profile: "Name(*.a;*.b)|*.a; *.b; |" per file type, and
// the first extension of the first type.
struct OpenFileFilter {
    std::string filter;
    std::string defaultExtension;
};
OpenFileFilter FileFilterOf(const ModelProfile& profile);

}  // namespace pdv
