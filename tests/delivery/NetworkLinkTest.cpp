/*
 * These tests drive CNetworkLink against a simulated printer on an address that belongs to each
 * test, with EngineStub offering data the way the engine does and reporting sent, would-block or
 * hard-error outcomes. The fixture builds the simulator and a target of the expected model, and
 * OpenLink tells the stub to expect a new connection after each Open. The tests cover: byte-exact
 * delivery of composed headers, payload passes and trailers; flow control against a slow reader;
 * resets and refused connections; printer replies during sending; when a job counts as taken; and
 * the model and capability checks at Open. Tests that loop over cases reset the simulator keys
 * they change before each case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "delivery/CNetworkLink.h"
#include "delivery/CSendFile.h"
#include "delivery/EngineStub.h"
#include "delivery/JobHeader.h"
#include "delivery/LinkFixtures.h"
#include "support/FileTypeRules.h"
#include "support/PrinterSim.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using test::EngineStub;
using test::Option;
using Outcome = EngineStub::Outcome;

constexpr const char* kModel = "Acme RV230";

// These are file signatures placed at the start of each test file so that MatchFileType picks the
// matching rule. The PJL one begins with the universal exit escape.
const std::string kKrm = "\x1B%-12345X@PJL";
// The length 4 is given explicitly because a plain literal would stop at the NUL and lose the
// fourth byte.
const std::string kTif = std::string("II*\0", 4);
const std::string kPdf = "%PDF";
const std::string kJpg = "\xFF\xD8\xFF";

ModelProfile Model() {
    ModelProfile m;
    m.MachineName = kModel;
    // Two rules share the PJL signature, and only the second may decide a job. The tif and pdf
    // rules carry their own error-print flags.
    m.FileTypes = {
        test::Rule("krm", kKrm, "FIRST", kTypeKrm),  // the first rule never decides a job
        test::Rule("krm", kKrm, "PCLXL", kTypeKrm),
        test::Rule("tif", kTif, "TIFF", kTypeTif, kErrorPrintOn),
        test::Rule("pdf", kPdf, "PDF", kTypePdf, kErrorPrintOff),
        test::Rule("jpg", kJpg, "JPEG", kTypeJpg),
    };
    m.Papers = {Option("A4", "A4"), Option("Letter", "LETTER")};
    // The Default and Auto entries carry empty commands, unlike every other option here.
    m.Media = {Option("Plain", "PLAIN"), Option("Default", "")};
    m.Trays = {Option("Tray 1", "TRAY1"), Option("Auto", "")};
    m.Bindings = {Option("Long edge", "LEFT"), Option("Short edge", "TOP")};
    m.FileSizeLimit = 64;
    return m;
}

// A virtual printer of the expected model, and a link opened to it, on the test's own thread.
// Each test has an address of its own, so that the tests can run side by side.
class NetworkLinkTest : public testing::Test {
  protected:
    void Start(const std::string& address) {
        address_ = address;
        sim_ = std::make_unique<test::PrinterSim>(
            std::vector<test::SimPrinterSetup>{{"office", address, {{"description", "RV230"}}}});
        ASSERT_TRUE(sim_->Ready()) << sim_->Error();
        target_ = test::NetworkTarget(address, kModel);
    }

    // Without the pause after every piece, unless the test gives timing of its own.
    std::unique_ptr<CNetworkLink> OpenLink(PrintSocketTiming timing = NoSendPause()) {
        auto link = std::make_unique<CNetworkLink>(target_, engine_.Window(), timing);
        // Open must succeed here. ExpectNewConnection then readies the stub for the messages of
        // the connection Open started.
        EXPECT_EQ(link->Open(), 1);
        engine_.ExpectNewConnection();
        return link;
    }

    // Only sendPause is emptied; every other timing field keeps its default.
    static PrintSocketTiming NoSendPause() {
        PrintSocketTiming timing;
        timing.sendPause = {};
        return timing;
    }

    // Sends pieces of at most 8192 bytes, as the engine reads a file.
    Outcome SendInPieces(CNetworkLink& link, const std::string& data) {
        // The loop stops at the first piece that is not sent and returns that outcome, so a
        // would-block or hard error ends the file there.
        for (std::size_t at = 0; at < data.size(); at += 8192) {
            const Outcome o = engine_.Offer(link, data.substr(at, 8192));
            if (o != Outcome::kSent) return o;
        }
        return Outcome::kSent;
    }

    test::Watchdog watchdog_{std::chrono::seconds(50)};
    std::string address_;
    std::unique_ptr<test::PrinterSim> sim_;
    EngineStub engine_;
    SendTarget target_{};
};

// settings adjusts the Defaults for one case. caps and copies describe the printer. size is the
// whole file length, signature included.
struct JobCase {
    const char* title;
    std::function<void(PrintSettings&)> settings;
    PrinterCaps caps;
    uint16_t copies;
    std::string fileName;
    std::string signature;
    std::size_t size;
};

void Defaults(PrintSettings& s) {
    s.UserName = "alice";
    s.ComputerName = "DESK01";
    s.PaperSize = "A4";
    s.PaperSource = "Auto";
    s.MediaType = "Default";
}

TEST_F(NetworkLinkTest, HeaderDataAndTrailerArriveByteForByte) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.10"));
    // The long name is 204 characters: 200 'n' and ".pdf".
    const std::string longName = std::string(200, 'n') + ".pdf";
    const std::string multibyte = "\xE5\xA0\xB1\xE5\x91\x8A\xE6\x9B\xB8-\xC3\xA9t\xC3\xA9.tif";
    const JobCase cases[] = {
        {"plain copies, language file", [](PrintSettings&) {}, 0, 3, "a.krm", kKrm, 30000},
        {"collate without disk: data three times", [](PrintSettings& s) { s.Collate = 1; }, 0, 3,
         "b.krm", kKrm, 20000},
        {"collate with disk", [](PrintSettings& s) { s.Collate = 1; }, CapHardDisk, 3, "c.krm",
         kKrm, 20000},
        {"collate TIFF", [](PrintSettings& s) { s.Collate = 1; }, 0, 4, "d.tif", kTif, 50000},
        {"collate PDF with password",
         [](PrintSettings& s) {
             s.Collate = 1;
             s.PasswordSet = 1;
             s.Password = "s3cr\"et";
         },
         CapPdfInterpreter | CapPdfPassword, 2, "e.pdf", kPdf, 70001},
        {"collate JPEG", [](PrintSettings& s) { s.Collate = 1; }, 0, 2, "f.jpg", kJpg, 8192},
        {"long-edge duplex", [](PrintSettings& s) { s.Duplex = kDuplexLongEdge; }, 0, 1, "g.krm",
         kKrm, 8193},
        {"short-edge duplex", [](PrintSettings& s) { s.Duplex = kDuplexShortEdge; }, 0, 1, "h.krm",
         kKrm, 16384},
        {"paper, media and tray in the tables",
         [](PrintSettings& s) {
             s.PaperSize = "Letter";
             s.MediaType = "Plain";
             s.PaperSource = "Tray 1";
         },
         0, 1, "i.krm", kKrm, 1000},
        {"paper, media and tray not in the tables",
         [](PrintSettings& s) {
             s.PaperSize = "B5 custom";
             s.MediaType = "Glossy";
             s.PaperSource = "Tray 9";
         },
         0, 1, "j.krm", kKrm, 1000},
        {"department code",
         [](PrintSettings& s) {
             s.DeptCodeEnabled = 1;
             s.DeptCode = "4711";
         },
         0, 1, "k.krm", kKrm, 3000},
        {"long owner and file name", [](PrintSettings& s) { s.UserName = std::string(250, 'o'); },
         CapPdfInterpreter, 1, longName, kPdf, 40000},
        {"multibyte owner and file name",
         [](PrintSettings& s) { s.UserName = "\xE5\xB1\xB1\xE7\x94\xB0 \xC3\x89lodie"; }, 0, 1,
         multibyte, kTif, 25000},
    };
    const ModelProfile model = Model();
    test::TempDir folder;
    auto link = OpenLink();
    std::size_t jobs = 0;
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.title);
        // The signature starts the file, and random bytes fill it to exactly c.size. The size also
        // serves as the seed, so cases of different sizes get different contents.
        const std::string file =
            c.signature + test::RandomBytes(c.size - c.signature.size(), c.size);
        const std::string path = folder.Write(c.fileName, file);
        PrintSettings settings;
        Defaults(settings);
        c.settings(settings);
        const JobPrinter printer{&model, c.caps, c.copies};
        JobHeader job(settings);
        CSendFile source;
        ASSERT_EQ(source.Open(path.c_str(), 0), 1);
        // The file must come as one unsplit source, because the expected payload below is the
        // whole file repeated once per pass.
        ASSERT_FALSE(source.IsSplit());
        // Only the first 64 bytes, or fewer for a shorter file, are handed to MatchFileType for
        // the signature check.
        const auto first = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()),
                                                    std::min<std::size_t>(64, file.size()));
        ASSERT_EQ(job.MatchFileType(printer, path, source.Size(), first), kResultSent);
        // Index 0 and a zeroed time make the header a fixed string, and the printer must receive
        // exactly that string first.
        const std::string header = job.ComposeJobHeader(printer, path, 0, source.Size(), std::tm{});
        // The trailer depends on the chosen type code and on the file's last byte, so it is built
        // after MatchFileType.
        const std::string trailer =
            JobHeader::Trailer(job.TypeCode(), static_cast<uint8_t>(file.back()));

        ASSERT_EQ(link->BeginFile(static_cast<int>(jobs), path), 1);
        ASSERT_EQ(engine_.Offer(*link, header), Outcome::kSent);
        std::string expectedPayload;
        // Passes() decides how often the body is resent. For example, the case "collate without
        // disk" with 3 copies is titled to send the data three times. Each pass rewinds the source
        // and adds one copy of file to the expected payload.
        for (uint16_t pass = 0; pass < job.Passes(); ++pass) {
            source.Rewind();
            char piece[8192];
            // Read returns 0 at the end of the file, which ends the loop.
            while (const std::size_t n = source.Read(piece, sizeof piece)) {
                ASSERT_EQ(engine_.Offer(*link, piece, n), Outcome::kSent);
            }
            expectedPayload += file;
        }
        ASSERT_EQ(engine_.Offer(*link, trailer), Outcome::kSent);
        ASSERT_EQ(link->Disconnect(), 1);
        ++jobs;

        // WaitForJobs takes the running total, because the link and the simulator persist across
        // cases.
        ASSERT_TRUE(sim_->WaitForJobs(jobs));
        const auto received = sim_->Jobs().back();
        const std::string data = test::AsString(received.data);
        EXPECT_EQ(received.end, "closed");
        // The sizes are compared first so that a mismatch fails with two numbers instead of a
        // comparison of whole jobs.
        ASSERT_EQ(data.size(), header.size() + expectedPayload.size() + trailer.size());
        EXPECT_TRUE(data == header + expectedPayload + trailer) << "the job arrived changed";
        const std::string payload = data.substr(header.size(), expectedPayload.size());
        // The digest of the first copy alone and the digest of all passes together show whether a
        // difference lies in the first pass or a later one.
        EXPECT_EQ(test::Sha256Hex(payload.substr(0, file.size())), test::Sha256Hex(file));
        EXPECT_EQ(test::Sha256Hex(payload), test::Sha256Hex(expectedPayload));

        // Each case ends by reconnecting, so the next case starts on a fresh connection the stub
        // expects.
        ASSERT_EQ(link->Reconnect(), 1);
        engine_.ExpectNewConnection();
    }
    // Every writable message named the file of its time.
    for (WParam index : engine_.FileIndexes()) EXPECT_LE(index, jobs);
}

TEST_F(NetworkLinkTest, SlowPrinterGetsEveryByteOnceAfterWouldBlocks) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.11"));
    // A 4096-byte receive buffer and a limited read rate make the printer slower than the sender,
    // so offers must meet would-block.
    ASSERT_TRUE(sim_->Set("office", "receive-buffer", "4096"));
    ASSERT_TRUE(sim_->Set("office", "read-rate", "16000000"));
    // More than the system buffers of both ends hold.
    const std::string file = test::RandomBytes(8'000'000, 7);
    auto link = OpenLink();
    ASSERT_EQ(link->BeginFile(4, "/tmp/slow.krm"), 1);
    // Pieces of odd sizes, so that a cut falls anywhere inside one.
    for (std::size_t at = 0, size = 5000; at < file.size(); at += size, size = size % 8192 + 997) {
        ASSERT_EQ(engine_.Offer(*link, file.substr(at, size)), Outcome::kSent);
    }
    // At least one would-block shows that the held-back path was actually exercised and that every
    // byte still arrived once.
    EXPECT_GT(engine_.WouldBlocks(), 0) << "the printer never held the sender back";
    ASSERT_EQ(link->Disconnect(), 1);
    ASSERT_TRUE(sim_->WaitForJobs(1));
    const auto received = sim_->Jobs().back();
    EXPECT_EQ(received.end, "closed");
    ASSERT_EQ(received.data.size(), file.size());
    EXPECT_EQ(test::Sha256Hex(test::AsString(received.data)), test::Sha256Hex(file));
    // Every message during the file names index 4, the index given to BeginFile.
    for (WParam index : engine_.FileIndexes()) EXPECT_EQ(index, 4u);
}

TEST_F(NetworkLinkTest, ResetMidFileIsAHardError) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.12"));
    // The simulated printer resets the connection after taking 100 000 bytes.
    ASSERT_TRUE(sim_->Set("office", "reset-after", "100000"));
    // Far more than the system buffers take in before the reset comes back.
    const std::string file = test::RandomBytes(16'000'000, 9);
    auto link = OpenLink();
    ASSERT_EQ(link->BeginFile(0, "/tmp/reset.krm"), 1);
    EXPECT_EQ(SendInPieces(*link, file), Outcome::kHardError);
    // After the reset the link reports a hard error, not a would-block, and its text matches that
    // of ECONNRESET.
    EXPECT_EQ(link->HardError(), 1);
    EXPECT_EQ(link->WouldBlock(), 0);
    EXPECT_EQ(link->LastErrorText(), ConnectionErrorText(ECONNRESET));
    ASSERT_TRUE(sim_->WaitForJobs(1));
    EXPECT_EQ(sim_->Jobs().back().end, "printer-reset");
}

// The printer answers on the connection while the job goes out: ending a finished job must read
// those answers away, or the close resets the connection and the printer may drop the tail.
// A file given up may be cut hard.
TEST_F(NetworkLinkTest, FinishedJobEndsCleanlyThoughThePrinterReplied) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.13"));
    std::string reply;
    // Each repeat is 36 characters as written, so 400 repeats give 14 400. This is enough reply
    // for the sender to have to read it away before closing.
    for (int i = 0; i < 400; ++i) reply += "@PJL USTATUS JOB\\r\\nSTATUS=10023\\r\\n";
    ASSERT_TRUE(sim_->Set("office", "reply", reply));
    ASSERT_TRUE(sim_->Set("office", "read-rate", "8000000"));
    const std::string file = test::RandomBytes(600'000, 11);
    struct Case {
        const char* title;
        bool abort;
        const char* end;
    } cases[] = {{"finished", false, "closed"}, {"given up", true, "reset"}};
    auto link = OpenLink();
    std::size_t jobs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // One link serves both cases. Both ways of ending leave it ready for a new connection, so
        // the stub expects one either way.
        ASSERT_EQ(link->BeginFile(0, "/tmp/replies.krm"), 1);
        ASSERT_EQ(SendInPieces(*link, file), Outcome::kSent);
        if (c.abort) {
            // The printer has taken the connection up (and sent its reply) before it is cut.
            ASSERT_TRUE(sim_->WaitForOpenConnections("office", 1));
            ASSERT_EQ(link->AbortFile(), 1);
        } else {
            ASSERT_EQ(link->Disconnect(), 1);
            ASSERT_EQ(link->Reconnect(), 1);
        }
        engine_.ExpectNewConnection();
        ASSERT_TRUE(sim_->WaitForJobs(++jobs));
        // A connection cut at once may still be on its way to the record.
        ASSERT_TRUE(sim_->WaitForOpenConnections("office", 0));
        const auto received = sim_->Jobs().back();
        // replyBytes above zero shows the printer really answered during the send in both cases.
        EXPECT_GT(received.replyBytes, 0u);
        EXPECT_EQ(received.end, c.end);
        if (!c.abort) {
            // Only a finished job must arrive whole; a job given up may be cut anywhere.
            EXPECT_TRUE(test::AsString(received.data) == file) << "job incomplete";
        }
    }
}

TEST_F(NetworkLinkTest, RefusedConnectionIsReportedAtTheFirstWrite) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.14"));
    // The simulated printer refuses the print connection. Open still succeeds, as OpenLink
    // asserts, and the refusal first surfaces on the offer of the header.
    ASSERT_TRUE(sim_->Set("office", "print", "refuse"));
    auto link = OpenLink();
    ASSERT_EQ(link->BeginFile(2, "/tmp/refused.krm"), 1);
    EXPECT_EQ(engine_.Offer(*link, "header"), Outcome::kHardError);
    // Every writable message (the file may go, the connection failed) names the file.
    ASSERT_FALSE(engine_.FileIndexes().empty());
    for (WParam index : engine_.FileIndexes()) EXPECT_EQ(index, 2u);
    EXPECT_EQ(link->LastErrorText(), ConnectionErrorText(ECONNREFUSED));
}

// Whether the printer took the job, asked the way the engine asks after the trailer.
enum class Taken { kAll, kHeld, kBroken };

// The loop polls every 20 ms stub turn until the limit. Delivered is checked before HardError, so
// a job taken in full counts as kAll even if an error is also reported; kHeld means neither came
// in time.
Taken WaitUntilTaken(EngineStub& engine, CNetworkLink& link, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (link.Delivered()) return Taken::kAll;
        if (link.HardError()) return Taken::kBroken;
        engine.Turn(std::chrono::milliseconds(20));
    }
    return Taken::kHeld;
}

struct TakenCase {
    const char* title;
    // These are simulator keys set on top of the reset values for this case only.
    std::vector<std::pair<std::string, std::string>> keys;
    std::size_t size;
    Taken taken;
    // For the two stall cases this is 1 000 000, where the printer stopped reading; for the other
    // cases it is 0.
    std::size_t received;  // by the printer, when it held the job
};

// A job counts as taken only when the printer has every byte: not when the last byte is handed
// to the system, nor when a printer that stopped reading holds the rest, nor when it resets
// the connection over the last bytes.
TEST_F(NetworkLinkTest, JobIsTakenOnlyWhenThePrinterHasEveryByte) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.16"));
    const TakenCase cases[] = {
        {"reads everything", {}, 2'000'000, Taken::kAll, 0},
        {"never reads", {{"print", "no-read"}}, 2'000'000, Taken::kHeld, 0},
        {"stalls after 1 000 000 bytes, 2 MB",
         {{"stall-after", "1000000"}},
         2'000'000,
         Taken::kHeld,
         1'000'000},
        {"stalls after 1 000 000 bytes, 5 MB",
         {{"stall-after", "1000000"}},
         5'000'000,
         Taken::kHeld,
         1'000'000},
        {"resets in the last bytes", {{"reset-after", "1999900"}}, 2'000'000, Taken::kBroken, 0},
    };
    // These values are set before every case, so keys changed by one case do not carry into the
    // next.
    const std::vector<std::pair<std::string, std::string>> reset = {
        {"print", "accept"}, {"stall-after", "-1"}, {"reset-after", "-1"}};
    // This bounds how long one offer may wait, so a printer that stopped reading ends SendInPieces
    // instead of holding the test.
    engine_.SetOfferLimit(std::chrono::milliseconds(1500));
    std::size_t jobs = 0;
    for (const TakenCase& c : cases) {
        SCOPED_TRACE(c.title);
        for (const auto& [key, value] : reset) ASSERT_TRUE(sim_->Set("office", key, value)) << key;
        for (const auto& [key, value] : c.keys) ASSERT_TRUE(sim_->Set("office", key, value)) << key;
        const std::string file = test::RandomBytes(c.size, 21);
        PrintSocketTiming timing = NoSendPause();
        // The drain timeout is shortened to 500 ms, so waiting out a printer that holds the job
        // fits inside the 4-second wait below.
        timing.drainTimeout = std::chrono::milliseconds(500);
        auto link = OpenLink(timing);
        ASSERT_EQ(link->BeginFile(0, "/tmp/taken.krm"), 1);
        // A printer that holds the job may refuse its last pieces: what it took is asked then.
        const Outcome sent = SendInPieces(*link, file);
        // A hard error during sending is already a broken job. Otherwise the test asks the link
        // for up to 4 s, as the engine would after the trailer.
        const Taken taken = sent == Outcome::kHardError
                                ? Taken::kBroken
                                : WaitUntilTaken(engine_, *link, std::chrono::seconds(4));
        EXPECT_EQ(taken, c.taken);
        if (taken == Taken::kAll) {
            EXPECT_EQ(sent, Outcome::kSent);
            // A job taken in full leaves nothing queued in the link.
            EXPECT_EQ(link->Queued(), 0u);
            ASSERT_EQ(link->Disconnect(), 1);
        }
        link.reset();  // a job not taken is cut
        ASSERT_TRUE(sim_->WaitForJobs(++jobs));
        const auto received = sim_->Jobs().back();
        if (c.taken == Taken::kAll) {
            EXPECT_EQ(received.end, "closed");
            EXPECT_TRUE(test::AsString(received.data) == file);
        } else if (c.taken == Taken::kHeld) {
            EXPECT_EQ(received.end, "reset") << "a held job was closed as if complete";
            EXPECT_EQ(received.data.size(), c.received);
        } else {
            EXPECT_EQ(received.end, "printer-reset");
        }
    }
}

// A file refused before its header (the engine gives it up at once) opens no print connection:
// only the file that goes makes one.
TEST_F(NetworkLinkTest, RefusedFileOpensNoConnection) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.37"));
    // This baseline lets the test count only the print connections it opens itself.
    const uint64_t accepted = sim_->Stats("office")["accepted"];
    const std::string file = test::RandomBytes(30'000, 5);
    auto link = OpenLink();
    // The file is begun and given up before any offer, so no print connection may be opened for
    // it.
    ASSERT_EQ(link->BeginFile(0, "/tmp/refused.doc"), 1);
    ASSERT_EQ(link->AbortFile(), 1);
    ASSERT_EQ(link->BeginFile(1, "/tmp/sent.krm"), 1);
    ASSERT_EQ(SendInPieces(*link, file), Outcome::kSent);
    ASSERT_EQ(WaitUntilTaken(engine_, *link, std::chrono::seconds(5)), Taken::kAll);
    ASSERT_EQ(link->Disconnect(), 1);
    ASSERT_EQ(link->Reconnect(), 1);
    ASSERT_EQ(link->BeginFile(2, "/tmp/refused-too.doc"), 1);
    ASSERT_EQ(link->AbortFile(), 1);
    link.reset();
    ASSERT_TRUE(sim_->WaitForJobs(1));
    // Exactly one connection was accepted, for the file that was sent; neither refused file opened
    // one.
    EXPECT_EQ(sim_->Stats("office")["accepted"], accepted + 1);
    const auto jobs = sim_->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].end, "closed");
    EXPECT_TRUE(test::AsString(jobs[0].data) == file);
}

struct OpenCase {
    const char* title;
    std::vector<std::pair<std::string, std::string>> keys;
    const char* targetModel;
    int opened;
    PrinterCaps caps;
};

TEST_F(NetworkLinkTest, OpenChecksTheModelAndReadsCapabilities) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.15"));
    // This overrides the standard MIB-II sysLocation object for the "no location" case, which
    // expects Open to refuse.
    const std::string noLocation = "1.3.6.1.2.1.1.6.0 -";
    const OpenCase cases[] = {
        {"same model", {}, kModel, 1, CapPdfInterpreter | CapPdfPassword},
        {"stored name holds the description",
         {},
         "Acme RV230 Series (2nd floor)",
         1,
         CapPdfInterpreter | CapPdfPassword},
        {"description longer than the stored name",
         {{"description", "Acme RV230 Plus"}},
         kModel,
         0,
         0},
        {"another model at the address", {{"description", "RV220"}}, kModel, 0, 0},
        {"no description at all", {{"description", ""}}, kModel, 0, 0},
        {"an agent that is not a printer", {{"printer-mib", "no"}}, kModel, 0, 0},
        {"no location", {{"object", noLocation}}, kModel, 0, 0},
        {"hard disk, no PDF", {{"disks", "3"}, {"languages", "5,6"}}, kModel, 1, CapHardDisk},
        {"PDF whose password entry says yes",
         {{"vendor-integers", "3"}},
         kModel,
         1,
         CapPdfInterpreter | CapPdfPassword},
        {"PDF whose password entry says no",
         {{"vendor-integers", "2"}},
         kModel,
         1,
         CapPdfInterpreter},
    };
    // clear-objects drops earlier overrides such as the location. By the cases, the languages list
    // 5,6,54 gives both PDF bits, while 5,6 alone gives none. An empty vendor-integers keeps the
    // password bit, and the value 2 removes it.
    const std::vector<std::pair<std::string, std::string>> reset = {
        {"description", "RV230"}, {"printer-mib", "yes"}, {"clear-objects", "1"}, {"disks", ""},
        {"languages", "5,6,54"},  {"vendor-integers", ""}};
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.title);
        for (const auto& [key, value] : reset) ASSERT_TRUE(sim_->Set("office", key, value)) << key;
        for (const auto& [key, value] : c.keys) ASSERT_TRUE(sim_->Set("office", key, value)) << key;
        // A refused printer must not receive a print connection, so the accepted count must not
        // move when Open fails.
        const uint64_t accepted = sim_->Stats("office")["accepted"];
        CNetworkLink link(test::NetworkTarget(address_, c.targetModel), engine_.Window());
        EXPECT_EQ(link.Open(), c.opened);
        // The address text is set from the target whether Open succeeds or not.
        EXPECT_EQ(link.AddressText(), address_);
        if (c.opened) {
            EXPECT_EQ(link.Caps(), c.caps);
        } else {
            EXPECT_EQ(sim_->Stats("office")["accepted"], accepted)
                << "a refused printer was sent to";
        }
    }
}

}  // namespace
}  // namespace pdv
