// Index tags: one entry per combination of the index tags' values, the
// window rules, and the walk over every combination.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/sdk.h"
#include "test_driver.h"
#include "test_tags.h"

namespace {

using zeftest::LongTag;
using zeftest::RaisedCode;

// A driver with the two index tags and three tags that differ in how they are indexed: by both, by
// the window alone and by nothing. Each test starts the driver itself, because some need to look
// at the time before the start or at a start that fails.
class TagIndexTest : public ::testing::Test {
 protected:
  // The driver has to stay the first member: the tags below take a reference to it, so it must be
  // built before them and destroyed after them.
  zeftest::TestDriver driver_;
  zeftest::WindowTags windows_{driver_};
  LongTag area_{driver_, {286, "XPosition", {"Window", "SubWindow"}}};
  LongTag byWindow_{driver_, {1500, "ByWindow", {"Window"}}};
  LongTag plain_{driver_, {1501, "Plain", {}}};

  // Moves the present entry of every tag indexed by these two. The values are stored without a
  // check against the spans, so an index out of range is noticed when an indexed tag is next read
  // or written.
  void Select(long window, long subWindow) {
    windows_.window.SetLong(0, window);
    windows_.subWindow.SetLong(0, subWindow);
  }
};

TEST_F(TagIndexTest, EntriesFollowTheIndexTagsLeastSignificantFirst) {
  zeftest::StartDriver(driver_);
  // Three windows, -1 to 1, times four subwindows, 0 to 3, make 12 entries. A tag without index
  // tags has one.
  EXPECT_EQ(area_.GetEntryCount(), 12);
  EXPECT_EQ(byWindow_.GetEntryCount(), 3);
  EXPECT_EQ(plain_.GetEntryCount(), 1);
  // The entry is (window + 1) + 3 * subWindow, as the first index tag named counts fastest. Window
  // 1 with subwindow 2 gives 2 + 6 = 8, and the last combination gives 2 + 9 = 11.
  struct Case {
    long window, subWindow, entry;
  } cases[] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 2}, {-1, 1, 3}, {1, 2, 8}, {1, 3, 11}};
  for (const Case& c : cases) {
    Select(c.window, c.subWindow);
    EXPECT_EQ(area_.GetEntryIndex(), c.entry) << c.window << "," << c.subWindow;
    EXPECT_EQ(plain_.GetEntryIndex(), 0);
  }
}

TEST_F(TagIndexTest, EachCombinationKeepsItsOwnValues) {
  zeftest::StartDriver(driver_);
  // Everything is written before anything is read, so two combinations sharing an entry would
  // show. The values are distinct: -100 to -97, 0 to 3 and 100 to 103.
  for (long w = -1; w <= 1; ++w)
    for (long s = 0; s <= 3; ++s) {
      Select(w, s);
      area_.SetLong(0, 100 * w + s);
    }
  for (long w = -1; w <= 1; ++w)
    for (long s = 0; s <= 3; ++s) {
      Select(w, s);
      EXPECT_EQ(area_.GetLong(0), 100 * w + s);
    }
}

TEST_F(TagIndexTest, AnIndexValueOutsideItsSpanSelectsNoEntry) {
  zeftest::StartDriver(driver_);
  // One index is outside its span in each pair. Without a check on each index, window 2 with
  // subwindow 0 would compute entry 3, which belongs to window -1 with subwindow 1, so a check of
  // the entry number alone would not do.
  for (auto [window, subWindow] : {std::pair{2L, 0L}, {-2L, 0L}, {1L, 4L}, {0L, -1L}}) {
    Select(window, subWindow);
    EXPECT_EQ(RaisedCode([&] { area_.GetLong(0); }), SDK_ERR_NOT_SUPPORTED) << window << "," << subWindow;
    EXPECT_EQ(RaisedCode([&] { area_.SetLong(0, 5); }), SDK_ERR_NOT_SUPPORTED);
  }
}

TEST_F(TagIndexTest, AnUnknownIndexTagFailsTheStart) {
  LongTag orphan{driver_, {1502, "Orphan", {"NoSuchIndex"}}};
  // The names of the index tags are looked up in OnStartDriver, so this earlier step goes through
  // and the failure comes from the next one.
  driver_.OnNewDriver();
  EXPECT_EQ(RaisedCode([&] { driver_.OnStartDriver(); }), SDK_ERR_NO_SUCH_TAG);
  EXPECT_FALSE(driver_.IsStarted());
}

