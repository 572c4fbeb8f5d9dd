// The scanner on the virtual SCSI bus: the bus framing, INQUIRY data that
// the driver's inquiry template accepts, sense data, and requests that are
// malformed or reach no device.
#include <gtest/gtest.h>

#include <string>

#include "aspi/scsi_bus.h"
#include "support/harness.h"

namespace simtest {
namespace {

TEST(ScsiBusFraming, RequestAndAnswerBytes) {
  scsibus::Request send{3, 0, scsibus::Direction::kOut, {0x0A, 0, 0, 0, 2, 0}, {0x1C, 'X'}, 0};
  Bytes bytes;
  ASSERT_TRUE(scsibus::EncodeRequest(send, bytes));
  // The 36-byte header holds the magic, version and header size, then target 3, LUN 0, CDB length
  // 6 and direction 2. The data length 2 and the room 0 follow as 32-bit numbers, low byte first.
  // The CDB fills 16 bytes from offset 20, padded with zeros, and the data comes after the header.
  const Bytes expected = {'Z', 'S', 'B', 'Q', 1, 0, 36, 0, 3, 0, 6, 2, 2, 0, 0, 0, 0, 0, 0, 0,
                          0x0A, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1C, 'X'};
  EXPECT_EQ(bytes, expected);

  scsibus::Answer answer{scsibus::BusStatus::kDone, 2, {0x70, 0, 5}, {0xAB}};
  ASSERT_TRUE(scsibus::EncodeAnswer(answer, bytes));
  // Byte 8 is the bus status, byte 9 the SCSI status, byte 10 the sense length and bytes 12 to 15
  // the data length. Sense starts at 16 in a fixed field of 32 bytes, which gives the header size
  // of 48.
  Bytes expectedAnswer = {'Z', 'S', 'B', 'A', 1, 0, 48, 0, 0, 2, 3, 0, 1, 0, 0, 0, 0x70, 0, 5};
  expectedAnswer.resize(48, 0);
  expectedAnswer.push_back(0xAB);
  EXPECT_EQ(bytes, expectedAnswer);
}

TEST(ScsiBusFraming, OutOfRangeFieldsAreRefused) {
  Bytes good;
  ASSERT_TRUE(scsibus::EncodeRequest({2, 0, scsibus::Direction::kIn, {0x08, 0, 0, 0, 64, 0}, {}, 64}, good));
  scsibus::RequestHeader header;
  ASSERT_TRUE(scsibus::DecodeRequestHeader(good.data(), header));
  EXPECT_EQ(header.dataInRoom, 64u);
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  } cases[] = {
      {"magic", 0, 'X'},          {"version", 4, 2},          {"header size", 6, 35},
      {"target", 8, 16},          {"LUN", 9, 8},              {"no CDB", 10, 0},
      {"CDB too long", 10, 17},   {"direction", 11, 3},       {"data out while reading", 12, 1},
      {"room too large", 19, 2},
  };
  for (const Case& c : cases) {
    // Each case changes one byte of a fresh valid header, so a refusal can only come from that
    // byte. The value 2 at offset 19, the top byte of the room, turns 64 into 0x02000040 =
    // 33554496.
    Bytes broken = good;
    broken[c.offset] = c.value;
    EXPECT_FALSE(scsibus::DecodeRequestHeader(broken.data(), header)) << c.what;
  }
  Bytes answer;
  ASSERT_TRUE(scsibus::EncodeAnswer({scsibus::BusStatus::kDone, 0, {}, Bytes(10)}, answer));
  scsibus::AnswerHeader answerHeader;
  EXPECT_TRUE(scsibus::DecodeAnswerHeader(answer.data(), 10, answerHeader));
  EXPECT_FALSE(scsibus::DecodeAnswerHeader(answer.data(), 9, answerHeader)) << "more data than room";
  // Byte 10 is the sense length, and 33 is one more than the sense field can hold.
  answer[10] = 33;
  EXPECT_FALSE(scsibus::DecodeAnswerHeader(answer.data(), 10, answerHeader)) << "sense too long";
}

class ScsiTargetTest : public ::testing::Test {
 protected:
  // The cast holds because Connect makes a ScsiTransport for Via::kScsi. h_ must stay declared
  // before bus_, as members are initialised in that order and bus_ refers into h_.
  ScsiTargetTest() : h_(Via::kScsi, SetupFor("KR-3400")), bus_(static_cast<ScsiTransport&>(*h_.transport)) {}

  // Direction is 0 for no data, 1 for data in and 2 for data out. The check covers only the
  // exchange on the bus; callers look at the SCSI status themselves.
  ScsiTransport::Result Run(const Bytes& cdb, uint8_t direction = 1, uint32_t room = 255, const Bytes& out = {}) {
    ScsiTransport::Result result;
    EXPECT_TRUE(bus_.Run(cdb, direction, out, room, result));
    return result;
  }

  Harness h_;
  ScsiTransport& bus_;
};

// The inquiry rule of the driver's device list: two hex digits of the
// pattern per byte, compared where the mask has '1'.
bool MatchesTemplate(const Bytes& inquiry, const std::string& pattern, const std::string& mask) {
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '1') continue;
    char hex[3];
    // Bytes past the end of the inquiry data compare as "00", so a short answer fails wherever the
    // pattern asks for something else.
    std::snprintf(hex, sizeof hex, "%02X", i < inquiry.size() ? inquiry[i] : 0);
    if (pattern.compare(2 * i, 2, hex) != 0) return false;
  }
  return true;
}

