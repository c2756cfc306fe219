#pragma once

#include <string>
#include <string_view>

namespace pdv {

// Asks the monitor listening on `socketPath` to bring a printer's section up to date: sends the
// printer name and waits for the monitor's answer (its content is not used). True when an answer
// arrived within `timeoutMs` from a listener that IsTrustedMonitorObject accepts (by its peer
// credentials; monitorUser as there); nothing is sent to any other listener.
bool WakeMonitor(const std::string& socketPath, std::string_view printerName,
                 std::string_view monitorUser, int timeoutMs = 10000);

}  // namespace pdv
