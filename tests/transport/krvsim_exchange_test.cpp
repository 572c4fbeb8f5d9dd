// The simulated scanner on the bus, reached through the SCSI transport and
// through the Still Image pass-through (escape requests in both forms, and
// raw data): its INQUIRY matches, and a session opening and an INFO command
// come back byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include "scsi_test_bus.h"
#include "transport/scsiiosti.h"

namespace zeftest {
namespace {

constexpr zefwin::ScsiAddress kScanner{1, 2, 0};

// How the scanner's command bytes are carried.
struct Channel {
  std::function<void(const Bytes&)> write;
  std::function<Bytes(uint32_t)> read;
};

// The session opening (FS 'X', answered by ACK) and INFO with its reply
// header and data, as the scanner sends them.
void ExpectSessionAndInfo(const Channel& channel) {
  channel.write({0x1C, 'X'});
  EXPECT_EQ(channel.read(1), Bytes{0x06});
  channel.write(Text("INFOx0000000"));
  const Bytes header = channel.read(64);
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 5), Text("INFOx"));
  EXPECT_EQ(header, InfoHeaderOf("KR-4400"));
  const Bytes info = InfoDataOf("KR-4400");
  EXPECT_EQ(channel.read(static_cast<uint32_t>(info.size())), info);
}

class KrvsimExchangeTest : public TransportBusTest {
 protected:
  KrvsimExchangeTest() {
    EXPECT_TRUE(zefwin::AttachScsiSocket(kScanner, scanner_.socket));
    EXPECT_TRUE(zefwin::ShowAsStillImage(kScanner, FamilyIdentity(u"ZEFSTI\\0000")));
  }
  SimOnBus scanner_;
  // In the fixture, on the heap (see StiWorkerThreadTest).
  SDKScsiC scsi_;
  TestStiTransport sti_;
};

TEST_F(KrvsimExchangeTest, OverScsi) {
  const Bytes inquiry = InquiryOf("KR-4400");
  SDKScsiC& scsi = scsi_;
  scsi.Open(0);
  // Its peripheral byte, then vendor, product and revision.
  EXPECT_EQ(Enumerate(scsi), (Listing{{"SCSI 1-2", "032" + std::string(inquiry.begin() + 8, inquiry.end())}}));
  scsi.Select("SCSI 1-2");
  EXPECT_TRUE(scsi.MatchInquiry(HexOf(inquiry).c_str(), std::string(36, '1').c_str(), 36));
  ExpectSessionAndInfo({[&](const Bytes& unit) { scsi.Write(unit); },
                        [&](uint32_t count) {
                          Bytes in(count, 0xEE);
                          EXPECT_EQ(scsi.Read(in), count);
                          return in;
                        }});
}

enum class StiRoute { kEscape, kRaw };

struct StiCase {
  bool wow64;
  StiRoute route;
};

class KrvsimStillImageTest : public KrvsimExchangeTest, public ::testing::WithParamInterface<StiCase> {};

TEST_P(KrvsimStillImageTest, OverStillImage) {
  zefwin::SetWow64ForTests(GetParam().wow64);
  TestStiTransport& sti = sti_;
  sti.Open(0);
  EXPECT_EQ(Enumerate(sti), (Listing{{"STI - 0000", ""}}));
  sti.Select("STI - 0000");
  EXPECT_FALSE(sti.IsScsiMode());
  EXPECT_TRUE(sti.MatchInquiry("00", "1", 36)) << "an accepted Still Image device matches on the driver's word";
  ScsiIoTypeSTI& worker = *sti.GetStiWorker();
  EXPECT_EQ(worker.IsWow64(), GetParam().wow64);
  Channel channel;
  if (GetParam().route == StiRoute::kEscape) {
    channel.write = [&](const Bytes& unit) {
      SendCDB command;
      command.SetTransferLength(static_cast<uint32_t>(unit.size()));
      sti.CommandOut(command, unit);
    };
    channel.read = [&](uint32_t count) {
      ReadCDB command;
      command.SetTransferLength(count);
      Bytes in(count, 0xEE);
      sti.CommandIn(command, in);
      return in;
    };
  } else {
    channel.write = [&](const Bytes& unit) {
      const auto length = static_cast<uint32_t>(unit.size());
      sti.WithDeviceLock([&] { EXPECT_EQ(worker.RawWrite(unit.data(), length, nullptr), S_OK); });
    };
    channel.read = [&](uint32_t count) {
      Bytes in(count, 0xEE);
      uint32_t length = count;
      sti.WithDeviceLock([&] { EXPECT_EQ(worker.RawRead(in.data(), &length, nullptr), S_OK); });
      EXPECT_EQ(length, count);
      return in;
    };
  }
  ExpectSessionAndInfo(channel);
  EXPECT_EQ(sti.GetLockCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Routes, KrvsimStillImageTest,
                         ::testing::Values(StiCase{false, StiRoute::kEscape}, StiCase{true, StiRoute::kEscape},
                                           StiCase{false, StiRoute::kRaw}, StiCase{true, StiRoute::kRaw}));

}  // namespace
}  // namespace zeftest
