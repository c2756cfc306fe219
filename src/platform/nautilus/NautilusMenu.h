#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pdv {

// The GNOME file manager's side of a context-menu library: this folder exports the module
// entry points the file manager calls and offers a menu provider; what the menu holds and does
// comes from the handler the library sets when it is loaded (before the file manager calls in).

struct FileMenuItem {
    std::string Name;   // unique among the file manager's extensions
    std::string Label;  // the menu text
    std::string Tip;    // the help text
};

struct FileMenuHandler {
    // Reads what the menu needs, once, when the file manager initialises the module; false
    // leaves the module without a provider, so the file manager shows nothing of it.
    std::function<bool()> Load;
    // Whether the entry is offered for the selection: `files` are the selected local files in
    // the file manager's order, `selected` the number of selected items of any kind.
    std::function<bool(const std::vector<std::string>& files, size_t selected)> Offers;
    // The entry's texts (asked once loading succeeded).
    std::function<FileMenuItem()> Item;
    // Starts the program for the selection; its process id, or -1. The child is reaped here.
    std::function<int(const std::vector<std::string>& files)> Activate;
};

// Sets the handler; called once from a static initialiser of the library.
void SetFileMenuHandler(FileMenuHandler handler);

}  // namespace pdv
