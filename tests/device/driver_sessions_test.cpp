// Two driver instances of one process, each driving a simulated scanner of
// its own over the network link, with their commands interleaved: each
// opens the command sessions its own scanner needs, and no other. The
// scanners refuse any command outside a session, so a session one instance
// skipped fails its command, and one it opened twice shows in the count.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/krv400.h"
#include "device/krv400netlist.h"
#include "device/loopback_peer.h"
#include "device/scripted_driver.h"
#include "sim/sim.h"
#include "win32/clock.h"

namespace {

using zeftest::RaisedCode;

// A strict simulated scanner on a free loopback address of its own.
struct StrictScanner {
  StrictScanner() {
    krvsim::SimSetup setup;
    setup.faults = {"strict"};
    address = zeftest::BindFreeLoopbackAddress([&](const std::string& ip) {
      setup.listen = ip;
      try {
        sim = std::make_unique<krvsim::Sim>(setup);
        return true;
      } catch (const std::runtime_error&) {
        return false;
      }
    });
  }

  // The session openings and the commands it received, in order: "open X",
  // "INFO", ...
  std::vector<std::string> Received() const {
    std::vector<std::string> seen;
    for (const krvsim::LogEntry& e : sim->Scanner().Log()) {
      if (e.event == krvsim::Event::kSessionOpen) seen.push_back(e.text);
      if (e.event == krvsim::Event::kCommand) seen.push_back(e.text.substr(0, 4));
    }
    return seen;
  }

  std::string address;
  std::unique_ptr<krvsim::Sim> sim;
};

class DriverSessionsTest : public ::testing::Test {
 protected:
  DriverSessionsTest() {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  ~DriverSessionsTest() override {
    first_.reset();
    second_.reset();
    WSACleanup();
  }

  // The command's error code, 0 when it went through.
  static long Send(KRV400DriverC& driver, std::string_view command) {
    std::string reply;
    return RaisedCode([&] { driver.Command(KRV_SESSION_SCAN, command, reply); });
  }

  zeftest::CapabilityTableKeeper table_;
  zefwin::ScopedVirtualClock clock_{0};
  std::unique_ptr<StrictScanner> first_ = std::make_unique<StrictScanner>();
  std::unique_ptr<StrictScanner> second_ = std::make_unique<StrictScanner>();
  KRV400DriverC a_;
  KRV400DriverC b_;
};

TEST_F(DriverSessionsTest, EachInstanceOpensTheSessionsOfItsOwnScanner) {
  a_.Connect(first_->address.c_str());
  b_.Connect(second_->address.c_str());
  // A's session is open when B's first command goes out, and B's is still
  // open when A ends its own and starts the next.
  const struct {
    KRV400DriverC& driver;
    std::string_view command;
  } steps[] = {
      {a_, KRV_CMD_INFO}, {b_, KRV_CMD_INFO}, {a_, KRV_CMD_FIN},
      {b_, KRV_CMD_CAPA}, {a_, KRV_CMD_CAPA}, {b_, KRV_CMD_FIN},
  };
  for (const auto& step : steps)
    EXPECT_EQ(Send(step.driver, step.command), 0) << (&step.driver == &a_ ? "A " : "B ") << step.command;

  EXPECT_EQ(first_->Received(), (std::vector<std::string>{"open X", "INFO", "FIN ", "open X", "CAPA"}));
  EXPECT_EQ(second_->Received(), (std::vector<std::string>{"open X", "INFO", "CAPA", "FIN "}));
}

TEST_F(DriverSessionsTest, ANewSelectionOpensASessionOfItsOwn) {
  // The session open on the first scanner means nothing to the second.
  a_.Select(KRV400NetworkDeviceName(first_->address).c_str());
  EXPECT_EQ(Send(a_, KRV_CMD_INFO), 0);
  a_.Select(KRV400NetworkDeviceName(second_->address).c_str());
  EXPECT_EQ(Send(a_, KRV_CMD_INFO), 0);
  EXPECT_EQ(second_->Received(), (std::vector<std::string>{"open X", "INFO"}));
}

}  // namespace
