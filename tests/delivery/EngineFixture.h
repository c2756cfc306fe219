#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/FileList.h"
#include "app/ModelProfile.h"
#include "app/PrintSettings.h"
#include "delivery/CPrintSend.h"
#include "delivery/RunObserver.h"
#include "delivery/SendTarget.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "platform/ui/headless/HeadlessDriver.h"
#include "support/FakePrinter.h"
#include "support/FileTypeRules.h"
#include "support/TempDir.h"

namespace pdv::test {

inline constexpr const char* kBusyText = "The printer is busy.";
inline constexpr const char* kCommunicationText = "Cannot reach the printer.";
inline constexpr const char* kNextFileText = "Print the next file?";

// One printer's run on the headless backend: a model that takes PDF (when the printer has a
// PDF interpreter) and printer-language files, a language file, files of the test's choice.
class EngineFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static HeadlessBackend& Backend();

    EngineFixture();
    ~EngineFixture() override;

    // Adds a file to the run and returns its path.
    std::string AddFile(const std::string& name, const std::string& content);

    // Starts the printer's send thread, with the fake printer's link unless told otherwise.
    void Start();
    void Start(EngineServices services);
    // Waits for the thread's end; a hang fails the test and ends the thread.
    void ExpectRunEnds();
    std::vector<uint16_t> Codes() const;
    // The prompt, once it is shown.
    std::optional<Hwnd> WaitForPrompt();
    bool PromptVisible() const;

    TempDir folder;
    std::vector<ModelProfile> models;
    SetupRecord setup;
    PrintSettings settings;
    FileList files{};
    SendTarget target{};
    std::shared_ptr<FakePrinter> printer = std::make_shared<FakePrinter>();
    RunObserver observer;
    HeadlessDriver driver{Backend(), std::chrono::seconds(15)};
    std::unique_ptr<CPrintSend> send;
};

// A PDF file of `size` bytes whose bytes tell their places apart.
std::string PdfContent(std::size_t size);

// The job carries `content` exactly once after its header and ends with the trailer.
void ExpectWholeJob(const ReceivedJob& job, const std::string& content,
                    uint16_t typeCode = kTypePdf);

}  // namespace pdv::test
