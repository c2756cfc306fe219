// bench_transport_send ADDRESS MODEL FILE PAUSE_MS
// Opens a link to the network printer at ADDRESS (model check, capabilities, connection), sends
// FILE in pieces of 8192 bytes the way the send engine does (a refused piece is offered again
// whole after the next writable message), ends the job and prints what it did.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "delivery/CNetworkLink.h"
#include "delivery/SendMessages.h"
#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"
#include "platform/net/Ipv4Address.h"

namespace {

class Engine : public pdv::Receiver {
  public:
    Engine() : handle_(*this) {}
    pdv::Hwnd Window() const { return handle_.get(); }
    // Runs the loop until the next writable message.
    void AwaitWritable() {
        const int seen = writables_;
        looper_.RunUntil([&] { return writables_ > seen; });
    }
    void HandleMessage(pdv::Message& message) override {
        if (message.msg == pdv::WM_SEND_WRITABLE) ++writables_;
    }

  private:
    pdv::Looper looper_;
    pdv::WindowHandle handle_;
    int writables_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s ADDRESS MODEL FILE PAUSE_MS\n", argv[0]);
        return 2;
    }
    const auto address = pdv::ParseIPv4(argv[1]);
    std::ifstream file(argv[3], std::ios::binary);
    if (!address || !file) {
        std::fprintf(stderr, "bad address or file\n");
        return 2;
    }
    pdv::SendTarget target{};
    target.ModelName = argv[2];
    for (int i = 0; i < 4; ++i) target.IpAddress[i] = static_cast<uint8_t>(*address >> (8 * i));
    target.Port = argv[1];

    Engine engine;
    pdv::PrintSocketTiming timing;
    timing.sendPause = std::chrono::milliseconds(std::atoi(argv[4]));
    pdv::CNetworkLink link(target, engine.Window(), timing);
    if (!link.Open()) {
        std::fprintf(stderr, "the printer cannot be opened: %s\n", link.LastErrorText().c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    link.BeginFile(0, argv[3]);
    engine.AwaitWritable();
    std::vector<char> piece(8192);
    uint64_t pieces = 0, bytes = 0, waits = 0;
    while (file.read(piece.data(), static_cast<std::streamsize>(piece.size())) || file.gcount()) {
        const auto n = static_cast<std::size_t>(file.gcount());
        while (!link.Write(piece.data(), n)) {
            if (link.HardError()) {
                std::fprintf(stderr, "send failed: %s\n", link.LastErrorText().c_str());
                return 1;
            }
            ++waits;
            engine.AwaitWritable();
        }
        ++pieces;
        bytes += n;
    }
    link.Disconnect();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("bytes=%llu pieces=%llu would_block=%llu seconds=%.3f\n",
                static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(pieces),
                static_cast<unsigned long long>(waits), seconds);
    return 0;
}
