// The engine against a virtual printer on its own loopback address, over real connections.

#include <cstring>

#include "delivery/CPrintExeDlg.h"
#include "delivery/EngineFixture.h"
#include "delivery/PrinterEngineServices.h"
#include "support/PrinterSim.h"

namespace pdv::test {
namespace {

// Puts a PrinterSim behind real connections on a loopback address of its own. StartSim must run
// before StartEngine, because it points target at the sim's address.
class EngineOnSim : public EngineFixture {
  protected:
    void StartSim(const std::string& address,
                  std::vector<std::pair<std::string, std::string>> keys) {
        // The description and location keys go in front of the caller's keys. The results can then
        // name the model profile "Model B" and the location "Hall".
        keys.insert(keys.begin(), {{"description", "Model B"}, {"location", "Hall"}});
        sim = std::make_unique<PrinterSim>(
            std::vector<SimPrinterSetup>{{"office", address, std::move(keys)}});
        ASSERT_TRUE(sim->Ready()) << sim->Error();
        target.Port = address;
        const auto dotted = Ipv4Of(address);
        std::memcpy(target.IpAddress, dotted.data(), 4);
    }
    static std::array<uint8_t, 4> Ipv4Of(const std::string& address) {
        std::array<uint8_t, 4> bytes{};
        unsigned a = 0, b = 0, c = 0, d = 0;
        // Fields that sscanf cannot read stay 0. The cast keeps only the low 8 bits, so 300 would
        // become 44.
        std::sscanf(address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
        bytes = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                 static_cast<uint8_t>(d)};
        return bytes;
    }
    void StartEngine() {
        // Services come from PrinterEngineServices with a default SetupRecord. Only the progress
        // launcher is swapped for the observer's, so the log sees the progress window.
        EngineServices services = PrinterEngineServices(SetupRecord{});
        services.launchProgress = observer.Launcher();
        Start(services);
    }
    // The job's data is the file, and only the line end a PDF job closes with after it.
    static bool CarriesFile(const SimJob& job, const std::string& content) {
        const auto bytes = job.Payload();
        const std::string payload(bytes.begin(), bytes.end());
        return payload == content || payload == content + "\r";
    }

    std::unique_ptr<PrinterSim> sim;
};

TEST_F(EngineOnSim, EachAcceptedFileArrivesAsAJobOfItsOwn) {
    StartSim("127.0.0.71", {});
    const std::string first = PdfContent(25000);
    const std::string third = PdfContent(700);
    AddFile("a.pdf", first);
    AddFile("b.txt", "not for this printer");
    AddFile("c.pdf", third);
    StartEngine();
    ExpectRunEnds();

    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultSent, kResultNotSupported, kResultSent}));
    ASSERT_TRUE(sim->WaitForJobs(2));
    // The refused file's connection is cut before a byte goes: it brings no data.
    std::vector<SimJob> jobs;
    // Connections that carry no data, such as the one cut for b.txt, are dropped. That leaves
    // jobs[0] and jobs[1] as the two accepted files in list order.
    for (SimJob& job : sim->Jobs())
        if (!job.data.empty()) jobs.push_back(std::move(job));
    ASSERT_EQ(jobs.size(), 2u) << "the refused file must not reach the printer";
    EXPECT_TRUE(CarriesFile(jobs[0], first));
    EXPECT_TRUE(CarriesFile(jobs[1], third));
}

TEST_F(EngineOnSim, ResetMidFileShowsThePromptAndRetrySendsTheFileAgain) {
    // The connection is reset after 12000 bytes, so the 40000-byte file cannot finish on the first
    // connection and the engine stops at the busy prompt.
    StartSim("127.0.0.72", {{"reset-after", "12000"}});
    const std::string content = PdfContent(40000);
    AddFile("a.pdf", content);
    StartEngine();

    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_ERR_STRING), kBusyText);
    // While the prompt waits for an answer, the file has no result yet.
    EXPECT_TRUE(observer.Log().results.empty());
    // The reset is turned off before Retry is clicked; done the other way round, the resent file
    // could be cut again.
    ASSERT_TRUE(sim->Set("office", "reset-after", "-1"));
    ASSERT_TRUE(driver.Click(*prompt, IDC_BTN_RETRY));
    ExpectRunEnds();

    EXPECT_EQ(Codes(), std::vector<uint16_t>{kResultSent});
    bool whole = false;
    // Any connection may carry the whole file, because the cut first attempt is kept in Jobs() as
    // well.
    for (const SimJob& job : sim->Jobs()) whole = whole || CarriesFile(job, content);
    EXPECT_TRUE(whole) << "no connection carried the whole file";
}

}  // namespace
}  // namespace pdv::test
