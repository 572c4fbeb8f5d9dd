/*
 * Checks the runtime's block and buffer allocators and their releases: zero fill, empty and
 * negative sizes, null, and releases crossed between the two kinds. Tests that need a failure set
 * a switch shared by both allocators, and TearDown turns it off so that it cannot reach the next
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/lk1_ops.h"
#include "win32/memory.h"

namespace {

using kittest::AllocBlock;
using kittest::AllocBuffer;
using kittest::FreeBlock;
using kittest::FreeBuffer;

class MemoryTest : public ::testing::Test {
 protected:
  void TearDown() override { zefwin::StopFailingAllocations(); }
};

TEST_F(MemoryTest, BlocksAndBuffersAreZeroFilled) {
  unsigned char* block = static_cast<unsigned char*>(AllocBlock()(1536, 1));
  unsigned char* buffer = static_cast<unsigned char*>(AllocBuffer()(2048, 0));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(std::all_of(block, block + 1536, [](unsigned char b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(buffer, buffer + 2048, [](unsigned char b) { return b == 0; }));
  FreeBlock()(block);
  FreeBuffer()(buffer);
}

TEST_F(MemoryTest, EmptyBlockIsABlockAndNegativeSizeIsNone) {
  void* empty = AllocBlock()(0, 1);
  EXPECT_NE(empty, nullptr);
  FreeBlock()(empty);
  EXPECT_EQ(AllocBlock()(-1, 1), nullptr);
  EXPECT_EQ(AllocBuffer()(-1, 0), nullptr);
}

TEST_F(MemoryTest, FreeingNothingIsHarmless) {
  FreeBlock()(nullptr);
  FreeBuffer()(nullptr);
}

TEST_F(MemoryTest, EitherReleaseTakesEitherKind) {
  void* block = AllocBlock()(32, 1);
  void* buffer = AllocBuffer()(32, 0);
  FreeBuffer()(block);
  FreeBlock()(buffer);
  // A size of 0 for both shows that each allocation was really given back by the other kind's
  // release.
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(GlobalSize(buffer), 0u);
}

TEST_F(MemoryTest, FailureSwitchFailsEveryAllocationAfterTheGivenSuccesses) {
  zefwin::FailAllocationsAfter(2);
  void* first = AllocBlock()(16, 1);
  void* second = AllocBuffer()(16, 0);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  // The two successes above used up the allowance of 2, which blocks and buffers share, so either
  // kind now fails.
  EXPECT_EQ(AllocBlock()(16, 1), nullptr);
  EXPECT_EQ(AllocBuffer()(16, 0), nullptr);
  // An empty block normally gives a non-null pointer, so it counts as an allocation and fails like
  // the rest.
  EXPECT_EQ(AllocBlock()(0, 1), nullptr);
  zefwin::StopFailingAllocations();
  void* again = AllocBlock()(16, 1);
  EXPECT_NE(again, nullptr);
  FreeBlock()(first);
  FreeBuffer()(second);
  FreeBlock()(again);
}

TEST_F(MemoryTest, FailureSwitchAtZeroFailsTheNextAllocation) {
  zefwin::FailAllocationsAfter(0);
  EXPECT_EQ(AllocBuffer()(8, 0), nullptr);
}

}  // namespace
