#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdv {

// The status monitor of a local printer keeps the printer's device ID in a POSIX shared-memory
// object named after the monitor and the queue's device URI, and listens for wake-up requests
// on a Unix-domain socket named after the monitor.

// A monitor name is a short word of letters, digits, '.', '_' and '-' (not starting with '.'),
// so that it can never steer a name or path elsewhere.
bool IsValidMonitorName(std::string_view monitor);

// "/" + monitor + the device URI with every byte outside [A-Za-z0-9._-] written as %XX; empty
// when the monitor name is not valid or the result is too long for a shared-memory name.
std::string MonitorSectionName(std::string_view monitor, std::string_view port);

// Folder of the monitors' wake sockets: $PDV_MONITOR_DIR when set, else /run/pdv-monitor.
std::string MonitorSocketFolder();
// The monitor's wake socket in that folder; empty when the name is not valid or too long.
std::string MonitorWakePath(std::string_view monitor);

// Whether an object owned by uid and with mode may speak for a monitor: its owner is root, the
// spooler's account ("lp") or monitorUser (the account the installation names for the monitor;
// may be empty), and nobody else may write it (mode 0 for a socket peer, which has none).
bool IsTrustedMonitorObject(unsigned uid, unsigned mode, std::string_view monitorUser);

// Reads the whole section read-only (at most the 65535 bytes a device ID can span). False when
// no section of that name exists, it cannot be read, or it is not a regular file that
// IsTrustedMonitorObject accepts: whatever else lies under that name is no monitor section.
bool ReadMonitorSection(const std::string& name, std::string_view monitorUser,
                        std::vector<uint8_t>& bytes);

}  // namespace pdv
