// The host's tag messages through ZefMain: enumeration, reads and writes,
// what goes on to the next module, defaults and the save stacks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_host.h"

namespace {

using zeftest::HostTest;

// Sends the host's tag messages to a started driver that has a recording module chained behind it.
// Errors come back as a Status carrying this module's id, so the tests can tell them from the next
// module's own answers.
class TagMessagesTest : public HostTest {
 protected:
  void SetUp() override { OpenStartAndChain(kId); }

  // The value starts at -1 so that a read that stores nothing is not taken for a stored 0. A
  // failing status is reported here and the test goes on.
  long GetLong(uint16_t tag, uint16_t index = 0) {
    long value = -1;
    EXPECT_EQ(host_.Send(ZEF_TAG_GET_LONG, P1(tag, index), &value), 0) << tag << "[" << index << "]";
    return value;
  }
  // Returns the status without checking it, since several tests expect a refusal or the next
  // module's answer.
  long SetLong(uint16_t tag, long value, uint16_t index = 0) {
    return host_.Send(ZEF_TAG_SET_LONG, P1(tag, index), Value(value));
  }
  // The bytes of a long as they lie in memory, to compare with the data the next module recorded.
  static std::vector<uint8_t> BytesOf(long v) {
    std::vector<uint8_t> bytes(sizeof v);
    memcpy(bytes.data(), &v, sizeof v);
    return bytes;
  }

  static constexpr uint16_t kId = 3;
};

TEST_F(TagMessagesTest, TheHostEnumeratesTheNumberedTags) {
  long count = 0;
  ASSERT_EQ(host_.Send(ZEF_TAG_GET_LENGTH, 0, &count), 0);
  std::vector<long> numbers;
  // Tag number 0 stands for the list of tags: its length is their count, and its value at index i
  // is the number of the i-th tag.
  for (long i = 0; i < count; ++i) numbers.push_back(GetLong(0, static_cast<uint16_t>(i)));
  std::vector<long> want{SDK_TAG_WINDOW, 0x14FE, 0x700, 0x76A, 0x699, 0x76B, 1500, 282, 1290};
  // Tags added at the start follow the device's own in the list, so they are appended to the
  // expected numbers in that order.
  for (uint16_t added : device().AddedStartTagNumbers()) want.push_back(added);
  EXPECT_EQ(numbers, want);
  long value = 0;
  // The count itself is one past the last index and is refused.
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LONG, P1(0, static_cast<uint16_t>(count)), &value),
            Status(SDK_ERR_NOT_SUPPORTED, kId));
}

TEST_F(TagMessagesTest, AMissingTagIsAnErrorForEveryRead) {
  long value = 0;
  SDKRatC rat;
  for (uint16_t code : {ZEF_TAG_GET_LONG, ZEF_TAG_GET_RATIONAL, ZEF_TAG_GET_TYPE, ZEF_TAG_GET_LONG_DEF,
                        ZEF_TAG_GET_RATIONAL_DEF, ZEF_TAG_SAVE_VALUE, ZEF_TAG_RESTORE_VALUE, ZEF_TAG_FLUSH_VALUE})
    EXPECT_EQ(host_.Send(code, 4242, code == ZEF_TAG_GET_RATIONAL ? static_cast<void*>(&rat) : &value),
              Status(SDK_ERR_NO_SUCH_TAG, kId))
        << std::hex << code;
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LENGTH, 4242, &value), Status(SDK_ERR_NO_SUCH_TAG, kId));
  // A read of an unknown tag ends here with an error, unlike a set of an unknown tag, which goes
  // on to the next module.
  EXPECT_TRUE(next_.Received().empty());
}

TEST_F(TagMessagesTest, AReadWithoutAPlaceForTheResultIsRefused) {
  // Tag 1500 exists, so the refusal comes from the null pointer and not from the lookup.
  for (uint16_t code : {ZEF_TAG_GET_LONG, ZEF_TAG_GET_RATIONAL, ZEF_TAG_GET_LENGTH, ZEF_TAG_GET_TYPE})
    EXPECT_EQ(host_.Send(code, 1500, nullptr), Status(SDK_ERR_NOT_SUPPORTED, kId)) << std::hex << code;
}

TEST_F(TagMessagesTest, SetsGoOnToTheNextModuleExceptForThisModulesOwnNumbers) {
  // An answer other than 0, so the status shows whether the message went on.
  next_.AnswerWith(ZEF_TAG_SET_LONG, 8);
  // The own numbers run from 0x700 to 0x76A, both included: 0x76A stays here and 0x76B goes on.
  // 4242 has no tag in this module and is still passed on.
  struct Case {
    uint16_t tag;
    zeftest::LongTag* stored;
    bool passedOn;
  } cases[] = {
      {0x700, &device().own, false},   {0x76A, &device().lastOwn, false}, {0x699, &device().below, true},
      {0x76B, &device().above, true},  {4242, nullptr, true},
  };
  for (const Case& c : cases) {
    next_.Clear();
    // When a set goes on, the host gets the next module's status, here 8, even though this module
    // stored the value as well.
    EXPECT_EQ(SetLong(c.tag, 77), c.passedOn ? 8 : 0) << std::hex << c.tag;
    if (c.stored) {
      EXPECT_EQ(c.stored->GetLong(0), 77) << std::hex << c.tag;
    }
    ASSERT_EQ(next_.Received().size(), c.passedOn ? 1u : 0u) << std::hex << c.tag;
    if (c.passedOn) {
      EXPECT_EQ(next_.Received()[0].code, ZEF_TAG_SET_LONG);
      EXPECT_EQ(next_.Received()[0].p1, P1(c.tag, 0));
      EXPECT_EQ(next_.Received()[0].data, BytesOf(77));
    }
  }
}

