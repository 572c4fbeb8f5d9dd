// The device counters as one text of comma-separated numbers: read and set
// through ZefMain, from the counter settings or from the values the last
// scan reported, and refused by a driver without counters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_host.h"
#include "framework/sdkcount.h"
#include "include/sdkmsg.h"
#include "test_driver.h"
#include "test_tags.h"
#include "win32/clock.h"

namespace {

using zeftest::LongTag;

// Also the largest size the tests hand to the driver. Read allocates one byte more, so a '#'
// remains behind even a full buffer.
constexpr long kMaxText = 64;

// A device with the counter mode and the counters a test gives it: all
// four unless it says which.
class CountingDevice : public zeftest::TestDriver {
 public:
  // The list always gets four slots, with null for a counter left out, so index i stays counter i
  // + 1 whatever is missing. `present` must therefore hold at least four entries.
  explicit CountingDevice(std::vector<bool> present = {true, true, true, true}) {
    for (size_t i = 0; i < 4; ++i) {
      const zeftest::TagTraits traits{SDK_TAG_COUNTERS[i], "Counter" + std::to_string(i + 1), {}};
      counters.push_back(present[i] ? std::make_unique<LongTag>(*this, traits) : nullptr);
    }
  }

  // The tests use three values: 2 reads the counter tags, 1 reads what the scan reported, and 0
  // makes the host messages do nothing.
  LongTag mode{*this, {SDK_TAG_COUNTER_MODE, "CounterMode", {}}};
  std::vector<std::unique_ptr<LongTag>> counters;
};

// The inherited SetUp has opened and started the device and cleared next_ before a test runs.
// Tests send the messages through host_ and look at the same device directly through device(), so
// both sides of each operation can be compared.
class CounterTextTest : public zeftest::DeviceHostTest<CountingDevice> {
 protected:
  // Needs four values even when a counter is missing; the value of a missing one is skipped.
  void SetCounters(std::vector<long> values) {
    for (size_t i = 0; i < 4; ++i)
      if (device().counters[i]) device().counters[i]->SetLong(0, values[i]);
  }
  // A missing counter shows as -1, which keeps the other positions in place.
  std::vector<long> Counters() {
    std::vector<long> values;
    for (const auto& counter : device().counters) values.push_back(counter ? counter->GetLong(0) : -1);
    return values;
  }
  // The text the host reads with a buffer of `size` bytes; the bytes past
  // what was written stay '#'.
  std::string Read(int16_t size = kMaxText, long* status = nullptr) {
    // The fill makes a missing terminator visible. When the driver writes only the seven
    // characters of "5,6,7,8", the result is those seven followed by 58 '#'. Since no zero byte
    // may exist then, the length is taken with a bound.
    char buffer[kMaxText + 1];
    memset(buffer, '#', sizeof buffer);
    // The cast keeps a negative size within the low 16 bits instead of extending its sign: -32768
    // travels as 0x8000.
    const long result = host_.Send(SDK_MSG_GET_COUNTER_TEXT, static_cast<uint16_t>(size), buffer);
    if (status) *status = result;
    return std::string(buffer, strnlen(buffer, sizeof buffer));
  }
  // The cast only satisfies the message's pointer type. The texts are literals, so the driver may
  // read but not write them.
  long Set(const char* text) { return host_.Send(SDK_MSG_SET_COUNTER_TEXT, 0, const_cast<char*>(text)); }
};

TEST_F(CounterTextTest, TheTextHoldsTheCountersTheDeviceHas) {
  device().mode.SetLong(0, 2);
  SetCounters({5, 6, 7, 8});
  EXPECT_EQ(Read(), "5,6,7,8");
  // The driver answers the message itself; nothing is passed on to the next module.
  EXPECT_TRUE(next_.Received().empty());
}

// Builds its devices by hand because the fixture can only default-construct one, which always has
// all four counters. There is no host here, so the operation is called directly.
TEST(CounterTexts, OnlyTheCountersPresentAreRead) {
  struct Case {
    std::vector<bool> present;
    std::string text;
  } cases[] = {
      {{true, false, false, false}, "5"},
      {{false, true, true, true}, "6,7,8"},
      // Counters 3 and 4 come with counter 2 only.
      {{true, false, true, true}, "5"},
      {{true, true, false, true}, "5,6,8"},
      {{false, false, false, false}, ""},
  };
  for (const Case& c : cases) {
    zeftest::TempRoot root;
    CountingDevice device(c.present);
    zeftest::StartDriver(device);
    device.mode.SetLong(0, 2);
    // Counter i + 1 holds i + 5, so the text tells which counters were read: without counter 3 it
    // is "5,6,8".
    for (size_t i = 0; i < 4; ++i)
      if (device.counters[i]) device.counters[i]->SetLong(0, static_cast<long>(i + 5));
    // The old content proves that a device without usable counters still writes an empty text
    // rather than leaving the buffer alone.
    char buffer[kMaxText] = "untouched";
    device.GetCounterText(kMaxText, buffer);
    EXPECT_EQ(std::string(buffer), c.text) << c.text;
    // The operation answers mode 0 too, from the counters.
    device.mode.SetLong(0, 0);
    // Refilled so that the second read cannot pass on the text of the first.
    strcpy(buffer, "untouched");
    device.GetCounterText(kMaxText, buffer);
    EXPECT_EQ(std::string(buffer), c.text) << c.text;
  }
}

TEST_F(CounterTextTest, ModeOneReadsTheValuesTheScanReported) {
  device().mode.SetLong(0, 1);
  // These differ from all the reported values, so a text taken straight from the tags would be
  // noticed.
  SetCounters({1, 2, 3, 4});
  device().KeepCounterValue(1763, 10);
  device().KeepCounterValue(1770, 20);
  device().KeepCounterValue(1771, 30);
  device().KeepCounterValue(1772, 40);
  device().KeepCounterValue(1412, 99);
  // The first two numbers come out one above the reported value, 10 as 11 and 20 as 21, while the
  // last two are as reported.
  EXPECT_EQ(Read(), "11,21,30,40");
  // A later value for the same tag replaces the earlier one. One more than 2147483647 wraps round
  // to the smallest 32-bit number and is not held at the limit.
  device().KeepCounterValue(1763, 0x7FFFFFFF);
  EXPECT_EQ(Read(), "-2147483648,21,30,40");
}

TEST_F(CounterTextTest, TheScansCounterMessagesAreKeptAndApplied) {
  device().mode.SetLong(0, 1);
  SetCounters({1, 2, 3, 4});
  const long reported[][2] = {{1763, 10}, {1770, 20}, {1771, 30}, {1772, 40}};
  // Applying a message does two things: it keeps the value for the text of mode 1 and sets the tag
  // of that number if the device has it. Counter 1 is not tag 1763, so it stays 1 although the
  // text shows 11.
  for (const auto& [tag, value] : reported)
    device().ApplyTagLongMsg(std::make_unique<SDKMsgTagLongC>(static_cast<uint16_t>(tag), value), false);
  EXPECT_EQ(Read(), "11,21,30,40");
  // Counters 2 to 4 are the reported tags themselves.
  EXPECT_EQ(Counters(), (std::vector<long>{1, 20, 30, 40}));
}

TEST_F(CounterTextTest, TheTextStopsAtTheBufferSize) {
  device().mode.SetLong(0, 2);
  SetCounters({5, 6, 7, 8});
  struct Case {
    int16_t size;
    std::string text;
  } cases[] = {
      {8, "5,6,7,8"},
      // Seven bytes hold the text but not its end.
      {7, "5,6,7,8#"},
      {3, "5,6#"},
      {0, "#"},
      {-32768, "#"},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the 0 must come from the call. A text cut short is not an error.
    long status = -1;
    std::string text = Read(c.size, &status);
    EXPECT_EQ(status, 0) << c.size;
    // Only the start is compared, because Read returns the remaining '#' too.
    EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.size;
  }
}

TEST_F(CounterTextTest, SettingTheTextSetsTheCountersInOrder) {
  device().mode.SetLong(0, 2);
  // Numbers go to the counters from left to right. Counters past the end of the text keep their
  // value, numbers past the fourth are ignored, leading blanks and signs are accepted, "x" counts
  // as 0, and numbers out of range stop at the 32-bit limits.
  struct Case {
    const char* text;
    std::vector<long> counters;
  } cases[] = {
      {"1,2", {1, 2, 7, 8}},
      {"  -3,+4,x,9", {-3, 4, 0, 9}},
      {"11,12,13,14,15", {11, 12, 13, 14}},
      {"21", {21, 6, 7, 8}},
      {"", {5, 6, 7, 8}},
      {"99999999999,-99999999999", {2147483647, -2147483647 - 1, 7, 8}},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, so a 7 or 8 in the result means that counter was not touched.
    SetCounters({5, 6, 7, 8});
    EXPECT_EQ(Set(c.text), 0) << c.text;
    EXPECT_EQ(Counters(), c.counters) << c.text;
  }
}

TEST_F(CounterTextTest, ModeZeroTurnsTheMessagesOff) {
  SetCounters({5, 6, 7, 8});
  device().mode.SetLong(0, 0);
  long status = -1;
  // The first byte is still the fill: in mode 0 not even an empty text is written, though the
  // status is 0.
  EXPECT_EQ(Read(kMaxText, &status)[0], '#');
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Set("1,2,3,4"), 0);
  EXPECT_EQ(Counters(), (std::vector<long>{5, 6, 7, 8}));
  // The operation itself sets nothing in mode 0 either.
  device().SetCounterText("1,2,3,4");
  EXPECT_EQ(Counters(), (std::vector<long>{5, 6, 7, 8}));
  EXPECT_TRUE(next_.Received().empty());
}

