#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"

namespace pdv {

// Reads one variable of the environment the choice is made in; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;
// The process's own environment.
EnvironmentLookup ProcessEnvironment();

// The program's start-up routine, which does the whole run and returns the exit status.
using ProgramRun = std::function<int()>;

// One backend as the choice knows it. Each backend registers its own entry (RegisterBackend) from
// a file of its folder; the choice knows no backend by name.
struct BackendEntry {
    // When it is chosen without PDV_UI naming it.
    enum class Unnamed {
        Never,       // only when named
        WhenUsable,  // whenever it is usable
        LastResort,  // when no WhenUsable backend is usable
    };

    std::string name;  // what PDV_UI says to choose it
    Unnamed unnamed = Unnamed::Never;
    // Whether it can serve in the environment; unset: always.
    std::function<bool(const EnvironmentLookup&)> usable;
    // What a person is told when PDV_UI names it and it cannot serve.
    std::string whyUnusable;
    // Installs the backend and runs the program with it, returning the program's result.
    // `programName` is the name the program was started by.
    std::function<int(const char* programName, const ProgramRun& program)> run;
};

// The run of the usual backend: installs the backend `make` gives and runs the program on this
// thread.
std::function<int(const char*, const ProgramRun&)> InstallAndRun(
    std::function<std::unique_ptr<Backend>()> make);

// The backends a program was linked with, and the one rule that chooses among them.
class BackendRegistry {
  public:
    // The process's registry, where backends register themselves.
    static BackendRegistry& Process();

    // False (and nothing changes) when a backend of that name is registered already.
    bool Register(BackendEntry entry);
    // The names registered, in alphabetical order.
    std::vector<std::string> Names() const;

    struct Choice {
        std::optional<BackendEntry> entry;  // none when no registered backend can serve
        std::string notice;                 // a line for standard error; empty when none is due
    };
    // The backend PDV_UI names when it is usable. Else (PDV_UI unset, empty, naming no registered
    // backend, or naming one that cannot serve here, which earns a notice) the first usable
    // backend chosen whenever usable, by name, else the first usable last resort.
    Choice Choose(const EnvironmentLookup& environment) const;

  private:
    std::optional<BackendEntry> ChooseUnnamed(const EnvironmentLookup& environment) const;

    mutable std::mutex mutex_;
    std::vector<BackendEntry> entries_;  // kept in name order
};

// Registers a backend with the process's registry; returns whether it was taken, so that a
// backend's file can register from the initialiser of a static.
bool RegisterBackend(BackendEntry entry);

// Chooses the backend from the process's environment, tells standard error what the notice says,
// and runs `program` with it (on the default backend, the console, when none is registered).
int RunWithChosenBackend(const char* programName, const ProgramRun& program);

}  // namespace pdv
