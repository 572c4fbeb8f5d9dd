// Sending and receiving packets on an endpoint: a typed packet behind its
// Header in one send each, bodies in the compression mode their Header
// names, items that arrive in pieces, and the refusals of announced sizes,
// unknown modes and a peer that closes.
#include <gtest/gtest.h>

#include "support/raised_code.h"
#include "include/sdksocket.h"
#include "memory_socket.h"
#include "sharing_bytes.h"

namespace zeftest {
namespace {

// Checks both directions of packet transfer over a MemorySocket, an endpoint that keeps what is
// sent and serves prepared bytes as the peer's. The send tests compare the whole outgoing stream
// with one built from HeaderBytes and WireItem, where an item is a four-byte little-endian length
// and then its data. The receive tests hand such a stream to the constructor, read a packet and
// look at its items or at the code raised. Each test has its own socket, so no state passes
// between them.
TEST(SharingSend, ATypedPacketFollowsItsHeaderWithItsWireSize) {
  MemorySocket socket;
  CSocketPacketLockControl lock(true);
  socket.SendTyped(&lock, SocketPacketType::LockControl, SDK_PACKET_PLAIN);
  // The announced 8 is the size on the wire: four bytes of item length plus the four-byte number.
  EXPECT_EQ(socket.Sent(), Joined({HeaderBytes(8, 4), NumbersPacket({1})}));
  EXPECT_EQ(socket.Sends(), 2u) << "the Header and the packet go in one send each";
}

TEST(SharingSend, ARequestWithoutBodyIsItsHeaderAlone) {
  MemorySocket socket;
  socket.SendTyped(nullptr, SocketPacketType::Close, SDK_PACKET_PLAIN);
  EXPECT_EQ(socket.Sent(), HeaderBytes(0, 5));
}

TEST(SharingSend, ACompressedBodyAnnouncesItsCodedSize) {
  MemorySocket socket;
  socket.SendBuffer(WireBytes(300, 0x00), SocketPacketType::Reply, SDK_PACKET_RUN_LENGTH);
  // The 300 zero bytes code to six, so the Header announces 4 + 6 = 10, not 300. The last two
  // coded bytes hold the run's count, low byte first: 0x012C = 300.
  EXPECT_EQ(socket.Sent(), Joined({HeaderBytes(10, 0, 1), WireItem({0x01, 0x00, 0x00, 0x00, 0x2C, 0x01})}));
}

TEST(SharingSend, AStringTravelsWithItsNul) {
  MemorySocket socket;
  socket.SendString(SDK_SHARING_CLIENT_HELLO);
  EXPECT_EQ(socket.Sent(), WireItem(TextBytes(SDK_SHARING_CLIENT_HELLO)));
  EXPECT_EQ(socket.Sent().size(), 4u + 23u);
}

TEST(SharingReceive, ABodyIsReadInTheModeItsHeaderNames) {
  // The announced 8 counts the coded item, 4 + 4 bytes. The body grows to twelve bytes of 0x41
  // after decoding, by its count 0x0C.
  MemorySocket socket(Joined({HeaderBytes(8, 0, 1), WireItem({0x01, 0x41, 0x41, 0x0C})}));
  CSocketPacketData data;
  socket.ReceiveTyped(data);
  EXPECT_EQ(WireBytes(data.GetBytes().begin(), data.GetBytes().end()), WireBytes(12, 0x41));
}

TEST(SharingReceive, AModeOtherThanPlainOrRunLengthIsAProtocolFault) {
  MemorySocket socket(Joined({HeaderBytes(8, 0, 2), WireItem({1, 2, 3, 4})}));
  CSocketPacketData data;
  EXPECT_EQ(RaisedCode([&] { socket.ReceiveTyped(data); }), SDK_ERR_NET_PROTOCOL);
}

TEST(SharingReceive, ItemsThatArriveInPiecesAreJoined) {
  WireBytes big(200000);
  // The pattern repeats only after 256 bytes, so a piece lost or joined in the wrong order shows
  // in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  const WireBytes wire = Joined({WireItem(big), WireItem(TextBytes("end"))});
  // Pieces of 3 bytes split even the four-byte lengths, so lengths and data both have to be
  // gathered over several receives.
  MemorySocket socket(wire, 3);
  CSocketPacketConnection packet;
  EXPECT_EQ(socket.ReceivePacket(packet), wire.size());
  EXPECT_EQ(WireBytes(packet.Item(0).GetData().begin(), packet.Item(0).GetData().end()), big);
  EXPECT_EQ(packet.GetUserName(), "end");
}

TEST(SharingReceive, AnItemAnnouncedPastTheLargestIsRefusedBeforeItsBytesAreRead) {
  // The 64 bytes that follow could be read, so a count of 4 received bytes shows that the length
  // alone caused the refusal.
  MemorySocket socket(Joined({Le32(SDK_PACKET_MAX_ITEM + 1), WireBytes(64, 0xAA)}));
  CSocketPacketData data;
  EXPECT_EQ(RaisedCode([&] { socket.ReceivePacket(data); }), SDK_ERR_NET_BAD_LENGTH);
  EXPECT_EQ(socket.Received(), 4u);
}

TEST(SharingReceive, APeerThatClosesInsideAnItemEndsTheReceive) {
  MemorySocket socket(Joined({Le32(10), WireBytes(4, 1)}));
  CSocketPacketData data;
  EXPECT_EQ(RaisedCode([&] { socket.ReceivePacket(data); }), SDK_ERR_NET_CLOSED);
}

TEST(SharingReceive, ANumberItemOfAnotherWidthIsRefusedWhenRead) {
  // Receiving takes an item of any width here. The two-byte item is refused only when a getter
  // wants a number from it, and HoldsNumbers tells this beforehand without raising.
  MemorySocket socket(Joined({WireItem({1, 2}), WireItem(Le32(0)), WireItem(Le32(0))}));
  CSocketPacketHeader header;
  socket.ReceivePacket(header);
  EXPECT_FALSE(header.HoldsNumbers());
  EXPECT_EQ(RaisedCode([&] { header.GetBodySize(); }), SDK_ERR_NET_BAD_LENGTH);
}

}  // namespace
}  // namespace zeftest