TEST_F(ScsiTargetTest, InquiryMatchesTheDriversTemplate) {
  const ScsiTransport::Result inquiry = Run({0x12, 0, 0, 0, 36, 0});
  EXPECT_EQ(inquiry.status, 0);
  // The fifth byte counts what follows it: 36 - 5 = 31. After these 8 bytes come 8 of vendor, 16
  // of product and 4 of revision.
  Bytes expected = {0x20, 0, 2, 2, 31, 0, 0, 0};
  for (std::string_view part : {"        ", "      KR-3400   ", "1.02"}) {
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(inquiry.dataIn, expected);
  std::string blanks;
  for (int i = 0; i < 36; ++i) blanks += "20";
  // The mask compares byte 0, bytes 8 to 12 and bytes 16 to 21, which must all be 0x20. The six
  // blanks before the model name are therefore part of the match, while the name itself, from byte
  // 22, is not.
  EXPECT_TRUE(MatchesTemplate(inquiry.dataIn, blanks, "100000001111100011111100000000000000"));
  // The allocation length and the initiator's room both cut the data.
  EXPECT_EQ(Run({0x12, 0, 0, 0, 10, 0}).dataIn.size(), 10u);
  EXPECT_EQ(Run({0x12, 0, 0, 0, 36, 0}, 1, 5).dataIn.size(), 5u);
}

TEST_F(ScsiTargetTest, FailedCommandsLeaveSenseForRequestSense) {
  struct Case {
    const char* what;
    Bytes cdb;
    uint8_t direction;
    uint32_t room;
    Bytes out;
    uint8_t asc;
  } cases[] = {
      {"unknown operation", {0x1B, 0, 0, 0, 0, 0}, 0, 0, {}, 0x20},
      {"SEND shorter than announced", {0x0A, 0, 0, 0, 4, 0}, 2, 0, {0x1C, 'X'}, 0x1A},
      {"READ with nothing to read", {0x08, 0, 0, 0, 64, 0}, 1, 64, {}, 0x24},
      {"READ larger than the room", {0x08, 0, 0, 0, 64, 0}, 1, 16, {}, 0x24},
      {"vital product data", {0x12, 1, 0x80, 0, 36, 0}, 1, 36, {}, 0x24},
      {"CDB too short", {0x08, 0, 0}, 1, 16, {}, 0x24},
  };
  for (const Case& c : cases) {
    const ScsiTransport::Result failed = Run(c.cdb, c.direction, c.room, c.out);
    // Fixed-format sense of 18 bytes: key 5 is an illegal request, byte 7 counts the 10 bytes
    // after the first 8, and byte 12 tells the cases apart.
    Bytes sense(18, 0);
    sense[0] = 0x70;
    sense[2] = 0x05;
    sense[7] = 10;
    sense[12] = c.asc;
    EXPECT_EQ(failed.status, 2) << c.what;
    EXPECT_EQ(failed.sense, sense) << c.what;
    // The failed command already returned this sense with its answer, and it must still be there
    // for a REQUEST SENSE that follows.
    EXPECT_EQ(Run({0x03, 0, 0, 0, 18, 0}).dataIn, sense) << c.what;
    // Read once, the sense is gone.
    EXPECT_EQ(Run({0x03, 0, 0, 0, 18, 0}).dataIn[2], 0) << c.what;
  }
}

TEST_F(ScsiTargetTest, OtherTargetsAndUnitsAreNotThere) {
  ScsiTransport other(h_.setup.scsiSocket, 5);
  ScsiTransport::Result result;
  // The exchange itself succeeds even though no device answers; the absence shows only in the bus
  // status 1 and the empty data.
  ASSERT_TRUE(other.Run({0x12, 0, 0, 0, 36, 0}, 1, {}, 36, result));
  EXPECT_EQ(result.bus, 1);
  EXPECT_TRUE(result.dataIn.empty());
  EXPECT_EQ(Run({0x00, 0, 0, 0, 0, 0}, 0, 0).status, 0) << "the scanner's own target is ready";
}

TEST_F(ScsiTargetTest, AMalformedRequestIsRefusedAndTheConnectionClosed) {
  // 36 bytes are exactly one request header, so the bus has a complete header to refuse.
  Bytes garbage(36, 0xEE);
  ASSERT_TRUE(bus_.SendRaw(garbage));
  const std::optional<ScsiTransport::Result> refused = bus_.ReceiveAnswer(0);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->bus, 2);
  EXPECT_FALSE(bus_.ReceiveAnswer(0)) << "closed after the refusal";
  // Another initiator is served as before.
  ScsiTransport again(h_.setup.scsiSocket, h_.setup.scsiTarget);
  ScriptedDriver driver(again);
  EXPECT_EQ(driver.OpenSession('X'), 0x06);
}

TEST_F(ScsiTargetTest, ProtocolBytesTravelInSendAndRead) {
  EXPECT_EQ(Run({0x0A, 0, 0, 0, 2, 0}, 2, 0, {0x1C, 'Z'}).status, 0);
  // The reply to a SEND waits in the scanner until a READ fetches it, here the single acknowledge
  // byte.
  EXPECT_EQ(Run({0x08, 0, 0, 0, 1, 0}, 1, 1).dataIn, Bytes{0x06});
  EXPECT_EQ(h_.Scanner().SessionLetter(), 'Z');
  EXPECT_EQ(Run({0x0A, 0, 0, 0, 12, 0}, 2, 0, Text("FIN x0000000")).status, 0);
  Bytes fin = Text("FIN x0000000");
  // The 12 characters of the reply come padded with zeros to the 64 bytes of a reply header.
  fin.resize(64, 0);
  EXPECT_EQ(Run({0x08, 0, 0, 0, 64, 0}, 1, 64).dataIn, fin);
  EXPECT_EQ(h_.Scanner().SessionLetter(), 0);
}

}  // namespace
}  // namespace simtest
