/*
 * Builds one printer's run for the delivery tests and checks what it sent. The constructor fills
 * in a model, settings, a language file written to a temporary folder, and a target at 127.0.0.9.
 * AddFile then queues files, and Start creates a CPrintSend wired to the fake printer's link and
 * the observer's progress launcher. ExpectRunEnds waits for the send thread, destroys it and syncs
 * the observer's results. One headless backend is installed per process and shared by every
 * fixture through a file-scope pointer.
 */
#include "delivery/EngineFixture.h"

#include <cstring>

#include "delivery/JobHeader.h"
#include "platform/looper/Event.h"

namespace pdv::test {

namespace {

// Once set, this pointer is never cleared, so InstallBackend runs once per process across all
// suites.
HeadlessBackend* headless = nullptr;

// The [Message] texts must match kBusyText, kCommunicationText and kNextFileText in the header,
// and IDS_APP_TITLE the caption tests expect.
constexpr const char* kLanguageFile =
    "[Message]\n"
    "IDS_APP_TITLE=Prindova Test\n"
    "IDS_NEXT_FILE_PRINT=Print the next file?\n"
    "IDS_COMMUNICATION_ERROR=Cannot reach the printer.\n"
    "IDS_PRINTER_BUSY=The printer is busy.\n"
    "[IDD_PRINT_EXE]\n"
    "ID_TITLE=Prindova Test,0,0,245,89\n"
    "IDC_BTN_RETRY=Try again,188,7,50,14\n"
    "IDC_BTN_CANCEL=Stop,188,24,50,14\n"
    "IDC_LAB_PRINTER_NAME=Printer: %s,13,13,166,26\n"
    "IDC_LAB_ERR_STRING=13,43,166,26\n";

}  // namespace

void EngineFixture::SetUpTestSuite() {
    if (headless) return;
    auto backend = std::make_unique<HeadlessBackend>();
    headless = backend.get();
    InstallBackend(std::move(backend));
}

// Calling SetUpTestSuite here lets the driver member, initialised during construction, get a
// backend even before gtest has run the suite setup.
HeadlessBackend& EngineFixture::Backend() {
    SetUpTestSuite();
    return *headless;
}

EngineFixture::EngineFixture() {
    ModelProfile model;
    model.MachineName = "Model B";
    model.FileTypes = {Rule("all", "", "ALL", kTypeKrm), Rule("pdf", "%PDF", "PDF", kTypePdf),
                       Rule("prn", ") HP", "PCLXL", kTypeKrm)};
    model.FileSizeLimit = 4;
    models = {model};
    settings.Models = &models;
    settings.LanguageFile = "English.ini";
    setup.LanguagePath = folder.Write("English.ini", kLanguageFile);
    settings.Setup = &setup;
    // A RetryTime of 1 gives a 1000 ms retry interval, keeping automatic retries quick.
    settings.RetryTime = 1;
    settings.Copies = 1;
    target.ModelName = "Model B";
    target.Location = "Hall";
    target.KindPort = 0;
    const uint8_t address[4] = {127, 0, 0, 9};
    std::memcpy(target.IpAddress, address, 4);
    // Port is the text the prompt label shows in brackets after the model name.
    target.Port = "127.0.0.9";
    target.PrnCopies = 1;
    target.ResultWindow = observer.ResultWindow();
    target.OutputCount = 1;
    // Message boxes left on the shared backend by an earlier test are discarded, so TakeBoxes
    // counts only this test's boxes.
    Backend().TakeBoxes();
}

EngineFixture::~EngineFixture() {
    // A test that failed half way must not leave the engine running.
    if (send) send->PostQuit(0);
}

std::string EngineFixture::AddFile(const std::string& name, const std::string& content) {
    const std::string path = folder.Write(name, content);
    files.Files[files.Count++] = path;
    return path;
}

// Example: size 12 gives "%PDF-1.4\n" (9 bytes), then "0 " and "1 " for 13 bytes, cut to
// "%PDF-1.4\n0 1". The growing counters keep any long slice unique, so find locates it at one
// place.
std::string PdfContent(std::size_t size) {
    std::string text = "%PDF-1.4\n";
    for (std::size_t i = 0; text.size() < size; ++i) text += std::to_string(i) + " ";
    text.resize(size);
    return text;
}

void EngineFixture::Start() {
    EngineServices services;
    services.makeLink = printer->Factory();
    services.launchProgress = observer.Launcher();
    services.openPause = std::chrono::milliseconds(10);
    Start(std::move(services));
}

void EngineFixture::Start(EngineServices services) {
    send = std::make_unique<CPrintSend>(target, settings, files, std::move(services));
    ASSERT_TRUE(send->Start());
}

void EngineFixture::ExpectRunEnds() {
    ASSERT_TRUE(send);
    // On timeout, PostQuit is posted before reset so the thread is asked to stop rather than being
    // destroyed while it runs.
    if (WaitFor(*send, std::chrono::seconds(20)) != WaitResult::Signalled) {
        ADD_FAILURE() << "the send thread did not end";
        send->PostQuit(0);
    }
    send.reset();
    EXPECT_TRUE(observer.SyncResults());
}

std::vector<uint16_t> EngineFixture::Codes() const {
    std::vector<uint16_t> codes;
    for (const ResultRecord& record : observer.Log().results) codes.push_back(record.Code);
    return codes;
}

std::optional<Hwnd> EngineFixture::WaitForPrompt() {
    return driver.WaitForWindow("IDD_PRINT_EXE");
}

bool EngineFixture::PromptVisible() const {
    for (const auto& window : headless->Windows())
        if (window.templateName == "IDD_PRINT_EXE" && window.visible && !window.destroyed)
            return true;
    return false;
}

void ExpectWholeJob(const ReceivedJob& job, const std::string& content, uint16_t typeCode) {
    EXPECT_FALSE(job.aborted);
    // rfind at position 0 checks only whether the job starts with kUniversalExit.
    EXPECT_EQ(job.bytes.rfind(JobHeader::kUniversalExit, 0), 0u) << "no header";
    const auto at = job.bytes.find(content);
    ASSERT_NE(at, std::string::npos) << "the file's bytes are not all in the job";
    EXPECT_EQ(job.bytes.find(content, at + 1), std::string::npos) << "the file went twice";
    const std::string trailer =
        JobHeader::Trailer(typeCode, static_cast<unsigned char>(content.back()));
    // Everything after the content must equal the trailer exactly. The trailer depends on the type
    // code and the content's last byte, so nothing may follow the file's bytes but it.
    EXPECT_EQ(job.bytes.substr(at + content.size()), trailer);
}

}  // namespace pdv::test