TEST_F(CounterTextTest, ARunningScanIsGivenFiveSecondsToEnd) {
  // Ticks start at 1000, so a wait of five seconds ends at 6000 and a second one at 11000. The
  // last two calls find no scan running and leave the clock at 11000.
  zefwin::ScopedVirtualClock clock(1000);
  device().mode.SetLong(0, 2);
  SetCounters({5, 6, 7, 8});
  device().SetScanning(true);
  // A set gives up when the scan outlasts the wait, and no counter has changed by then.
  EXPECT_EQ(Set("1,2,3,4"), Status(SDK_ERR_NOT_SUPPORTED));
  EXPECT_EQ(GetTickCount(), 6000u);
  EXPECT_EQ(Counters(), (std::vector<long>{5, 6, 7, 8}));
  // A read waits as long and then reads the counters all the same.
  EXPECT_EQ(Read(), "5,6,7,8");
  EXPECT_EQ(GetTickCount(), 11000u);
  device().SetScanning(false);
  EXPECT_EQ(Set("1,2,3,4"), 0);
  EXPECT_EQ(Read(), "1,2,3,4");
  EXPECT_EQ(GetTickCount(), 11000u);
}

// Has neither the mode nor any counter.
class NoCounterDevice : public zeftest::TestDriver {};

class NoCountersTest : public zeftest::DeviceHostTest<NoCounterDevice> {};

TEST_F(NoCountersTest, ADriverWithoutCountersRefusesBoth) {
  char buffer[16] = "untouched";
  // Unlike mode 0, which answers 0, this is an error to the host. The buffer stays as it was and
  // the message is still not forwarded.
  EXPECT_EQ(host_.Send(SDK_MSG_GET_COUNTER_TEXT, sizeof buffer, buffer), Status(SDK_ERR_NOT_SUPPORTED));
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(host_.Send(SDK_MSG_SET_COUNTER_TEXT, 0, const_cast<char*>("1,2")), Status(SDK_ERR_NOT_SUPPORTED));
  EXPECT_TRUE(next_.Received().empty());
}

}  // namespace
