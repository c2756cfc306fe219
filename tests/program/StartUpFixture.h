#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/headless/HeadlessBackend.h"
#include "program/CPrintApp.h"
#include "support/Installation.h"

namespace pdv::test {

// Start-up of the program on an installation of the test's own, with a headless backend that
// records every box.
class StartUpFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>();
        ui = backend.get();
        previous = InstallBackend(std::move(backend));
    }
    void TearDown() override { InstallBackend(std::move(previous)); }

    // Installs the fixture's files and runs start-up with the given arguments.
    CPrintApp& Run(std::vector<std::string> arguments = {}) {
        install.Install();
        app = std::make_unique<CPrintApp>();
        app->SetCountryCode(49);
        app->StopAfterStartUp();
        EXPECT_FALSE(app->InitInstance(arguments));
        return *app;
    }
    std::vector<MessageBoxRequest> Boxes() const { return ui->Boxes(); }

    Installation install;
    HeadlessBackend* ui = nullptr;
    std::unique_ptr<Backend> previous;
    std::unique_ptr<CPrintApp> app;
};

}  // namespace pdv::test
