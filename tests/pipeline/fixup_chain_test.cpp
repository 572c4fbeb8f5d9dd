// The fix-up chain as a whole: stages working on one window together, a
// stage's own failure ending the run with one Error while the rest of the
// run is drained, the reader's abort passing through, and a run's remains
// cleared before the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

TEST(FixupChain, PlanarColourIsInterleavedThenTurnedIntoPaletteIndices) {
  FixupQueue fixup;
  fixup.Put({Start(), Tag(277, 3), Tag(258, 8), Tag(259, 1), Tag(262, 2), Tag(284, 5000), Tag(41055, 4), Tag(256, 2),
             Tag(SDK_TAG_FIX_PALETTE, 2), Data({255, 0, 0, 0}), Data({255, 0, 0, 0, 255, 128}), Data({0, 0}), Done(),
             ScanEnd()});
  EXPECT_EQ(fixup.Read(), (Lines{"start 1", "tag 277=3", "tag 258=8", "tag 259=1", "tag 262=2", "tag 284=5000",
                                 "tag 256=2", "tag 262=2", "tag 284=1", "tag 277=1", "tag 258=8", "tag 262=3",
                                 "tag 320=0", "data d7 03", "done", "scan done"}));
}

// A window of 8-bit gray described the way a page start describes every
// window: all the attributes and the stages' switches (the mirror's too).
Script GrayWindow(uint32_t window, long width) {
  return {Start(window),
          Tag(277, 1),
          Tag(258, 8),
          Tag(259, 1),
          Tag(262, 0),
          Tag(284, 1),
          Tag(41055, 1),
          Tag(256, width),
          Tag(SDK_TAG_FIX_PALETTE, 0),
          Tag(SDK_TAG_FIX_8TO4, 0),
          Tag(SDK_TAG_FIX_MIRROR, 0)};
}
const Lines kGrayWindowLines = {"tag 277=1", "tag 258=8", "tag 259=1", "tag 262=0", "tag 284=1", "tag 256=2"};

// A window whose attributes a stage cannot work with.
struct Failing {
  const char* name;
  Script tags;
};

std::vector<Failing> FailingWindows() {
  return {
      {"planar colour of width 0", {Tag(277, 3), Tag(262, 2), Tag(284, 5000), Tag(256, 0)}},
      {"planar colour of 17 bits", {Tag(277, 3), Tag(258, 17), Tag(262, 2), Tag(284, 5000), Tag(256, 8)}},
      {"a negative line alignment", {Tag(258, 8), Tag(41055, -4), Tag(256, 10)}},
      {"lines too long to hold", {Tag(277, 3), Tag(258, 8), Tag(262, 2), Tag(284, 5000), Tag(256, 0x7FFFFFFF)}},
      {"a negative output width", {Tag(258, 8), Tag(SDK_TAG_FIX_OUTPUT_WIDTH, -1), Tag(256, 10)}},
      {"mirroring a width past the limit", {Tag(258, 8), Tag(SDK_TAG_FIX_MIRROR, 1), Tag(256, (1 << 20) + 1)}},
      {"8-to-4 of width 0", {Tag(258, 8), Tag(SDK_TAG_FIX_8TO4, 1), Tag(256, 0)}},
      {"1-bit palette of a negative width", {Tag(277, 3), Tag(262, 2), Tag(SDK_TAG_FIX_PALETTE, 2), Tag(256, -3)}},
  };
}