TEST_F(TagIndexTest, WindowRulesFollowTheWindowBeingEdited) {
  // Before the start has looked up "Window" no tag is shared or read-only.
  windows_.window.Init();
  byWindow_.Init();
  plain_.Init();
  ASSERT_TRUE(byWindow_.IsIndexedByWindow());
  // The same tags and windows for which the table below expects shared and read-only to be true,
  // so the two checks here depend on the start alone.
  windows_.window.SetLong(0, 0);
  EXPECT_FALSE(byWindow_.IsWindowShared());
  windows_.window.SetLong(0, 1);
  EXPECT_FALSE(plain_.IsReadOnly());

  zeftest::StartDriver(driver_);
  // At window 0 a tag indexed by the window is shared. At windows 1 and -1 a tag not indexed by it
  // is read-only.
  struct Case {
    long window;
    SDKTagBaseC* tag;
    bool shared, readOnly;
  } cases[] = {
      {0, &byWindow_, true, false}, {0, &plain_, false, false},
      {1, &byWindow_, false, false}, {1, &plain_, false, true},
      {-1, &byWindow_, false, false}, {-1, &plain_, false, true},
  };
  for (const Case& c : cases) {
    windows_.window.SetLong(0, c.window);
    EXPECT_EQ(c.tag->IsWindowShared(), c.shared) << c.tag->GetName() << " at " << c.window;
    EXPECT_EQ(c.tag->IsReadOnly(), c.readOnly) << c.tag->GetName() << " at " << c.window;
  }
}

TEST_F(TagIndexTest, AWalkVisitsEveryCombinationLastIndexFastestAndPutsThemBack) {
  zeftest::StartDriver(driver_);
  Select(1, 2);
  std::vector<std::pair<long, long>> visited;
  SDKTagIndexIterC walk(area_, SDKTagIndexIterC::kEveryCombination);
  // Begin already stands on the first combination and Next moves on, so the body has to run before
  // the first Next.
  walk.Begin();
  do {
    visited.emplace_back(windows_.window.GetLong(0), windows_.subWindow.GetLong(0));
  } while (walk.Next());

  std::vector<std::pair<long, long>> want;
  // The subwindow runs fastest here, the reverse of the entry numbers, in which the window does.
  // Code that walks the combinations cannot take its step count as an entry number.
  for (long w : {-1, 0, 1})
    for (long s : {0, 1, 2, 3}) want.emplace_back(w, s);
  EXPECT_EQ(visited, want);
  EXPECT_EQ(windows_.window.GetLong(0), 1);
  EXPECT_EQ(windows_.subWindow.GetLong(0), 2);
}

TEST_F(TagIndexTest, ASingleModeVisitReadsOneValueOfThePresentEntry) {
  zeftest::StartDriver(driver_);
  Select(0, 1);
  area_.SetCount(2);
  area_.SetLong(1, 77);
  // The second argument is the index of the value, so GetLong below needs none. The visit stays on
  // the present entry and leaves the index tags alone.
  SDKTagIndexIterC single = SDKTagIndexIterC::Make(area_, 1);
  single.Begin();
  EXPECT_EQ(single.GetLong(), 77);
  EXPECT_FALSE(single.Next());
  EXPECT_EQ(windows_.window.GetLong(0), 0);
  EXPECT_EQ(windows_.subWindow.GetLong(0), 1);

  SDKTagIndexIterC plainWalk(plain_, SDKTagIndexIterC::kEveryCombination);
  plainWalk.Begin();
  EXPECT_FALSE(plainWalk.Next());
}

// A tag whose defaults cannot be built for the back window.
class FailsOnBack : public LongTag {
 public:
  using LongTag::LongTag;
  void ApplyEntryDefaults() override {
    // The flag starts out false so that the driver can build the tag's defaults at its start; the
    // test turns it on afterwards.
    if (GetDriver().GetWindowTag()->GetLong(0) == -1 && failing) SDKThrow(-4433);
    LongTag::ApplyEntryDefaults();
  }
  bool failing = false;
};

TEST_F(TagIndexTest, AFailedDefaultWalkPutsTheIndexTagsBack) {
  // With the window named last it runs fastest, so a walk meets window -1 at its first
  // combination. The failure then strikes while the index tags stand away from the 1 and 3
  // selected below.
  FailsOnBack tag{driver_, {1503, "FailsOnBack", {"SubWindow", "Window"}}, {}, {9}};
  zeftest::StartDriver(driver_);
  Select(1, 3);
  tag.failing = true;
  tag.SetDefault();  // the failure is dropped
  EXPECT_EQ(windows_.window.GetLong(0), 1);
  EXPECT_EQ(windows_.subWindow.GetLong(0), 3);
  EXPECT_FALSE(driver_.IsAllValuesMode());
  // Run directly, the walk lets the code through to its caller, which shows that SetDefault is
  // what drops it. The index tags are put back either way.
  EXPECT_EQ(RaisedCode([&] {
              SDKTagIndexIterC(tag, SDKTagIndexIterC::kEveryCombination).ForEachApplyDefaults();
            }),
            -4433);
  EXPECT_EQ(windows_.window.GetLong(0), 1);
  EXPECT_EQ(windows_.subWindow.GetLong(0), 3);
}

}  // namespace
