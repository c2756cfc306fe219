// Reads a language file of about 100 MB the way start-up does (a text of section Message, the
// department-code settings, a window's title, font and controls) in a child process, and prints
// the child's peak memory (ru_maxrss) and CPU and wall time against the file's size. A child that
// reads nothing gives the floor that every figure includes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/IniFile.h"
#include "app/MessageTable.h"
#include "support/ChildUsage.h"

namespace {

// The sample language file with generated texts added to section Message and generated windows
// added after the real ones, up to `bytes`: the texts take nine tenths, the windows the rest.
std::string LanguageText(size_t bytes) {
    std::ifstream in(PDV_SOURCE_DIR "/dist/English.ini", std::ios::binary);
    std::ostringstream sample;
    sample << in.rdbuf();
    const std::string text = sample.str();
    const size_t deptCode = text.find("\n[DeptCode]");
    std::string out = text.substr(0, deptCode + 1);
    out.reserve(bytes + 4096);
    for (size_t n = 0; out.size() < bytes / 10 * 9; ++n)
        out += "IDS_GENERATED_" + std::to_string(n) +
               "=The printer did not answer.\\nCheck the cable and press Retry (" +
               std::to_string(n) + ").\n";
    out += text.substr(deptCode + 1);
    for (size_t n = 0; out.size() < bytes; ++n)
        out += "\n[IDD_GENERATED_" + std::to_string(n) +
               "]\nID_TITLE=Prindova,0,0,245,89\n"
               "ID_FONT=DejaVu Sans,-11,0,0,0,400,0,0,0,0,0,0,0,0\n"
               "IDC_BTN_RETRY=Retry,188,7,50,14\nIDC_BTN_CANCEL=Cancel,188,24,50,14\n"
               "IDC_LAB_PRINTER_NAME=%s,13,13,166,26\nIDC_LAB_ERR_STRING=13,43,166,26\n";
    return out;
}

// What start-up and the first window read (and, in the generated file, a generated text and
// window); 0 when every read found its text.
int ReadAtStartUp(const std::string& path, bool generated) {
    const pdv::MessageTable messages(path);
    if (messages.Text("IDS_APP_TITLE") != "Prindova") return 1;
    if (generated && messages.Text("IDS_GENERATED_1000").empty()) return 2;
    pdv::IniFile file(path, "DeptCode");
    if (file.GetInt("LimitText") == 0) return 3;
    std::string title;
    pdv::DluRect rect;
    if (!file.GetTextRect(title, rect, "ID_TITLE", "IDD_PRINT_EXE")) return 4;
    pdv::LogFont font;
    if (!file.GetFont(font, "ID_FONT")) return 5;
    if (generated && !file.GetTextRect(title, rect, "IDC_BTN_RETRY", "IDD_GENERATED_1000"))
        return 6;
    return 0;
}

void Run(const char* name, const std::string& path, bool generated, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        const pdv::bench::ChildUsage usage = pdv::bench::MeasureInChild(
            [&] { return path.empty() ? 0 : ReadAtStartUp(path, generated); });
        if (usage.exitCode != 0) {
            std::fprintf(stderr, "%s: read %d failed\n", name, usage.exitCode);
            std::exit(1);
        }
        const double mib =
            path.empty() ? 0 : static_cast<double>(std::filesystem::file_size(path)) / 1048576;
        std::printf("%-16s %6.1f MiB  peak %6.1f MiB", name, mib, usage.peakMiB);
        if (mib >= 1) std::printf(" (%.2f x the file)", usage.peakMiB / mib);
        std::printf("  cpu %7.1f ms  wall %7.1f ms\n", usage.cpuMs, usage.wallMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100;
    char folder[] = "/tmp/pdv-language-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string sample = PDV_SOURCE_DIR "/dist/English.ini";
    const std::string large = std::string(folder) + "/Large.ini";
    std::ofstream(large, std::ios::binary) << LanguageText(megabytes * 1'000'000);
    Run("floor (no file)", "", false, rounds);
    Run("English.ini", sample, false, rounds);
    Run("generated", large, true, rounds);
    std::remove(large.c_str());
    rmdir(folder);
    return 0;
}
