// The page and data messages through ZefMain: ZEF_DRV_STACK's answer and the
// stack's module id in its error status, ZEF_DRV_FORWARD passed on as it
// came and answered 0, ZEF_DRV_DATA's 16-bit capacity, and the end-of-side
// setting that a page start clears.
#include <gtest/gtest.h>

#include <vector>

#include "support/temp_root.h"
#include "tests/e2e/scan_host.h"
#include "win32/clock.h"

namespace {

using zeftest::ScanDevice;
using zeftest::ScanHost;

class PageMessages : public zeftest::RootTest {
 protected:
  zefwin::ScopedVirtualClock clock_{10000000};
};

// A device whose paper check fails.
class FailingCheck : public ScanDevice {
 public:
  // Raises from inside the stack check, so the test can see how a thrown code becomes both the
  // message's status and its answer.
  bool CheckPaper(long) override { SDKThrow(-4723); }
};

TEST_F(PageMessages, TheStackCheckAnswersThroughP2AndItsErrorCarriesTheStacksModuleId) {
  ScanHost host([](ScanDevice& device) { device.sheets = {zeftest::SheetOf(10, 1)}; });
  // Starts at -1 so that the 0 expected next proves the message wrote an answer. The same loaded
  // sheet then gives 0 for p1 = 0 and 2 for p1 = 1.
  long answer = -1;
  EXPECT_EQ(host.Send(ZEF_DRV_STACK, 0, &answer), 0);
  EXPECT_EQ(answer, 0) << "no feeder page asked for";
  EXPECT_EQ(host.Send(ZEF_DRV_STACK, 1, &answer), 0);
  EXPECT_EQ(answer, 2);

  // Has to be in place before `other` opens, so that the module behind it gets the failing device.
  zeftest::DeviceFactoryScope failing([] { return std::make_unique<FailingCheck>(); });
  zefhost::ModuleHost other(&ZefMain);
  ASSERT_EQ(other.Open(), 0);
  ASSERT_EQ(other.Send(ZEF_DRV_SDRIVER), 0);
  ASSERT_EQ(other.Send(ZEF_DRV_SET_ERROR, 9), 0);
  other.SetStackModuleId(11);
  // The high word is the raised code and the low word the module: -4723 is 0xED8D in 16 bits, and
  // 0x000B is the stack's id 11, not the 9 set by ZEF_DRV_SET_ERROR. The answer holds the plain
  // -4723 as well.
  EXPECT_EQ(other.Send(ZEF_DRV_STACK, 1, &answer), static_cast<long>(0xED8D000Bu));
  EXPECT_EQ(answer, -4723);
}

TEST_F(PageMessages, TheForwardGoesOnAsItCameAndIsAnsweredZeroWhateverTheNextModuleSays) {
  ScanHost host([](ScanDevice& device) { device.sheets = {zeftest::SheetOf(10, 1)}; });
  host.Next().AnswerWith(ZEF_DRV_FORWARD, -1);
  ASSERT_EQ(host.NewStack(), 0);
  ASSERT_EQ(host.StackAnswer(), 2);
  SDKChainRecord record{};
  ASSERT_EQ(host.Send(ZEF_DRV_NPAGE, 0, &record), 0);
  host.Next().Clear();
  // Sets a bit above the message code. Code() leaves it out, which lets the loop below find the
  // message, while `code` keeps the whole word and shows that nothing was stripped on the way.
  constexpr long kCodeWord = 0x00010000 | ZEF_DRV_FORWARD;
  EXPECT_EQ(host.Send(kCodeWord, 5), 0);
  std::vector<long> forwarded;
  for (const zefhost::SentMessage& m : host.Next().Received())
    if (m.Code() == ZEF_DRV_FORWARD) forwarded.push_back(m.code);
  EXPECT_EQ(forwarded, std::vector<long>{kCodeWord});
}

TEST_F(PageMessages, ADataMessageTakesTheLow16BitsAsItsCapacity) {
  ScanHost host([](ScanDevice& device) { device.sheets = {zeftest::SheetOf(100, 1)}; });
  ASSERT_EQ(host.NewStack(), 0);
  ASSERT_EQ(host.StackAnswer(), 2);
  SDKChainRecord record{};
  ASSERT_EQ(host.Send(ZEF_DRV_NPAGE, 0, &record), 0);
  std::vector<uint8_t> buffer(200, 0xEE);
  // The low 16 bits of 0x10000 are 0, so no room is offered and the 0xEE fill must survive
  // untouched. With 0x10000 | 60 the capacity is 60, and 60 bytes come back.
  EXPECT_EQ(host.Send(ZEF_DRV_DATA, 0x10000, buffer.data()), 0);
  EXPECT_EQ(buffer, std::vector<uint8_t>(200, 0xEE));
  EXPECT_EQ(host.Send(ZEF_DRV_DATA, 0x10000 | 60, buffer.data()), 60);
  EXPECT_EQ(host.Send(ZEF_DRV_DATA, 200, nullptr), static_cast<long>(0xEE6B0009u)) << "no buffer";
}

// A device that has the end-of-side setting.
class SideEndDevice : public ScanDevice {
 public:
  zeftest::LongTag sideEnd{*this, {SDK_TAG_SIDE_END, "SideEnd", {}}};
};

TEST_F(PageMessages, APageStartClearsTheEndOfSideSettingUnlessAWindowIsOpen) {
  SideEndDevice* device = nullptr;
  zeftest::DeviceFactoryScope factory([&] {
    auto made = std::make_unique<SideEndDevice>();
    device = made.get();
    return made;
  });
  zefhost::ModuleHost host(&ZefMain);
  ASSERT_EQ(host.Open(), 0);
  // `device` is null until the factory has run, so the sheets can be set only after the host has
  // opened.
  device->sheets = {zeftest::SheetOf(100, 1)};
  ASSERT_EQ(host.Send(ZEF_DRV_SDRIVER), 0);
  device->sideEnd.SetLong(0, 1);
  ASSERT_EQ(host.Send(ZEF_DRV_SPAGE), 0);
  EXPECT_EQ(device->sideEnd.GetLong(0), 0);
  device->sideEnd.SetLong(0, 1);
  // The page start before this one opened the window, so the setting stays at 1 this time.
  ASSERT_EQ(host.Send(ZEF_DRV_SPAGE), 0) << "a window is open";
  EXPECT_EQ(device->sideEnd.GetLong(0), 1);
  long answer = -1;
  ASSERT_EQ(host.Send(ZEF_DRV_STACK, 1, &answer), 0);
  EXPECT_EQ(device->sideEnd.GetLong(0), 0) << "the stack check clears it always";
}

}  // namespace
