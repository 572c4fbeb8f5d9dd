// The dispatcher through ZefMain: the host's state word, forwarding to the
// next module, statuses, the chain record messages and the host callback.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "test_host.h"

namespace {

using zeftest::HostTest;

// The base opens and starts the device and chains next_ behind it, so host_ shows what the driver
// answers and next_ what it passes on.
class DispatchTest : public HostTest {
 protected:
  void SetUp() override { OpenStartAndChain(kId); }
  // The module id the driver is given; it appears in the low word of every status raised by the
  // driver itself.
  static constexpr uint16_t kId = 7;
};

TEST_F(DispatchTest, ARaisedCodeCarriesTheModuleId) {
  long value = 0;
  // The code sits in the high word and the module id in the low one: 0xEE6A is -4502 in 16 bits,
  // and 0007 is kId.
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LONG, 4242, &value), static_cast<long>(0xEE6A0007));
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LONG, P1(1500, 5), &value), Status(SDK_ERR_NOT_SUPPORTED, kId));
  // Only the low 16 bits of the id are kept, so 0x12345 becomes 0x2345 in the next status.
  EXPECT_EQ(host_.Send(ZEF_DRV_SET_ERROR, 0x12345), 0);
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LONG, 4242, &value), Status(SDK_ERR_NO_SUCH_TAG, 0x2345));
}

// A tag whose read fails as a test says.
class FailingTag : public zeftest::LongTag {
 public:
  using LongTag::LongTag;
  // Throws whatever the test wants; while it is empty the tag reads normally.
  std::function<void()> fail;
  long GetLong(long i) override {
    if (fail) fail();
    return LongTag::GetLong(i);
  }
};

TEST_F(DispatchTest, EveryFailureBelowBecomesAStatus) {
  // The extra tag needs a device of its own, opened through a second host beside the fixture's.
  struct WithFailingTag : zeftest::Device {
    FailingTag failing{*this, {1600, "Failing", {}}};
  };
  WithFailingTag* device = nullptr;
  // The scope must exist before host.Open, which is what calls the factory. The pointer is null
  // until then, and it only borrows the device, whose ownership goes to the caller of the factory.
  zeftest::DeviceFactoryScope factory{[&device] {
    auto made = std::make_unique<WithFailingTag>();
    device = made.get();
    return made;
  }};
  zefhost::ModuleHost host{&ZefMain};
  ASSERT_EQ(host.Open(), 0);
  ASSERT_EQ(host.Send(ZEF_DRV_SDRIVER), 0);
  // Gives this second driver the same id, since the expected statuses are built with kId.
  ASSERT_EQ(host.Send(ZEF_DRV_SET_ERROR, kId), 0);
  FailingTag& tag = device->failing;
  // A code that already has a high and a low word, such as 0x12340005, passes unchanged. A plain
  // -4410 gets the id and becomes 0xEEC60007. Exceptions other than bad_alloc, even a thrown int,
  // end as the same out-of-order status, and none leaves ZefMain.
  struct Case {
    const char* what;
    std::function<void()> fail;
    long status;
  } cases[] = {
      {"a status of another module passes", [] { SDKThrow(0x12340005); }, 0x12340005},
      {"a plain code", [] { SDKThrow(-4410); }, Status(-4410, kId)},
      {"out of memory", [] { throw std::bad_alloc(); }, Status(SDK_ERR_OUT_OF_MEMORY, kId)},
      {"a foreign exception", [] { throw std::runtime_error("x"); }, Status(SDK_ERR_OUT_OF_ORDER, kId)},
      {"an int", [] { throw 5; }, Status(SDK_ERR_OUT_OF_ORDER, kId)},
  };
  for (const Case& c : cases) {
    tag.fail = c.fail;
    long value = 0;
    EXPECT_EQ(host.Send(ZEF_TAG_GET_LONG, 1600, &value), c.status) << c.what;
  }
}

