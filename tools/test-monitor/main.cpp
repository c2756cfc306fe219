// pdv-test-monitor: plays a local printer's status monitor for demos and manual tests.
//   pdv-test-monitor --monitor NAME --port URI --printer QUEUE [--mfg TEXT] [--mdl TEXT]
//                    [--cmd TEXT] [--option N] [--hardware N] [--status-code N]
//                    [--device-state N] [--printer-state N] [--on-wake]
// Publishes the section at once (or, with --on-wake, only when woken for QUEUE) and serves the
// wake socket in $PDV_MONITOR_DIR until interrupted.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "test-monitor/TestMonitor.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: pdv-test-monitor --monitor NAME --port URI --printer QUEUE [--mfg T] "
                 "[--mdl T] [--cmd T] [--option N] [--hardware N] [--status-code N] "
                 "[--device-state N] [--printer-state N] [--on-wake]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string monitor, port, printer;
    bool onWake = false;
    pdv::MonitorReport report{"Acme", "RV230", "PJL,PCL,POSTSCRIPT"};
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--on-wake") {
            onWake = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        const auto number = [&] { return std::strtoul(value, nullptr, 0); };
        if (key == "--monitor")
            monitor = value;
        else if (key == "--port")
            port = value;
        else if (key == "--printer")
            printer = value;
        else if (key == "--mfg")
            report.Manufacturer = value;
        else if (key == "--mdl")
            report.Model = value;
        else if (key == "--cmd")
            report.Command = value;
        else if (key == "--option")
            report.OptionByte = static_cast<uint8_t>(number());
        else if (key == "--hardware")
            report.HardwareByte = static_cast<uint8_t>(number());
        else if (key == "--status-code")
            report.StatusCode = static_cast<uint16_t>(number());
        else if (key == "--device-state")
            report.DeviceState = static_cast<uint8_t>(number());
        else if (key == "--printer-state")
            report.PrinterState = static_cast<uint8_t>(number());
        else
            return Usage();
    }
    if (monitor.empty() || port.empty() || printer.empty()) return Usage();

    // Blocked before the server thread starts, so only the wait below takes these signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    pdv::TestMonitor server(monitor);
    if (!server.Serving()) {
        std::fprintf(stderr, "pdv-test-monitor: cannot serve the wake socket of %s\n",
                     monitor.c_str());
        return 1;
    }
    const auto section = pdv::BuildSection(report);
    if (onWake) {
        server.StageForWake(printer, port, section);
    } else if (!server.Publish(port, section)) {
        std::fprintf(stderr, "pdv-test-monitor: cannot publish the section\n");
        return 1;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
