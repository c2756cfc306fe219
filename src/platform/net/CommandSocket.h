#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/looper/Message.h"

namespace pdv {

struct CommandSocketOptions {
    // A connection must have sent its line within this time.
    std::chrono::milliseconds lineTime{2000};
    // Called on the listener's thread with a line about a refused, ignored or failed
    // connection, or about why listening could not start; standard error when not given.
    std::function<void(std::string_view)> log;
};

// The command channel of a running program: a local stream socket in the user's runtime folder
// through which another program of the same user (`PDV --print-now`) asks the main window to end
// and print at once, as the window system's registered message does elsewhere.
//
// The protocol is one line per connection: the client sends "print-now" and a line feed (a
// carriage return before it is allowed); when the window has been told, the listener answers
// "ok" and a line feed and closes. Connections of other users are refused; any other line, a
// line longer than kMaxLine bytes, a connection ended without a line or one that sends nothing
// within the line time is closed unanswered. Each of those is logged and never acted on.
//
// The listener runs on a thread of its own, so a slow or silent client never holds up the
// window's thread; the window gets a posted message and nothing else.
class CommandSocket {
  public:
    static constexpr std::string_view kPrintNowLine = "print-now";
    static constexpr std::size_t kMaxLine = 64;
    // What the window's message carries to end its modal loop and print.
    static constexpr WParam kPrintNowWParam = 1;
    static constexpr LParam kPrintNowLParam = 2;

    using Options = CommandSocketOptions;

    CommandSocket() = default;
    ~CommandSocket() { Stop(); }
    CommandSocket(const CommandSocket&) = delete;
    CommandSocket& operator=(const CommandSocket&) = delete;

    // The socket's path for an installation's lock name, in the user's runtime folder; empty when
    // there is no such folder or the path would not fit a socket's address.
    static std::string PathFor(const std::string& lockName);

    // Listens at `path` and posts (message, kPrintNowWParam, kPrintNowLParam) to `target` for
    // each print-now line of this user. The folder must be this user's alone. A socket file left
    // by a program that has ended is replaced; anything else at the path (a link, a file, a
    // socket of another user or one that a program still listens at) is left as it is and
    // listening fails. False, with the reason logged, when it cannot listen.
    bool Start(const std::string& path, Hwnd target, MessageId message, Options options = {});
    // Stops listening, closes every connection and removes the socket file when it is still
    // ours. Call it from the thread that started it.
    void Stop();
    bool IsListening() const { return listenFd_ >= 0; }

    // The client: sends the print-now line to the program listening at `path`.
    enum class SendResult {
        Taken,      // the program has told its window
        NoProgram,  // nobody listens there
        NotOurs,    // the listener belongs to another user: nothing was sent
        NotTaken,   // the listener closed without taking it, or did not answer in time
    };
    static SendResult SendPrintNow(const std::string& path,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5));

  private:
    struct Client;
    void Serve();
    bool Read(Client& client);
    // Whether a new connection may send its line, with `waiting` connections waiting already.
    bool Admit(int fd, std::size_t waiting) const;
    void Act(int fd, std::string_view line);
    bool Bind(const std::string& path);
    void Log(std::string_view line) const;

    std::string path_;
    Hwnd target_ = 0;
    MessageId message_ = 0;
    Options options_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    dev_t device_ = 0;  // the socket file we made, to remove no other
    ino_t inode_ = 0;
    std::thread thread_;
};

}  // namespace pdv
