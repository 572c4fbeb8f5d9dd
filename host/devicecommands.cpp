// zefhost devices and zefhost use.
#include "host/devicecommands.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "device/krv400netlist.h"
#include "host/deviceconfig.h"
#include "host/tagclient.h"

namespace zefhost {

namespace {

// Works a driver module for the device commands: printing its device list, picking a device by
// starting the driver on it, and taking a scanner's address off the module's address list. An open
// instance lives in an OpenDriver inside its own block, so leaving the block closes it, on a throw
// as well. The device list is read through TagClient and matched against the user's text, which
// ParseScannerAddress first sorts into address or name. A failed start is reported and passed over
// in ListDevices, whereas UseDevice goes on to the next candidate.
constexpr uint16_t kDeviceListTag = 1537;
constexpr std::string_view kDeviceJoin = " on ";

// The sizes are compared first, so strncasecmp is bounded by a length both views have; a
// string_view need not end in a zero byte.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The connection of a device-list entry: what follows its first " on ".
std::string_view ConnectionOf(std::string_view entry) {
  // The search begins at index 1, so an entry that opens with " on " is not split there. "A on B
  // on C" gives "B on C", and an entry without the join gives an empty view.
  const size_t join = entry.find(kDeviceJoin, 1);
  return join == std::string_view::npos ? std::string_view() : entry.substr(join + kDeviceJoin.size());
}

// An open driver instance, closed when it goes; a failed open is HostError.
class OpenDriver {
 public:
  // A throw from this constructor skips ~OpenDriver, but host_ is already built, so ~ModuleHost
  // closes an instance that did open and frees the module.
  explicit OpenDriver(const std::string& modulePath) : host_(modulePath) {
    const long opened = host_.Open();
    if (!host_.IsOpen()) throw HostError("the driver did not open (error " + std::to_string(opened) + ")");
    if (opened != 0) throw HostError("the driver did not open: " + StatusText(host_, opened));
  }
  ~OpenDriver() { host_.Close(); }
  OpenDriver(const OpenDriver&) = delete;
  OpenDriver& operator=(const OpenDriver&) = delete;

  ModuleHost& Host() { return host_; }
  // 0, or the start's status.
  long Start() { return host_.Send(ZEF_DRV_SDRIVER); }
  std::vector<std::string> Devices() {
    TagClient tags(host_);
    // A host's first read turns the setting from free text to the list.
    tags.Get(kDeviceListTag);
    std::vector<std::string> devices;
    for (const TagValue& item : tags.Choice(kDeviceListTag, ValueType::Text).items) devices.push_back(item.text);
    return devices;
  }

 private:
  ModuleHost host_;
};

// The entries of the list that are the device.
std::vector<std::string> Candidates(const std::vector<std::string>& devices, const std::string& device,
                                    const std::optional<std::string>& address) {
  const std::string networkName = address ? KRV400NetworkDeviceName(*address) : std::string();
  std::vector<std::string> candidates;
  for (const std::string& entry : devices) {
    const std::string_view connection = ConnectionOf(entry);
    // An address is compared with the connection part alone. The empty check keeps an empty device
    // text from matching entries that have no connection.
    const bool matches = address ? EqualsNoCase(connection, networkName)
                                 : EqualsNoCase(entry, device) || (!connection.empty() && EqualsNoCase(connection, device));
    if (matches) candidates.push_back(entry);
  }
  return candidates;
}

void AddToAddressList(const std::string& moduleName, const std::string& address) {
  NetAddressListC list(moduleName);
  list.Load();
  list.Add(address);
  list.Save();
}

}  // namespace

void ListDevices(const std::string& modulePath, std::ostream& out, std::ostream& err) {
  std::vector<std::string> devices;
  {
    OpenDriver driver(modulePath);
    if (!ConfiguredDevice(driver.Host().ModuleName()).empty()) {
      const long started = driver.Start();
      if (started != 0) err << "zefhost: the driver did not start: " << StatusText(driver.Host(), started) << '\n';
    }
    devices = driver.Devices();
  }
  // Printed once the driver is closed: nothing the driver starts while it
  // closes can take a copy of what is still unwritten.
  for (const std::string& device : devices) out << device << '\n';
}

std::optional<std::string> ParseScannerAddress(std::string_view text) {
  // "1.2.3" passes this test and is then refused with HostError; it does not fall back to being a
  // device name.
  if (text.empty() || text.find_first_not_of("0123456789.:") != std::string_view::npos) return std::nullopt;
  const size_t colon = text.find(':');
  const std::string_view ip = text.substr(0, colon);
  if (!KRV400IsIPv4Address(ip)) throw HostError(std::string(text) + " is not an IPv4 address");
  if (colon != std::string_view::npos && text.substr(colon + 1) != std::to_string(kScannerNetworkPort))
    throw HostError("the scanner's network link is on port " + std::to_string(kScannerNetworkPort) + ", not " +
                    std::string(text.substr(colon + 1)));
  return std::string(ip);
}

void UseDevice(const std::string& modulePath, const std::string& device, std::ostream& out) {
  const std::optional<std::string> address = ParseScannerAddress(device);
  std::vector<std::string> candidates;
  {
    OpenDriver driver(modulePath);
    // The address is saved before Devices reads the list, which is then searched for its network
    // name.
    if (address) AddToAddressList(driver.Host().ModuleName(), *address);
    candidates = Candidates(driver.Devices(), device, address);
  }
  if (candidates.empty()) throw HostError("no device in the device list is " + device + " (zefhost devices lists them)");
  std::string failure;
  for (const std::string& candidate : candidates) {
    // Each try starts a fresh instance, as the next run will.
    OpenDriver driver(modulePath);
    TagClient(driver.Host()).Set(kDeviceListTag, TagValue::Text(candidate));
    const long started = driver.Start();
    if (started == 0) {
      out << "using " << candidate << '\n';
      // Flushed before the return, because the return closes the driver while the output could
      // still be unwritten.
      out.flush();
      return;
    }
    // Each failing candidate overwrites this, so the error thrown after the loop tells of the last
    // one.
    failure = candidate + " did not start: " + StatusText(driver.Host(), started);
  }
  throw HostError(failure);
}

void ForgetScannerAddress(const std::string& modulePath, const std::string& text, std::ostream& out) {
  const std::optional<std::string> address = ParseScannerAddress(text);
  if (!address) throw HostError(text + " is not a network address");
  std::string moduleName;
  {
    OpenDriver driver(modulePath);
    moduleName = driver.Host().ModuleName();
  }
  NetAddressListC list(moduleName);
  list.Load();
  const size_t before = list.GetCount();
  list.Delete(*address);
  // Whether Delete found the address is read from the count; an unchanged count throws ahead of
  // Save, so nothing is written.
  if (list.GetCount() == before) throw HostError(*address + " is not in the network scanner list");
  list.Save();
  out << "removed " << *address << " from the network scanner list\n";
  out.flush();
}

}  // namespace zefhost
