// Transfer buffers of GetASPI32Buffer: the sizes granted and refused, their
// alignment and zero fill, and giving them back once.
#include <gtest/gtest.h>

#include "srb_builder.h"
#include "win32/memory.h"

namespace zeftest {
namespace {

class AspiBufferTest : public BusTest {};

// The limit itself is granted and one byte more is refused: 0x80000 against 0x80001 by default,
// 10000 against 11808 with the smaller limit. A size of 0 is refused as well.
TEST_F(AspiBufferTest, SizesUpToTheLimitAreGranted) {
  struct Case {
    uint32_t limit;  // 0: the default
    DWORD size;
    bool granted;
  } cases[] = {
      {0, 0x80000, true}, {0, 0x80001, false}, {0, 1, true},  {0, 0, false},
      {10000, 20000, false}, {10000, 11808, false}, {10000, 3616, true}, {10000, 10000, true},
  };
  for (const Case& c : cases) {
    // Set in every case, also back to the default, so that no case depends on the limit of the one
    // before it.
    zefwin::SetAspiBufferLimit(c.limit ? c.limit : zefwin::kDefaultAspiBufferLimit);
    ASPI32BUFF buffer{nullptr, c.size, 1, 0};
    EXPECT_EQ(GetASPI32Buffer(&buffer), c.granted ? TRUE : FALSE) << c.limit << " " << c.size;
    if (!c.granted) {
      // A refusal leaves the pointer null, so there is nothing to give back.
      EXPECT_EQ(buffer.AB_BufPointer, nullptr);
      continue;
    }
    ASSERT_NE(buffer.AB_BufPointer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.AB_BufPointer) % 4096, 0u);
    // Compares the whole size, not just the first page, with zeros.
    EXPECT_EQ(Bytes(buffer.AB_BufPointer, buffer.AB_BufPointer + c.size), Bytes(c.size, 0));
    buffer.AB_BufPointer[c.size - 1] = 1;  // the whole size is the caller's
    EXPECT_EQ(FreeASPI32Buffer(&buffer), TRUE);
  }
}

// The pointer must belong to a buffer still on loan: a second return, the caller's own array and a
// null block are each answered with FALSE instead of being released.
TEST_F(AspiBufferTest, ABufferIsGivenBackOnce) {
  ASPI32BUFF buffer{nullptr, 4096, 0, 0};
  ASSERT_EQ(GetASPI32Buffer(&buffer), TRUE);
  EXPECT_EQ(FreeASPI32Buffer(&buffer), TRUE);
  EXPECT_EQ(FreeASPI32Buffer(&buffer), FALSE);
  BYTE own[16];
  ASPI32BUFF foreign{own, sizeof own, 0, 0};
  EXPECT_EQ(FreeASPI32Buffer(&foreign), FALSE);
  EXPECT_EQ(FreeASPI32Buffer(nullptr), FALSE);
  EXPECT_EQ(GetASPI32Buffer(nullptr), FALSE);
}

TEST_F(AspiBufferTest, ExhaustedMemoryRefusesTheBuffer) {
  zefwin::FailAllocationsAfter(0, 1);
  ASPI32BUFF buffer{nullptr, 4096, 0, 0};
  EXPECT_EQ(GetASPI32Buffer(&buffer), FALSE);
  // Lifted before the second attempt, which uses the same block: a refusal does not spoil it for a
  // retry.
  zefwin::StopFailingAllocations();
  EXPECT_EQ(GetASPI32Buffer(&buffer), TRUE);
  EXPECT_EQ(FreeASPI32Buffer(&buffer), TRUE);
}

// Moves a buffer of the full default limit in one command and checks that the device receives
// every byte.
TEST_F(AspiBufferTest, AGrantedBufferCarriesATransfer) {
  auto device = std::make_shared<ScriptedDevice>();
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, device));
  ASPI32BUFF buffer{nullptr, 0x80000, 0, 0};
  ASSERT_EQ(GetASPI32Buffer(&buffer), TRUE);
  // Buffers are granted zero-filled, so another value proves that the data sent is what the caller
  // wrote.
  std::memset(buffer.AB_BufPointer, 0x5A, 0x80000);
  // Command bytes 2 to 4 carry the length with the high byte first: 0x08, 0, 0 is 0x080000, the
  // same as the buffer length given at the end.
  SRB_ExecSCSICmd srb =
      ExecBlock({0, 2, 0}, {0x0A, 0, 0x08, 0, 0, 0}, SRB_DIR_OUT, buffer.AB_BufPointer, 0x80000);
  EXPECT_EQ(SendASPI32Command(reinterpret_cast<LPSRB>(&srb)), DWORD{SS_COMP});
  ASSERT_EQ(device->Requests().size(), 1u);
  EXPECT_EQ(device->Requests()[0].dataOut, Bytes(0x80000, 0x5A));
  EXPECT_EQ(FreeASPI32Buffer(&buffer), TRUE);
}

}  // namespace
}  // namespace zeftest
