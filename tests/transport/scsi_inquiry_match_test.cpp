// The selected SCSI device's INQUIRY data against a pattern and mask: the
// bytes the mask names are compared, the data are fetched once and again
// only for a longer pattern, and a failed fetch is a mismatch.
#include <gtest/gtest.h>

#include "scsi_test_bus.h"

namespace zeftest {
namespace {

constexpr zefwin::ScsiAddress kAt{1, 2, 0};

class ScsiInquiryMatchTest : public SelectedScsiDeviceTest {
 protected:
  ScsiInquiryMatchTest() : SelectedScsiDeviceTest(kAt, "SCSI 1-2", InquiryDevice()) {}
};

// The pattern of the scanner's data with other bytes in place of some.
std::string PatternWith(size_t at, uint8_t byte) {
  Bytes pattern = kScannerInquiry;
  pattern[at] = byte;
  return HexOf(pattern);
}

struct MatchCase {
  std::string hex;
  std::string mask;
  long length;
  bool matches;
};

class ScsiPatternTest : public ScsiInquiryMatchTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(ScsiPatternTest, ComparesTheBytesTheMaskNames) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(scsi_.MatchInquiry(c.hex.c_str(), c.mask.c_str(), c.length), c.matches);
}

const std::string kAll36(36, '1');
const std::string kProductOnly = std::string(16, '0') + std::string(16, '1');

INSTANTIATE_TEST_SUITE_P(Patterns, ScsiPatternTest,
                         ::testing::Values(MatchCase{HexOf(kScannerInquiry), kAll36, 36, true},
                                           MatchCase{PatternWith(20, 'X'), kAll36, 36, false},
                                           MatchCase{PatternWith(20, 'X'), "1111111111111111111101", 36, true},
                                           MatchCase{PatternWith(3, 0x7F), kProductOnly, 36, true},
                                           MatchCase{PatternWith(18, 'x'), kProductOnly, 36, false},
                                           // A NUL in the mask ends the comparison.
                                           MatchCase{PatternWith(20, 'X'), "1111", 36, true},
                                           MatchCase{"06", "1", 1, true},  //
                                           MatchCase{"05", "1", 1, false}));

TEST_F(ScsiInquiryMatchTest, TheDataAreFetchedOnceAndAgainForALongerPattern) {
  const std::string hex = HexOf(kScannerInquiry);
  EXPECT_TRUE(scsi_.MatchInquiry(hex.c_str(), "11", 8));
  EXPECT_TRUE(scsi_.MatchInquiry(hex.c_str(), "11", 8));
  EXPECT_TRUE(scsi_.MatchInquiry(hex.c_str(), kAll36.c_str(), 36));
  const std::vector<zefwin::ScsiRequest> requests = device_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].cdb, (Bytes{0x12, 0, 0, 0, 8, 0}));
  EXPECT_EQ(requests[1].cdb, (Bytes{0x12, 0, 0, 0, 36, 0}));
  EXPECT_EQ(scsi_.GetInquiryData().size(), 36u);
  EXPECT_EQ(Bytes(scsi_.GetInquiryData().begin(), scsi_.GetInquiryData().end()), kScannerInquiry);
}

TEST_F(ScsiInquiryMatchTest, AFetchThatFailsIsAMismatch) {
  // The device has 36 bytes; 40 asked for end in an underrun.
  Bytes longer = kScannerInquiry;
  longer.resize(40, 0);
  EXPECT_FALSE(scsi_.MatchInquiry(HexOf(longer).c_str(), "1", 40));
  // More than the INQUIRY data block holds is not asked for at all.
  EXPECT_FALSE(scsi_.MatchInquiry(HexOf(longer).c_str(), "1", 112));
  EXPECT_EQ(device_->Requests().size(), 1u);
}

TEST_F(ScsiInquiryMatchTest, TheDataLandAtTheAdaptersAlignment) {
  zefwin::ScsiAdapterSetup setup;
  setup.alignmentMask = 0x00FF;
  ASSERT_TRUE(zefwin::SetScsiAdapter(1, setup));
  scsi_.Open(0);
  scsi_.Select("SCSI 1-2");
  ASSERT_TRUE(scsi_.MatchInquiry(HexOf(kScannerInquiry).c_str(), kAll36.c_str(), 36));
  EXPECT_EQ(scsi_.GetAlignment(), 256);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(scsi_.GetInquiryData().data()) % 256, 0u);
}

}  // namespace
}  // namespace zeftest
