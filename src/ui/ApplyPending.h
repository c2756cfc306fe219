#pragma once

#include <cstdint>

#include "app/PrintSettings.h"

namespace pdv {

// What the main window holds beside its working copy of the settings.
struct MainWindowState {
    int32_t currentCopies = 1;
    bool passwordEdited = false;
    int32_t savedPasswordState = 0;  // whether a password was saved when last compared
};

// Whether the window's choices differ from the saved settings in anything Apply would save
// (the paper options are saved by their own window and are left out).
bool ApplyPending(const PrintSettings& working, const MainWindowState& state,
                  const PrintSettings& saved);

}  // namespace pdv
