// One scanner on the SCSI bus, shared by the serving program with two
// clients at once, each client served by a driver instance of its own: a
// client holds the scanner on the serving computer for each command session,
// from its first command to its "FIN ", so that the other client's commands
// never come in between. The scanner refuses commands outside a session, so
// an interleaving shows as a failed command.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/scripted_driver.h"
#include "device/serving_instance.h"
#include "support/bus_support.h"
#include "support/temp_root.h"
#include "transport/sharing_loopback.h"

namespace {

using zeftest::RaisedCode;

constexpr zefwin::ScsiAddress kScanner{1, 2, 0};
constexpr const char* kScsiName = "SCSI 1-2";

class SharedScannerClientsTest : public zeftest::BusTest {
 protected:
  SharedScannerClientsTest() {
    scanner_.sim->Scanner().AddFault("strict");
    EXPECT_TRUE(zefwin::AttachScsiSocket(kScanner, scanner_.socket));
    for (KRV400DriverC* driver : {&servers_[0], &servers_[1], &clients_[0], &clients_[1]}) driver->OnNewDriver();
  }

  void Serve(KRV400DriverC& server) { zeftest::ServeOneConversation(server, listener_, kScsiName); }

  void SelectSharedScanner(KRV400DriverC& client) {
    client.Open(0);
    client.Select((std::string(SDK_NETWORK_NAME_PREFIX) + listener_.ConnectionText("scanner")).c_str());
  }

  // The session openings and commands the scanner received, in order.
  std::vector<std::string> Received() const {
    std::vector<std::string> seen;
    for (const krvsim::LogEntry& e : scanner_.sim->Scanner().Log()) {
      if (e.event == krvsim::Event::kSessionOpen) seen.push_back(e.text);
      if (e.event == krvsim::Event::kCommand) seen.push_back(e.text.substr(0, 4));
    }
    return seen;
  }

  static long Send(KRV400DriverC& client, std::string_view command) {
    std::string reply;
    return RaisedCode([&] { client.Command(KRV_SESSION_SCAN, command, reply); });
  }

  // Whatever fails in a test, no serving thread is left waiting.
  struct EndConversations {
    SharedScannerClientsTest& test;
    ~EndConversations() {
      test.listener_.Close();
      for (KRV400DriverC& client : test.clients_) RaisedCode([&] { client.Deselect(); });
    }
  };

