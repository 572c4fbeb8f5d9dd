// Validated reads and writes of concrete tags: every read forced into the
// tag's choice while the stored value stays as written, disabled tags,
// both sides edited at once, and the scan side's cache.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "checked_tags.h"
#include "test_driver.h"
#include "framework/sdkdrvr.h"
#include "include/sdk.h"

namespace {

using zeftest::CheckedLong;
using zeftest::CheckedRat;
using zeftest::CheckedText;
using zeftest::RaisedCode;

// Compares two views of one stored value: the checked read (GetLong, GetRat, GetAscii), which goes
// through the tag's choice, and the raw read, which shows what a write really left in the store.
// The fixture's tags share one started driver, so a state set on the driver, such as the
// all-values scope, the scan thread or the cache, affects every tag in the test. Tags that name
// "Window" keep a value per window, and a raw read answers for the window selected at that moment,
// so tests call SelectWindow before looking. Tags made inside a test body come after the driver's
// start and need their own Init.
std::string Text(const SDKRatC& r) { return std::to_string(r.numerator) + "/" + std::to_string(r.denominator); }

class ValidatedAccessTest : public ::testing::Test {
 protected:
  // Must stay the first member: the tags below take it in their constructors, and members are
  // destroyed in reverse order, so the driver outlives them.
  zeftest::TestDriver driver_;
  zeftest::WindowTags windows_{driver_};
  // The arguments are minimum, maximum, step and default, so the steps count from the minimum: 50,
  // 75, 100 and so on up to 1200.
  CheckedLong resolution_{driver_, {1400, "Resolution", {}}, zeftest::LongRange(50, 1200, 25, 300)};
  CheckedLong depth_{driver_, {1401, "Depth", {}}, zeftest::LongList({1, 2, 4}, 2)};
  CheckedRat scale_{driver_, {1402, "Scale", {}}, zeftest::RatRange(SDKRatC(1), SDKRatC(10), SDKRatC(1, 2), SDKRatC(1))};
  CheckedRat ratio_{driver_, {1403, "Ratio", {}}, zeftest::RatList({SDKRatC(1, 2), SDKRatC(3, 4)}, SDKRatC(1, 2))};
  // With a step of zero only the bounds apply, and a value between them is read unchanged.
  CheckedRat anyRatio_{driver_, {1404, "AnyRatio", {}},
                       zeftest::RatRange(SDKRatC(0), SDKRatC(10), SDKRatC(0), SDKRatC(0))};
  CheckedText page_{driver_, {1405, "Page", {}}, zeftest::TextList({"Letter", "A4"}, "Letter")};
  CheckedLong sides_{driver_, {1406, "Sides", {"Window"}}, zeftest::LongRange(0, 1000, 1, 0)};
  CheckedRat ratSides_{driver_, {1407, "RatSides", {"Window"}},
                       zeftest::RatRange(SDKRatC(0), SDKRatC(100), SDKRatC(0), SDKRatC(0))};
  CheckedText textSides_{driver_, {1408, "TextSides", {"Window"}}, zeftest::AnyText("")};

  // Runs after all the fixture's members are constructed, so the driver starts with these tags
  // already attached.
  void SetUp() override { zeftest::StartDriver(driver_); }

