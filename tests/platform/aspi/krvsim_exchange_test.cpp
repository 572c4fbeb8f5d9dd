// Requests to the simulated scanner on the bus: INQUIRY, a session opening
// and an INFO command carried by SEND and READ, REQUEST SENSE after a
// failed command, and addresses where the scanner is not, byte for byte.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <thread>

#include "srb_builder.h"

namespace zeftest {
namespace {

// Target 2 is the one the simulated scanner answers for. Adapter 1 leaves adapter 0 without any
// unit, which the address test uses.
constexpr zefwin::ScsiAddress kScanner{1, 2, 0};

class KrvsimExchangeTest : public BusTest {
 protected:
  KrvsimExchangeTest() { EXPECT_TRUE(zefwin::AttachScsiSocket(kScanner, scanner_.socket)); }

  // One command; the status it ends with.
  static DWORD Run(const Bytes& cdb, BYTE direction, Bytes& data, zefwin::ScsiAddress at = kScanner) {
    // The event is checked as soon as the send returns, so this helper suits only requests that
    // complete at once. A refused block would fail here, since it sets no event.
    Event event;
    SRB_ExecSCSICmd srb =
        ExecBlock(at, cdb, direction, data.data(), static_cast<DWORD>(data.size()), event.Handle());
    const DWORD status = SendASPI32Command(reinterpret_cast<LPSRB>(&srb));
    EXPECT_TRUE(event.IsSet());
    // Kept for the status and sense fields, which tests read after the call. Its buffer and event
    // pointers must not be used, as the event is closed on return.
    last_ = srb;
    return status;
  }
  // By value, because Run needs a buffer it can write to. The length goes into one CDB byte, so a
  // unit may have at most 255 bytes.
  static DWORD Send(Bytes unit) {
    const auto n = static_cast<uint8_t>(unit.size());
    return Run({0x0A, 0, 0, 0, n, 0}, SRB_DIR_OUT, unit);
  }
  // The count is split over two CDB bytes, high byte first: 64 becomes 0, 64 and 300 becomes 1,
  // 44. It must stay below 65536.
  static Bytes Read(uint32_t count, DWORD expected = SS_COMP) {
    Bytes in(count, 0xEE);
    EXPECT_EQ(Run({0x08, 0, 0, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count), 0}, SRB_DIR_IN, in),
              expected);
    return in;
  }

  SimOnBus scanner_;
  static inline SRB_ExecSCSICmd last_{};
};

TEST_F(KrvsimExchangeTest, InquiryGivesTheScannersData) {
  Bytes inquiry(36, 0xEE);
  EXPECT_EQ(Run({0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, inquiry), DWORD{SS_COMP});
  EXPECT_EQ(inquiry, InquiryOf("KR-4400"));
  // The model name is also spelled out, since InquiryOf gets its bytes from the simulator's own
  // code. The field is 16 bytes: 6 spaces, 7 characters, 3 spaces.
  EXPECT_EQ(Bytes(inquiry.begin() + 16, inquiry.begin() + 32), Text("      KR-4400   "));
}

TEST_F(KrvsimExchangeTest, ASessionAndAnInfoCommandTravelByteForByte) {
  EXPECT_EQ(Send({0x1C, 'X'}), DWORD{SS_COMP});
  // The opening is answered by a single byte, which has to be read before the first command is
  // sent.
  EXPECT_EQ(Read(1), Bytes{0x06});
  EXPECT_EQ(Send(Text("INFOx0000000")), DWORD{SS_COMP});
  // A reply comes in two reads, first the header of 64 bytes, then the data. Each read asks for
  // the exact length, because a shorter answer would end as an underrun.
  const Bytes header = Read(64);
  EXPECT_EQ(header, InfoHeaderOf("KR-4400"));
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 5), Text("INFOx"));
  const Bytes info = InfoDataOf("KR-4400");
  EXPECT_EQ(Read(static_cast<uint32_t>(info.size())), info);
  EXPECT_EQ(Send(Text("FIN x0000000")), DWORD{SS_COMP});
  // The header announces a length of 0, so no read for data follows.
  EXPECT_EQ(Read(64), krvsim::ReplyHeader("FIN ", 0));
}

TEST_F(KrvsimExchangeTest, AFailedCommandLeavesItsSenseForRequestSense) {
  Read(64, SS_COMP);  // nothing to read: the scanner ends it in a check condition
  EXPECT_EQ(last_.SRB_TargStat, 0x02);
  Bytes expected(18, 0);
  expected[0] = 0x70;
  expected[2] = 0x05;
  expected[7] = 10;
  expected[12] = 0x24;
  // The block returns only the first 14 of the 18 sense bytes; the REQUEST SENSE below fetches
  // them all.
  EXPECT_EQ(Bytes(last_.SenseArea, last_.SenseArea + SENSE_LEN), Bytes(expected.begin(), expected.begin() + 14));

  Bytes sense(18, 0xEE);
  EXPECT_EQ(Run({0x03, 0, 0, 0, 18, 0}, SRB_DIR_IN, sense), DWORD{SS_COMP});
  EXPECT_EQ(sense, expected);
  Bytes ready;
  EXPECT_EQ(Run({0x00, 0, 0, 0, 0, 0}, 0, ready), DWORD{SS_COMP});
  EXPECT_EQ(last_.SRB_TargStat, 0);
}

