#pragma once

#include <string>

#include "platform/sys/ReadOnlyFile.h"

namespace pdv {

// The documents named on the command line, opened once at start-up so that what is printed is
// the file the user chose, whatever is renamed or linked in its place afterwards.

// Opens path read-only for the rest of the run. The path is already a link's final target: a
// link found there now is not followed, and a path that cannot be opened stays unopened (every
// later open of it fails, as the file was not there when chosen).
void PinDocument(const std::string& path);

// A file of its own onto the document: a duplicate of the one opened at start-up when path was
// pinned, else path opened now; not open when it cannot be had. Reads by position never
// disturb one another, so every printer may use one.
ReadOnlyFile OpenDocument(const std::string& path);

// Forgets every pinned document and closes its file.
void UnpinDocuments();

}  // namespace pdv