  // -1 is the back, 1 the front, and 0 edits both sides together.
  void SelectWindow(long w) { windows_.window.SetLong(0, w); }
};

// Steps near 112 are 100 and 125; 112 is 12 from the lower and 13 from the upper, so it reads 100,
// while 113 reads 125. Values outside the range stop at the nearer bound: 30 and -7 read 50, 5000
// reads 1200.
TEST_F(ValidatedAccessTest, ARangeReadMovesToTheNearestStepAndTheStoreKeepsTheValue) {
  struct Case {
    long stored;
    long read;
  } cases[] = {{112, 100}, {113, 125}, {30, 50}, {50, 50}, {5000, 1200}, {1187, 1175}, {1188, 1200}, {-7, 50}};
  for (const Case& c : cases) {
    resolution_.SetLong(0, c.stored);
    EXPECT_EQ(resolution_.GetLong(0), c.read) << c.stored;
    EXPECT_EQ(resolution_.GetLongRaw(0), c.stored);
  }
}

// A list has no notion of nearest: 3 lies between 2 and 4 but reads 2 because 2 is the default,
// and so does -4.
TEST_F(ValidatedAccessTest, AListReadFallsBackToTheListsDefault) {
  struct Case {
    long stored;
    long read;
  } cases[] = {{1, 1}, {2, 2}, {4, 4}, {3, 2}, {0, 2}, {-4, 2}};
  for (const Case& c : cases) {
    depth_.SetLong(0, c.stored);
    EXPECT_EQ(depth_.GetLong(0), c.read) << c.stored;
    EXPECT_EQ(depth_.GetLongRaw(0), c.stored);
  }
}

// A long read of a range narrowed into a list of fractional values compares
// and answers whole numbers, and never fails.
TEST_F(ValidatedAccessTest, ANarrowedRangeAnswersWholeNumbersTruncated) {
  CheckedLong halves{driver_, {1410, "Halves", {}}, [](CheckedLong::CheckedTag& tag) {
                       return std::make_unique<SDKChoiceRangeC>(SDKRatC(1, 2), SDKRatC(4), SDKRatC(1, 2),
                                                                SDKRatC(1, 2), 1, tag.GetValueLists());
                     }};
  // The driver was started in SetUp, before this tag existed, so the test initialises it.
  halves.Init();
  halves.AddAllowedValue(SDKRatC(5, 2));
  halves.AddAllowedValue(SDKRatC(7, 2));
  struct Case {
    // The list holds 5/2 and 7/2, which compare as 2 and 3. A stored 3 matches 7/2; 1 and 4 match
    // nothing, and as the range's default 1/2 is not in the list either, the answer is 5/2
    // truncated to 2.
    long stored;
    long read;
  } cases[] = {{3, 3}, {2, 2}, {1, 2}, {4, 2}};
  for (const Case& c : cases) {
    halves.SetLong(0, c.stored);
    // Starts at a value no case expects, so a read that raised would not pass for an answer.
    long read = -1;
    EXPECT_EQ(RaisedCode([&] { read = halves.GetLong(0); }), 0) << c.stored;
    EXPECT_EQ(read, c.read) << c.stored;
  }
  resolution_.AddAllowedValue(SDKRatC(100));
  resolution_.AddAllowedValue(SDKRatC(300));
  // Once narrowed, the range no longer moves to the nearest value: 112 is close to 100 but reads
  // the default 300.
  resolution_.SetLong(0, 112);
  EXPECT_EQ(resolution_.GetLong(0), 300);
}

// For scale_ the steps are halves from 1: 7/3 lies 1/6 below 5/2 and 1/3 above 2, so it reads 5/2.
// For anyRatio_ the comparison with 10 needs 214748365 x 10 = 2147483650, three more than the
// numerator and already too large for a signed 32-bit product.
TEST_F(ValidatedAccessTest, RationalReadsAreForcedByCrossProducts) {
  // Stored as given, not normalised.
  struct Case {
    CheckedRat* tag;
    long numerator;
    long denominator;
    std::string read;
  } cases[] = {
      {&scale_, 7, 3, "5/2"},
      {&scale_, 1, 2, "1/1"},
      {&scale_, 11, 1, "10/1"},
      {&scale_, 3, -2, "1/1"},  // -3/2 is below the minimum
      {&scale_, 9, 4, "5/2"},   // halfway moves up
      {&scale_, 21, 4, "11/2"},
      {&scale_, 4, 0, "4/1"},  // a zero denominator reads as 1
      {&ratio_, 6, 8, "6/8"},  // equal to 3/4, answered as stored
      {&ratio_, 1, 3, "1/2"},
      // Beyond 32-bit products: just below the maximum, kept as it is.
      {&anyRatio_, 2147483647, 214748365, "2147483647/214748365"},
  };
  for (const Case& c : cases) {
    c.tag->SetRatRaw(0, c.numerator, c.denominator);
    const std::string stored = std::to_string(c.numerator) + "/" + std::to_string(c.denominator);
    EXPECT_EQ(Text(c.tag->GetRat()), c.read) << c.tag->GetName() << " " << stored;
    SDKRatC raw;
    c.tag->GetRatRaw(raw, 0);
    EXPECT_EQ(Text(raw), stored);
  }
}

// Matching is exact and case counts, so "a4" is not "A4", and the empty text is not in the list
// either.
TEST_F(ValidatedAccessTest, ATextOutsideTheListReadsAsItsDefault) {
  struct Case {
    const char* stored;
    const char* read;
  } cases[] = {{"A4", "A4"}, {"Letter", "Letter"}, {"Legal", "Letter"}, {"a4", "Letter"}, {"", "Letter"}};
  for (const Case& c : cases) {
    page_.SetAscii(c.stored);
    EXPECT_STREQ(page_.GetAscii(), c.read) << c.stored;
    EXPECT_STREQ(page_.GetAsciiRaw(), c.stored);
  }
}

TEST_F(ValidatedAccessTest, ADisabledTagReadsItsDisabledValueAndIgnoresWritesUnlessAllValuesAreSet) {
  depth_.SetLong(0, 4);
  scale_.SetRat(0, 3, 1);
  page_.SetAscii("A4");
  // The values are stored before this line, since a disabled tag drops writes. The disabled value
  // need not belong to the choice: 9 is not in depth_'s list of 1, 2 and 4.
  depth_.enabled = scale_.enabled = page_.enabled = false;
  depth_.disabledValue = 9;
  scale_.disabledValue = SDKRatC(2, 3);
  page_.disabledValue = "none";

  EXPECT_EQ(depth_.GetLong(0), 9);
  EXPECT_EQ(Text(scale_.GetRat()), "2/3");
  EXPECT_STREQ(page_.GetAscii(), "none");
  depth_.SetLong(0, 1);
  scale_.SetRat(0, 5, 1);
  page_.SetAscii("Letter");
  // The raw reads prove that the writes above were dropped, not merely hidden by the disabled
  // value.
  EXPECT_EQ(depth_.GetLongRaw(0), 4);
  SDKRatC raw;
  scale_.GetRatRaw(raw, 0);
  EXPECT_EQ(Text(raw), "3/1");
  EXPECT_STREQ(page_.GetAsciiRaw(), "A4");
  // Its choice is the one disabled value.
  EXPECT_EQ(depth_.FreshChoice()->GetCount(), 1);
  EXPECT_EQ(depth_.FreshChoice()->GetLong(0), 9);

  // Lasts to the end of the test. While it lives, the disabled tags answer their stored values and
  // take writes again.
  const SDKAllValuesScopeC allValues(driver_);
  EXPECT_EQ(depth_.GetLong(0), 4);
  depth_.SetLong(0, 1);
  scale_.SetRat(0, 5, 1);
  page_.SetAscii("Letter");
  EXPECT_EQ(depth_.GetLongRaw(0), 1);
  EXPECT_EQ(Text(scale_.GetRat()), "5/1");
  EXPECT_STREQ(page_.GetAscii(), "Letter");
}

// With "Window" at 0 both sides are edited: a write reaches the first front
// and the first back window, a read answers the front one.
TEST_F(ValidatedAccessTest, BothSidesAreWrittenAndTheFrontIsRead) {
  SelectWindow(0);
  sides_.SetLong(0, 40);
  ratSides_.SetRat(0, 3, 4);
  textSides_.SetAscii("both");
  EXPECT_EQ(windows_.window.GetLong(0), 0);
  // Each window has its own slot. The write at 0 went to slots 1 and -1, so slot 0 still holds its
  // initial 0, "0/1" and empty text.
  struct Case {
    long window;
    long sides;
    std::string ratio;
    std::string text;
  } cases[] = {{-1, 40, "3/4", "both"}, {0, 0, "0/1", ""}, {1, 40, "3/4", "both"}};
  for (const Case& c : cases) {
    SelectWindow(c.window);
    EXPECT_EQ(sides_.GetLongRaw(0), c.sides) << c.window;
    SDKRatC raw;
    ratSides_.GetRatRaw(raw, 0);
    EXPECT_EQ(Text(raw), c.ratio) << c.window;
    EXPECT_EQ(std::string(textSides_.GetAsciiRaw()), c.text) << c.window;
  }
  SelectWindow(1);
  // Only the front changes here; the back still holds 40. The read at window 0 can therefore
  // answer 41 only by taking the front.
  sides_.SetLong(0, 41);
  textSides_.SetAscii("front");
  SelectWindow(0);
  EXPECT_EQ(sides_.GetLong(0), 41);
  EXPECT_STREQ(textSides_.GetAscii(), "front");
  EXPECT_EQ(windows_.window.GetLong(0), 0);
}

// Under the all-values scope the write is not spread over the sides: 5/1 lands in window 0's own
// slot, and both sides keep 0/1.
TEST_F(ValidatedAccessTest, SettingAllValuesWritesABothSidesRationalOnce) {
  SelectWindow(0);
  {
    const SDKAllValuesScopeC allValues(driver_);
    ratSides_.SetRat(0, 5, 1);
  }
  for (long w : {-1L, 0L, 1L}) {
    SelectWindow(w);
    SDKRatC raw;
    ratSides_.GetRatRaw(raw, 0);
    EXPECT_EQ(Text(raw), w == 0 ? "5/1" : "0/1") << w;
  }
}

TEST_F(ValidatedAccessTest, AFailedFrontWriteLeavesTheBackAloneAndWindowAtBoth) {
  class FailingFront : public CheckedLong {
   public:
    FailingFront(SDKDriverBaseC& driver, SDKTagBaseC& window)
        : CheckedLong(driver, {1411, "FailingFront", {"Window"}}), window_(window) {}
    void SetValue(long i, long v) override {
      // Throws only while Window reads 1, which works because a both-sides write selects each side
      // in turn through the Window tag itself.
      if (window_.GetLong(0) == 1) SDKThrow(SDK_ERR_OUT_OF_ORDER);
      CheckedLong::SetValue(i, v);
    }

   private:
    SDKTagBaseC& window_;
  } failing{driver_, windows_.window};
  failing.Init();
  SelectWindow(0);
  EXPECT_EQ(RaisedCode([&] { failing.SetLong(0, 5); }), SDK_ERR_OUT_OF_ORDER);
  // Window must return to 0 even when the write throws, or later edits would reach one side only.
  // The front is written first, so the back still holds 0.
  EXPECT_EQ(windows_.window.GetLong(0), 0);
  SelectWindow(-1);
  EXPECT_EQ(failing.GetLongRaw(0), 0);
}

// The scan side keeps the first value it read of a cacheable tag until the
// cache is resumed again; other threads and uncached reads are not served
// from it.
TEST_F(ValidatedAccessTest, TheScanSideCachesTheFirstReadOfACacheableTag) {
  resolution_.cacheable = true;
  resolution_.SetLong(0, 100);
  resolution_.SetCount(2);
  resolution_.SetLong(1, 200);
  // The test's own thread plays the scan side; the cache serves only this thread.
  driver_.SetScanThread(std::this_thread::get_id());
  driver_.ResumeTagCache();
  EXPECT_EQ(resolution_.GetLong(0), 100);
  resolution_.SetLong(0, 300);
  // The cache holds one value per tag, not one per index: index 1 stores 200 but answers the 100
  // first read at index 0.
  EXPECT_EQ(resolution_.GetLong(1), 100);
  EXPECT_EQ(resolution_.GetLongNoCache(0), 300);
  long elsewhere = 0;
  std::thread stage([&] { elsewhere = resolution_.GetLong(0); });
  stage.join();
  EXPECT_EQ(elsewhere, 300);
  // Resuming drops the cached 100, so the next read fetches index 1 and keeps its 200. After the
  // suspend below, index 0 is read from the store again and gives 300.
  driver_.ResumeTagCache();
  EXPECT_EQ(resolution_.GetLong(1), 200);
  driver_.SuspendTagCache();
  EXPECT_EQ(resolution_.GetLong(0), 300);
  depth_.SetLong(0, 4);
  driver_.ResumeTagCache();
  EXPECT_EQ(depth_.GetLong(0), 4);  // not cacheable: read afresh
  depth_.SetLong(0, 1);
  EXPECT_EQ(depth_.GetLong(0), 1);
  // A default thread id matches no running thread, which ends this thread's role as the scan side.
  driver_.SetScanThread(std::thread::id());
}

}  // namespace
