// The host entry point: the instance block an open creates, messages to an
// instance without a driver, and the close.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "test_host.h"
#include "win32/memory.h"

namespace {

using zeftest::HostTest;

// Sends messages to ZefMain the way a host does and checks the instance behind them. An open
// allocates the instance block, then makes the driver through the device factory, and leaves the
// block's address in the host's record; later messages find their driver through that block.
// ZEF_DRV_SDRIVER has to follow before the full set of tags can be reached, and the close ends the
// instance. The fixture's device_ points at the driver made last, so a test that opens a second
// instance must save the first pointer.
class ZefMainTest : public HostTest {};

// Copies the bytes out because an offset into the raw block need not be aligned for T. T has to be
// trivially copyable.
template <class T>
T At(const void* block, size_t offset) {
  T value;
  memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
  return value;
}

TEST_F(ZefMainTest, TheOpenNamesTheInstanceInTheHostsRecord) {
  ASSERT_EQ(host_.Open(), 0);
  const void* block = host_.Block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(host_.HostRecord().context, block);

  // The block's own record: the host's route and words, the block as context.
  EXPECT_EQ(At<SDKRouteFunc>(block, 0), host_.HostRecord().route);
  EXPECT_EQ(At<long>(block, 4), zefhost::kHostWord1);
  EXPECT_EQ(At<const void*>(block, 8), block);
  EXPECT_EQ(At<long>(block, 12), zefhost::kHostWord2);
  EXPECT_EQ(At<uint16_t>(block, 16), 540);
  EXPECT_EQ(At<uint16_t>(block, 44), 0);
  EXPECT_EQ(At<int32_t>(block, 112), 0);
  // Converts to the base class before dropping the type, since the block holds the SDKDriverBaseC
  // address, which may differ from that of the derived object.
  EXPECT_EQ(At<const void*>(block, 532), static_cast<const void*>(static_cast<SDKDriverBaseC*>(device_)));
  EXPECT_NE(At<const void*>(block, 536), nullptr);
  // These bytes lie right after the fields at 16, 44 and 112 and right before the one at 532, and
  // they must be zeroed.
  for (size_t offset : {18u, 46u, 116u, 531u}) EXPECT_EQ(At<uint8_t>(block, offset), 0) << offset;
  EXPECT_EQ(device().GetInstanceBlock(), block);
}

TEST_F(ZefMainTest, TheOpenMakesOnlyTheConfigurationTagsVisible) {
  ASSERT_EQ(host_.Open(), 0);
  long count = -1;
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LENGTH, 0, &count), 0);
  // Before the start, only tag 1290 can be reached; the start message below brings in the others.
  EXPECT_EQ(count, 1);
  long number = 0;
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LONG, 0, &number), 0);
  EXPECT_EQ(number, 1290);
  ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LENGTH, 0, &count), 0);
  EXPECT_EQ(count, 9 + static_cast<long>(device().AddedStartTagNumbers().size()));
}

TEST_F(ZefMainTest, TwoInstancesAreOpenAtOnce) {
  OpenAndStart();
  zeftest::Device* first = device_;
  zefhost::ModuleHost second{&ZefMain};
  ASSERT_EQ(second.Open(), 0);
  EXPECT_NE(second.Block(), host_.Block());
  EXPECT_NE(device_, first);
  EXPECT_EQ(second.Close(), 0);
  // Goes to the first instance after the second has closed, showing that the close took nothing
  // from the first one.
  EXPECT_EQ(host_.Send(ZEF_TAG_SET_LONG, HostTest::P1(1500, 0), HostTest::Value(3)), 0);
  EXPECT_EQ(first->sides.GetLong(0), 3);
}

// The answer is a plain 0, so a caller can't tell it from success; only the untouched 5 shows that
// nothing was written.
TEST_F(ZefMainTest, AMessageWithoutAnInstanceAnswersZero) {
  long value = 5;
  for (uint16_t code : {ZEF_TAG_GET_LONG, ZEF_DRV_SDRIVER, ZEF_DRV_EDRIVER})
    EXPECT_EQ(ZefMain(nullptr, code, 0, &value), 0) << code;
  EXPECT_EQ(value, 5);
}

TEST_F(ZefMainTest, TheCloseAnswersZeroEvenWhenTheEndHandlingFails) {
  OpenAndStart();
  device().failEnd = true;
  EXPECT_EQ(host_.Close(), 0);
  EXPECT_FALSE(host_.IsOpen());
}

// Whatever stops the driver from being made, even an error with a code of its own such as
// SDK_ERR_NO_SUCH_TAG, the host sees SDK_ERR_OUT_OF_MEMORY and no exception crosses the entry
// point.
TEST_F(ZefMainTest, ADriverThatCannotBeMadeFailsTheOpenWithAPlainCode) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<SDKDriverBaseC>()> factory;
  } cases[] = {
      {"out of memory", []() -> std::unique_ptr<SDKDriverBaseC> { throw std::bad_alloc(); }},
      {"a tag fails", []() -> std::unique_ptr<SDKDriverBaseC> { SDKThrow(SDK_ERR_NO_SUCH_TAG); }},
      {"no driver", []() -> std::unique_ptr<SDKDriverBaseC> { return nullptr; }},
  };
  for (const Case& c : cases) {
    zeftest::SetDeviceFactory(c.factory);
    zefhost::ModuleHost host{&ZefMain};
    EXPECT_EQ(host.Open(), SDK_ERR_OUT_OF_MEMORY) << c.what;
    EXPECT_FALSE(host.IsOpen()) << c.what;
  }
}

TEST_F(ZefMainTest, AnInstanceBlockThatCannotBeAllocatedFailsTheOpen) {
  zefwin::FailAllocationsAfter(0, 1);
  EXPECT_EQ(host_.Open(), SDK_ERR_OUT_OF_MEMORY);
  // Has to come before the last open, which must succeed to show that the failed one left nothing
  // in its way.
  zefwin::StopFailingAllocations();
  EXPECT_FALSE(host_.IsOpen());
  EXPECT_EQ(device_, nullptr);  // no driver was made
  EXPECT_EQ(host_.Open(), 0);
}

// The open needs the record to hand back its instance, so unlike other messages without an
// instance it answers an error instead of 0.
TEST_F(ZefMainTest, AnOpenWithoutAHostRecordIsRefused) {
  EXPECT_EQ(ZefMain(nullptr, ZEF_DRV_NDRIVER, 0, nullptr), SDK_ERR_NOT_SUPPORTED);
}

}  // namespace
