// A scanner on the SCSI bus of one driver instance, shared over loopback
// with another: the client's commands cross the sharing protocol as read
// and write requests, the serving instance carries them out on its SCSI
// device, and the scanner gets the client's bytes as they were sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/scripted_driver.h"
#include "device/serving_instance.h"
#include "support/bus_support.h"
#include "support/temp_root.h"
#include "transport/sharing_loopback.h"

namespace {

constexpr zefwin::ScsiAddress kScanner{1, 2, 0};
constexpr const char* kScsiName = "SCSI 1-2";

// The command headers the scanner received over its SCSI target.
std::vector<std::string> ScsiCommands(krvsim::Sim& sim) {
  std::vector<std::string> commands;
  for (const krvsim::LogEntry& entry : sim.Scanner().Log())
    if (entry.channel == krvsim::Channel::kScsi && entry.event == krvsim::Event::kCommand)
      commands.push_back(zeftest::AsText(entry.bytes));
  return commands;
}

class SharedScannerTest : public zeftest::BusTest {
 protected:
  // Both instances made as a driver opening makes them: the network
  // settings are there to read.
  SharedScannerTest() {
    EXPECT_TRUE(zefwin::AttachScsiSocket(kScanner, scanner_.socket));
    server_.OnNewDriver();
    client_.OnNewDriver();
  }

  void Serve() { zeftest::ServeOneConversation(server_, listener_, kScsiName); }

  // Whatever fails in a test, the serving thread is not left waiting.
  struct EndConversation {
    SharedScannerTest& test;
    ~EndConversation() {
      test.listener_.Close();
      zeftest::RaisedCode([this] { test.client_.Deselect(); });
    }
  };

  zeftest::TempRoot root_;
  zeftest::CapabilityTableKeeper table_;
  // The client's retries pause without holding the test up.
  zefwin::ScopedVirtualClock clock_{0};
  zeftest::WinsockScope winsock_;
  zeftest::SimOnBus scanner_;
  zeftest::LoopbackListener listener_;
  KRV400DriverC server_;
  KRV400DriverC client_;
};

TEST_F(SharedScannerTest, TheClientsInfoCommandReachesTheServedScannerAsSent) {
  zeftest::PeerThread serving([this] { Serve(); });
  const EndConversation end{*this};
  client_.Open(0);
  // A SCSI selection before does not keep the client's commands on SCSI.
  client_.Select(kScsiName);
  EXPECT_TRUE(client_.IsScsiMode());
  client_.Select((std::string(SDK_NETWORK_NAME_PREFIX) + listener_.ConnectionText("scanner")).c_str());
  EXPECT_TRUE(client_.IsNetworkMode());
  EXPECT_FALSE(client_.IsScsiMode());
  // The command session starts closed, as the driver opening leaves it.
  client_.SendFinish();
  const size_t before = ScsiCommands(*scanner_.sim).size();

  EXPECT_TRUE(zeftest::Identify(client_, KRV_MODEL_4400));
  EXPECT_EQ(client_.GetScannerModelName(), "KR-4400         ");
  const std::vector<std::string> commands = ScsiCommands(*scanner_.sim);
  EXPECT_EQ(std::vector<std::string>(commands.begin() + static_cast<long>(std::min(before, commands.size())),
                                     commands.end()),
            (std::vector<std::string>{"INFOx0000000", "FIN x0000000"}));

  client_.Deselect();
  EXPECT_FALSE(client_.IsNetworkMode());
  EXPECT_EQ(serving.Join(), 0);
  // Each request's result waits there for the client's status request.
  EXPECT_TRUE(server_.IsStatusKept());
  EXPECT_EQ(server_.GetLockCount(), 0);
}

}  // namespace
