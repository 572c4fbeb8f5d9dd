// A scanner on its own network link used by its address, end to end: zefhost
// use adds the address to the driver's network scanner list and chooses it,
// the device list offers it, the driver opens and scans over it, and
// removing it leaves the list's keys in the settings file as the list is.
// A stored address whose scanner is down fails the driver's start with the
// module's text, without hanging.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/modulehost.h"
#include "host/tagclient.h"
#include "sim/sim.h"
#include "support/temp_root.h"
#include "win32/clock.h"
#include "win32/profile.h"
#include "zefhost_run.h"

namespace {

namespace fs = std::filesystem;
using zeftest::ProgramRun;
using zeftest::RunZefhost;
using Keys = std::map<std::string, std::string>;

constexpr uint16_t kDeviceListTag = 1537;

std::string NetworkDevice(const std::string& address) { return "TOVAK KR-4400 on TOVAK Network - (" + address + ")"; }

// The scanner's port on a free loopback address, held without listening.
struct QuietAddress {
  QuietAddress() {
    for (int host = 2; host <= 250; ++host) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      if (fd < 0) break;
      sockaddr_in where{};
      where.sin_family = AF_INET;
      where.sin_port = htons(kScannerPort);
      const std::string candidate = "127.0.3." + std::to_string(host);
      inet_pton(AF_INET, candidate.c_str(), &where.sin_addr);
      if (bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) {
        socket_ = fd;
        address = candidate;
        return;
      }
      close(fd);
    }
    throw std::runtime_error("no free loopback address to hold");
  }
  ~QuietAddress() { close(socket_); }
  QuietAddress(const QuietAddress&) = delete;
  QuietAddress& operator=(const QuietAddress&) = delete;

  std::string address;

 private:
  static constexpr uint16_t kScannerPort = 1865;
  int socket_ = -1;
};

class NetworkScannerTest : public zeftest::RootTest {
 protected:
  // A KR-4400 at the scanner's port on a loopback address of its own; the
  // address.
  std::string StartScanner(std::unique_ptr<krvsim::Sim>& sim) {
    krvsim::SimSetup setup;
    setup.model = "KR-4400";
    setup.sheets = 3;
    for (int host = 2; host <= 250 && !sim; ++host) {
      setup.listen = "127.0.2." + std::to_string(host);
      try {
        sim = std::make_unique<krvsim::Sim>(setup);
      } catch (const std::runtime_error&) {
        // Taken: the next one.
      }
    }
    if (!sim) throw std::runtime_error("no free loopback address for the scanner");
    return setup.listen;
  }

  // The keys of the network scanner list in the module's section of the
  // user's settings file, with their values.
  Keys ListKeys() const {
    for (const auto& entry : fs::recursive_directory_iterator(root_.Folder())) {
      if (entry.path().filename() != "ridevar.ini") continue;
      char text[8192] = "";
      const DWORD length = GetPrivateProfileSectionA("KRV400", text, sizeof text, entry.path().c_str());
      Keys keys;
      for (const char* line = text; line < text + length && *line; line += strlen(line) + 1) {
        const std::string pair(line);
        const size_t equals = pair.find('=');
        if (pair.rfind("Network", 0) == 0) keys[pair.substr(0, equals)] = pair.substr(equals + 1);
      }
      return keys;
    }
    return {};
  }

  ProgramRun Run(const std::string& args) {
    const ProgramRun run = RunZefhost(args);
    EXPECT_EQ(run.exitCode, 0) << args << ": " << run.output;
    return run;
  }
};

TEST_F(NetworkScannerTest, AnAddressInUseIsListedOpenedAndScannedAndItsRemovalLeavesTheListsKeys) {
  std::unique_ptr<krvsim::Sim> first;
  std::unique_ptr<krvsim::Sim> second;
  const std::string a = StartScanner(first);
  const std::string b = StartScanner(second);

  EXPECT_EQ(Run("use " + a).output, "using " + NetworkDevice(a) + "\n");
  EXPECT_EQ(ListKeys(), (Keys{{"NetworkEntries", "1"}, {"NetworkConfig0", a}}));
  EXPECT_NE(Run("devices").output.find(NetworkDevice(a) + "\n"), std::string::npos);

  const ProgramRun open = Run("open");
  EXPECT_NE(open.output.find("scanner TOVAK KR-4400 on TOVAK Network - (" + a + ")\n"), std::string::npos)
      << open.output;
  const ProgramRun tags = Run("tags --start");
  EXPECT_NE(tags.output.find("ScannerID"), std::string::npos) << tags.output;
  EXPECT_NE(tags.output.find("KR-4400"), std::string::npos) << tags.output;

  const std::string pattern = root_.HostPath("out") + "/page-%04d-%s.tif";
  const ProgramRun scan = Run("scan --device '" + NetworkDevice(a) + "' --source feeder --mode gray --resolution 100 -o '" +
                              pattern + "'");
  EXPECT_NE(scan.output.find("scanned 3 pages, 3 sides"), std::string::npos) << scan.output;
  EXPECT_TRUE(fs::exists(root_.HostPath("out") + "/page-0003-front.tif")) << scan.output;

  // A second address joins the list; one used again moves to its end.
  Run("use " + b);
  EXPECT_EQ(ListKeys(), (Keys{{"NetworkEntries", "2"}, {"NetworkConfig0", a}, {"NetworkConfig1", b}}));
  Run("use " + a);
  EXPECT_EQ(ListKeys(), (Keys{{"NetworkEntries", "2"}, {"NetworkConfig0", b}, {"NetworkConfig1", a}}));

  EXPECT_EQ(Run("use --remove " + a).output, "removed " + a + " from the network scanner list\n");
  EXPECT_EQ(ListKeys(), (Keys{{"NetworkEntries", "1"}, {"NetworkConfig0", b}}));
  EXPECT_EQ(Run("devices").output.find(NetworkDevice(a)), std::string::npos);

  const ProgramRun again = RunZefhost("use --remove " + a);
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.output, "zefhost: " + a + " is not in the network scanner list\n");
  EXPECT_EQ(ListKeys(), (Keys{{"NetworkEntries", "1"}, {"NetworkConfig0", b}}));
}

// In the process, so that the link's 30-second connect budget runs on the
// virtual clock.
TEST_F(NetworkScannerTest, AStoredAddressWhoseScannerIsDownFailsTheStartWithTheModulesText) {
  // The scanner's port on an address of its own, bound but never
  // listening: connecting is refused, and no other test can take it.
  const QuietAddress quiet;
  const std::string& address = quiet.address;
  const zefwin::ScopedVirtualClock clock(1000, true);
  zefhost::ModuleHost host(ZEF_MODULE);
  ASSERT_EQ(host.Open(), 0);
  zefhost::TagClient(host).Set(kDeviceListTag, zefhost::TagValue::Text(NetworkDevice(address)));
  const DWORD before = GetTickCount();
  const long started = host.Send(ZEF_DRV_SDRIVER);
  EXPECT_GE(GetTickCount() - before, 30000u) << "the link gave up before its budget";
  ASSERT_NE(started, 0);
  EXPECT_EQ(SDKStatusCode(started), -4710) << std::hex << started;
  const std::string text = zefhost::StatusText(host, started);
  EXPECT_EQ(text.rfind("Scanner is not responding, check card, power, and cables.", 0), 0u) << text;
  EXPECT_EQ(host.Close(), 0);
}

}  // namespace
