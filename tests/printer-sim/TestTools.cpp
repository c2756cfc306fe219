/*
 * Runs external programs for the tests and builds their inputs. RunTool starts a program found on
 * PATH with no shell and feeds its standard input from a file, or from /dev/null. It polls both
 * output pipes into separate strings until each one closes or the deadline passes, and kills the
 * child on timeout. WriteTemporaryFile writes bytes to a per-process path in the temporary
 * directory, which can then be used as RunTool's input file. PseudoRandomBytes returns the same
 * byte sequence for the same size and stream number on every run.
 */
#include "TestTools.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace pdv::sim::testing {

ToolResult RunTool(const std::vector<std::string>& argv, const std::string& inputFile,
                   std::chrono::milliseconds timeout) {
    ToolResult result;
    int out[2], err[2];
    // Both pipes are close-on-exec, so the child keeps only the copies duplicated onto descriptors
    // 1 and 2; a leftover write end in the child would keep the parent from ever seeing end of
    // file.
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty inputFile gives the child /dev/null, so a tool that reads standard input sees end
    // of file at once instead of waiting until the timeout.
    posix_spawn_file_actions_addopen(
        &actions, 0, inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // argv is copied because spawning needs non-const char pointers; raw points into args, which
    // must outlive the spawn call, and raw ends with the null terminator.
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (auto& arg : args) raw.push_back(arg.data());
    raw.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends right after spawning; only then does each read end report
    // end of file once the child exits.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        result.errors = "cannot start " + argv[0];
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool killed = false;
    pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.output, &result.errors};
    // Loops until both streams are closed rather than until the child exits, so output written
    // just before exit is still collected.
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Past the deadline the child is killed and the loop stops at once; whatever was already
        // read stays in the result.
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // A timeout or an interrupted poll reads nothing and loops back to recheck the deadline.
        if (poll(streams, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // A result of zero means end of file; a read error is handled the same way and closes
            // that stream.
            close(streams[i].fd);
            streams[i].fd = -1;  // poll skips it from now on
        }
    }
    for (const pollfd& stream : streams) {
        if (stream.fd >= 0) close(stream.fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A killed run reports -1 even if the child happened to exit in the meantime, and so does
    // death by a signal; a normal exit(3) reports 3.
    result.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Each stream number gives one fixed sequence: the state goes through 13/17/5 xorshift steps, and
// each byte is the top 8 bits of the state after one step; stream 0 starts from state 1.
std::vector<uint8_t> PseudoRandomBytes(std::size_t size, uint32_t stream) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = stream * 2654435761u + 1;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::string WriteTemporaryFile(const std::string& name, const std::string& bytes) {
    // The process id in the name keeps concurrent test processes apart; within one process, the
    // same name overwrites the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string();
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace pdv::sim::testing
