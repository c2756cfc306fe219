/*
 * Keeps the registry of linked backends, sorted by name, and picks one from the environment at
 * start. Backends register from static initialisers through RegisterBackend. RunWithChosenBackend
 * then asks Choose, which takes the backend PDV_UI names if it can serve and otherwise falls back
 * to ChooseUnnamed. It prints any notice to standard error and hands the program to the chosen
 * entry's run, or runs the program directly when nothing was chosen.
 */
#include "platform/ui/BackendChoice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pdv {
namespace {

bool Usable(const BackendEntry& entry, const EnvironmentLookup& environment) {
    // An entry without a usable test serves in every environment.
    return !entry.usable || entry.usable(environment);
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

std::function<int(const char*, const ProgramRun&)> InstallAndRun(
    std::function<std::unique_ptr<Backend>()> make) {
    // The program name is not used; the backend is installed on this thread before the program
    // runs and stays installed after it returns.
    return [make = std::move(make)](const char*, const ProgramRun& program) {
        InstallBackend(make());
        return program();
    };
}

BackendRegistry& BackendRegistry::Process() {
    // Made on first use: backends register from static initialisers of other files.
    static BackendRegistry registry;
    return registry;
}

bool BackendRegistry::Register(BackendEntry entry) {
    std::lock_guard lock(mutex_);
    // The binary search keeps entries_ in name order, which Names and the by-name order of
    // ChooseUnnamed rely on; an equal name found here is refused.
    const auto at = std::lower_bound(
        entries_.begin(), entries_.end(), entry.name,
        [](const BackendEntry& e, const std::string& name) { return e.name < name; });
    if (at != entries_.end() && at->name == entry.name) return false;
    entries_.insert(at, std::move(entry));
    return true;
}

std::vector<std::string> BackendRegistry::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const BackendEntry& entry : entries_) names.push_back(entry.name);
    return names;
}

BackendRegistry::Choice BackendRegistry::Choose(const EnvironmentLookup& environment) const {
    const char* named = environment("PDV_UI");
    // Unset and empty PDV_UI both become an empty name, which counts as naming nothing.
    const std::string_view name = named ? named : "";
    Choice choice;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [name](const BackendEntry& e) { return e.name == name; });
        if (!name.empty() && it != entries_.end()) {
            if (Usable(*it, environment)) {
                choice.entry = *it;
                return choice;
            }
            // Example: PDV_UI=x naming an unusable entry without whyUnusable gives "PDV: x cannot
            // serve here; using the console" when no other backend can serve either.
            choice.notice = "PDV: " + (it->whyUnusable.empty() ? it->name + " cannot serve here"
                                                               : it->whyUnusable);
        }
    }
    // The lock is released before this call because ChooseUnnamed takes the same mutex, which is
    // not recursive.
    choice.entry = ChooseUnnamed(environment);
    if (!choice.notice.empty())
        choice.notice += "; using the " + (choice.entry ? choice.entry->name : "console") + "\n";
    return choice;
}

std::optional<BackendEntry> BackendRegistry::ChooseUnnamed(
    const EnvironmentLookup& environment) const {
    std::lock_guard lock(mutex_);
    // Two passes: every WhenUsable entry, in name order, is tried before any LastResort one; Never
    // entries are reached only by name.
    for (const auto kind : {BackendEntry::Unnamed::WhenUsable, BackendEntry::Unnamed::LastResort}) {
        for (const BackendEntry& entry : entries_)
            if (entry.unnamed == kind && Usable(entry, environment)) return entry;
    }
    return std::nullopt;
}

bool RegisterBackend(BackendEntry entry) {
    return BackendRegistry::Process().Register(std::move(entry));
}

int RunWithChosenBackend(const char* programName, const ProgramRun& program) {
    const BackendRegistry::Choice choice = BackendRegistry::Process().Choose(ProcessEnvironment());
    if (!choice.notice.empty()) std::fputs(choice.notice.c_str(), stderr);
    // Without a chosen entry the program runs on whatever backend is current, which CurrentBackend
    // makes the console.
    return choice.entry ? choice.entry->run(programName, program) : program();
}

}  // namespace pdv
