/*
 * Exercises how printer settings are kept in the profile file: PersistentSettings loads and saves
 * a PrintSettings block through a SettingsStore. It draws rules and limits from the installation's
 * setup record and language file, and scrambles the password with a key from that record. The
 * Profile fixture installs the default files, then each Load builds a new store and
 * PersistentSettings over the same profile file, so a reload after a save reads back what reached
 * disk. Free tests cover the address helpers: parsing and formatting dotted text, deciding whether
 * an address names one host, and counting the addresses of ranges.
 */
#include "app/PersistentSettings.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <cstdlib>

#include "platform/net/Ipv4Address.h"
#include "platform/sys/SecretMemory.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "support/Installation.h"

namespace pdv {
namespace {

using test::Installation;
using test::ReadFile;

// A fixed key makes scrambled passwords the same on every run.
constexpr uint32_t kKey = 0x5AC3178E;

class Profile : public ::testing::Test {
  protected:
    void SetUp() override { install.Install(); }

    // Loads the profile as start-up does, with the given country code.
    PrintSettings Load(int country = 1) {
        // A new store and PersistentSettings per call means each Load reads the profile file as
        // start-up would, after any earlier save.
        store = std::make_unique<SettingsStore>(install.ProfileFile());
        SetupRecord setup = ReadSetupRecord(install.folder / "install");
        setup.PasswordKey = kKey;
        profile = std::make_unique<PersistentSettings>(*store, setup, country);
        PrintSettings s;
        // Starts at -1 so a test can tell whether LoadSettings reported the live auto-close value.
        int32_t live = -1;
        loaded = profile->LoadSettings(s, live);
        liveAutoClose = live;
        return s;
    }

