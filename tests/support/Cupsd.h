#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pdv::test {

// A private print server for tests: its own configuration folder, spool and Unix socket, no
// network listener and no browsing. Starting it points CUPS_SERVER at its socket, so every
// spooler client of the process (and the admin tools it runs) talks to it alone.
class Cupsd {
  public:
    Cupsd();
    ~Cupsd();  // stops the server and removes its folder
    Cupsd(const Cupsd&) = delete;
    Cupsd& operator=(const Cupsd&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Folder() const { return folder_; }
    const std::string& Socket() const { return socket_; }

    // A raw queue (no driver) sending to `deviceUri`, enabled and accepting; each option is
    // passed to the admin tool as "-o option".
    bool AddRawQueue(const std::string& name, const std::string& deviceUri,
                     const std::string& location = {},
                     const std::vector<std::string>& options = {});
    bool DeleteQueue(const std::string& name);

    // The server's error log, to explain a failure.
    std::string ErrorLog() const;

  private:
    bool WriteConfiguration();
    bool Start();

    std::string folder_;
    std::string socket_;
    pid_t pid_ = -1;
};

}  // namespace pdv::test
