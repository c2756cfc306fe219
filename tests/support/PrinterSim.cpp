/*
 * Runs the printer-sim tool as a child process and reads back what it received. The constructor
 * makes a private folder, and Launch writes the configuration there, spawns the tool with its
 * output going to a log file, and polls the control socket until PING answers OK. Command opens
 * one Unix-socket connection per request line; Set, Stats and JobNumbers are built on it. Each job
 * is read from a JSON record plus a .bin file of raw bytes in the output folder, so Job works even
 * after Stop. After Stop sets pid_ to -1, JobNumbers reads the folder instead of asking the
 * socket.
 */
#include "support/PrinterSim.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/MiniJson.h"

// Passed to posix_spawn so the simulator inherits this process's current environment.
extern char** environ;

namespace pdv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kPollStep = std::chrono::milliseconds(10);
// Stop waits this long twice, after SIGTERM and again after SIGKILL.
constexpr auto kStopGrace = std::chrono::seconds(10);

// A file that cannot be opened reads as an empty string, which ParseJson then rejects.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Absent members come back through the null value, so a missing span reads as offset 0, length 0
// and no hash.
SimSpan ToSpan(const JsonValue& v) {
    return {static_cast<std::size_t>(v["offset"].number),
            static_cast<std::size_t>(v["length"].number), v["sha256"].text};
}

// Where job number n lies in the output folder, without the extension.
std::string JobBase(const std::string& folder, int number) {
    // Job 7 gives "/job-000007"; numbers wider than six digits simply use more digits.
    char base[32];
    std::snprintf(base, sizeof base, "/job-%06d", number);
    return folder + base;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& data, const SimSpan& span) {
    // The bounds are compared without adding offset and length, so huge values cannot wrap; for
    // example with 10 bytes, offset 8 and length 5 fail because 5 > 2, giving an empty slice.
    if (span.offset > data.size() || span.length > data.size() - span.offset) return {};
    return {data.begin() + static_cast<std::ptrdiff_t>(span.offset),
            data.begin() + static_cast<std::ptrdiff_t>(span.offset + span.length)};
}

// Waits for the child within a deadline; its exit status, or nullopt if still running.
std::optional<int> Reap(pid_t pid, Clock::duration within) {
    // With a zero duration this checks once and returns at once. A failing waitpid, such as for a
    // child already reaped, and an exit by signal both report -1.
    const auto deadline = Clock::now() + within;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPollStep);
    }
}

}  // namespace

std::vector<uint8_t> SimJob::Payload() const {
    return Slice(data, payload);
}

std::vector<uint8_t> SimJob::Pass(std::size_t index) const {
    return index < passes.size() ? Slice(data, passes[index]) : std::vector<uint8_t>{};
}

std::string PrinterSim::BinaryPath() {
    return std::string(PDV_BINARY_DIR) + "/tools/printer-sim/printer-sim";
}

PrinterSim::PrinterSim(std::vector<SimPrinterSetup> printers)
    : PrinterSim(std::move(printers), Options{}) {}

// An empty TMPDIR counts as unset. If the folder cannot be made, folder_ stays empty and pid_
// stays -1, so Stop and the destructor have nothing to do.
PrinterSim::PrinterSim(std::vector<SimPrinterSetup> printers, Options options) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pdv-sim-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot create a temporary folder";
        return;
    }
    folder_ = pattern;
    output_ = folder_ + "/jobs";
    control_ = folder_ + "/control";
    Launch(printers, options);
}