TEST_F(DispatchTest, UnhandledCodesGoToTheNextModuleWithoutBits12To15) {
  // Only this code gets an answer of its own, which shows that the next module's result is what
  // the host receives.
  next_.AnswerWith(0x0310, 42);
  // Bits 12 to 15 are cleared and the rest stay: 0x5341 arrives as 0x0341, while 0x10999 keeps its
  // bit 16.
  struct Case {
    long code;
    long forwarded;
  } cases[] = {
      {0x1310, 0x0310}, {0xF103, 0x0103}, {0x0103, 0x0103}, {0x0777, 0x0777},
      {0x10999, 0x10999}, {0x5341, 0x0341}, {0x0540, 0x0540},
  };
  for (const Case& c : cases) {
    next_.Clear();
    const long answer = host_.Send(c.code, 0x55, HostTest::Value(9));
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ(next_.Received().size(), 1u) << std::hex << c.code;
    EXPECT_EQ(next_.Received()[0].code, c.forwarded) << std::hex << c.code;
    EXPECT_EQ(next_.Received()[0].p1, 0x55);
    EXPECT_EQ(answer, c.forwarded == 0x0310 ? 42 : 0);
  }
}

TEST_F(DispatchTest, WithoutANextModuleAnUnhandledCodeAnswersZero) {
  // The -1 proves that the route works at first, so the zeros that follow come from clearing it.
  next_.AnswerWith(0x0777, -1);
  EXPECT_EQ(host_.Send(0x0777), -1);
  EXPECT_EQ(host_.Send(ZEF_DRV_SETNEXT, 0), 0);  // clears route and context
  EXPECT_EQ(host_.Send(0x0777), 0);
  next_.Clear();
  EXPECT_EQ(host_.Send(0x0777), 0);
  EXPECT_TRUE(next_.Received().empty());

  // A record with a context but no route counts as no next module: the driver answers 0 and calls
  // nothing.
  SDKChainRecord noRoute{nullptr, 0, &next_, 0};
  EXPECT_EQ(host_.Send(ZEF_DRV_SETNEXT, reinterpret_cast<long>(&noRoute)), 0);
  EXPECT_EQ(host_.Send(0x0777), 0);
}

TEST_F(DispatchTest, ClearingTheNextRecordKeepsItsHostWords) {
  SDKChainRecord record{next_.Record().route, 11, &next_, 22};
  ASSERT_EQ(host_.Send(ZEF_DRV_SETNEXT, reinterpret_cast<long>(&record)), 0);
  ASSERT_EQ(host_.Send(ZEF_DRV_SETNEXT, 0), 0);
  // Filled with values other than the expected ones, so the nulls and the 11 and 22 must all have
  // been written by the message.
  SDKChainRecord out{next_.Record().route, 1, &next_, 2};
  ASSERT_EQ(host_.Send(SDK_MSG_GET_NEXT, 0, &out), 0);
  EXPECT_EQ(out.route, nullptr);
  EXPECT_EQ(out.context, nullptr);
  EXPECT_EQ(out.hostWord1, 11);
  EXPECT_EQ(out.hostWord2, 22);
  // There is no record to write to, so the message is refused.
  EXPECT_EQ(host_.Send(SDK_MSG_GET_NEXT, 0, nullptr), Status(SDK_ERR_NOT_SUPPORTED, kId));
}

TEST_F(DispatchTest, ARefusingHostStateLetsOnlyTheExemptMessagesThrough) {
  host_.SetHostState(SDK_HOST_STATE_REFUSING);
  long value = 0;
  // Refused messages do not reach the next module either, not even 0x0777, which the driver does
  // not handle itself. 0x1221 is refused although 0x0221 is let through below, so the state is
  // checked against the code as it was sent, with bits 12 to 15 still in place.
  for (long code : {0x0310L, 0x0321L, 0x0110L, 0x0126L, 0x0200L, 0x0520L, 0x0777L, 0x1221L}) {
    next_.Clear();
    EXPECT_EQ(host_.Send(code, 0, &value), Status(SDK_ERR_HOST_REFUSED, kId)) << std::hex << code;
    EXPECT_TRUE(next_.Received().empty());
  }
  for (long code : {0x0221L, 0x0499L, 0x0500L, 0x0501L, 0x0502L}) {
    next_.Clear();
    // The answer 3 can only come from the next module, so these codes are really forwarded and not
    // just accepted.
    next_.AnswerWith(static_cast<uint16_t>(code), 3);
    EXPECT_EQ(host_.Send(code), 3) << std::hex << code;
    EXPECT_EQ(next_.Received().size(), 1u);
  }
  // Closing works in the refusing state too.
  EXPECT_EQ(host_.Close(), 0);
}

