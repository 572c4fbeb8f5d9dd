// Typed tags: stored values, counts, the live and snapshot banks, save
// stacks, defaults and disabled values.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/sdk.h"
#include "test_driver.h"
#include "test_tags.h"

namespace {

using zeftest::LongTag;
using zeftest::RaisedCode;
using zeftest::RatTag;
using zeftest::TextTag;

class TagValuesTest : public ::testing::Test {
 protected:
  // The tags below refer to the driver, so it must be built before them and outlive them.
  zeftest::TestDriver driver_;
  zeftest::WindowTags windows_{driver_};
  // A long tag stands in for the rational setting the start needs: Declares compares name and
  // number, not type.
  LongTag resolution_{driver_, {282, "XResolution", {}}, {100, 200, 300}, {200}};
  LongTag curve_{driver_, {1387, "Curve", {}}, {1, 2, 3}, {1, 2, 3}};
  // Indexed by Window, so it holds a separate value for each of -1, 0 and 1, and the current
  // Window selects which one is read or written.
  RatTag width_{driver_, {1310, "ImageWidthInch", {"Window"}}, SDKRatC(17, 2)};
  TextTag name_{driver_, {1290, "ScannerID", {}}, "KR-2400"};
  TextTag page_{driver_, {1294, "PageSize", {}}, "A4"};

  void SetUp() override { zeftest::StartDriver(driver_); }

