#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BackendChoice.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "support/FakeEnvironment.h"

namespace pdv::test {
namespace {

// A backend that is usable when the environment sets `variable` (always when none is given),
// and whose run says who ran.
BackendEntry Fake(std::string name, BackendEntry::Unnamed unnamed, const char* variable = nullptr,
                  std::string whyUnusable = {}) {
    BackendEntry entry;
    entry.name = name;
    entry.unnamed = unnamed;
    if (variable)
        entry.usable = [variable](const EnvironmentLookup& environment) {
            return environment(variable) != nullptr;
        };
    entry.whyUnusable = std::move(whyUnusable);
    entry.run = [name](const char*, const ProgramRun&) { return static_cast<int>(name.size()); };
    return entry;
}

// The choice among backends of every kind: named, chosen when usable (two of them, so that the
// order among them shows), a last resort, and one that is only chosen by name and can be
// unusable without saying why.
TEST(BackendChoice, NamedWhenUsableElseTheBestUnnamed) {
    using U = BackendEntry::Unnamed;
    BackendRegistry registry;
    ASSERT_TRUE(registry.Register(Fake("screen", U::WhenUsable, "SCREEN", "no screen here")));
    ASSERT_TRUE(registry.Register(Fake("text", U::LastResort)));
    ASSERT_TRUE(registry.Register(Fake("alpha", U::WhenUsable, "ALPHA")));
    ASSERT_TRUE(registry.Register(Fake("probe", U::Never)));
    ASSERT_TRUE(registry.Register(Fake("picky", U::Never, "PICKY")));
    EXPECT_EQ(registry.Names(),
              (std::vector<std::string>{"alpha", "picky", "probe", "screen", "text"}));

    struct Case {
        const char* title;
        const char* named;
        const char* screen;
        const char* alpha;
        const char* picky;
        const char* expected;
        const char* notice = "";
    };
    const Case cases[] = {
        {"nothing named, nothing there", nullptr, nullptr, nullptr, nullptr, "text"},
        {"nothing named, a screen", nullptr, "1", nullptr, nullptr, "screen"},
        {"empty name, a screen", "", "1", nullptr, nullptr, "screen"},
        {"two usable: the first by name", nullptr, "1", "1", nullptr, "alpha"},
        {"named last resort despite a screen", "text", "1", nullptr, nullptr, "text"},
        {"named, chosen only by name", "probe", "1", nullptr, nullptr, "probe"},
        {"named and usable", "screen", "1", "1", nullptr, "screen"},
        {"named, unusable: told why", "screen", nullptr, nullptr, nullptr, "text",
         "PDV: no screen here; using the text\n"},
        {"named, unusable: the unnamed choice instead", "screen", nullptr, "1", nullptr, "alpha",
         "PDV: no screen here; using the alpha\n"},
        {"named, unusable without a reason", "picky", nullptr, nullptr, nullptr, "text",
         "PDV: picky cannot serve here; using the text\n"},
        {"named, usable only when set", "picky", nullptr, nullptr, "1", "picky"},
        {"unknown name counts as none", "gtk", "1", nullptr, nullptr, "screen"},
        {"unknown name, nothing there", "gtk", nullptr, nullptr, nullptr, "text"},
        {"names are exact", "Screen", nullptr, nullptr, nullptr, "text"},
    };
    for (const Case& c : cases) {
        const auto choice = registry.Choose(FakeEnvironment(
            {{"PDV_UI", c.named}, {"SCREEN", c.screen}, {"ALPHA", c.alpha}, {"PICKY", c.picky}}));
        ASSERT_TRUE(choice.entry) << c.title;
        EXPECT_EQ(choice.entry->name, c.expected) << c.title;
        EXPECT_EQ(choice.notice, c.notice) << c.title;
        // The entry chosen is the one registered under that name, run and all.
        EXPECT_EQ(choice.entry->run("PDV", [] { return 0; }),
                  static_cast<int>(std::string(c.expected).size()))
            << c.title;
    }
}

// Without a usable backend there is no choice; the program then runs on the default backend,
// which is what the notice names.
TEST(BackendChoice, NoneUsableNoneChosen) {
    BackendRegistry empty;
    EXPECT_FALSE(empty.Choose(FakeEnvironment({{"PDV_UI", "qt"}})).entry);

    BackendRegistry registry;
    ASSERT_TRUE(registry.Register(
        Fake("screen", BackendEntry::Unnamed::WhenUsable, "SCREEN", "no screen here")));
    const auto choice = registry.Choose(FakeEnvironment({{"PDV_UI", "screen"}}));
    EXPECT_FALSE(choice.entry);
    EXPECT_EQ(choice.notice, "PDV: no screen here; using the console\n");
}

// A name is taken once: a second backend of that name is refused and the first stays chosen.
TEST(BackendChoice, ANameIsRegisteredOnce) {
    BackendRegistry registry;
    ASSERT_TRUE(registry.Register(Fake("text", BackendEntry::Unnamed::LastResort)));
    EXPECT_FALSE(registry.Register(Fake("text", BackendEntry::Unnamed::Never, "NEVER_SET")));
    EXPECT_EQ(registry.Names(), std::vector<std::string>{"text"});
    const auto choice = registry.Choose(FakeEnvironment({}));
    ASSERT_TRUE(choice.entry);
    EXPECT_EQ(choice.entry->unnamed, BackendEntry::Unnamed::LastResort);
}

// PDV_UI set for one test, and put back as it was.
class NamedInEnvironment {
  public:
    explicit NamedInEnvironment(const char* name) {
        if (const char* old = getenv("PDV_UI")) old_ = old;
        setenv("PDV_UI", name, 1);
    }
    ~NamedInEnvironment() {
        if (old_)
            setenv("PDV_UI", old_->c_str(), 1);
        else
            unsetenv("PDV_UI");
    }

  private:
    std::optional<std::string> old_;
};

// A backend that registers with the process is offered by it: named in the process's
// environment, the program runs through it, with its backend installed on this thread.
TEST(BackendChoice, ARegisteredBackendIsChosenForTheProgram) {
    struct Seen {
        std::string programName;
        std::string backend;
    };
    static Seen seen;
    static const bool registered = RegisterBackend([] {
        BackendEntry entry;
        entry.name = "test-recorder";
        entry.run = [](const char* programName, const ProgramRun& program) {
            seen.programName = programName;
            return InstallAndRun([] { return std::make_unique<HeadlessBackend>(); })(programName,
                                                                                     program);
        };
        return entry;
    }());
    ASSERT_TRUE(registered);
    const auto names = BackendRegistry::Process().Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "test-recorder"), names.end());

    auto previous = InstallBackend(nullptr);
    int result = 0;
    {
        NamedInEnvironment named("test-recorder");
        result = RunWithChosenBackend("prog", [] {
            seen.backend = CurrentBackend().Name();
            return 7;
        });
    }
    InstallBackend(std::move(previous));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(seen.programName, "prog");
    EXPECT_EQ(seen.backend, "headless");
}

}  // namespace
}  // namespace pdv::test