TEST(FixupChain, AStageThatFailsEndsTheRunWithOneErrorAndDrainsTheRest) {
  for (Failing& failing : FailingWindows()) {
    FixupQueue fixup;
    fixup.Put(Script{Start()} + failing.tags +
              Script{Data({1, 2, 3}), Data({4}), Done(), Next(), Start(2), Data({5}), Done(), ScanEnd()});
    const std::vector<MsgPtr> msgs = fixup.ReadMessages();
    ASSERT_FALSE(msgs.empty()) << failing.name;
    EXPECT_EQ(Describe(*msgs.back()), "error -4501") << failing.name;
    for (size_t i = 0; i + 1 < msgs.size(); ++i) {
      EXPECT_NE(msgs[i]->GetType(), SDK_MSG_DATA) << failing.name;
      EXPECT_NE(msgs[i]->GetType(), SDK_MSG_ERROR) << failing.name;
    }
    // Both dropped windows were released; nothing of the run is left.
    EXPECT_EQ(fixup.queue.GetPendingWindows(), 0) << failing.name;

    // The next run goes through as usual.
    fixup.Put(GrayWindow(3, 2) + Script{Data({6, 7}), Done(), ScanEnd()});
    EXPECT_EQ(fixup.Read(), (Lines{"start 3"} + kGrayWindowLines + Lines{"data 06 07", "done", "scan done"}))
        << failing.name;
  }
}

TEST(FixupChain, AFailureAtTheRunsLastWindowEndsTheDrainAtItsError) {
  FixupQueue fixup;
  fixup.Put(Script{Start(), Tag(258, 8), Tag(SDK_TAG_FIX_8TO4, 1), Tag(256, 0), Data({1}), Error(SDK_ERR_SIDE_ENDED),
                   Data({2}), Error(-4401)} +
            GrayWindow(2, 2) + Script{Data({9, 8}), Done()});
  EXPECT_EQ(fixup.Read(), (Lines{"start 1", "tag 258=8", "tag 256=0", "error -4501", "start 2"} + kGrayWindowLines +
                           Lines{"data 09 08", "done"}));
}

TEST(FixupChain, ClearingARunDropsWhatItLeftInTheQueueAndTheStages) {
  struct Case {
    const char* name;
    Script leftover;
  } cases[] = {
      {"messages of the run not read", {Start(), Data({1}), Done(), Next(), Start(2), Data({2})}},
      {"a window start held back", {Start(), Tag(256, 3)}},
      {"a page being dropped", {Tag(SDK_TAG_FIX_DISCARD_PAGE, 1), Start(), Data({1})}},
      {"back side lines set aside", {Start(), Data({0xB1}, -1), Data({0}), Done()}},
      {"a colour plane waiting for its line", {Start(), Data({1}, 1)}},
      {"an interleaved line half made",
       {Start(), Tag(277, 3), Tag(262, 2), Tag(284, 5000), Tag(258, 8), Tag(256, 1), Data({1})}},
      {"an input line half mirrored", {Start(), Tag(258, 8), Tag(SDK_TAG_FIX_MIRROR, 1), Tag(256, 4), Data({1, 2})}},
      {"a JPEG window being collected", {Start(), Tag(259, 6), Tag(SDK_TAG_FIX_JPEG, 1), Data({0xFF, 0xD8})}},
      {"a failed run being drained", {Start(), Tag(258, 8), Tag(SDK_TAG_FIX_8TO4, 1), Tag(256, 0), Data({1}), Done()}},
  };
  for (Case& c : cases) {
    FixupQueue fixup;
    fixup.Put(c.leftover);
    // The reader takes what the stages let go, as a run that is stopped would.
    (void)fixup.Read();
    fixup.queue.ClearRun();
    fixup.Put({Start(7), Tag(256, 2), Data({6, 7}), Done(), Start(8), Done(), ScanEnd()});
    EXPECT_EQ(fixup.Read(), (Lines{"start 7", "tag 256=2", "data 06 07", "done", "start 8", "done", "scan done"}))
        << c.name;
  }
}

TEST(FixupChain, TheReadersAbortIsRaisedUnchangedAndTheStagesKeepTheirPlace) {
  static long answer = 0;
  auto abort = [] { return answer; };
  FixupQueue fixup;
  fixup.Put({Start(), Tag(256, 3)});
  answer = SDK_ERR_CANCELLED;
  EXPECT_EQ(RaisedCode([&] { fixup.queue.Get(0, abort, 16); }), SDK_ERR_CANCELLED);
  answer = 0;
  fixup.Put({Data({1}), Done()});
  EXPECT_EQ(fixup.Read(), (Lines{"start 1", "tag 256=3", "data 01", "done"}));
}

}  // namespace
