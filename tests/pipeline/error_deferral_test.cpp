// The error deferral stage: a window's start and leading tags reach the
// reader only with its first data, its end or a side that ended early; a
// window that fails before any data shows only its error; a dropped page
// releases its windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

// Feeds scripted message sequences through the fixup stages and compares what the reader sees,
// written as text lines, with the expected lines. The stage holds a window's start and tags until
// it is known how the window goes, then releases them in order or drops them. A discard tag makes
// it swallow a page up to the next page. Each case also checks how many windows still count as
// pending, since a start that was never shown can still have to be released.
struct Case {
  const char* name;
  std::vector<SDKMsgC*> input;
  std::vector<std::string> output;
  long pendingWindows;  // left for the reader to release
};

TEST(ErrorDeferral, HoldsAWindowsStartUntilItsDataAndShowsOnlyTheErrorOfAWindowWithout) {
  // In the expected lines, -4464 is SDK_ERR_SIDE_ENDED and 30775 is SDK_TAG_FIX_HOLD_WINDOW. An
  // early end releases what was held, while other errors such as -4401 drop it. The count follows
  // the windows started and not those shown: in the first row the start is dropped but 1 window
  // stays pending. A dropped page that reaches its end releases its window, which leaves 0, but
  // one cut off by an error still leaves 1.
  Case cases[] = {
      {"error before data", {Start(), Tag(256, 10), Error(-4401)}, {"error -4401"}, 1},
      {"data releases the held start",
       {Start(), Tag(256, 10), Data({1}), Tag(257, 5), Done(), ScanEnd()},
       {"start 1", "tag 256=10", "data 01", "tag 257=5", "done", "scan done"},
       1},
      {"a window without data ends normally",
       {Start(), Tag(256, 10), Done(), Next(), Start(2), Data({2}), Done(), ScanEnd()},
       {"start 1", "tag 256=10", "done", "next page", "start 2", "data 02", "done", "scan done"},
       2},
      {"a side that ended early releases what was held, in order",
       {Start(), Tag(256, 10), Error(SDK_ERR_SIDE_ENDED), Next(), ScanEnd()},
       {"start 1", "tag 256=10", "error -4464", "next page", "scan done"},
       1},
      {"a side that ended early after data passes at once",
       {Start(), Data({1}), Error(SDK_ERR_SIDE_ENDED), ScanEnd()},
       {"start 1", "data 01", "error -4464", "scan done"},
       1},
      {"the second window's error is deferred after the first window",
       {Start(), Data({1}), Done(), Next(), Start(2), Tag(256, 10), Barcode(), Error(-4402)},
       {"start 1", "data 01", "done", "next page", "error -4402"},
       2},
      {"the hold tag holds without a window start and passes on",
       {Tag(SDK_TAG_FIX_HOLD_WINDOW, 1), Tag(256, 3), Data({7}), ScanEnd()},
       {"tag 30775=1", "tag 256=3", "data 07", "scan done"},
       0},
      {"the hold tag alone, then an error",
       {Tag(SDK_TAG_FIX_HOLD_WINDOW, 1), Tag(256, 3), Error(-4401)},
       {"error -4401"},
       0},
      {"scan done ends holding", {Start(), Tag(256, 10), ScanEnd()}, {"start 1", "tag 256=10", "scan done"}, 1},
      {"a dropped page shows nothing and releases its window",
       {Tag(SDK_TAG_FIX_DISCARD_PAGE, 1), Start(), Tag(256, 10), Data({1}), Done(), Next(), Start(2), Data({2}), Done(),
        ScanEnd()},
       {"start 2", "data 02", "done", "scan done"},
       1},
      {"dropping stops at the discard tag's 0",
       {Tag(SDK_TAG_FIX_DISCARD_PAGE, 1), Start(), Data({1}), Tag(SDK_TAG_FIX_DISCARD_PAGE, 0), Data({2}), Done(),
        ScanEnd()},
       {"data 02", "done", "scan done"},
       1},
      {"the discard tag drops what was held",
       {Start(), Tag(256, 10), Tag(SDK_TAG_FIX_DISCARD_PAGE, 1), Data({1}), Done(), Next(), ScanEnd()},
       {"scan done"},
       0},
      {"a dropped page's side that ended early is dropped and released too",
       {Tag(SDK_TAG_FIX_DISCARD_PAGE, 1), Start(), Data({1}), Error(SDK_ERR_SIDE_ENDED), Next(), ScanEnd()},
       {"scan done"},
       0},
      {"an error still reaches the reader while a page is dropped",
       {Tag(SDK_TAG_FIX_DISCARD_PAGE, 1), Start(), Data({1}), Error(-4526)},
       {"error -4526"},
       1},
  };
  for (Case& c : cases) {
    // A new queue for each case, so nothing held or being discarded at the end of one row reaches
    // the next.
    FixupQueue fixup;
    fixup.Put(c.input);
    EXPECT_EQ(fixup.Read(), c.output) << c.name;
    EXPECT_EQ(fixup.queue.GetPendingWindows(), c.pendingWindows) << c.name;
  }
}

}  // namespace