TEST_F(TagMessagesTest, AValueIndexBeyondTheTagsValuesIsRefused) {
  long value = 0;
  EXPECT_EQ(host_.Send(ZEF_TAG_GET_LONG, P1(0x699, 1), &value), Status(SDK_ERR_NOT_SUPPORTED, kId));
  EXPECT_EQ(SetLong(0x699, 5, 65535), Status(SDK_ERR_NOT_SUPPORTED, kId));
  // Three values make index 2 the last one, so the set refused for a larger index before now
  // succeeds.
  EXPECT_EQ(host_.Send(ZEF_TAG_SET_LENGTH, 0x699, Value(3)), 0);
  EXPECT_EQ(SetLong(0x699, 5, 2), 0);
  EXPECT_EQ(GetLong(0x699, 2), 5);
  ASSERT_EQ(host_.Send(ZEF_TAG_GET_LENGTH, 0x699, &value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(host_.Send(ZEF_TAG_SET_LENGTH, 0x699, Value(-1)), Status(SDK_ERR_NOT_SUPPORTED, kId));
  EXPECT_EQ(host_.Send(ZEF_TAG_SET_LENGTH, 0x699, Value(0x10000000)), Status(SDK_ERR_NOT_SUPPORTED, kId));
  // The length is the present window's: a value beyond the first back
  // window's values is refused there, after the front window took it.
  EXPECT_EQ(host_.Send(ZEF_TAG_SET_LENGTH, 1500, Value(3)), 0);
  // The set writes window 1 first and window -1 second, and window -1 still has its shorter
  // length. The error does not undo the first write, so the host finds the 5 in window 1.
  EXPECT_EQ(SetLong(1500, 5, 2), Status(SDK_ERR_NOT_SUPPORTED, kId));
  EXPECT_EQ(GetLong(1500, 2), 5);
  // The window setting is back at 1 although the set failed while it was writing the back window.
  EXPECT_EQ(GetLong(SDK_TAG_WINDOW), 1);
}

TEST_F(TagMessagesTest, ASettingForTheFirstFrontWindowAlsoReachesTheFirstBackWindow) {
  struct Case {
    long window;
    std::vector<long> want;  // values at windows -1, 0, 1
  } cases[] = {{1, {9, 0, 9}}, {0, {0, 9, 0}}, {-1, {9, 0, 0}}};
  for (const Case& c : cases) {
    // Reset through the tags themselves rather than by messages, so each window gets its own 0 and
    // nothing is copied to another window.
    for (long w : {-1, 0, 1}) {
      device().windows.window.SetLong(0, w);
      device().sides.SetLong(0, 0);
    }
    ASSERT_EQ(SetLong(SDK_TAG_WINDOW, c.window), 0);
    ASSERT_EQ(SetLong(1500, 9), 0);
    // The copy to window -1 moves the window setting for a moment; the host has to find it where
    // it was.
    EXPECT_EQ(GetLong(SDK_TAG_WINDOW), c.window);
    std::vector<long> got;
    for (long w : {-1L, 0L, 1L}) {
      ASSERT_EQ(SetLong(SDK_TAG_WINDOW, w), 0);
      got.push_back(GetLong(1500));
    }
    EXPECT_EQ(got, c.want) << "window " << c.window;
  }
}

TEST_F(TagMessagesTest, RationalsArriveNormalisedAndTravelOn) {
  const long pair[2] = {600, 2};
  // The pair is reduced before it is stored: 600/2 becomes 300/1. The cast is there because Send
  // takes a pointer to non-const data.
  EXPECT_EQ(host_.Send(ZEF_TAG_SET_RATIONAL, 282, const_cast<long*>(pair)), 0);
  SDKRatC value;
  ASSERT_EQ(host_.Send(ZEF_TAG_GET_RATIONAL, 282, &value), 0);
  EXPECT_EQ(value.numerator, 300);
  EXPECT_EQ(value.denominator, 1);
  // One message for the set; the read that followed it was answered here. Its data is the pair,
  // two longs of 4 bytes each.
  ASSERT_EQ(next_.Received().size(), 1u);
  EXPECT_EQ(next_.Received()[0].data.size(), 8u);
  EXPECT_EQ(host_.Send(ZEF_TAG_SET_RATIONAL, 282, nullptr), Status(SDK_ERR_NOT_SUPPORTED, kId));
  // The type is stored as 16 bits, so the variable has to be a uint16_t and not a long like the
  // other results.
  uint16_t type = 0;
  ASSERT_EQ(host_.Send(ZEF_TAG_GET_TYPE, 282, &type), 0);
  EXPECT_EQ(type, SDK_TYPE_RATIONAL);
  ASSERT_EQ(host_.Send(ZEF_TAG_GET_TYPE, 1290, &type), 0);
  EXPECT_EQ(type, SDK_TYPE_ASCII);
}

TEST_F(TagMessagesTest, DefaultsComeFromTheTagsChoice) {
  // Both tags are first moved off their defaults, so that a default reported or restored below
  // cannot be mistaken for the present value.
  ASSERT_EQ(SetLong(0x14FE, 0), 0);
  const long pair[2] = {72, 1};
  ASSERT_EQ(host_.Send(ZEF_TAG_SET_RATIONAL, 282, const_cast<long*>(pair)), 0);
  long value = -1;
  ASSERT_EQ(host_.Send(ZEF_TAG_GET_LONG_DEF, 0x14FE, &value), 0);
  EXPECT_EQ(value, 1);
  SDKRatC rat;
  ASSERT_EQ(host_.Send(ZEF_TAG_GET_RATIONAL_DEF, 282, &rat), 0);
  EXPECT_TRUE(rat == SDKRatC(300, 1));

  EXPECT_EQ(host_.Send(ZEF_TAG_SET_DEFAULT, 0x14FE), 0);
  EXPECT_EQ(GetLong(0x14FE), 1);
  // The default was set for tag 0x14FE alone, so the resolution keeps its 72.
  EXPECT_TRUE(device().resolution.GetRat() == SDKRatC(72, 1));
  // The sets above went on to the next module. They are cleared so that the last check speaks of
  // the default request alone.
  next_.Clear();
  // Number 0 means every tag: the resolution goes from 72 back to 300.
  EXPECT_EQ(host_.Send(ZEF_TAG_SET_DEFAULT, 0), 0);
  EXPECT_TRUE(device().resolution.GetRat() == SDKRatC(300, 1));
  EXPECT_STREQ(device().scannerId.GetAscii(), "None");
  EXPECT_TRUE(next_.Received().empty());
}

TEST_F(TagMessagesTest, SavedValuesComeBackForOneTagOrForAll) {
  ASSERT_EQ(SetLong(1500, 1), 0);
  ASSERT_EQ(host_.Send(ZEF_TAG_SAVE_VALUE, 1500), 0);
  ASSERT_EQ(SetLong(1500, 2), 0);
  ASSERT_EQ(host_.Send(ZEF_TAG_RESTORE_VALUE, 1500), 0);
  EXPECT_EQ(GetLong(1500), 1);
  // The restore above took the one saved value off the stack, so nothing is left for a second
  // restore or a flush.
  EXPECT_EQ(host_.Send(ZEF_TAG_RESTORE_VALUE, 1500), Status(SDK_ERR_NOT_SUPPORTED, kId));
  EXPECT_EQ(host_.Send(ZEF_TAG_FLUSH_VALUE, 1500), Status(SDK_ERR_NOT_SUPPORTED, kId));

  // Only one tag saved: the restore of every tag restores it and ignores the rest.
  ASSERT_EQ(host_.Send(ZEF_TAG_SAVE_VALUE, 0x699), 0);
  ASSERT_EQ(SetLong(0x699, 50), 0);
  // For one tag an empty stack is an error, but for number 0 the tags without a saved value are
  // skipped and the answer is 0.
  EXPECT_EQ(host_.Send(ZEF_TAG_RESTORE_VALUE, 0), 0);
  EXPECT_EQ(GetLong(0x699), 0);
  // Saving every tag, hidden ones too, and flushing them all.
  ASSERT_EQ(host_.Send(ZEF_TAG_SAVE_VALUE, 0), 0);
  ASSERT_EQ(SetLong(0x699, 51), 0);
  // Set through the tag because the subwindow is not in the list the host enumerates. Its return
  // to 0 shows that saving every tag covers it as well.
  device().windows.subWindow.SetLong(0, 3);
  ASSERT_EQ(host_.Send(ZEF_TAG_RESTORE_VALUE, 0), 0);
  EXPECT_EQ(GetLong(0x699), 0);
  EXPECT_EQ(device().windows.subWindow.GetLong(0), 0);
  ASSERT_EQ(host_.Send(ZEF_TAG_SAVE_VALUE, 0), 0);
  ASSERT_EQ(host_.Send(ZEF_TAG_FLUSH_VALUE, 0), 0);
  // The flush dropped the saved values, so this tag's stack is empty and a flush of it alone is
  // refused.
  EXPECT_EQ(host_.Send(ZEF_TAG_FLUSH_VALUE, 0x699), Status(SDK_ERR_NOT_SUPPORTED, kId));
}

}  // namespace