  zeftest::TempRoot root_;
  zeftest::CapabilityTableKeeper table_;
  zeftest::WinsockScope winsock_;
  zeftest::SimOnBus scanner_;
  zeftest::LoopbackListener listener_;
  KRV400DriverC servers_[2];
  KRV400DriverC clients_[2];
};

// On the real clock: the serving instances look for their next request
// with short pauses that would hurry a virtual clock past the time a client
// waits for a reply. No case waits for a time-out to pass.
using HeldScannerTest = SharedScannerClientsTest;

TEST_F(HeldScannerTest, AnotherClientWaitsWhileASessionIsOpenAndIsServedOnceItEnds) {
  zeftest::PeerThread first([this] { Serve(servers_[0]); });
  zeftest::PeerThread second([this] { Serve(servers_[1]); });
  const EndConversations end{*this};
  KRV400DriverC& a = clients_[0];
  KRV400DriverC& b = clients_[1];
  SelectSharedScanner(a);
  SelectSharedScanner(b);

  EXPECT_EQ(Send(a, KRV_CMD_INFO), 0);
  long bInfo = -1;
  {
    std::jthread waiting([&] { bInfo = Send(b, KRV_CMD_INFO); });
    // Long enough for B to ask while A's session is open; whatever B did
    // meanwhile, nothing of it may have reached the scanner.
    Sleep(300);
    EXPECT_EQ(Received(), (std::vector<std::string>{"open X", "INFO"})) << "B's command reached A's session";
    EXPECT_EQ(Send(a, KRV_CMD_CAPA), 0);
    EXPECT_EQ(Send(a, KRV_CMD_FIN), 0);
  }
  EXPECT_EQ(bInfo, 0);
  EXPECT_EQ(Send(b, KRV_CMD_FIN), 0);
  EXPECT_EQ(Received(),
            (std::vector<std::string>{"open X", "INFO", "CAPA", "FIN ", "open X", "INFO", "FIN "}));

  for (KRV400DriverC& client : clients_) client.Deselect();
  first.Join();
  second.Join();
  // Every hold was given back, on both ends.
  for (KRV400DriverC* driver : {&servers_[0], &servers_[1], &clients_[0], &clients_[1]})
    EXPECT_EQ(driver->GetLockCount(), 0);
}

TEST_F(HeldScannerTest, AFailedCommandGivesTheScannerUp) {
  scanner_.sim->Scanner().AddFault("reply=INFO,UNKN");
  zeftest::PeerThread first([this] { Serve(servers_[0]); });
  zeftest::PeerThread second([this] { Serve(servers_[1]); });
  const EndConversations end{*this};
  SelectSharedScanner(clients_[0]);
  SelectSharedScanner(clients_[1]);

  EXPECT_EQ(Send(clients_[0], KRV_CMD_INFO), KRV_ERR_UNKNOWN_REQUEST);
  EXPECT_EQ(clients_[0].GetLockCount(), 0);
  EXPECT_EQ(Send(clients_[1], KRV_CMD_FIN), 0);
}

// A client that gives the scanner up in the middle of a session unlocks it
// on the serving computer before its conversation ends.
class GivenUpScannerTest : public HeldScannerTest {
 protected:
  void ExpectTheOtherClientServedAfter(const std::function<void(KRV400DriverC&)>& giveUp) {
    zeftest::PeerThread first([this] { Serve(servers_[0]); });
    zeftest::PeerThread second([this] { Serve(servers_[1]); });
    const EndConversations end{*this};
    SelectSharedScanner(clients_[0]);
    SelectSharedScanner(clients_[1]);
    EXPECT_EQ(Send(clients_[0], KRV_CMD_INFO), 0);
    giveUp(clients_[0]);
    EXPECT_EQ(clients_[0].GetLockCount(), 0);
    EXPECT_EQ(Send(clients_[1], KRV_CMD_INFO), 0);
    EXPECT_EQ(Send(clients_[1], KRV_CMD_FIN), 0);
  }
};

TEST_F(GivenUpScannerTest, ByDeselection) {
  ExpectTheOtherClientServedAfter([](KRV400DriverC& client) { client.Deselect(); });
}

TEST_F(GivenUpScannerTest, ByAnotherSelection) {
  ExpectTheOtherClientServedAfter([](KRV400DriverC& client) { client.Select(SDK_DEVICE_NONE); });
}

// A client waits only until the other's session ends, a few exchanges.
using ClientsStartingAtOnceTest = SharedScannerClientsTest;

TEST_F(ClientsStartingAtOnceTest, BothIdentifyTheScannerAndReadItsCapabilities) {
  zeftest::PeerThread first([this] { Serve(servers_[0]); });
  zeftest::PeerThread second([this] { Serve(servers_[1]); });
  const EndConversations end{*this};
  long codes[2] = {-1, -1};
  bool identified[2] = {false, false};
  {
    std::vector<std::jthread> starts;
    for (int k = 0; k < 2; ++k) {
      starts.emplace_back([this, k, &codes, &identified] {
        codes[k] = RaisedCode([&] {
          SelectSharedScanner(clients_[k]);
          identified[k] = zeftest::Identify(clients_[k], KRV_MODEL_4400);
          zeftest::SetUpCapabilities(clients_[k], KRV_MODEL_4400);
        });
      });
    }
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(codes[k], 0) << "client " << k;
    EXPECT_TRUE(identified[k]) << "client " << k;
    EXPECT_EQ(clients_[k].GetDeviceCapabilities().firmware, "2.10") << "client " << k;
  }
  // Each session ran whole: opened once, its commands, its "FIN ".
  bool open = false;
  long sessions = 0;
  for (const std::string& seen : Received()) {
    if (seen == "open X") {
      EXPECT_FALSE(open) << "a session opened inside another";
      open = true;
      ++sessions;
    } else if (seen == "FIN ") {
      open = false;
    } else {
      EXPECT_TRUE(open) << seen << " outside a session";
    }
  }
  // Identification and capabilities, for each client.
  EXPECT_EQ(sessions, 4);
}

}  // namespace
