// How long one SCSI command may be: the adapter's page count under a
// manager of version 4.5 or later, the adapters that keep no limit, a READ
// cut to the limit, the buffer alignment the adapters ask for, and the
// manager's transfer buffer asked for again smaller after each refusal.
#include <gtest/gtest.h>

#include "scsi_test_bus.h"

namespace zeftest {
namespace {

// Each test sets up simulated adapters, drives SDKScsiC and compares what it reports with worked
// values. The order of calls matters: Open must come first, a transfer limit exists only once a
// device is selected, and alignment and the transfer buffer depend on Open alone. This address is
// the device that the tests select as "SCSI 1-2".
constexpr zefwin::ScsiAddress kAt{1, 2, 0};

struct LimitCase {
  zefwin::FileVersion manager;
  std::string identifier;
  uint32_t pageCount;
  // The limit is one page less than the count, in pages of 4096 bytes: 17 gives 16 * 4096 = 65536.
  // Count 1 would leave 0 bytes, which is reported as no limit.
  uint32_t limit;
};

class ScsiLimitTest : public TransportBusTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ScsiLimitTest, TheSelectedAdaptersPageCountLimitsATransfer) {
  const LimitCase& c = GetParam();
  zefwin::SetBuiltinLibraryVersion("wnaspi32.dll", c.manager);
  zefwin::ScsiAdapterSetup setup;
  setup.identifier = c.identifier;
  setup.pageCount = c.pageCount;
  // Far above what 17 or 257 pages give, so those expected limits cannot have come from this
  // value.
  setup.maxTransfer = 0x1000000;
  ASSERT_TRUE(zefwin::SetScsiAdapter(1, setup));
  ASSERT_TRUE(zefwin::AttachScsiDevice(kAt, InquiryDevice()));
  SDKScsiC scsi;
  scsi.Open(0);
  // The major number fills the high word: 4.60 reads as 0x0004003C.
  EXPECT_EQ(scsi.GetAspiVersion(), uint32_t{c.manager.major} << 16 | c.manager.minor);
  EXPECT_EQ(scsi.GetMaxTransferLength(), SDK_SCSI_NO_LIMIT) << "no limit before a device is selected";
  scsi.Select("SCSI 1-2");
  EXPECT_EQ(scsi.GetMaxTransferLength(), c.limit);
}

INSTANTIATE_TEST_SUITE_P(Adapters, ScsiLimitTest,
                         ::testing::Values(LimitCase{{4, 60}, "ZEF VIRTUAL BUS", 17, 65536},
                                           LimitCase{{4, 5}, "ZEF VIRTUAL BUS", 17, 65536},
                                           LimitCase{{5, 0}, "ZEF VIRTUAL BUS", 257, 0x100000},
                                           LimitCase{{4, 4}, "ZEF VIRTUAL BUS", 17, SDK_SCSI_NO_LIMIT},
                                           LimitCase{{4, 60}, "ADPU160M-something", 17, SDK_SCSI_NO_LIMIT},
                                           LimitCase{{4, 60}, "KF650 card", 17, SDK_SCSI_NO_LIMIT},
                                           LimitCase{{4, 60}, "ZEF VIRTUAL BUS", 1, SDK_SCSI_NO_LIMIT},
                                           // Page count 0 wraps, as the adapters report it.
                                           LimitCase{{4, 60}, "ZEF VIRTUAL BUS", 0, 0xFFFFF000}));

TEST_F(TransportBusTest, AReadIsCutToTheLongestTransfer) {
  zefwin::ScsiAdapterSetup setup;
  setup.pageCount = 17;
  ASSERT_TRUE(zefwin::SetScsiAdapter(1, setup));
  // The device fills all the room it is offered, so the request alone decides how many bytes come
  // back.
  auto device = std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest& request) {
    return zefwin::ScsiAnswer{scsibus::BusStatus::kDone, 0, {}, Bytes(request.dataInRoom, 0x5A)};
  });
  ASSERT_TRUE(zefwin::AttachScsiDevice(kAt, device));
  SDKScsiC scsi;
  scsi.Open(0);
  scsi.Select("SCSI 1-2");
  Bytes buffer(100000, 0xEE);
  EXPECT_EQ(scsi.Read(buffer), 65536u);
  ASSERT_EQ(device->Requests().size(), 1u);
  // Bytes 2 to 4 hold the length, high byte first: 0x010000 is 65536, not the 100000 of the
  // buffer.
  EXPECT_EQ(device->Requests()[0].cdb, (Bytes{0x08, 0, 0x01, 0x00, 0x00, 0}));
  EXPECT_EQ(device->Requests()[0].dataInRoom, 65536u);
  EXPECT_EQ(buffer[65535], 0x5A);
  EXPECT_EQ(buffer[65536], 0xEE);
}