TEST_F(DispatchTest, TheHostCallbackIsToldWhenItComesAndGoes) {
  // A new callback is told at once that it is installed, and that it is dropped when it is removed
  // or when the driver closes.
  EXPECT_EQ(host_.InstallCallback(), 0);
  EXPECT_EQ(host_.CallbackEvents(), (std::vector<long>{SDK_CALLBACK_INSTALLED}));
  // The same function again: no event, only the context is stored.
  EXPECT_EQ(host_.InstallCallback(), 0);
  EXPECT_EQ(host_.CallbackEvents().size(), 1u);
  EXPECT_EQ(host_.RemoveCallback(), 0);
  EXPECT_EQ(host_.CallbackEvents(), (std::vector<long>{SDK_CALLBACK_INSTALLED, SDK_CALLBACK_DROPPED}));
  EXPECT_EQ(host_.InstallCallback(), 0);
  EXPECT_EQ(host_.Close(), 0);
  EXPECT_EQ(host_.CallbackEvents(), (std::vector<long>{SDK_CALLBACK_INSTALLED, SDK_CALLBACK_DROPPED,
                                                       SDK_CALLBACK_INSTALLED, SDK_CALLBACK_DROPPED}));
}

TEST_F(DispatchTest, ACallbackThatRefusesIsDroppedAtOnce) {
  // The callback answers -1 to its first event. The host still gets 0 from the installation, but
  // the driver forgets the callback, so the close below tells it nothing.
  EXPECT_EQ(host_.InstallCallback(-1), 0);
  EXPECT_EQ(host_.Close(), 0);
  EXPECT_EQ(host_.CallbackEvents(), (std::vector<long>{SDK_CALLBACK_INSTALLED}));
}

TEST_F(DispatchTest, DialogsLeaveTheirSettingAsItWas) {
  ASSERT_EQ(host_.InstallCallback(), 0);
  // Set to 1 beforehand, so a dialog that changed the setting and did not put it back would be
  // noticed.
  device().useOldAffects.SetLong(0, 1);
  // This program has none of these templates: the settings dialogs answer
  // 0 all the same, the configuration dialog the failure to open it.
  const struct {
    long code;
    long status;
  } cases[] = {{0x0120, 0}, {0x0121, 0}, {0x0123, 0}, {0x0124, 0}, {0x0129, 0}, {0x0122, Status(-1, kId)}};
  // The configuration dialog comes last and is the only one to report the failure; its -1 becomes
  // 0xFFFF0007.
  for (const auto& [code, status] : cases) {
    EXPECT_EQ(host_.Send(code), status) << std::hex << code;
    EXPECT_EQ(device().useOldAffects.GetLong(0), 1) << std::hex << code;
    // Restoring the value is refused after each dialog, so none of them leaves a saved value
    // behind.
    EXPECT_EQ(host_.Send(ZEF_TAG_RESTORE_VALUE, 0x14FE), Status(SDK_ERR_NOT_SUPPORTED, kId)) << std::hex << code;
  }
  // The settings sheet ends the host's callback without telling it.
  EXPECT_EQ(host_.Close(), 0);
  // Only the installation was reported, although a close normally adds a dropped event.
  EXPECT_EQ(host_.CallbackEvents(), (std::vector<long>{SDK_CALLBACK_INSTALLED}));
}

}  // namespace