TEST_F(KrvsimExchangeTest, AShortInquiryIsReportedAsAnUnderrun) {
  Bytes inquiry(64, 0xEE);
  EXPECT_EQ(Run({0x12, 0, 0, 0, 64, 0}, SRB_DIR_IN, inquiry), DWORD{SS_ERR});
  EXPECT_EQ(last_.SRB_HaStat, HASTAT_DO_DU);
  EXPECT_EQ(Bytes(inquiry.begin(), inquiry.begin() + 36), InquiryOf("KR-4400"));
  // The scanner has 36 bytes for the 64 asked, so the last 28 keep their filler.
  EXPECT_EQ(Bytes(inquiry.begin() + 36, inquiry.end()), Bytes(28, 0xEE));
}

TEST_F(KrvsimExchangeTest, OnlyTheScannersOwnAddressAnswers) {
  // The same socket at another target: the scanner answers for target 2 only.
  ASSERT_TRUE(zefwin::AttachScsiSocket({1, 5, 0}, scanner_.socket));
  ASSERT_TRUE(zefwin::AttachScsiSocket({1, 2, 1}, scanner_.socket));
  // The third address has nothing attached. Adapter 0 still counts as present beside adapter 1, so
  // the answer is a missing device and not an invalid adapter.
  for (const zefwin::ScsiAddress at : {zefwin::ScsiAddress{1, 5, 0}, zefwin::ScsiAddress{1, 2, 1},
                                       zefwin::ScsiAddress{0, 2, 0}}) {
    Bytes inquiry(36, 0xEE);
    EXPECT_EQ(Run({0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, inquiry, at), DWORD{SS_NO_DEVICE});
    EXPECT_EQ(inquiry, Bytes(36, 0xEE));
  }
}

TEST_F(KrvsimExchangeTest, AScannerThatIsGoneCannotBeReached) {
  Bytes inquiry(36);
  EXPECT_EQ(Run({0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, inquiry), DWORD{SS_COMP});
  // This ends the simulator but leaves its socket attached to the bus. The address therefore still
  // has a unit, which can no longer be reached, and the result is SS_ERR rather than SS_NO_DEVICE.
  scanner_.sim.reset();
  EXPECT_EQ(Run({0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, inquiry), DWORD{SS_ERR});
  EXPECT_EQ(last_.SRB_HaStat, HASTAT_SEL_TO) << "the closed idle connection is not used, and none can be made";
}

// A target that takes one request and closes without an answer.
class MuteTarget {
 public:
  MuteTarget() : name_(UniqueSocketName()), listener_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte where the text has '@'. That byte is already zero
    // from the initialisation, so the copy skips it on both sides.
    std::memcpy(where.sun_path + 1, name_.data() + 1, name_.size() - 1);
    // The length decides where an abstract name ends, so it counts the name exactly, its first
    // byte included, with no terminator or padding.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name_.size());
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&where), size), 0);
    EXPECT_EQ(listen(listener_, 1), 0);
    // Started after listen, so a client can connect even before the thread reaches accept.
    server_ = std::thread([this] {
      const int fd = accept(listener_, nullptr, nullptr);
      uint8_t header[scsibus::kRequestHeaderSize];
      // Waits for the whole header, so the connection is dropped after the request has arrived and
      // not while it is being sent.
      EXPECT_EQ(recv(fd, header, sizeof header, MSG_WAITALL), static_cast<ssize_t>(sizeof header));
      close(fd);
    });
  }
  ~MuteTarget() {
    // The thread ends only after a client has connected, so a test that creates this target must
    // send it a request or it hangs here. The listener is closed last because the thread uses it.
    server_.join();
    close(listener_);
  }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  int listener_;
  std::thread server_;
};

TEST_F(KrvsimExchangeTest, AConnectionClosedBeforeTheAnswerIsABusFree) {
  MuteTarget mute;
  ASSERT_TRUE(zefwin::AttachScsiSocket({0, 4, 0}, mute.Name()));
  Bytes inquiry(36, 0xEE);
  EXPECT_EQ(Run({0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, inquiry, {0, 4, 0}), DWORD{SS_ERR});
  // The connection was made and then lost, which is told apart from the selection timeout of a
  // socket that cannot be reached.
  EXPECT_EQ(last_.SRB_HaStat, HASTAT_BUS_FREE);
  EXPECT_EQ(inquiry, Bytes(36, 0xEE));
}

}  // namespace
}  // namespace zeftest