struct AlignmentCase {
  uint16_t firstMask;
  uint16_t secondMask;
  uint16_t alignment;
};

class ScsiAlignmentTest : public TransportBusTest, public ::testing::WithParamInterface<AlignmentCase> {};

// A mask plus one is an alignment, and the larger one wins whichever adapter has it: 3 and 0x1F
// give 32, 0xFF and 3 give 256. Mask 0x1FF is passed over, so 7 decides with 8.
TEST_P(ScsiAlignmentTest, TheLargestAlignmentAnAdapterAsksForIsKept) {
  zefwin::ScsiAdapterSetup first;
  first.alignmentMask = GetParam().firstMask;
  zefwin::ScsiAdapterSetup second;
  second.alignmentMask = GetParam().secondMask;
  ASSERT_TRUE(zefwin::SetScsiAdapter(0, first));
  ASSERT_TRUE(zefwin::SetScsiAdapter(1, second));
  SDKScsiC scsi;
  EXPECT_EQ(scsi.GetAlignment(), 1);
  scsi.Open(0);
  EXPECT_EQ(scsi.GetAlignment(), GetParam().alignment);
}

INSTANTIATE_TEST_SUITE_P(Masks, ScsiAlignmentTest,
                         ::testing::Values(AlignmentCase{0, 0, 16},  // below 2: 16
                                           AlignmentCase{1, 0, 2},   //
                                           AlignmentCase{3, 0, 4},   //
                                           AlignmentCase{3, 0x1F, 32},
                                           AlignmentCase{0xFF, 3, 256},  //
                                           AlignmentCase{0x100, 0, 257},
                                           AlignmentCase{0x1FF, 7, 8}));  // a mask above 256 is not taken

struct BufferCase {
  uint32_t size;
  uint32_t managerLimit;
  // Each refusal takes 8192 off the request: 20000 becomes 11808, then 3616. A limit of 3615
  // refuses that too, and with less than 8192 left the search ends without a buffer.
  uint32_t granted;  // 0: none
};

class ScsiTransferBufferTest : public TransportBusTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(ScsiTransferBufferTest, ARefusedBufferIsAskedForAgain8KiBSmaller) {
  const BufferCase& c = GetParam();
  zefwin::SetAspiBufferLimit(c.managerLimit);
  ASSERT_TRUE(zefwin::SetScsiAdapter(0, {}));
  SDKScsiC scsi;
  EXPECT_FALSE(scsi.GetTransferBuffer(c.size)) << "no buffer without the manager";
  scsi.Open(0);
  EXPECT_EQ(scsi.GetTransferBuffer(c.size), c.granted != 0);
  EXPECT_EQ(scsi.GetTransferBufferBytes().size(), c.granted);
  EXPECT_EQ(scsi.GetTransferBufferBytes().data() != nullptr, c.granted != 0);
}

// Size 0 asks for 0x80000, and 600000 is cut to the same although the manager would grant up to
// 0x100000.
INSTANTIATE_TEST_SUITE_P(Sizes, ScsiTransferBufferTest,
                         ::testing::Values(BufferCase{20000, 0x80000, 20000},  //
                                           BufferCase{20000, 12000, 11808},
                                           BufferCase{20000, 4000, 3616},  //
                                           BufferCase{20000, 3615, 0},
                                           BufferCase{0, 0x100000, 0x80000},  //
                                           BufferCase{600000, 0x100000, 0x80000},
                                           BufferCase{0x80000, 0x80000 - 1, 0x80000 - 8192}));

}  // namespace
}  // namespace zeftest