    Installation install;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<PersistentSettings> profile;
    int loaded = 0;
    int32_t liveAutoClose = -1;
};

TEST_F(Profile, AnEmptyProfileGivesTheDefaultsAndKeepsThePaperChoices) {
    const PrintSettings s = Load(1);
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(s.LanguageFile, "English.ini");
    EXPECT_EQ(s.PrinterNum, 0);
    EXPECT_EQ(s.Copies, 1);
    EXPECT_EQ(s.Collate, 0);
    EXPECT_EQ(s.CopyMode, 0);
    EXPECT_EQ(s.PaperSize, "Letter");
    EXPECT_EQ(s.PaperSource, "Auto Select");
    EXPECT_EQ(s.MediaType, "Printer Default");
    EXPECT_EQ(s.PasswordSet, 0);
    EXPECT_EQ(s.TimeOut, 3);
    EXPECT_EQ(s.ShowDialog, 1);
    EXPECT_EQ(s.ProgressAutoClose, 1);
    EXPECT_EQ(liveAutoClose, 1);
    // The defaults of the three choices are written back at once.
    SettingsStore reread(install.ProfileFile());
    EXPECT_EQ(reread.GetText("PDV", "Paper Size"), "Letter");
    EXPECT_EQ(reread.GetText("PDV", "Paper Source"), "Auto Select");
    EXPECT_EQ(reread.GetText("PDV", "Media Type"), "Printer Default");
}

TEST_F(Profile, DefaultPaperFollowsTheCountry) {
    // The cases sit on each side of every boundary: Letter up to 2, A4 from 3 to 49, Letter from
    // 50 to 59, A4 from 60 to 499, Letter from 500 to 599, and A4 again at 600.
    const std::pair<int, const char*> cases[] = {{0, "Letter"},   {1, "Letter"},   {2, "Letter"},
                                                 {3, "A4"},       {49, "A4"},      {50, "Letter"},
                                                 {59, "Letter"},  {60, "A4"},      {499, "A4"},
                                                 {500, "Letter"}, {599, "Letter"}, {600, "A4"}};
    for (const auto& [country, paper] : cases) {
        // Without the profile the paper size is chosen afresh rather than taken from the value the
        // previous load wrote back.
        std::filesystem::remove(install.ProfileFile());
        EXPECT_EQ(Load(country).PaperSize, paper) << country;
    }
}

TEST_F(Profile, MissingLanguageFileLeavesTheBlockAlone) {
    std::filesystem::remove(install.folder / "install/English.ini");
    const PrintSettings s = Load();
    EXPECT_EQ(loaded, 0);
    // A failed load leaves the block untouched: the paper size stays empty and copies stay 0.
    EXPECT_TRUE(s.PaperSize.empty());
    EXPECT_EQ(s.Copies, 0);
}

TEST_F(Profile, StoredValuesLoadWithTheirRules) {
    // Each value carries a number: or text: prefix naming its stored kind.
    install.WriteProfile(
        "[PDV]\nPrinterNum=number:12\nCopies=number:7\nCollate=text:true\nCopyMode=text:TRUE\n"
        "Paper Size=text:A3\nShowDialog=text:FALSE\nProgressAutoClose=text:no\nTime Out=number:9\n"
        "AddressNum=number:2\nDepCode=text:12345678\n"
        "[PDV\\Printer00]\nModel Name=text:Model A\nKindPort=number:0\nIP address=text:10.0.0.7\n"
        "Port=text:ignored for network printers\nPrnCopies=number:999\nOutPut=text:TRUE\n"
        "[PDV\\Printer01]\nModel Name=text:Model B\nPort=text:usb://Acme/B\n"
        "Print Name=text:the driver\nDriver Name=text:queue-b\nPrnCopies=number:1000\n"
        "[PDV\\Printer07]\nModel Name=text:Last\n"
        "[PDV\\Printer08]\nModel Name=text:Never read\n"
        "[PDV\\AddAddress00]\nStart Address=text:192.168.1.10\nEnd Address=text:192.168.2.5\n"
        "Use End Address=text:TRUE\n"
        "[PDV\\AddAddress01]\nStart Address=text:10.1.1.1\n");
    const PrintSettings s = Load();
    // Twelve printers are announced but the count is held to 8, so Printer00 to Printer07 load and
    // Printer08 is never read.
    EXPECT_EQ(s.PrinterNum, 8);
    EXPECT_EQ(s.Copies, 7);
    EXPECT_EQ(s.Collate, 0);  // only the exact "TRUE" is true
    EXPECT_EQ(s.CopyMode, 1);
    EXPECT_EQ(s.PaperSize, "A3");
    EXPECT_EQ(s.ShowDialog, 0);
    // Anything but the exact TRUE, here no, loads as off.
    EXPECT_EQ(s.ProgressAutoClose, 0);
    EXPECT_EQ(liveAutoClose, 0);
    EXPECT_EQ(s.TimeOut, 9);
    EXPECT_EQ(s.DeptCode, "12345678");

    const PrinterEntry& net = s.Printers[0];
    // A stored kind of 0 loads as a network printer, whose port is the text of its IP address; the
    // stored Port text is ignored.
    EXPECT_EQ(net.KindPort, kKindNetwork);
    EXPECT_EQ(net.Port, "10.0.0.7");
    EXPECT_EQ(net.IpAddress[0], 10);
    EXPECT_EQ(net.IpAddress[3], 7);
    // The network printer keeps 999 copies, while the local printer's stored 1000 loads as 1.
    EXPECT_EQ(net.PrnCopies, 999);
    EXPECT_EQ(net.OutPut, 1);
    const PrinterEntry& local = s.Printers[1];
    EXPECT_EQ(local.KindPort, kKindUnknown);  // no stored kind: local
    EXPECT_EQ(local.Port, "usb://Acme/B");
    // The Print Name key fills DriverName and the Driver Name key fills PrinterName.
    EXPECT_EQ(local.DriverName, "the driver");
    EXPECT_EQ(local.PrinterName, "queue-b");
    EXPECT_EQ(local.PrnCopies, 1);
    EXPECT_EQ(local.OutPut, 0);
    EXPECT_EQ(s.Printers[7].ModelName, "Last");

    ASSERT_EQ(s.AddressNum(), 2);
    EXPECT_EQ(s.Addresses[0].UseEndAddress, 1);
    EXPECT_EQ(s.AddressTotal, 252 + 1);
}

TEST_F(Profile, DepartmentCodeLongerThanTheLimitLoadsEmpty) {
    struct Case {
        const char* limit;
        const char* code;
        const char* loaded;
    };
    // Each case gives the language file's LimitText and the stored code; a code longer than the
    // limit, or any code under a limit of 0, loads empty.
    const Case cases[] = {{"8", "12345678", "12345678"}, {"8", "123456789", ""},
                          {"0", "123456789", ""},        {"501", "12345678", "12345678"},
                          {"3", "123", "123"},           {"3", "1234", ""}};
    for (const Case& c : cases) {
        std::string language = install.files["English.ini"];
        // The default language file holds LimitText=8, eleven characters, which this replaces with
        // the case's limit.
        language.replace(language.find("LimitText=8"), 11, std::string("LimitText=") + c.limit);
        install.folder.Write("install/English.ini", language);
        install.WriteProfile(std::string("[PDV]\nDepCode=text:") + c.code + "\n");
        EXPECT_EQ(Load().DeptCode, c.loaded) << c.limit << " " << c.code;
    }
}

TEST_F(Profile, SavedSettingsLoadAgainUnchanged) {
    PrintSettings s = Load();
    s.Copies = 3;
    s.Collate = 1;
    s.CopyMode = 1;
    s.PaperSize = "A3";
    s.Duplex = kDuplexShortEdge;
    s.PasswordSet = 1;
    s.Password = "s3cret";
    s.ShowDialog = 0;
    s.DeptCodeEnabled = 1;
    s.DeptCode = "4711";
    // The printer list is saved only with PrintersChanged set and the address list only with
    // SearchSettingsChanged; the next test shows both lists dropped without them.
    s.PrintersChanged = 1;
    s.PrinterNum = 2;
    s.Printers[0].ModelName = "Model A";
    s.Printers[0].KindPort = kKindNetwork;
    const uint8_t address[4] = {127, 0, 0, 2};
    std::copy(address, address + 4, s.Printers[0].IpAddress);
    s.Printers[0].OutPut = 1;
    s.Printers[0].PrnCopies = 3;
    s.Printers[1].ModelName = "Model B";
    s.Printers[1].KindPort = kKindLocalUsb;
    s.Printers[1].Port = "usb://Acme/B";
    s.Printers[1].PrinterName = "queue-b";
    s.Printers[1].DriverName = "Acme B driver";
    s.SearchSettingsChanged = 1;
    s.UseIpOption = 1;
    s.Addresses = {AddressRange{{127, 0, 0, 2}, {127, 0, 1, 1}, 1}};
    ASSERT_TRUE(profile->SaveAllSettings(s));

    // The profile file says it in the documented words.
    const std::string text = ReadFile(install.ProfileFile());
    // The keys are written the way load reads them: Print Name carries the driver name and Driver
    // Name the printer name.
    EXPECT_NE(text.find("Print Name=text:Acme B driver"), std::string::npos) << text;
    EXPECT_NE(text.find("Driver Name=text:queue-b"), std::string::npos);
    EXPECT_NE(text.find("IP address=text:127.0.0.2"), std::string::npos);
    // Only the scrambled form of the password may reach the file.
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << "password stored in the clear";

    const PrintSettings r = Load();
    EXPECT_EQ(r.Copies, 3);
    EXPECT_EQ(r.Collate, 1);
    EXPECT_EQ(r.CopyMode, 1);
    EXPECT_EQ(r.PaperSize, "A3");
    EXPECT_EQ(r.Duplex, kDuplexShortEdge);
    EXPECT_EQ(r.PasswordSet, 1);
    EXPECT_EQ(r.Password, "s3cret");
    EXPECT_EQ(r.ShowDialog, 0);
    EXPECT_EQ(r.DeptCode, "4711");
    ASSERT_EQ(r.PrinterNum, 2);
    EXPECT_EQ(r.Printers[0].Port, "127.0.0.2");
    EXPECT_EQ(r.Printers[0].PrnCopies, 3);
    EXPECT_EQ(r.Printers[1].PrinterName, "queue-b");
    EXPECT_EQ(r.Printers[1].DriverName, "Acme B driver");
    EXPECT_EQ(r.Printers[1].KindPort, kKindLocalUsb);
    ASSERT_EQ(r.AddressNum(), 1);
    EXPECT_EQ(r.AddressTotal, 256);
    EXPECT_EQ(r.UseIpOption, 1);
}

TEST_F(Profile, ListsAreSavedOnlyWhenChanged) {
    PrintSettings s = Load();
    s.PrinterNum = 1;
    s.Printers[0].ModelName = "Model A";
    // Neither changed flag is set, so neither list reaches the profile and both load empty.
    s.Addresses = {AddressRange{{127, 0, 0, 9}, {}, 0}};
    ASSERT_TRUE(profile->SaveAllSettings(s));
    const PrintSettings r = Load();
    EXPECT_EQ(r.PrinterNum, 0);
    EXPECT_EQ(r.AddressNum(), 0);
}

TEST_F(Profile, PasswordRoundTripsAlsoWhenAByteScramblesToZero) {
    // The key's first byte scrambled with itself gives a zero byte inside the stored value.
    const std::string password = std::string(1, static_cast<char>(kKey >> 24)) + "x\x01yz\xC3\xBC";
    const auto stored = PersistentSettings::ScramblePassword(password, kKey);
    // The stored form is one byte longer than the password and ends in a zero byte.
    ASSERT_EQ(stored.size(), password.size() + 1);
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(stored.back(), 0);
    // The stored value starts with a zero byte, so unscrambling must go by the stored size;
    // stopping at the first zero would return an empty password.
    EXPECT_EQ(PersistentSettings::UnscramblePassword(stored, kKey), password);

    PrintSettings s = Load();
    s.PasswordSet = 1;
    s.Password = password;
    ASSERT_TRUE(profile->SaveAllSettings(s));
    EXPECT_EQ(Load().Password, password);

    s.PasswordSet = 0;
    ASSERT_TRUE(profile->SaveAllSettings(s));
    // Clearing PasswordSet empties the stored EncPassword value rather than leaving the old
    // scrambled bytes.
    EXPECT_EQ(store->GetBinary("PDV", "EncPassword"), SettingsStore::Binary{});
    const PrintSettings r = Load();
    EXPECT_EQ(r.PasswordSet, 0);
    EXPECT_TRUE(r.Password.empty());
}

// With no keyring the password falls back to the settings file: the user is told so once, and
// while a password is loaded the process leaves no core file.
TEST_F(Profile, PasswordKeptInTheFileIsToldOnceAndTheProcessIsNotDumpable) {
    // With the keyring turned off, a save keeps the password in the settings file.
    setenv("PDV_KEYRING", "off", 1);
    // The headless backend records message boxes instead of showing them; the previous backend is
    // put back at the end.
    auto previous = InstallBackend(std::make_unique<HeadlessBackend>());
    auto* ui = static_cast<HeadlessBackend*>(&CurrentBackend());
    // Starts from a dumpable process so the later check shows that the load changed it.
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
    ASSERT_TRUE(ProcessDumpable());

    PrintSettings s = Load();
    EXPECT_TRUE(ProcessDumpable()) << "no password yet";
    s.PasswordSet = 1;
    s.Password = "s3cret";
    ASSERT_TRUE(profile->SaveAllSettings(s));
    // A second save of the same settings must not show the notice again.
    ASSERT_TRUE(profile->SaveAllSettings(s));
    const auto boxes = ui->TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "told once, not at every save";
    // The notice names the profile file but never shows the password.
    EXPECT_NE(boxes[0].text.find(install.ProfileFile()), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("s3cret"), std::string::npos);

    // Made dumpable again so only the next load can switch it off.
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
    EXPECT_EQ(Load().Password, "s3cret");
    EXPECT_FALSE(ProcessDumpable()) << "a loaded password keeps core files away";

    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    InstallBackend(std::move(previous));
    unsetenv("PDV_KEYRING");
}

TEST(AddressText, ParsesFourDottedNumbersOrNothing) {
    struct Case {
        const char* text;
        bool taken;
        std::array<uint8_t, 4> address;
    };
    // A part may have leading zeros up to three digits, as 001 and 020 show; four digits, a sign,
    // a trailing space or an empty part is refused.
    const Case cases[] = {
        {"192.168.1.20", true, {192, 168, 1, 20}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"192.168.001.020", true, {192, 168, 1, 20}},
        // Refused, never guessed: kept modulo 256 these named other hosts.
        {"1.2.3.300", false, {0, 0, 0, 0}},
        {"383.0.0.1", false, {0, 0, 0, 0}},
        {"1.2.3.256", false, {0, 0, 0, 0}},
        {"printer.example", false, {0, 0, 0, 0}},
        {"1.2.3", false, {0, 0, 0, 0}},
        {"1.2.3.4.5", false, {0, 0, 0, 0}},
        {"a.b.c.d", false, {0, 0, 0, 0}},
        {"", false, {0, 0, 0, 0}},
        {"1..3.4", false, {0, 0, 0, 0}},
        {"1.2.3.4 ", false, {0, 0, 0, 0}},
        {"0001.2.3.4", false, {0, 0, 0, 0}},
        {"-1.2.3.4", false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Prefilled with 9s so the cases show that a refused text also zeroes the output.
        uint8_t address[4] = {9, 9, 9, 9};
        EXPECT_EQ(ParseDottedAddress(c.text, address), c.taken) << c.text;
        EXPECT_EQ(std::to_array(address), c.address) << c.text;
    }
    const uint8_t address[4] = {10, 0, 200, 1};
    EXPECT_EQ(FormatIPv4(address), "10.0.200.1");
}

TEST(AddressText, OnlyAddressesOfOneHostArePrinterAddresses) {
    // Only first bytes from 1 to 223 pass here; 0, the 224 to 239 range, 240 and above, and text
    // that is no address are all refused.
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.2", true},        {"192.168.1.255", true},  // a host of a wider network
        {"223.255.255.254", true},  {"0.0.0.0", false},         {"0.1.2.3", false},
        {"224.0.0.1", false},       {"239.255.255.250", false}, {"240.0.0.1", false},
        {"255.255.255.255", false}, {"383.0.0.1", false},       {"printer.example", false},
    };
    for (const auto& [text, taken] : cases) EXPECT_EQ(IsPrinterAddress(text), taken) << text;
}

TEST(AddressText, CountsOnlyTheLastTwoBytesOfARange) {
    const std::vector<AddressRange> ranges = {
        {{192, 168, 1, 10}, {192, 168, 2, 5}, 1},
        {{10, 0, 0, 1}, {99, 99, 0, 1}, 0},  // a single address whatever its end says
        {{10, 1, 0, 1}, {10, 2, 0, 3}, 1},   // the second byte does not count
    };
    EXPECT_EQ(CountAddresses(ranges), 252 + 1 + 3);
}

}  // namespace
}  // namespace pdv
