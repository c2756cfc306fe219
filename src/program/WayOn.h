#pragma once

#include "app/FileList.h"
#include "app/PrintSettings.h"

namespace pdv {

class CPrintApp;

enum class WayOnRoute {
    SelectPrinters,  // no printer configured
    MainWindow,      // the window is wanted, or there is nothing to print
    PrintRun,        // files and output printers are given and the window is off
    SelectError,     // a print run is due but no printer prints: warn, then the main window
};

WayOnRoute ChooseWayOn(const PrintSettings& settings, const FileList& files);

// How the run goes on after start-up. True when it did its work: every file was sent to every
// printer that was to print it.
bool RunWayOn(CPrintApp& app);

}  // namespace pdv
