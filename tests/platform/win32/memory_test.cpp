// Global and local memory blocks: fixed and moveable handles, zero-filling,
// lock counts, sizes, bad handles, and the allocation failure switch.
#include "win32/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "win32/error.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  // The switch outlives a single test. An assertion that ends one early would otherwise leave
  // later tests with failing allocations.
  void TearDown() override { zefwin::StopFailingAllocations(); }
};

bool AllZero(const void* bytes, size_t size) {
  const auto* begin = static_cast<const unsigned char*>(bytes);
  return std::all_of(begin, begin + size, [](unsigned char c) { return c == 0; });
}

// The flags 0x2042 combine GMEM_SHARE (0x2000), GMEM_ZEROINIT (0x40) and GMEM_MOVEABLE (0x2).
TEST_F(MemoryTest, SharedMoveableZeroedBlockIsLockableAndZeroFilled) {
  // The sanitizer build fills fresh heap blocks with a non-zero pattern, so a
  // block that is not zeroed shows there.
  HGLOBAL block = GlobalAlloc(0x2042, 540);
  ASSERT_NE(block, nullptr);
  void* bytes = GlobalLock(block);
  ASSERT_NE(bytes, nullptr);
  EXPECT_NE(bytes, block) << "a moveable block's handle is not its address";
  EXPECT_TRUE(AllZero(bytes, 540));
  EXPECT_EQ(GlobalSize(block), 540u);
  std::memset(bytes, 0x5A, 540);  // the whole block is writable
  EXPECT_EQ(GlobalLock(block), bytes) << "a second lock gives the same address";

  // Two locks are held here. The first unlock leaves one and returns TRUE; the second brings the
  // count to zero and returns FALSE with ERROR_SUCCESS; the third finds no lock and returns FALSE
  // with ERROR_NOT_LOCKED. Callers need the last error to tell the latter two apart.
  EXPECT_TRUE(GlobalUnlock(block)) << "one lock remains";
  // Set to an error so that the next unlock has to clear it.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "the last unlock is no failure";
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(MemoryTest, FlagsChooseHandleKindAndFilling) {
  struct Case {
    UINT flags;
    bool moveable;
    bool zeroed;
  } cases[] = {
      {GMEM_FIXED, false, false}, {GPTR, false, true},           {GMEM_MOVEABLE, true, false},
      {GHND, true, true},         {GHND | GMEM_SHARE, true, true}, {LPTR, false, true},
  };
  for (const Case& c : cases) {
    HGLOBAL block = GlobalAlloc(c.flags, 4096);
    ASSERT_NE(block, nullptr) << c.flags;
    void* bytes = GlobalLock(block);
    ASSERT_NE(bytes, nullptr) << c.flags;
    // A fixed block's handle is its address, so locking it returns the handle itself.
    EXPECT_EQ(bytes == block, !c.moveable) << c.flags;
    // Nothing is promised about the contents of a block without the zeroing flag, so those rows
    // are not checked.
    if (c.zeroed) {
      EXPECT_TRUE(AllZero(bytes, 4096)) << c.flags;
    }
    std::memset(bytes, 1, 4096);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr) << c.flags;
  }
}

TEST_F(MemoryTest, UnknownHandlesAreRefused) {
  HGLOBAL moveable = GlobalAlloc(GHND, 16);
  void* address = GlobalLock(moveable);
  // The address of a locked moveable block is a stranger too: only its handle names it.
  HGLOBAL strangers[] = {reinterpret_cast<HGLOBAL>(0x1234), address};
  for (HGLOBAL stranger : strangers) {
    SetLastError(0);
    // GlobalFree hands the handle back when it fails and returns null when it succeeds.
    EXPECT_EQ(GlobalFree(stranger), stranger);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GlobalSize(stranger), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GlobalUnlock(stranger));
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  // One lock is still held, as the unlock by address was refused, yet the block can be freed.
  EXPECT_EQ(GlobalFree(moveable), nullptr);
  EXPECT_EQ(GlobalFree(moveable), moveable) << "a block is freed once";
}

// Each row lets some allocations through, fails the next few and then lets the rest pass. With 1
// and 2, the first succeeds, the second and third fail, and the fourth and fifth succeed.
TEST_F(MemoryTest, FailureSwitchFailsTheChosenAllocations) {
  struct Case {
    int successes;
    int failures;
    bool expected[5];
  } cases[] = {
      {0, zefwin::kEveryLaterAllocation, {false, false, false, false, false}},
      {2, zefwin::kEveryLaterAllocation, {true, true, false, false, false}},
      {1, 2, {true, false, false, true, true}},
      {0, 1, {false, true, true, true, true}},
  };
  for (const Case& c : cases) {
    zefwin::FailAllocationsAfter(c.successes, c.failures);
    for (int i = 0; i < 5; ++i) {
      SetLastError(0);
      // Global and local allocations count alike.
      HANDLE block = (i % 2) ? LocalAlloc(LPTR, 64) : GlobalAlloc(GHND, 64);
      EXPECT_EQ(block != nullptr, c.expected[i]) << c.successes << "/" << c.failures << " #" << i;
      if (block) {
        // Frees the blocks from LocalAlloc as well, so both families have to share one set of
        // handles.
        GlobalFree(block);
      } else {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
      }
    }
    zefwin::StopFailingAllocations();
  }
  HGLOBAL block = GlobalAlloc(GHND, 64);
  EXPECT_NE(block, nullptr) << "allocations succeed again once the switch is off";
  GlobalFree(block);
}

TEST_F(MemoryTest, RequestsAboveTwoGigabytesFail) {
  SetLastError(0);
  // One byte more than two gigabytes, the smallest request that must be refused.
  EXPECT_EQ(GlobalAlloc(GHND, 0x80000001u), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(LocalAlloc(LMEM_FIXED, 0xFFFFFFFFu), nullptr);
}

}  // namespace
