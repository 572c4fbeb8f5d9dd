// Arbitrary bytes as what the other end of a sharing conversation sends,
// received in pieces whose size the first byte sets: the serving handshake
// and the Connection, the client handshake, the serving loop, and a run of
// every packet kind with its accessors. Nothing reads past what arrived,
// every refusal is one of the protocol's codes, and an item never holds more
// than the largest one.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/sdknetdev.h"
#include "tests/transport/memory_socket.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// A serving driver whose local device takes every command and whose
// conversation is the input.
class FuzzServingDevice : public SDKDriverBaseC, public SDKNetworkDevC {
 public:
  explicit FuzzServingDevice(zeftest::MemorySocket& socket) : socket_(socket) {}
  bool AcceptsStiDevice(const SDKStiDeviceRecord*) override { return false; }
  void ExecSti(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data, uint32_t) override {
    Require(cdbLength <= cdb.size());
    if (!data.empty()) data[0] ^= 1;
  }
  CSDKSocketBase& GetSocket() override { return socket_; }

 private:
  zeftest::MemorySocket& socket_;
};

void CheckItems(const CSocketPacketBase& packet) {
  for (size_t i = 0; i < packet.GetItemCount(); ++i) Require(packet.Item(i).GetSize() <= SDK_PACKET_MAX_ITEM);
}

void ReceiveEveryKind(zeftest::MemorySocket& socket) {
  for (;;) {
    CSocketPacketHeader header;
    socket.ReceivePacket(header);
    CheckItems(header);
    if (!header.HoldsNumbers()) return;
    const uint32_t mode = header.GetFlags();
    CSocketPacketExec exec;
    socket.ReceivePacket(exec, mode);
    CheckItems(exec);
    if (exec.IsWellFormed()) {
      Require(exec.GetCommand().size() <= SDK_PACKET_MAX_ITEM);
      Require(exec.GetData().size() == 0 || exec.GetData().size() == exec.GetDataLength());
      exec.GetDirection();
    }
    CSocketPacketConnection connection;
    socket.ReceivePacket(connection, mode);
    Require(connection.GetShareName().size() <= connection.Item(0).GetSize());
    CSocketPacketResponse response;
    socket.ReceivePacket(response, mode);
    if (response.HoldsNumbers()) response.GetResult();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t piece = 1 + data[1] % 16;
  zeftest::MemorySocket socket(std::vector<uint8_t>(data + 2, data + size), piece);
  try {
    switch (data[0] % 4) {
      case 0: {
        socket.ServerHandshake();
        CSocketPacketConnection connection;
        socket.ReceiveTyped(connection);
        break;
      }
      case 1:
        socket.ClientHandshake("SCAN", "user");
        break;
      case 2: {
        FuzzServingDevice device(socket);
        device.ServeClient();
        Require(device.GetLockCount() == 0);
        break;
      }
      default:
        ReceiveEveryKind(socket);
        break;
    }
  } catch (const SDKErrorC& e) {
    Require(e.code < 0);
  }
  return 0;
}
