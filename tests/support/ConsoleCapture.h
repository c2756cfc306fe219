#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/ui/Backend.h"
#include "platform/ui/console/ConsoleBackend.h"

namespace pdv::test {

// The console backend for one test, with nobody at the keyboard, writing into files of its own.
// The backend before it comes back when the capture ends (or at Restore).
class ConsoleCapture {
  public:
    ConsoleCapture() : out_(std::tmpfile()), errors_(std::tmpfile()) {
        ConsoleOptions options;
        options.out = out_;
        options.errors = errors_;
        previous_ = InstallBackend(std::make_unique<ConsoleBackend>(options));
    }
    ~ConsoleCapture() {
        Restore();
        std::fclose(out_);
        std::fclose(errors_);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Puts the previous backend back; what was written stays readable.
    void Restore() {
        if (previous_) InstallBackend(std::move(previous_));
    }
    // What the console wrote to standard output, and to standard error.
    std::string Output() const { return ReadAll(out_); }
    std::string Errors() const { return ReadAll(errors_); }

  private:
    static std::string ReadAll(std::FILE* file) {
        std::fflush(file);
        std::string text;
        char buffer[512];
        ssize_t got;
        while ((got = pread(fileno(file), buffer, sizeof buffer, static_cast<off_t>(text.size()))) >
               0)
            text.append(buffer, static_cast<size_t>(got));
        return text;
    }

    std::FILE* out_;
    std::FILE* errors_;
    std::unique_ptr<Backend> previous_;
};

}  // namespace pdv::test
