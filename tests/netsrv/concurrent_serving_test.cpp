// Two clients served at once by the networking server in one process, each
// by a driver instance of its own loaded from the same module, against two
// simulated scanners: each client's report request answers what its own
// last transfer gave, whatever the other client did in between.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "device/krv400tokens.h"
#include "framework/sdkridevar.h"
#include "include/sdksocket.h"
#include "netsrv/netserver.h"
#include "support/bus_support.h"
#include "support/temp_root.h"
#include "transport/sdkgeneric.h"
#include "transport/sdksharelist.h"
#include "win32/profile.h"

namespace {

constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network order

// A request block: the operation code, big-endian.
std::vector<uint8_t> Request(uint32_t operation) { return {0, 0, 0, static_cast<uint8_t>(operation)}; }

struct Report {
  int32_t result;
  uint32_t readSize;
};

// A client that speaks the sharing protocol itself, so that the test
// decides how two clients' requests interleave.
class ShareClient {
 public:
  ShareClient(uint32_t port, const char* share) {
    socket_.Connect(kLoopback, port);
    socket_.ClientHandshake(share, "desk");
  }

  void Write(const std::vector<uint8_t>& bytes) { Exec(Request(SDK_GENERIC_WRITE), bytes, SDK_EXEC_DATA_OUT); }
  std::vector<uint8_t> Read(size_t length) {
    return Exec(Request(SDK_GENERIC_READ), std::vector<uint8_t>(length), SDK_EXEC_DATA_IN);
  }
  Report LastReport() {
    CommandResult block;
    block.Assign(Exec(Request(SDK_GENERIC_REPORT_RESULT), std::vector<uint8_t>(block.GetLength()), SDK_EXEC_DATA_IN));
    return {block.GetResult(), block.GetReadSize()};
  }

 private:
  // The request carried out on the serving end; the data it read.
  std::vector<uint8_t> Exec(const std::vector<uint8_t>& command, const std::vector<uint8_t>& data, uint8_t direction) {
    CSocketPacketExec exec(command, data, direction);
    socket_.SendTyped(&exec, SocketPacketType::Exec, SDK_PACKET_PLAIN);
    std::vector<uint8_t> read;
    if (direction == SDK_EXEC_DATA_IN) {
      CSocketPacketData reply;
      socket_.ReceiveTyped(reply);
      read.assign(reply.GetBytes().begin(), reply.GetBytes().end());
    }
    CSocketPacketExecResult result;
    socket_.ReceiveTyped(result);
    EXPECT_EQ(result.GetResult(), SDK_EXEC_DONE);
    return read;
  }

  CSDKWindowsSocket socket_;
};

class ConcurrentServingTest : public zeftest::RootTest {
 protected:
  ConcurrentServingTest() {
    WSADATA data{};
    WSAStartup(0x0202, &data);
    zefwin::ResetScsiBus();
    Share(1, "SCAN1", {0, 2, 0}, first_);
    Share(2, "SCAN2", {0, 3, 0}, second_);
    port_ = server_->Listen(0);
    accepting_ = std::thread([this] { server_->AcceptClients(); });
  }
  ~ConcurrentServingTest() override {
    server_->Stop();
    accepting_.join();
    server_.reset();
    zefwin::ResetScsiBus();
    WSACleanup();
  }

  // The scanner on the bus, shared under the name as the share operation
  // leaves it.
  static void Share(long n, const char* share, zefwin::ScsiAddress address, const zeftest::SimOnBus& scanner) {
    EXPECT_TRUE(zefwin::AttachScsiSocket(address, scanner.socket));
    CreateSettingsDirectory(GetNetworkSetupFolder().c_str());
    CreateSettingsDirectory(GetShareFolder(share).c_str());
    const std::string file = GetShareSettingsPath(share);
    const std::string connection = "SCSI " + std::to_string(address.target) + ":0";
    WritePrivateProfileStringA("Settings", "Driver", "KRV400", file.c_str());
    WritePrivateProfileStringA("Settings", "Model", "TOVAK KR-4400", file.c_str());
    WritePrivateProfileStringA("Settings", "Connection", connection.c_str(), file.c_str());
    WritePrivateProfileStringA("Settings", "Timeout", "60", file.c_str());
    WriteShareEntry(n, share);
  }

  zeftest::SimOnBus first_;
  zeftest::SimOnBus second_;
  std::unique_ptr<zefnetsr::NetServer> server_ = std::make_unique<zefnetsr::NetServer>(ZEF_MODULE_FOLDER);
  uint32_t port_ = 0;
  std::thread accepting_;
};

TEST_F(ConcurrentServingTest, EachClientsReportIsThatOfItsOwnLastTransfer) {
  ShareClient a(port_, "SCAN1");
  ShareClient b(port_, "SCAN2");
  // A opens a session and reads its scanner's answer; then B reads from its
  // own scanner, which has nothing to send, and fails.
  a.Write({KRV_SESSION_FS, 'X'});
  EXPECT_EQ(a.Read(1), std::vector<uint8_t>{KRV_ACK_ACCEPT});
  b.Read(3);
  const Report ofA = a.LastReport();
  EXPECT_EQ(ofA.result, 0);
  EXPECT_EQ(ofA.readSize, 1u);
  const Report ofB = b.LastReport();
  EXPECT_NE(ofB.result, 0);
  // B never read anything.
  EXPECT_EQ(ofB.readSize, 0u);
}

}  // namespace