void PrinterSim::Launch(const std::vector<SimPrinterSetup>& printers, const Options& options) {
    // Written as a configuration file so values with blanks or commas need no quoting.
    std::ofstream config(folder_ + "/sim.ini");
    config << "[sim]\noutput = " << output_ << "\ncontrol = " << control_
           << "\nsnmp-port = " << options.snmpPort << "\nprint-port = " << options.printPort
           << "\nparent = " << getpid() << "\n";
    if (!options.broadcastInterface.empty())
        config << "broadcast = " << options.broadcastInterface << "\n";
    for (const auto& printer : printers) {
        config << "\n[printer " << printer.name << "]\naddress = " << printer.address << "\n";
        for (const auto& [key, value] : printer.settings) config << key << " = " << value << "\n";
    }
    config.close();

    std::vector<std::string> args;
    // Inside a namespace the program is "ip", found on PATH by posix_spawnp; otherwise BinaryPath
    // is absolute and posix_spawn is used.
    if (!options.networkNamespace.empty()) args = {"ip", "netns", "exec", options.networkNamespace};
    args.push_back(BinaryPath());
    args.push_back("--config");
    args.push_back(folder_ + "/sim.ini");
    std::vector<char*> argv;
    // argv points into args, which must stay alive until the spawn has been made.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = folder_ + "/log";
    // Standard output goes to the log, and standard error is then duplicated onto it, so ReadLog
    // shows both.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = options.networkNamespace.empty()
                            ? posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ)
                            : posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        error_ = "cannot start " + args[0] + ": " + std::strerror(spawned);
        return;
    }

    const auto deadline = Clock::now() + options.startTimeout;
    while (Clock::now() < deadline) {
        // PING is retried every poll step. A connection refused before the socket exists gives an
        // empty reply, so the loop keeps waiting.
        if (Command("PING") == "OK") {
            ready_ = true;
            return;
        }
        // An exit during start-up is reported at once with the log, instead of waiting out the
        // whole timeout.
        if (auto status = Reap(pid_, Clock::duration::zero())) {
            pid_ = -1;
            error_ = "printer-sim ended with status " + std::to_string(*status) + ": " + ReadLog();
            return;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    // On timeout pid_ is left set, so the destructor's Stop still ends the process.
    error_ = "printer-sim did not become ready: " + ReadLog();
}

PrinterSim::~PrinterSim() {
    Stop();
    // Setting PDV_KEEP_SIM keeps the folder, with its jobs and log, for inspection.
    if (!folder_.empty() && !std::getenv("PDV_KEEP_SIM")) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

int PrinterSim::Stop() {
    // Calling it again after a stop, or after a failed start, returns -1 and sends no signal.
    if (pid_ < 0) return -1;
    kill(pid_, SIGTERM);
    auto status = Reap(pid_, kStopGrace);
    if (!status) {
        kill(pid_, SIGKILL);
        Reap(pid_, kStopGrace);
        status = -1;
    }
    pid_ = -1;
    ready_ = false;
    return *status;
}

std::string PrinterSim::ReadLog() const {
    return ReadWholeFile(folder_ + "/log");
}

// Reads until the first line feed or until the peer closes; text after that line is dropped. A
// reply never ended by a line feed counts as empty.
std::string PrinterSim::Command(const std::string& line) const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::strncpy(sa.sun_path, control_.c_str(), sizeof sa.sun_path - 1);
    // A simulator that stops answering fails the command after this, not the whole run.
    const timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::string reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
        const std::string request = line + "\n";
        // MSG_NOSIGNAL makes a simulator that has gone away fail the send instead of raising
        // SIGPIPE in the test.
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n;
            while (reply.find('\n') == std::string::npos &&
                   (n = recv(fd, buffer, sizeof buffer, 0)) > 0)
                reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const auto lf = reply.find('\n');
    return lf == std::string::npos ? std::string() : reply.substr(0, lf);
}

bool PrinterSim::Set(const std::string& printer, const std::string& key,
                     const std::string& value) const {
    return Command("SET " + printer + " " + key + " " + value) == "OK";
}

// A reply such as "OK open=2 jobs=1" becomes {open: 2, jobs: 1}; words without '=' are skipped,
// and an error or an empty reply gives an empty map.
std::map<std::string, uint64_t> PrinterSim::Stats(const std::string& printer) const {
    std::map<std::string, uint64_t> stats;
    std::istringstream reply(Command("STATS " + printer));
    std::string word;
    if (!(reply >> word) || word != "OK") return stats;
    while (reply >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos)
            stats[word.substr(0, eq)] = std::strtoull(word.c_str() + eq + 1, nullptr, 10);
    }
    return stats;
}

std::vector<int> PrinterSim::JobNumbers(const std::string& printer) const {
    std::vector<int> numbers;
    if (pid_ < 0) {
        // Stopped: the folder is the only witness left.
        for (int n = 1; fs::exists(JobBase(output_, n) + ".json"); ++n)
            if (auto job = Job(n); job && (printer.empty() || job->printer == printer))
                numbers.push_back(n);
        return numbers;
    }
    // Replies as "OK count n1 n2 ..."; the count is read only to pass it, and the list is taken
    // from the numbers that follow.
    std::istringstream reply(Command("JOBS " + printer));
    std::string ok;
    std::size_t count = 0;
    if (!(reply >> ok >> count) || ok != "OK") return numbers;
    int n;
    while (reply >> n) numbers.push_back(n);
    return numbers;
}

bool PrinterSim::WaitForJobs(std::size_t count, const std::string& printer,
                             std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    // The check runs at least once, so even a zero timeout looks at the current state.
    do {
        if (JobNumbers(printer).size() >= count) return true;
        std::this_thread::sleep_for(kPollStep);
    } while (Clock::now() < deadline);
    return false;
}

bool PrinterSim::WaitForOpenConnections(const std::string& printer, uint64_t count,
                                        std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    do {
        // Indexing the returned map yields 0 when the counter is absent, including when the
        // simulator does not answer.
        if (Stats(printer)["open"] == count) return true;
        std::this_thread::sleep_for(kPollStep);
    } while (Clock::now() < deadline);
    return false;
}

std::optional<SimJob> PrinterSim::Job(int number) const {
    // The record must parse as an object. A missing .bin file still gives a job, only with empty
    // data, so Payload and Pass return empty.
    auto record = ParseJson(ReadWholeFile(JobBase(output_, number) + ".json"));
    if (!record || record->kind != JsonValue::Kind::kObject) return std::nullopt;
    const JsonValue& r = *record;
    SimJob job;
    job.number = static_cast<int>(r["job"].number);
    job.printer = r["printer"].text;
    job.address = r["address"].text;
    job.peer = r["peer"].text;
    job.uelAtStart = r["uel_at_start"].boolean;
    for (const auto& line : r["pjl"].items) job.pjl.push_back(line.text);
    job.language = r["language"].text;
    job.payload = ToSpan(r["payload"]);
    job.copies = static_cast<std::size_t>(r["copies"].number);
    for (const auto& pass : r["passes"].items) job.passes.push_back(ToSpan(pass));
    job.closingUel = r["closing_uel"].boolean;
    job.replyBytes = static_cast<std::size_t>(r["reply_bytes"].number);
    job.end = r["end"].text;
    const std::string bytes = ReadWholeFile(JobBase(output_, number) + ".bin");
    job.data.assign(bytes.begin(), bytes.end());
    return job;
}

std::vector<SimJob> PrinterSim::Jobs(const std::string& printer) const {
    std::vector<SimJob> jobs;
    // Numbers whose record cannot be read are left out, so the result may be shorter than
    // JobNumbers.
    for (int n : JobNumbers(printer))
        if (auto job = Job(n)) jobs.push_back(std::move(*job));
    return jobs;
}

}  // namespace pdv::test
