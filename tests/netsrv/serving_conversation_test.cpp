// The networking server's conversations before a driver serves them, and
// its stop: a client asking for a share that is not there, or whose driver
// module is missing, is refused with its code and the server takes the
// next client; a stop ends a client that is still silent and the accepting
// thread returns. A driver's status reaches the client as its code.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "framework/sdkridevar.h"
#include "include/sdksocket.h"
#include "netsrv/netserver.h"
#include "netsrv/servingsession.h"
#include "support/raised_code.h"
#include "support/temp_root.h"
#include "transport/sdksharelist.h"
#include "win32/profile.h"

namespace {

constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network order

TEST(RefusalCode, ADriversStatusBecomesThePlainCode) {
  struct Case {
    long status;
    int32_t code;
  } cases[] = {
      {0, 0},
      {-4646, -4646},
      {static_cast<long>(0xEDDA0009u), -4646},  // code -4646 from module 9
      {static_cast<long>(0xEE6C0000u), -4500},
  };
  for (const Case& c : cases) EXPECT_EQ(zefnetsr::RefusalCode(c.status), c.code) << c.status;
}

class ServerTest : public zeftest::RootTest {
 protected:
  ServerTest() {
    WSADATA data{};
    WSAStartup(0x0202, &data);
    port_ = server_->Listen(0);
    accepting_ = std::thread([this] { server_->AcceptClients(); });
  }
  ~ServerTest() override {
    server_->Stop();
    if (accepting_.joinable()) accepting_.join();
    server_.reset();
    WSACleanup();
  }

  // A client's whole handshake for the share: the code it was refused with.
  long AskFor(const char* share) {
    CSDKWindowsSocket client;
    client.Connect(kLoopback, port_);
    return zeftest::RaisedCode([&] { client.ClientHandshake(share, "user"); });
  }

  void ShareWithDriver(const char* share, const char* driver) {
    CreateSettingsDirectory(GetNetworkSetupFolder().c_str());
    CreateSettingsDirectory(GetShareFolder(share).c_str());
    const std::string file = GetShareSettingsPath(share);
    WritePrivateProfileStringA("Settings", "Driver", driver, file.c_str());
    WritePrivateProfileStringA("Settings", "Connection", "SCSI 2:0", file.c_str());
    WriteShareEntry(1, share);
  }

  // No module lies in an empty folder.
  std::unique_ptr<zefnetsr::NetServer> server_ = std::make_unique<zefnetsr::NetServer>(root_.Folder());
  uint32_t port_ = 0;
  std::thread accepting_;
};

TEST_F(ServerTest, AShareThatIsNotThereIsRefusedAndTheNextClientIsServed) {
  EXPECT_EQ(AskFor("NOSUCH"), zefnetsr::kNoSuchShare);
  EXPECT_EQ(AskFor("NOSUCH"), zefnetsr::kNoSuchShare);
}

TEST_F(ServerTest, AShareWhoseDriverModuleIsMissingIsRefused) {
  ShareWithDriver("SCAN", "NODRIVER");
  EXPECT_EQ(AskFor("scan"), zefnetsr::kNoDriverModule);
}

TEST_F(ServerTest, AStopEndsAClientThatFellSilentAndTheAcceptingThread) {
  CSDKWindowsSocket client;
  client.Connect(kLoopback, port_);
  // Greeted back: its conversation runs and waits for the next packet.
  client.SendString(SDK_SHARING_CLIENT_HELLO);
  CSocketPacketData greeting;
  client.ReceivePacket(greeting);
  EXPECT_EQ(greeting.Item(0).GetText(), std::string(SDK_SHARING_SERVER_HELLO));
  server_->Stop();
  accepting_.join();
  uint8_t byte = 0;
  EXPECT_EQ(zeftest::RaisedCode([&] { client.ReceiveBytes({&byte, 1}, 0); }), SDK_ERR_NET_CLOSED);
}

}  // namespace
