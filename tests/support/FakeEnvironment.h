#pragma once

#include <map>
#include <string>

#include "platform/ui/BackendChoice.h"

namespace pdv::test {

// An environment holding only the given variables (a variable given as nullptr is unset), for
// choices made without touching the process's own.
inline EnvironmentLookup FakeEnvironment(std::map<std::string, const char*> variables) {
    return [variables = std::move(variables)](const char* name) -> const char* {
        const auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second;
    };
}

}  // namespace pdv::test
