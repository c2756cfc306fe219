/*
 * Runs a private cupsd for tests. The constructor makes a temporary folder, writes cups-files.conf
 * and cupsd.conf into it and spawns the server. It then waits for the socket before pointing
 * CUPS_SERVER at it. Queues are added and removed through lpadmin, which inherits that variable.
 * The destructor asks the server to stop, kills it if it lingers, and deletes the folder.
 */
#include "support/Cupsd.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace pdv::test {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopLimit = std::chrono::seconds(10);
constexpr auto kPollPause = std::chrono::milliseconds(20);

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// Waits for the child to end, at most `limit`; true when it did.
bool Reap(pid_t pid, std::chrono::steady_clock::duration limit) {
    // Polls every 20 ms instead of blocking, so a server that ignores SIGTERM cannot hang the
    // destructor.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(kPollPause);
    }
    return false;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& output) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads from /dev/null. With an output path, standard output is appended to that
    // file and standard error duplicated onto it; otherwise both stay those of the test.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    // posix_spawnp searches PATH for the program; the argument pointers refer into argv, which
    // outlives the call.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs an admin tool (no shell) and returns its exit status, or -1 when it could not be run.
int RunAdminTool(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv, {});
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A tool killed by a signal counts as -1, the same as one that could not be run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Cupsd::Cupsd() {
    char pattern[] = "/tmp/pdv-cupsd.XXXXXX";
    // On failure folder_ stays empty and pid_ stays -1, so Running is false and the destructor
    // removes nothing.
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    socket_ = folder_ + "/cups.sock";
    // The server's helpers run as another user and must reach the spool folders.
    chmod(folder_.c_str(), 0755);
    if (WriteConfiguration()) Start();
}

Cupsd::~Cupsd() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // SIGTERM gives the server up to 10 seconds to exit; only then is it killed and reaped
        // without a limit.
        if (!Reap(pid_, kStopLimit)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool Cupsd::WriteConfiguration() {
    for (const char* sub : {"spool", "tmp", "cache", "state", "log"}) {
        // Any subfolder that cannot be made stops setup before a server is started.
        if (mkdir((folder_ + "/" + sub).c_str(), 0755) != 0) return false;
    }
    const std::string& d = folder_;
    const std::string files = "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                              "/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                              "/state\nAccessLog " + d + "/log/access_log\nErrorLog " + d +
                              "/log/error_log\nPageLog " + d + "/log/page_log\nPrintcap " + d +
                              "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
    // Only the Unix socket listens; nothing is announced or looked for on any network.
    const std::string server = "Listen " + socket_ +
                               "\nBrowsing No\nBrowseLocalProtocols none\nLogLevel info\n"
                               "<Location />\n  Order allow,deny\n  Allow localhost\n"
                               "</Location>\n<Policy default>\n  <Limit All>\n"
                               "    Order deny,allow\n  </Limit>\n</Policy>\n";
    return WriteFile(d + "/cups-files.conf", files) && WriteFile(d + "/cupsd.conf", server);
}

bool Cupsd::Start() {
    // -f keeps cupsd in the foreground, so pid_ is the server itself and can be signalled and
    // reaped directly.
    pid_ = Spawn({"cupsd", "-f", "-c", folder_ + "/cupsd.conf", "-s", folder_ + "/cups-files.conf"},
                 folder_ + "/log/cupsd.out");
    if (pid_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    struct stat st {};
    // The socket file appearing counts as the server being ready. An early exit, or 20 seconds
    // without the socket, means failure.
    while (stat(socket_.c_str(), &st) != 0) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // This waitpid has already reaped the child, so only pid_ needs clearing.
            pid_ = -1;
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    // This thread may have asked for a server before; let it read the variable again.
    cupsSetServer(nullptr);
    return true;
}

bool Cupsd::AddRawQueue(const std::string& name, const std::string& deviceUri,
                        const std::string& location, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"lpadmin", "-p", name, "-E", "-v", deviceUri};
    // The location and each option go in as separate arguments, with no shell to split or quote
    // them.
    if (!location.empty()) argv.insert(argv.end(), {"-L", location});
    for (const auto& option : options) argv.insert(argv.end(), {"-o", option});
    return RunAdminTool(argv) == 0;
}

bool Cupsd::DeleteQueue(const std::string& name) {
    return RunAdminTool({"lpadmin", "-x", name}) == 0;
}

std::string Cupsd::ErrorLog() const {
    std::ifstream in(folder_ + "/log/error_log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace pdv::test
