/*
 * Tests how JobHeader matches a file to one of the rules of the profile built by Model(), and how
 * it writes the PJL header from that match. MatchFileType picks a rule by extension and leading
 * bytes, skips the profile's first rule, and checks the rule's hard-disk and size needs.
 * PageHeaderLines prepares a split page by type code instead. ComposeJobHeader then writes its
 * lines from the state the last of these calls left, so one of them must succeed first. Case
 * tables check each line's order and spelling, the pass count, the trailer, and the TailCut and
 * PjlValue helpers that keep values from closing a quote or a line.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "delivery/JobHeader.h"
#include "delivery/PjlText.h"
#include "support/FileTypeRules.h"

namespace pdv {
namespace {

using test::FullRule;
using test::Option;

ModelProfile Model() {
    ModelProfile m;
    m.MachineName = "Office 4000";
    // Each FullRule gives a name, extensions, the word for ENTER LANGUAGE, signatures, need flags,
    // a type code and, for some rules, an error-print setting. kErrorPrintOn and kErrorPrintOff
    // show up as the ERRORPRINT = ON and OFF lines.
    m.FileTypes = {
        // The first rule only names the model's types; it must never decide a job.
        FullRule("All", {"pdf", "tif", "krm", "jpg", "box", "doc"}, "FIRST", {"%PDF", "II*", "K"},
                 0, kTypePdf),
        FullRule("Page language", {"krm", "prn"}, "PCLXL", {std::string("\x1B%", 2), ") H"}, 0,
                 kTypeKrm),
        FullRule("TIFF", {"tif", "TIFF"}, "TIFF",
                 {std::string("II*\0", 4), std::string("MM\0*", 4)}, 0, kTypeTif, kErrorPrintOn),
        FullRule("PDF", {"pdf"}, "PDF", {"%PDF"}, kOptHardDisk | kOptFileSize, kTypePdf,
                 kErrorPrintOff),
        FullRule("JPEG", {"jpg", "jpeg"}, "JPEG", {"\xFF\xD8"}, kOptFileSize, kTypeJpg),
        FullRule("Script", {"pdf"}, "PS", {"%!PS"}, 0, kTypeKrm),
        FullRule("Box", {"box"}, "BOX", {"B"}, kOptHardDisk, kTypeKrm),
        FullRule("Nothing", {"doc"}, "DOC", {}, 0, kTypeKrm),
    };
    // Options with an empty command ("Custom", "Default", "Auto") add no header line. The first
    // binding (LEFT) serves long-edge duplex and the second (TOP) serves short-edge duplex.
    m.Papers = {Option("A4", "A4"), Option("Letter", "LETTER"), Option("Custom", "")};
    m.Media = {Option("Plain", "PLAIN"), Option("Default", "")};
    m.Trays = {Option("Tray 1", "TRAY1"), Option("Auto", "")};
    m.Bindings = {Option("Long edge", "LEFT"), Option("Short edge", "TOP")};
    // The cases below take this as 2u << 20 = 2,097,152 bytes. A file of exactly that size passes
    // without a hard disk, and one byte more is too large.
    m.FileSizeLimit = 2;
    return m;
}

// Views the string's bytes without copying, so the string must outlive the span. A temporary such
// as Bytes("%PDF") lasts until the end of the full call.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// TypeCode is checked when the result is sent or too large. The language line is checked only when
// the file is sent, because only then is a header composed.
struct MatchCase {
    const char* title;
    const char* path;
    uint64_t size;
    std::string firstBytes;
    PrinterCaps caps;
    ResultCode code;
    uint16_t typeCode;  // checked when accepted
    const char* languageLine;
};

TEST(MatchFileType, ChoosesTheRuleFromTheSecondOnAndAppliesItsNeeds) {
    // 2u << 20 is 2,097,152, the byte size the cases expect from FileSizeLimit 2.
    const uint64_t limit = 2u << 20;
    // A file matches when its extension (in any letter case) and one of its rule's signatures fit.
    // Rules are tried from the second one on, so the first rule never decides a job.
    // DIRECTFILESIZE carries a signed 32-bit number, so 2147483648 bytes is too large even with a
    // disk. Rules that write no size line accept 5000000000 bytes.
    const MatchCase cases[] = {
        {"extension and signature", "/d/a.krm", 10, "\x1B%-12345X", 0, kResultSent, kTypeKrm,
         "@PJL ENTER LANGUAGE=PCLXL\n"},
        {"second signature of a rule", "/d/a.prn", 10, ") HP", 0, kResultSent, kTypeKrm,
         "@PJL ENTER LANGUAGE=PCLXL\n"},
        {"extension in another case", "/d/A.TiF", 10, std::string("MM\0*x", 5), 0, kResultSent,
         kTypeTif, "@PJL ENTER LANGUAGE=TIFF\n"},
        {"rule extension in capitals", "/d/a.tiff", 10, std::string("II*\0", 4), 0, kResultSent,
         kTypeTif, "@PJL ENTER LANGUAGE=TIFF\n"},
        {"first rule never matches", "/d/a.tif", 10, "II*", 0, kResultNotSupported, 0, ""},
        {"signature fails, later rule of the same extension wins", "/d/a.pdf", 10, "%!PS-Adobe", 0,
         kResultSent, kTypeKrm, "@PJL ENTER LANGUAGE=PS\n"},
        {"no extension", "/d/readme", 10, "%PDF", CapHardDisk, kResultNotSupported, 0, ""},
        {"dot only in a folder name", "/d.pdf/readme", 10, "%PDF", CapHardDisk, kResultNotSupported,
         0, ""},
        {"longer extension", "/d/a.pdf.bak", 10, "%PDF", CapHardDisk, kResultNotSupported, 0, ""},
        {"file shorter than the signature", "/d/a.pdf", 2, "%P", CapHardDisk, kResultNotSupported,
         0, ""},
        {"rule without signatures", "/d/a.doc", 10, "anything", 0, kResultNotSupported, 0, ""},
        {"hard disk and size: with disk, any size", "/d/a.pdf", limit * 10, "%PDF", CapHardDisk,
         kResultSent, kTypePdf, "@PJL ENTER LANGUAGE=PDF\n"},
        {"hard disk and size: no disk, at the limit", "/d/a.pdf", limit, "%PDF", 0, kResultSent,
         kTypePdf, "@PJL ENTER LANGUAGE=PDF\n"},
        {"hard disk and size: no disk, a byte over", "/d/a.pdf", limit + 1, "%PDF", 0,
         kResultTooLarge, kTypePdf, ""},
        {"hard disk only: no disk", "/d/a.box", 10, "Bx", 0, kResultNeedsHardDisk, kTypeKrm, ""},
        {"hard disk only: disk", "/d/a.box", 10, "Bx", CapHardDisk, kResultSent, kTypeKrm,
         "@PJL ENTER LANGUAGE=BOX\n"},
        {"size only: at the limit", "/d/a.jpg", limit, "\xFF\xD8\xFF", 0, kResultSent, kTypeJpg,
         "@PJL ENTER LANGUAGE=JPEG\n"},
        {"size only: over", "/d/a.jpeg", limit + 1, "\xFF\xD8\xFF", 0, kResultTooLarge, kTypeJpg,
         ""},
        {"size only: over, with disk", "/d/a.jpeg", limit + 1, "\xFF\xD8\xFF", CapHardDisk,
         kResultSent, kTypeJpg, "@PJL ENTER LANGUAGE=JPEG\n"},
        // The size line holds a 32-bit signed number.
        {"size line: largest it holds", "/d/a.jpeg", 2147483647, "\xFF\xD8\xFF", CapHardDisk,
         kResultSent, kTypeJpg, "@PJL ENTER LANGUAGE=JPEG\n"},
        {"size line: a byte more", "/d/a.jpeg", 2147483648, "\xFF\xD8\xFF", CapHardDisk,
         kResultTooLarge, kTypeJpg, ""},
        {"size line: 2 GB and more", "/d/a.tif", 2147483748, std::string("II*\0", 4), CapHardDisk,
         kResultTooLarge, kTypeTif, ""},
        {"no size line: printer language", "/d/a.krm", 5000000000, "\x1B%-12345X", CapHardDisk,
         kResultSent, kTypeKrm, "@PJL ENTER LANGUAGE=PCLXL\n"},
        {"no size line: PDF", "/d/a.pdf", 5000000000, "%PDF", CapHardDisk, kResultSent, kTypePdf,
         "@PJL ENTER LANGUAGE=PDF\n"},
    };
    const ModelProfile model = Model();
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets fresh settings and a fresh JobHeader, so no match state carries over from
        // the case before.
        PrintSettings settings;
        JobHeader job(settings);
        // The fields are profile, printer capabilities and copies; one copy keeps the copy lines
        // out of these checks.
        const JobPrinter printer{&model, c.caps, 1};
        EXPECT_EQ(job.MatchFileType(printer, c.path, c.size, Bytes(c.firstBytes)), c.code);
        if (c.code == kResultSent || c.code == kResultTooLarge) {
            EXPECT_EQ(job.TypeCode(), c.typeCode);
        }
        if (c.code != kResultSent) continue;
        const std::string header = job.ComposeJobHeader(printer, c.path, 0, c.size, std::tm{});
        // ends_with is enough here because ENTER LANGUAGE is always the header's last line.
        EXPECT_TRUE(header.ends_with(c.languageLine)) << header;
    }
}

TEST(MatchFileType, RefusesWithoutProfileOrWithASingleRule) {
    PrintSettings settings;
    JobHeader job(settings);
    // With no profile there is nothing to match against. With only the first rule, nothing is left
    // to match, because that rule is never used for a file.
    EXPECT_EQ(job.MatchFileType({nullptr, CapHardDisk, 1}, "/d/a.pdf", 10, Bytes("%PDF")),
              kResultNotSupported);
    ModelProfile single = Model();
    single.FileTypes.resize(1);
    EXPECT_EQ(job.MatchFileType({&single, CapHardDisk, 1}, "/d/a.pdf", 10, Bytes("%PDF")),
              kResultNotSupported);
}

// Opens every header, and on its own is the trailer for every type except a PDF that ends without
// a line end.
const std::string kUel = "\x1B%-12345X";

// The fixed start of every header of these tests: owner, host and time as set below.
std::string Start(const std::string& name) {
    // Lines common to every header made in ComposeJobHeader tests that keep the owner "alice" and
    // host "DESK01"; only the job name changes.
    return kUel +
           "@PJL COMMENT TREATASCHARACTER\n"
           "@PJL JOB OWNER=\"alice\"\n"
           "@PJL JOB HOST=\"DESK01\"\n"
           "@PJL JOB NAME=\"" +
           name +
           "\"\n"
           "@PJL JOB TIME=\"2026:03:07 09:05:01\"\n";
}

// An empty firstBytes makes the case prepare a split page of type pageType through
// PageHeaderLines. The passes value is expected from both Passes and CopyMultiplier.
struct HeaderCase {
    const char* title;
    std::function<void(PrintSettings&)> settings;
    PrinterCaps caps;
    uint16_t copies;
    const char* path;
    std::string firstBytes;  // empty: a split page of type pageType
    uint16_t pageType;
    uint32_t pageNumber;
    uint64_t size;
    std::string expected;
    uint16_t passes;
};

void NoChange(PrintSettings&) {}

TEST(ComposeJobHeader, WritesEveryLineInItsOrderAndSpelling) {
    const std::string pdf = "%PDF-1.7";
    const std::string krm = "\x1B%-12345X@PJL";
    const std::string tif = std::string("II*\0", 4);
    const std::string jpg = "\xFF\xD8\xFF\xE0";
    // With Collate set: a printer with a disk gets COPIES=1 and QTY=n. Without a disk, TIFF and
    // PDF get EMUQTY=n, JPEG keeps COPIES=n, and a page-language file gets COPIES=1 and is sent n
    // times, which gives 3 passes for 3 copies.
    const HeaderCase cases[] = {
        {"plain copies", NoChange, 0, 3, "/home/a/doc.krm", krm, 0, 0, 1234,
         Start("doc.krm") + "@PJL SET COPIES=3\n@PJL ENTER LANGUAGE=PCLXL\n", 1},
        {"collate, language file, printer with disk", [](PrintSettings& s) { s.Collate = 1; },
         CapHardDisk, 3, "/h/doc.krm", krm, 0, 0, 1,
         Start("doc.krm") + "@PJL SET COPIES=1\n@PJL SET QTY=3\n@PJL ENTER LANGUAGE=PCLXL\n", 1},
        {"collate, language file, no disk: data sent n times",
         [](PrintSettings& s) { s.Collate = 1; }, 0, 3, "/h/doc.krm", krm, 0, 0, 1,
         Start("doc.krm") + "@PJL SET COPIES=1\n@PJL ENTER LANGUAGE=PCLXL\n", 3},
        {"collate, TIFF, no disk", [](PrintSettings& s) { s.Collate = 1; }, 0, 4, "/h/s.tif", tif,
         0, 0, 777,
         Start("s.tif") + "@PJL SET COPIES=1\n@PJL SET EMUQTY=4\n@PJL SET DIRECTFILESIZE=777\n"
                          "@PJL SET ERRORPRINT = ON\n@PJL ENTER LANGUAGE=TIFF\n",
         1},
        {"collate, PDF, no disk", [](PrintSettings& s) { s.Collate = 1; }, 0, 2, "/h/p.pdf", pdf, 0,
         0, 5,
         Start("p.pdf") + "@PJL SET COPIES=1\n@PJL SET EMUQTY=2\n@PJL SET ERRORPRINT = OFF\n"
                          "@PJL ENTER LANGUAGE=PDF\n",
         1},
        {"collate, JPEG, no disk", [](PrintSettings& s) { s.Collate = 1; }, 0, 2, "/h/p.jpg", jpg,
         0, 0, 5,
         Start("p.jpg") +
             "@PJL SET COPIES=2\n@PJL SET DIRECTFILESIZE=5\n@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"collate, JPEG, disk", [](PrintSettings& s) { s.Collate = 1; }, CapHardDisk, 2, "/h/p.jpg",
         jpg, 0, 0, 5,
         Start("p.jpg") + "@PJL SET COPIES=1\n@PJL SET QTY=2\n@PJL SET DIRECTFILESIZE=5\n"
                          "@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"split page: collate without disk keeps COPIES, page named by number, no duplex",
         [](PrintSettings& s) {
             // The split page keeps COPIES=2 despite Collate, drops the duplex set here, and keeps
             // the paper line. Its name gets the page number in three digits: doc.tif, page 2,
             // becomes doc002.tif.
             s.Collate = 1;
             s.Duplex = kDuplexLongEdge;
             s.PaperSize = "Letter";
         },
         0, 2, "/scan/doc.tif", "", 4, 2, 4321,
         Start("doc002.tif") +
             "@PJL SET COPIES=2\n@PJL SET DIRECTFILESIZE=4321\n@PJL SET PAPER=LETTER\n"
             "@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"split page of type TIFF, name without extension", NoChange, 0, 1, "/scan/page", "", 2, 12,
         99,
         Start("page012") +
             "@PJL SET COPIES=1\n@PJL SET DIRECTFILESIZE=99\n@PJL SET ERRORPRINT = ON\n"
             "@PJL ENTER LANGUAGE=TIFF\n",
         1},
        {"duplex long edge, every table line, in order",
         [](PrintSettings& s) {
             // The table lines come out as DUPLEX, BINDING, PAPER, MEDIASOURCE, MEDIATYPE.
             // MediaType is set before PaperSource here, yet MEDIASOURCE is written first.
             s.Duplex = kDuplexLongEdge;
             s.PaperSize = "A4";
             s.MediaType = "Plain";
             s.PaperSource = "Tray 1";
         },
         0, 1, "/h/a.jpg", jpg, 0, 0, 8,
         Start("a.jpg") + "@PJL SET COPIES=1\n@PJL SET DIRECTFILESIZE=8\n@PJL SET DUPLEX=AUTO\n"
                          "@PJL SET BINDING=LEFT\n@PJL SET PAPER=A4\n@PJL SET MEDIASOURCE=TRAY1\n"
                          "@PJL SET MEDIATYPE=PLAIN\n@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"duplex short edge; names out of the tables or without command add nothing",
         [](PrintSettings& s) {
             // "Custom" and "Auto" have empty commands and "Heavy" is in no table, so none of them
             // adds a line. Short edge takes the second binding, TOP.
             s.Duplex = kDuplexShortEdge;
             s.PaperSize = "Custom";
             s.MediaType = "Heavy";
             s.PaperSource = "Auto";
         },
         0, 1, "/h/a.jpg", jpg, 0, 0, 8,
         Start("a.jpg") + "@PJL SET COPIES=1\n@PJL SET DIRECTFILESIZE=8\n@PJL SET DUPLEX=AUTO\n"
                          "@PJL SET BINDING=TOP\n@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"paper names compare with case", [](PrintSettings& s) { s.PaperSize = "a4"; }, 0, 1,
         "/h/a.jpg", jpg, 0, 0, 8,
         Start("a.jpg") +
             "@PJL SET COPIES=1\n@PJL SET DIRECTFILESIZE=8\n@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"address, password, department code",
         [](PrintSettings& s) {
             // HostAddressText goes into a PCIP line right after TIME, before COPIES. DEPTCODE is
             // written with a space before "=", and the password without quotes.
             s.HostAddressValid = 1;
             s.HostAddressText = "010.064.001.005";
             s.Password = "s3cret";
             s.DeptCodeEnabled = 1;
             s.DeptCode = "4711";
         },
         CapPdfPassword | CapPdfInterpreter, 1, "/h/p.pdf", pdf, 0, 0, 10,
         kUel +
             "@PJL COMMENT TREATASCHARACTER\n@PJL JOB OWNER=\"alice\"\n@PJL JOB HOST=\"DESK01\"\n"
             "@PJL JOB NAME=\"p.pdf\"\n@PJL JOB TIME=\"2026:03:07 09:05:01\"\n"
             "@PJL JOB PCIP=\"010.064.001.005\"\n@PJL SET COPIES=1\n"
             "@PJL SET PDFPASSWORD=s3cret\n@PJL SET DEPTCODE =\"4711\"\n"
             "@PJL SET ERRORPRINT = OFF\n@PJL ENTER LANGUAGE=PDF\n",
         1},
        {"password goes to any type, only to printers that take it",
         [](PrintSettings& s) { s.Password = "pw"; }, CapPdfPassword, 1, "/h/a.jpg", jpg, 0, 0, 8,
         Start("a.jpg") + "@PJL SET COPIES=1\n@PJL SET DIRECTFILESIZE=8\n@PJL SET PDFPASSWORD=pw\n"
                          "@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"no password line without the capability", [](PrintSettings& s) { s.Password = "pw"; }, 0,
         1, "/h/a.jpg", jpg, 0, 0, 8,
         Start("a.jpg") +
             "@PJL SET COPIES=1\n@PJL SET DIRECTFILESIZE=8\n@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"empty department code still written", [](PrintSettings& s) { s.DeptCodeEnabled = 1; }, 0,
         1, "/h/a.jpg", jpg, 0, 0, 8,
         Start("a.jpg") + "@PJL SET COPIES=1\n@PJL SET DIRECTFILESIZE=8\n@PJL SET DEPTCODE =\"\"\n"
                          "@PJL ENTER LANGUAGE=JPEG\n",
         1},
        {"largest size the size line holds is written whole", NoChange, 0, 1, "/h/a.tif", tif, 0, 0,
         2'147'483'647ull,
         Start("a.tif") + "@PJL SET COPIES=1\n@PJL SET DIRECTFILESIZE=2147483647\n"
                          "@PJL SET ERRORPRINT = ON\n@PJL ENTER LANGUAGE=TIFF\n",
         1},
    };
    const ModelProfile model = Model();
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.title);
        PrintSettings settings;
        settings.UserName = "alice";
        settings.ComputerName = "DESK01";
        c.settings(settings);
        JobHeader job(settings);
        const JobPrinter printer{&model, c.caps, c.copies};
        // Split-page cases have no bytes to match, so the page type alone prepares the header.
        const ResultCode prepared =
            c.firstBytes.empty() ? job.PageHeaderLines(printer, c.pageType)
                                 : job.MatchFileType(printer, c.path, c.size, Bytes(c.firstBytes));
        ASSERT_EQ(prepared, kResultSent);
        std::tm now{};
        // tm_year counts from 1900 and tm_mon from 0, so these fields print as the TIME text in
        // Start, with the month as 03.
        now.tm_year = 126, now.tm_mon = 2, now.tm_mday = 7;
        now.tm_hour = 9, now.tm_min = 5, now.tm_sec = 1;
        EXPECT_EQ(job.ComposeJobHeader(printer, c.path, c.pageNumber, c.size, now), c.expected);
        // Passes and CopyMultiplier agree in every case here. Only the collated page-language file
        // without a disk needs more than one pass.
        EXPECT_EQ(job.Passes(), c.passes);
        EXPECT_EQ(job.CopyMultiplier(), c.passes);
    }
}

// Short edge needs the second binding: with one binding only the DUPLEX line stays. With no
// bindings, duplex is left out altogether.
TEST(ComposeJobHeader, DuplexNeedsBindingsAndTheSecondBindingForShortEdge) {
    struct Case {
        const char* title;
        size_t bindings;
        uint16_t duplex;
        const char* lines;
    } cases[] = {
        {"short edge, one binding: duplex only", 1, kDuplexShortEdge, "@PJL SET DUPLEX=AUTO\n"},
        {"long edge, one binding", 1, kDuplexLongEdge,
         "@PJL SET DUPLEX=AUTO\n@PJL SET BINDING=LEFT\n"},
        {"no bindings: no duplex at all", 0, kDuplexLongEdge, ""},
        {"duplex off", 2, kDuplexNone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ModelProfile model = Model();
        model.Bindings.resize(c.bindings);
        PrintSettings settings;
        settings.Duplex = c.duplex;
        JobHeader job(settings);
        const JobPrinter printer{&model, 0, 1};
        // ") HP" fits the second signature of the page-language rule, so every case writes the
        // PCLXL language line.
        ASSERT_EQ(job.MatchFileType(printer, "/a.krm", 4, Bytes(") HP")), kResultSent);
        const std::string h = job.ComposeJobHeader(printer, "/a.krm", 0, 4, std::tm{});
        const std::string tail = std::string(c.lines) + "@PJL ENTER LANGUAGE=PCLXL\n";
        EXPECT_TRUE(h.ends_with("@PJL SET COPIES=1\n" + tail)) << h;
    }
}

// One JobHeader carries state across calls. PageHeaderLines switches the type to kTypeSplitPage
// and drops duplex, and the next MatchFileType brings the duplex lines back.
TEST(ComposeJobHeader, PagesDropDuplexAndTheNextFileSetsItAgain) {
    const ModelProfile model = Model();
    PrintSettings settings;
    settings.Duplex = kDuplexShortEdge;
    JobHeader job(settings);
    const JobPrinter printer{&model, 0, 1};
    // The lambda holds job by reference, so each call composes from the latest prepared state.
    auto header = [&](uint32_t page) {
        return job.ComposeJobHeader(printer, "/a.krm", page, 4, std::tm{});
    };
    ASSERT_EQ(job.MatchFileType(printer, "/a.krm", 4, Bytes(") HP")), kResultSent);
    EXPECT_NE(header(0).find("@PJL SET DUPLEX=AUTO\n@PJL SET BINDING=TOP\n"), std::string::npos);
    ASSERT_EQ(job.PageHeaderLines(printer, 2), kResultSent);
    EXPECT_EQ(job.TypeCode(), kTypeSplitPage);
    EXPECT_EQ(header(1).find("DUPLEX"), std::string::npos);
    ASSERT_EQ(job.MatchFileType(printer, "/a.krm", 4, Bytes(") HP")), kResultSent);
    EXPECT_NE(header(0).find("@PJL SET DUPLEX=AUTO\n@PJL SET BINDING=TOP\n"), std::string::npos);
}

TEST(PageHeaderLines, RefusesAPageTypeTheModelDoesNotCarry) {
    ModelProfile model = Model();
    // With the JPEG rule gone, page type 4 finds no rule. The later step shows that page type 4 is
    // matched against kTypeJpg.
    model.FileTypes.erase(model.FileTypes.begin() + 4);  // the JPEG rule
    PrintSettings settings;
    JobHeader job(settings);
    const JobPrinter printer{&model, 0, 1};
    EXPECT_EQ(job.PageHeaderLines(printer, 4), kResultNotSupported);
    EXPECT_EQ(job.PageHeaderLines({nullptr, 0, 1}, 2), kResultNotSupported);
    // The first rule takes part in the page search.
    model.FileTypes[0].FileTypeCode = kTypeJpg;
    // Unlike MatchFileType, the page search includes the first rule. Giving that rule the JPEG
    // code makes page type 4 match it, with the language word FIRST.
    ASSERT_EQ(job.PageHeaderLines(printer, 4), kResultSent);
    EXPECT_TRUE(job.ComposeJobHeader(printer, "/x.tif", 1, 1, std::tm{})
                    .ends_with("@PJL ENTER LANGUAGE=FIRST\n"));
}

// Owner, host and job name keep their ends; nothing in them can close a value or a line.
TEST(ComposeJobHeader, IdentityTextsAreCutAtTheFrontAndCannotAddCommands) {
    // The cases show byte limits of 20 for the owner, 15 for the host and 80 for the job name; for
    // example, 90 n plus "-end.jpg" keeps 72 n plus those 8 bytes. A cut that starts inside a
    // multi-byte character drops the whole character. Quotes, CR, LF and ESC each become '_'.
    struct Case {
        const char* title;
        std::string user, host, path, owner, hostOut, name;
    } cases[] = {
        {"25 ASCII characters keep the last 20", "abcdefghijklmnopqrstuvwxy", "H", "/a/b.jpg",
         "fghijklmnopqrstuvwxy", "H", "b.jpg"},
        {"exactly the limit", "abcdefghijklmnopqrst", "0123456789ABCDE", "/b.jpg",
         "abcdefghijklmnopqrst", "0123456789ABCDE", "b.jpg"},
        // "ü" is two bytes; a cut through it drops its second byte too.
        {"cut through a two-byte character",
         "xxxxxx\xC3\xBC"
         "abcdefghijklmnopqrs",
         "H", "/b.jpg", "abcdefghijklmnopqrs", "H", "b.jpg"},
        {"cut before a whole character",
         "xxxxx\xC3\xBC"
         "abcdefghijklmnopqr",
         "H", "/b.jpg",
         "\xC3\xBC"
         "abcdefghijklmnopqr",
         "H", "b.jpg"},
        // Eight three-byte characters: the last 20 bytes start inside the second one.
        {"three-byte characters",
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         "H", "/b.jpg", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         "H", "b.jpg"},
        {"long file name keeps its end", "u", "H", "/d/" + std::string(90, 'n') + "-end.jpg", "u",
         "H", std::string(72, 'n') + "-end.jpg"},
        {"quote, line ends and escape in names", "eve\"\n@PJL SET X=1", "H\r\n",
         "/d/a\"\n@PJL ENTER LANGUAGE=X\x1B%-12345X.jpg", "eve__@PJL SET X=1", "H__",
         "a__@PJL ENTER LANGUAGE=X_%-12345X.jpg"},
    };
    const ModelProfile model = Model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PrintSettings settings;
        settings.UserName = c.user;
        settings.ComputerName = c.host;
        JobHeader job(settings);
        const JobPrinter printer{&model, 0, 1};
        ASSERT_EQ(job.MatchFileType(printer, c.path, 3, Bytes("\xFF\xD8\xFF")), kResultSent);
        const std::string h = job.ComposeJobHeader(printer, c.path, 0, 3, std::tm{});
        const std::string expected = kUel +
                                     "@PJL COMMENT TREATASCHARACTER\n"
                                     "@PJL JOB OWNER=\"" +
                                     c.owner + "\"\n@PJL JOB HOST=\"" + c.hostOut +
                                     "\"\n@PJL JOB NAME=\"" + c.name + "\"\n";
        // Only the identity lines are compared here; the lines after NAME depend on the time and
        // the rule.
        EXPECT_EQ(h.substr(0, expected.size()), expected);
        // Exactly one escape (the opening one) and one line per command.
        EXPECT_EQ(std::count(h.begin(), h.end(), '\x1B'), 1);
        // COMMENT, OWNER, HOST, NAME, TIME, COPIES, DIRECTFILESIZE and ENTER LANGUAGE make eight
        // lines. A smuggled line end would raise the count.
        EXPECT_EQ(std::count(h.begin(), h.end(), '\n'), 8);
    }
}

TEST(ComposeJobHeader, PasswordAndDepartmentCodeCannotEndTheirLines) {
    const ModelProfile model = Model();
    PrintSettings settings;
    settings.Password = "a\"b\r\nc";
    settings.DeptCodeEnabled = 1;
    settings.DeptCode = "12\"\n@PJL X";
    JobHeader job(settings);
    const JobPrinter printer{&model, CapPdfPassword, 1};
    ASSERT_EQ(job.MatchFileType(printer, "/a.jpg", 3, Bytes("\xFF\xD8\xFF")), kResultSent);
    const std::string h = job.ComposeJobHeader(printer, "/a.jpg", 0, 3, std::tm{});
    // The password is unquoted, so its quote stays and only CR and LF become '_'. The quoted
    // department code loses its quote and its LF.
    EXPECT_NE(h.find("@PJL SET PDFPASSWORD=a\"b__c\n@PJL SET DEPTCODE =\"12__@PJL X\"\n"),
              std::string::npos)
        << h;
}

// Only a PDF whose last byte is not '\n' or '\r' gets a "\r" before kUel. A lastByte of -1 counts
// as not a line end.
TEST(Trailer, AddsACarriageReturnOnlyToAPdfNotEndingInALineEnd) {
    struct Case {
        uint16_t type;
        int lastByte;
        std::string expected;
    } cases[] = {
        {kTypePdf, '\n', kUel},       {kTypePdf, '\r', kUel}, {kTypePdf, 'F', "\r" + kUel},
        {kTypePdf, -1, "\r" + kUel},  {kTypeTif, 'F', kUel},  {kTypeKrm, 0x00, kUel},
        {kTypeSplitPage, 0xD9, kUel}, {kTypeJpg, '\n', kUel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.lastByte);
        EXPECT_EQ(JobHeader::Trailer(c.type, c.lastByte), c.expected);
    }
}

TEST(PjlText, TailCutKeepsWholeCharactersAndValuesLoseOnlyDangerousBytes) {
    struct Cut {
        std::string in;
        size_t limit;
        std::string out;
    } cuts[] = {
        {"", 4, ""},
        {"abc", 4, "abc"},
        {"abcd", 4, "abcd"},
        {"abcde", 4, "bcde"},
        {"a\xC3\xBC"
         "bc",
         3, "bc"},
        {"a\xC3\xBC"
         "bc",
         4,
         "\xC3\xBC"
         "bc"},
        {"\xF0\x9F\x98\x80", 3, ""},
        {"\xF0\x9F\x98\x80x", 4, "x"},
    };
    // TailCut keeps at most limit trailing bytes and then drops the UTF-8 continuation bytes at
    // their front. The 4-byte character cut to 3 bytes leaves nothing.
    for (const Cut& c : cuts) EXPECT_EQ(TailCut(c.in, c.limit), c.out) << c.in;
    // With true, the quote is replaced as well. Control bytes and 0x7F become '_', while UTF-8
    // bytes, space and '~' stay.
    EXPECT_EQ(PjlValue("a\"b\x01\x1F\x7F\xC3\xBC ~", true), "a_b___\xC3\xBC ~");
    // With false the quote stays, but the tab, a control byte, still becomes '_'.
    EXPECT_EQ(PjlValue("a\"b\tc", false), "a\"b_c");
}

}  // namespace
}  // namespace pdv
