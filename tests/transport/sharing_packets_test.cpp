// The packets of the sharing protocol byte for byte: each class's items as
// they go on the wire, items sent in run-length form, and the checks that
// refuse an item of the wrong width instead of reading past it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/raised_code.h"
#include "include/sdkpacket.h"
#include "memory_socket.h"
#include "sharing_bytes.h"

namespace zeftest {
namespace {

// Packets are checked in both directions: built ones are serialised and compared with bytes
// written out by hand, and hand-written bytes are received and read through the getters. A packet
// is a row of items, each a length word and its bytes, and the item does the run-length coding and
// the width checks that the packets rely on. Receiving an Exec does not judge its form;
// IsWellFormed does that as a separate step before the contents are used.
struct WireCase {
  std::string name;
  // A function and not a packet, because the test parameters are copied and a unique_ptr cannot
  // be. Each run also gets a fresh packet that no other test has touched.
  std::function<std::unique_ptr<CSocketPacketBase>()> make;
  WireBytes wire;
};

class PacketWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(PacketWire, SerialisesToItsItemsBackToBack) {
  std::unique_ptr<CSocketPacketBase> packet = GetParam().make();
  EXPECT_EQ(packet->Serialise(true), GetParam().wire);
  // The total counts the length words too, so it has to equal the number of bytes that Serialise
  // gives.
  EXPECT_EQ(packet->GetTotalSize(true), GetParam().wire.size());
}

// Byte 4 is 0x64, the 100 bytes that the reading cases announce. It has to be defined before the
// tables below, whose initialisers copy it into their expected bytes.
const WireBytes kReadCdb = {0x08, 0x00, 0x00, 0x00, 0x64, 0x00};

// An Exec has five items whatever it carries: command length, command, data length, data and
// direction. A missing command or missing data is filled with a u32 0, so the empty Exec still has
// four items of 4 bytes before its direction byte.
const WireCase kWireCases[] = {
        WireCase{"MainHeader", [] { return std::make_unique<CSocketPacketMainHeader>(); },
                 {0x04, 0, 0, 0, 0x18, 0, 0, 0, 0x04, 0, 0, 0, 0x18, 0, 0, 0, 0x04, 0, 0, 0, 0x02, 0x00, 0x01, 0x00}},
        WireCase{"HeaderOfAReply", [] { return std::make_unique<CSocketPacketHeader>(8, SocketPacketType::Reply, 0); },
                 {0x04, 0, 0, 0, 0x08, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0}},
        WireCase{"HeaderOfACompressedLock",
                 [] { return std::make_unique<CSocketPacketHeader>(0x12345678, SocketPacketType::LockControl, 1); },
                 Joined({WireItem({0x78, 0x56, 0x34, 0x12}), WireItem(Le32(4)), WireItem(Le32(1))})},
        WireCase{"DataOfAText",
                 [] {
                   auto data = std::make_unique<CSocketPacketData>();
                   data->SetBytes(TextBytes("abc"));
                   return data;
                 },
                 {0x04, 0, 0, 0, 0x61, 0x62, 0x63, 0x00}},
        WireCase{"ResponseOfAnError", [] { return std::make_unique<CSocketPacketResponse>(-4642); },
                 {0x04, 0, 0, 0, 0xDE, 0xED, 0xFF, 0xFF}},
        WireCase{"ExecResultOfAFailure", [] { return std::make_unique<CSocketPacketExecResult>(SDK_EXEC_FAILED); },
                 {0x04, 0, 0, 0, 0x04, 0, 0, 0}},
        WireCase{"LockControlLock", [] { return std::make_unique<CSocketPacketLockControl>(true); },
                 {0x04, 0, 0, 0, 0x01, 0, 0, 0}},
        WireCase{"LockControlUnlock", [] { return std::make_unique<CSocketPacketLockControl>(false); },
                 {0x04, 0, 0, 0, 0x00, 0, 0, 0}},
        WireCase{"Connection", [] { return std::make_unique<CSocketPacketConnection>("SCAN", "anna"); },
                 Joined({WireItem(TextBytes("SCAN")), WireItem(TextBytes("anna"))})},
        // A 6-byte CDB reading 100 bytes: the data travels back, so a u32 0 stands in.
        WireCase{"ExecReading",
                 [] { return std::make_unique<CSocketPacketExec>(kReadCdb, WireBytes(100, 0xEE), SDK_EXEC_DATA_IN); },
                 Joined({WireItem(Le32(6)), WireItem(kReadCdb), WireItem(Le32(100)), WireItem(Le32(0)),
                         WireItem({0x08})})},
        WireCase{"ExecWriting",
                 [] {
                   // Data going out travels in the fourth item itself, and its 3 bytes agree with
                   // the length in the third.
                   return std::make_unique<CSocketPacketExec>(WireBytes{0, 0, 0, 2}, WireBytes{7, 8, 9},
                                                              SDK_EXEC_DATA_OUT);
                 },
                 Joined({WireItem(Le32(4)), WireItem({0, 0, 0, 2}), WireItem(Le32(3)), WireItem({7, 8, 9}),
                         WireItem({0x10})})},
        WireCase{"ExecWithoutCommandOrData",
                 [] { return std::make_unique<CSocketPacketExec>(WireBytes{}, WireBytes{}, SDK_EXEC_NO_DATA); },
                 Joined({WireItem(Le32(0)), WireItem(Le32(0)), WireItem(Le32(0)), WireItem(Le32(0)),
                         WireItem({0x00})})},
};

INSTANTIATE_TEST_SUITE_P(Cases, PacketWire, ::testing::ValuesIn(kWireCases),
                         [](const auto& test) { return test.param.name; });

// The run-length mode only marks the item; the argument of Serialise and GetTotalSize decides
// whether the coded form is used. The length word then counts coded bytes: twelve times 0x41
// becomes 4 bytes ending in the count 0x0C, so the total is 4 + 4 = 8 against 4 + 12 = 16 in plain
// form.
TEST(PacketItem, AnItemInRunLengthModeTravelsInThatFormOnlyWhenCompressionIsUsed) {
  CSocketPacketData data;
  data.SetBytes(WireBytes(12, 0x41));
  data.SetCompression(SDK_PACKET_RUN_LENGTH);
  EXPECT_EQ(data.Serialise(true), (WireBytes{0x04, 0, 0, 0, 0x01, 0x41, 0x41, 0x0C}));
  EXPECT_EQ(data.GetTotalSize(true), 8u);
  EXPECT_EQ(data.Serialise(false), WireItem(WireBytes(12, 0x41)));
  EXPECT_EQ(data.GetTotalSize(false), 16u);
  // New plain bytes are coded afresh.
  data.SetBytes(WireBytes(20, 0x00));
  // The mode outlives SetBytes, and no coded bytes of the earlier data are left: the run is now
  // 0x14, which is 20 zeros.
  EXPECT_EQ(data.Serialise(true), (WireBytes{0x04, 0, 0, 0, 0x01, 0x00, 0x00, 0x14}));
}

TEST(PacketItem, BytesGivenInRunLengthFormAreDecodedAtOnce) {
  CPacketItem item;
  item.SetCompression(SDK_PACKET_RUN_LENGTH);
  // The last two bytes are the run's length with the low byte first, 0x012C or 300, which would
  // not fit in the single count byte used for shorter runs.
  const WireBytes coded = {0x01, 0x00, 0x00, 0x00, 0x2C, 0x01};
  // With false the bytes are taken as they come off the wire, so GetData already gives the decoded
  // 300 bytes and not the 6 given here.
  item.SetData(coded.data(), static_cast<uint32_t>(coded.size()), false);
  EXPECT_EQ(WireBytes(item.GetData().begin(), item.GetData().end()), WireBytes(300, 0x00));
  // A form that would decode past the largest item is refused.
  WireBytes bomb = {0x01, 0x41};
  // Each round adds a run of 0xFFFF bytes, so 1030 coded bytes stand for 257 * 65535 = 16842495.
  // The size of the coded form says nothing about the memory it asks for, hence the check on the
  // decoded length.
  for (int i = 0; i < 257; ++i) bomb.insert(bomb.end(), {0x41, 0x00, 0xFF, 0xFF});
  EXPECT_EQ(RaisedCode([&] { item.SetData(bomb.data(), static_cast<uint32_t>(bomb.size()), false); }),
            SDK_ERR_NET_BAD_LENGTH);
}

// The width has to match exactly. An item that is too long is refused like one that is too short,
// so 8 bytes are not read as a u32 by dropping half of them.
TEST(PacketItem, NumbersAreReadOnlyFromItemsOfTheirWidth) {
  for (const uint32_t size : {0u, 1u, 3u, 5u, 8u}) {
    CPacketItem item;
    item.SetSize(size);
    EXPECT_EQ(RaisedCode([&] { item.GetU32(); }), size == 4 ? 0 : SDK_ERR_NET_BAD_LENGTH) << size;
    EXPECT_EQ(RaisedCode([&] { item.GetU8(); }), size == 1 ? 0 : SDK_ERR_NET_BAD_LENGTH) << size;
  }
}

// The item's size bounds the search for the NUL, so a peer that leaves it out cannot make the text
// run on past the item. What follows the first NUL, here the X, is dropped.
TEST(PacketItem, ATextEndsAtItsFirstNulOrAtTheItemsEnd) {
  CPacketItem item;
  const WireBytes bytes = {'S', 'C', 0, 'X'};
  item.SetData(bytes.data(), 4, true);
  EXPECT_EQ(item.GetText(), "SC");
  const WireBytes unterminated = {'A', 'B'};
  item.SetData(unterminated.data(), 2, true);
  EXPECT_EQ(item.GetText(), "AB");
}

// The items of an Exec as a peer may send them.
struct ExecCase {
  std::string name;
  WireBytes wire;
  bool wellFormed;
};

class ExecForm : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecForm, IsWellFormedOnlyWhenItsLengthsAgree) {
  MemorySocket socket(GetParam().wire);
  CSocketPacketExec exec;
  // Wrong forms are received without an error, so a receiver has to ask IsWellFormed before it
  // uses the command, the data or the direction.
  socket.ReceivePacket(exec);
  EXPECT_EQ(exec.IsWellFormed(), GetParam().wellFormed);
}

// The direction decides what the data item must be. For 0x10 it holds as many bytes as announced,
// so 3 announced and the 4-byte filler sent is wrong; for 0x08 only the filler is right, whatever
// length is announced. In the same way a command length of 0 calls for the filler and not for
// command bytes.
const ExecCase kExecCases[] = {
        ExecCase{"Reading", Joined({WireItem(Le32(6)), WireItem(kReadCdb), WireItem(Le32(100)), WireItem(Le32(0)),
                                    WireItem({0x08})}),
                 true},
        ExecCase{"Writing", Joined({WireItem(Le32(1)), WireItem({5}), WireItem(Le32(2)), WireItem({1, 2}),
                                    WireItem({0x10})}),
                 true},
        ExecCase{"CommandShorterThanAnnounced", Joined({WireItem(Le32(6)), WireItem({8, 0, 0, 0, 0}),
                                                        WireItem(Le32(0)), WireItem(Le32(0)), WireItem({0})}),
                 false},
        ExecCase{"NoCommandButBytes", Joined({WireItem(Le32(0)), WireItem(kReadCdb), WireItem(Le32(0)),
                                              WireItem(Le32(0)), WireItem({0})}),
                 false},
        ExecCase{"DataToSendMissing", Joined({WireItem(Le32(1)), WireItem({5}), WireItem(Le32(3)), WireItem(Le32(0)),
                                              WireItem({0x10})}),
                 false},
        ExecCase{"DataSentForARead", Joined({WireItem(Le32(1)), WireItem({5}), WireItem(Le32(4)),
                                             WireItem({1, 2, 3, 4, 5, 6}), WireItem({0x08})}),
                 false},
        ExecCase{"DirectionTwoBytes", Joined({WireItem(Le32(1)), WireItem({5}), WireItem(Le32(0)), WireItem(Le32(0)),
                                              WireItem({0x08, 0})}),
                 false},
        ExecCase{"CommandLengthNotANumber", Joined({WireItem({6, 0}), WireItem(kReadCdb), WireItem(Le32(0)),
                                                    WireItem(Le32(0)), WireItem({0})}),
                 false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExecForm, ::testing::ValuesIn(kExecCases),
                         [](const auto& test) { return test.param.name; });

TEST(ExecPacket, AWellFormedExecGivesItsCommandDataAndDirection) {
  MemorySocket socket(Joined(
      {WireItem(Le32(4)), WireItem({0, 0, 0, 2}), WireItem(Le32(3)), WireItem({7, 8, 9}), WireItem({0x10})}));
  CSocketPacketExec exec;
  socket.ReceivePacket(exec);
  ASSERT_TRUE(exec.IsWellFormed());
  EXPECT_EQ(WireBytes(exec.GetCommand().begin(), exec.GetCommand().end()), (WireBytes{0, 0, 0, 2}));
  // The length comes from the third item, not from the size of the data: for a read it would be
  // the number of bytes wanted back, with no data sent along.
  EXPECT_EQ(exec.GetDataLength(), 3u);
  EXPECT_EQ(WireBytes(exec.GetData().begin(), exec.GetData().end()), (WireBytes{7, 8, 9}));
  EXPECT_EQ(exec.GetDirection(), SDK_EXEC_DATA_OUT);
}

// Zero passes quietly and a negative value is raised unchanged. A positive one is neither
// acceptance nor an error code, which is why the client's handshake treats an answer of 3 as a
// protocol fault.
TEST(ResponsePacket, ARefusalIsRaisedAsItsCodeAndAPositiveValueAsAProtocolFault) {
  EXPECT_EQ(RaisedCode([] { CSocketPacketResponse(0).RaiseRefusal(); }), 0);
  EXPECT_EQ(RaisedCode([] { CSocketPacketResponse(-4538).RaiseRefusal(); }), -4538);
  EXPECT_EQ(RaisedCode([] { CSocketPacketResponse(7).RaiseRefusal(); }), SDK_ERR_NET_PROTOCOL);
}

}  // namespace
}  // namespace zeftest
