#pragma once

namespace pdv::probe {

// `pdv-probe --search ...`: the device search the program's searching window runs (broadcast,
// address list, local queues), with the models of an installation; prints the delivered list.
// argv holds the arguments after the program's name. Returns the exit status.
int RunSearchMode(int argc, char** argv);

// The usage lines of the search mode.
extern const char* const kSearchUsage;

}  // namespace pdv::probe
