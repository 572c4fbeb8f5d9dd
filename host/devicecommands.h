// The device commands of zefhost: list the devices a driver module offers,
// and choose the one it opens, by its name in that list or, for a scanner
// on its own network link, by its address. The choice is the device-list
// setting "Config_1", which the module keeps in its settings file for the
// next run.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/modulehost.h"

namespace zefhost {

// The port of the scanner's own network link; an address may name it.
constexpr unsigned kScannerNetworkPort = 1865;

// The device list, one device a line, as a host sees it: after a start of
// the driver when its settings file names a device (a failed start is told
// on `err` and the list is shown all the same), else as the driver offers
// it before any device is opened.
void ListDevices(const std::string& modulePath, std::ostream& out, std::ostream& err);

// A text made only of digits, dots and colons is meant as a network
// address "IP[:port]": its IPv4 address, or HostError when it is none or
// names another port than the scanner's. None for any other text.
std::optional<std::string> ParseScannerAddress(std::string_view text);

// Chooses the device: a network address joins the module's network scanner
// address list first (or moves to its end). Then every entry of the device
// list that is the device (the whole entry, the connection after " on ",
// or for an address its network name) is tried in list order by starting
// the driver on it; the first that starts stays chosen and is printed.
// HostError when no entry is the device or none starts.
void UseDevice(const std::string& modulePath, const std::string& device, std::ostream& out);

// Removes a scanner's network address "IP[:port]" from the module's network
// scanner address list, so that the device list no longer offers it; the
// device in use stays as it is. HostError when the text is no address of
// the scanner's port or the list does not hold it.
void ForgetScannerAddress(const std::string& modulePath, const std::string& address, std::ostream& out);

}  // namespace zefhost