  std::vector<long> Values(SDKTagBaseC& tag) {
    std::vector<long> values;
    for (long i = 0; i < tag.GetCount(); ++i) values.push_back(tag.GetLong(i));
    return values;
  }
};

TEST_F(TagValuesTest, FreshTagsHoldOneFreshValue) {
  zeftest::TestDriver driver;
  LongTag l{driver, {1, "L", {}}};
  RatTag r{driver, {2, "R", {}}};
  TextTag t{driver, {3, "T", {}}};
  // Init is called by hand because this driver is never opened, and a start would put the defaults
  // over the fresh values.
  for (SDKTagBaseC* tag : std::vector<SDKTagBaseC*>{&l, &r, &t}) tag->Init();
  EXPECT_EQ(l.GetLong(0), 0);
  EXPECT_EQ(l.GetCount(), 1);
  EXPECT_EQ(r.GetRat().numerator, 0);
  EXPECT_EQ(r.GetRat().denominator, 1);
  EXPECT_STREQ(t.GetAscii(), "");
  // An empty text still counts its terminator.
  EXPECT_EQ(t.GetCount(), 1);
  EXPECT_EQ(t.GetType(), SDK_TYPE_ASCII);
  EXPECT_EQ(r.GetType(), SDK_TYPE_RATIONAL);
  EXPECT_EQ(l.GetType(), SDK_TYPE_LONG);
}

TEST_F(TagValuesTest, ATagReadBeforeItsInitIsOutOfOrder) {
  zeftest::TestDriver driver;
  LongTag l{driver, {1, "L", {}}};
  EXPECT_EQ(RaisedCode([&] { l.GetLong(0); }), SDK_ERR_OUT_OF_ORDER);
  EXPECT_EQ(RaisedCode([&] { l.SaveValue(); }), SDK_ERR_OUT_OF_ORDER);
}

TEST_F(TagValuesTest, ResizingKeepsTheFirstValues) {
  resolution_.SetLong(0, 5);
  // Growing appends zeros after the kept values, and shrinking drops the tail, so the 9 written
  // below is gone once the count is 1.
  resolution_.SetCount(3);
  EXPECT_EQ(Values(resolution_), (std::vector<long>{5, 0, 0}));
  resolution_.SetLong(2, 9);
  resolution_.SetCount(1);
  EXPECT_EQ(Values(resolution_), (std::vector<long>{5}));
  resolution_.SetCount(0);
  EXPECT_EQ(resolution_.GetCount(), 0);
  // Counts from 0 to SDK_MAX_VALUE_COUNT are accepted; these are the neighbours just outside.
  for (long n : {-1L, SDK_MAX_VALUE_COUNT + 1})
    EXPECT_EQ(RaisedCode([&] { resolution_.SetCount(n); }), SDK_ERR_NOT_SUPPORTED) << n;
}

TEST_F(TagValuesTest, AValueIndexOutsideTheEntryIsRefused) {
  resolution_.SetCount(2);
  SDKRatC r;
  // With a count of 2, index 2 is the first one past the end; width_ has a single value, so it
  // refuses all three.
  for (long i : {-1L, 2L, 65535L}) {
    EXPECT_EQ(RaisedCode([&] { resolution_.GetLong(i); }), SDK_ERR_NOT_SUPPORTED) << i;
    EXPECT_EQ(RaisedCode([&] { resolution_.SetLong(i, 1); }), SDK_ERR_NOT_SUPPORTED) << i;
    EXPECT_EQ(RaisedCode([&] { width_.GetRat(r, i); }), SDK_ERR_NOT_SUPPORTED) << i;
    EXPECT_EQ(RaisedCode([&] { width_.SetRat(i, 1, 2); }), SDK_ERR_NOT_SUPPORTED) << i;
  }
  // The refused writes left no trace: 200 is the default from the start and 0 came with the
  // resize.
  EXPECT_EQ(Values(resolution_), (std::vector<long>{200, 0}));
}

TEST_F(TagValuesTest, RationalsAreStoredAsPassed) {
  windows_.window.SetLong(0, 1);
  // Unlike a value written as text, a pair is not reduced: 4/2 stays 4/2.
  width_.SetRat(0, 4, 2);
  EXPECT_EQ(width_.GetRat().numerator, 4);
  EXPECT_EQ(width_.GetRat().denominator, 2);
  width_.SetLong(0, 7);
  EXPECT_EQ(width_.GetRat().numerator, 7);
  EXPECT_EQ(width_.GetRat().denominator, 1);
  EXPECT_EQ(width_.GetLong(0), 1);  // a rational tag keeps the root's long read
  width_.SetRatAll(3, 4);
  // The fraction is cut, not rounded: 3/4 gives 0.
  EXPECT_EQ(width_.GetRatAsLong(), 0);
}

TEST_F(TagValuesTest, ATextCountsItsTerminator) {
  struct Case {
    const char* text;
    const char* reads;
    long count;
  } cases[] = {{"A4", "A4", 3}, {"", "", 1}, {nullptr, "", 1}, {"Letter", "Letter", 7}};
  // "A4" counts 3 with its terminator. Null is stored as an empty text, count 1.
  for (const Case& c : cases) {
    page_.SetAscii(c.text);
    EXPECT_STREQ(page_.GetAscii(), c.reads);
    EXPECT_EQ(page_.GetCount(), c.count);
  }
  // A text survives an entry resized to nothing.
  page_.SetCount(0);
  EXPECT_STREQ(page_.GetAscii(), "");
  page_.SetAscii("B5");
  EXPECT_STREQ(page_.GetAscii(), "B5");
}

// The scan thread sees the settings as they were when the scan started,
// whatever the host writes meanwhile; its own writes end with the scan.
TEST_F(TagValuesTest, TheScanSideThreadWorksOnTheSnapshot) {
  resolution_.SetLong(0, 300);
  page_.SetAscii("A4");
  // Taken before the host's later writes, so the snapshot holds 300 and "A4".
  driver_.SnapshotAllTags();

  // "go" holds the scan thread back until its id is registered and the host has written, "done"
  // reports its reads and its write, and "finish" keeps it alive while the stage thread runs,
  // since the id of an ended thread may be reused.
  std::promise<void> go;
  std::promise<void> done;
  std::promise<void> finish;
  long scanSeen = 0;
  std::string scanText;
  std::thread scan([&] {
    go.get_future().wait();
    scanSeen = resolution_.GetLong(0);
    scanText = page_.GetAscii();
    resolution_.SetLong(0, 100);
    done.set_value();
    finish.get_future().wait();
  });
  // The bank is chosen by thread id, so this must be set before the scan thread touches a tag.
  driver_.SetScanThread(scan.get_id());
  driver_.SetScanning(true);
  resolution_.SetLong(0, 200);
  page_.SetAscii("Letter");
  go.set_value();
  done.get_future().wait();
  long stageSeen = 0;
  std::thread stage([&] { stageSeen = resolution_.GetLong(0); });
  stage.join();
  finish.set_value();
  scan.join();

  EXPECT_EQ(scanSeen, 300);
  EXPECT_EQ(scanText, "A4");
  // The scan thread's 100 went into the snapshot and never reached the live value.
  EXPECT_EQ(resolution_.GetLong(0), 200);
  EXPECT_EQ(stageSeen, 200);  // every other thread reads the live values

  // Scanning is switched off before the snapshots are dropped, so the scan side is back on the
  // live values first.
  driver_.SetScanning(false);
  driver_.DropAllTagSnapshots();
  driver_.SetScanThread(std::thread::id());
  EXPECT_EQ(resolution_.GetLong(0), 200);
  EXPECT_STREQ(page_.GetAscii(), "Letter");
}

// Outside a scan the scan-side thread reads the live values.
TEST_F(TagValuesTest, TheScanSideThreadReadsLiveValuesWhenNotScanning) {
  resolution_.SetLong(0, 300);
  driver_.SnapshotAllTags();
  resolution_.SetLong(0, 200);
  // The test's own thread plays the scan side, so only the scanning flag decides between the live
  // 200 and the snapshot's 300.
  driver_.SetScanThread(std::this_thread::get_id());
  EXPECT_EQ(resolution_.GetLong(0), 200);
  driver_.SetScanning(true);
  EXPECT_EQ(resolution_.GetLong(0), 300);
  driver_.SetScanning(false);
  driver_.DropAllTagSnapshots();
}

TEST_F(TagValuesTest, SavedValuesComeBackAndEmptyStacksAreRefused) {
  resolution_.SetCount(2);
  resolution_.SetLong(1, 7);
  resolution_.SaveValue();
  resolution_.SetLong(0, 100);
  resolution_.SetCount(1);
  resolution_.SaveValue();
  resolution_.SetLong(0, 300);
  // Saves nest, last in first out, and carry the count: the first restore brings back {100}, the
  // second {200, 7}. A third finds the stack empty and leaves the values alone.
  resolution_.RestoreValue();
  EXPECT_EQ(Values(resolution_), (std::vector<long>{100}));
  resolution_.RestoreValue();
  EXPECT_EQ(Values(resolution_), (std::vector<long>{200, 7}));
  EXPECT_EQ(RaisedCode([&] { resolution_.RestoreValue(); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(Values(resolution_), (std::vector<long>{200, 7}));

  resolution_.SaveValue();
  resolution_.SetLong(0, 1);
  // Flushing discards the saved values without applying them, so the 1 stays and the stack is
  // empty again.
  resolution_.FlushValue();
  EXPECT_EQ(Values(resolution_), (std::vector<long>{1, 7}));
  EXPECT_EQ(RaisedCode([&] { resolution_.FlushValue(); }), SDK_ERR_NOT_SUPPORTED);
}

TEST_F(TagValuesTest, EachBankHasItsOwnSaveStack) {
  page_.SetAscii("A4");
  driver_.SnapshotAllTags();
  driver_.SetScanThread(std::this_thread::get_id());
  driver_.SetScanning(true);
  page_.SaveValue();  // on the snapshot
  page_.SetAscii("A5");
  // This thread works on the live bank, whose stack is empty although the snapshot's holds one
  // save. It also still reads "A4", not the scan side's "A5".
  std::thread host([&] {
    EXPECT_EQ(RaisedCode([&] { page_.RestoreValue(); }), SDK_ERR_NOT_SUPPORTED);
    EXPECT_STREQ(page_.GetAscii(), "A4");
  });
  host.join();
  page_.RestoreValue();
  EXPECT_STREQ(page_.GetAscii(), "A4");
  driver_.SetScanning(false);
  driver_.DropAllTagSnapshots();
}

TEST_F(TagValuesTest, DefaultsFillEveryEntryWithEveryDefaultValue) {
  // Puts 1/1 into the entry of every Window, so that an entry the defaulting misses would show.
  for (long w : {-1, 0, 1}) {
    windows_.window.SetLong(0, w);
    width_.SetRat(0, 1, 1);
  }
  // Cut to one value so that SetDefault has to bring back the count of 3 as well.
  curve_.SetCount(1);
  windows_.window.SetLong(0, 1);
  width_.SetDefault();
  curve_.SetDefault();
  // Filling every entry must not move the Window the host has selected.
  EXPECT_EQ(windows_.window.GetLong(0), 1);
  for (long w : {-1, 0, 1}) {
    windows_.window.SetLong(0, w);
    EXPECT_TRUE(width_.GetRat() == SDKRatC(17, 2)) << w;
  }
  EXPECT_EQ(Values(curve_), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(curve_.GetDefaultCount(), 3);
  EXPECT_EQ(resolution_.GetDefaultLong(0), 200);
  char buffer[8];
  page_.GetDefaultAscii(sizeof buffer, buffer);
  EXPECT_STREQ(buffer, "A4");
  // The size includes the terminator, so 2 leaves room for one character.
  page_.GetDefaultAscii(2, buffer);
  EXPECT_STREQ(buffer, "A");
}

TEST_F(TagValuesTest, TheStartDefaultsEverythingButTheSelectedScanner) {
  zeftest::TestDriver driver;
  zeftest::WindowTags windows{driver};
  TextTag scannerId{driver, {1290, "ScannerID", {}}, "None"};
  LongTag port{driver, {5838, "NetworkAddServerPort", {}}, {}, {57262}};
  driver.OnNewDriver();
  EXPECT_STREQ(scannerId.GetAscii(), "None");
  EXPECT_EQ(port.GetLong(0), 57262);
  // Both values already hold their defaults after the open. They are changed here so that the
  // start shows the difference: the port returns to 57262, the scanner's name stays.
  scannerId.SetAscii("TOVAK KR-4400");
  port.SetLong(0, 1);
  driver.OnStartDriver();
  EXPECT_STREQ(scannerId.GetAscii(), "TOVAK KR-4400");
  EXPECT_EQ(port.GetLong(0), 57262);
}

TEST_F(TagValuesTest, ADisabledTagOffersOnlyItsDisabledValue) {
  resolution_.disabledValue = 150;
  resolution_.enabled = false;
  EXPECT_EQ(resolution_.GetDefaultLong(0), 150);
  std::unique_ptr<SDKChoiceBaseC> choice = resolution_.CreateChoice();
  EXPECT_EQ(choice->GetCount(), 1);
  EXPECT_EQ(choice->GetKind(), SDK_CHOICE_LIST);
  EXPECT_EQ(choice->GetLong(SDK_ITEM_FIRST), 150);

  // Defaults are written in all-values mode: the real default.
  resolution_.SetDefault();
  EXPECT_EQ(resolution_.GetLong(0), 200);
  // The mode that SetDefault used ended with it.
  EXPECT_FALSE(driver_.IsAllValuesMode());
  {
    // While this scope lives a disabled tag answers with its real default, 200 instead of 150.
    const SDKAllValuesScopeC allValues(driver_);
    EXPECT_EQ(resolution_.GetDefaultLong(0), 200);
  }

  page_.enabled = false;
  page_.disabledValue = "Custom";
  EXPECT_STREQ(page_.CreateChoice()->GetDefaultText(), "Custom");
  width_.enabled = false;
  width_.disabledValue = SDKRatC(1, 4);
  EXPECT_TRUE(width_.CreateChoice()->GetRat(0) == SDKRatC(1, 4));
}

TEST_F(TagValuesTest, TheTypedClassesHaveTheirOwnDisabledValues) {
  zeftest::TestDriver driver;
  SDKTagLongC l{driver};
  SDKTagRatC r{driver};
  SDKTagAsciiC t{driver};
  EXPECT_EQ(l.GetDisabledLong(), 0);
  EXPECT_EQ(l.CreateDisabledChoice()->GetLong(0), 0);
  // Starts at 5/1 so that the 0/1 written by the call is visible.
  SDKRatC rat(5, 1);
  r.GetDisabledRat(rat);
  EXPECT_EQ(rat.numerator, 0);
  EXPECT_EQ(rat.denominator, 1);
  EXPECT_STREQ(t.GetDisabledAscii(), "bad; called SDKTagAsciiC::GetDisabledValue");
  EXPECT_STREQ(t.CreateDisabledChoice()->GetText(0), "bad; called SDKTagAsciiC::GetDisabledValue");
  // The text has 42 characters, and the terminator makes 43.
  EXPECT_EQ(t.CreateDisabledChoice()->GetDefaultCount(), 43);
}

}  // namespace
