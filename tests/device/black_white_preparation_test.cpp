// The first black-and-white filter: each gray page goes through the maker's
// speck filter and on in pieces of at most 8,192 bytes; a failure is
// reported once and the device filters pass the rest of the run unchanged,
// until the next run.
#include <gtest/gtest.h>

#include "device/device_filter_run.h"
#include "device/filterpreimage.h"

namespace {

using zeftest::devfilter::Bytes;
using zeftest::devfilter::FlatPage;
using zeftest::devfilter::Folded;
using zeftest::devfilter::GrayWindow;
using zeftest::devfilter::Input;
using zeftest::devfilter::Lines;
using zeftest::devfilter::operator+;

// Runs CFilterPreImage on scripted pages. Load makes the filter and has to come before the first
// run; Kobla is left out in either case, so Kotrun is the only library that varies.
class PreparationTest : public zeftest::devfilter::MakerFilterTest {
 protected:
  // Kotrun installed or not.
  void Load(bool kotrun) { MakerFilterTest::Load<CFilterPreImage>(kotrun, false); }
};

// A light page with a dark and a light speck.
Bytes SpeckledPage() { return FlatPage(100, 200, 200, {{50, 100, 0}, {10, 10, 255}}); }

TEST_F(PreparationTest, SpecksLeaveThePageWhichGoesOnInPiecesBeforeTheWindowsEnd) {
  Load(true);
  Input input;
  input.Add(GrayWindow(100, 200)).Data(SpeckledPage()).Add({"done", "scan done"});
  const auto out = run_.Run(input);
  // The page has 100 * 200 = 20000 bytes, which makes 8192 + 8192 + 3616.
  EXPECT_EQ(Folded(out.lines), (GrayWindow(100, 200) + Lines{"data 8192,8192,3616", "done", "scan done"}));
  EXPECT_EQ(out.data, FlatPage(100, 200, 200));
  EXPECT_EQ(run_.Error(), 0);
}

// A page Kotrun refuses to start on, and the code expected both in the output and from Error().
struct StartFailure {
  const char* what;
  long width;
  long dpi;
  long code;
};

class PreparationStartTest : public PreparationTest, public ::testing::WithParamInterface<StartFailure> {};

// The block that met the failure goes on, and so does the rest of the page.
TEST_P(PreparationStartTest, AFailedStartIsReportedAndThePagePassesUnchanged) {
  const StartFailure& failure = GetParam();
  Load(true);
  Input input;
  // Three blocks of ten bytes come out as three blocks again, after a single error line: the
  // failure shows at the first block and is not repeated for the others.
  input.Add(GrayWindow(failure.width, 20, failure.dpi)).Data(Bytes(30, 7), 10).Add({"done", "scan done"});
  const auto out = run_.Run(input);
  EXPECT_EQ(Folded(out.lines), (GrayWindow(failure.width, 20, failure.dpi) +
                                Lines{"error " + std::to_string(failure.code), "data 10,10,10", "done", "scan done"}));
  EXPECT_EQ(out.data, Bytes(30, 7));
  EXPECT_EQ(run_.Error(), failure.code);
}

INSTANTIATE_TEST_SUITE_P(Kotrun, PreparationStartTest,
                         ::testing::Values(StartFailure{"NoWidth", 0, 300, -4723},
                                           StartFailure{"OverResolution", 10, 2400, -4724},
                                           StartFailure{"NoResolution", 10, 0, -4501}),
                         [](const auto& param) { return param.param.what; });

TEST_F(PreparationTest, WithoutKotrunThePageFailsWithTheInternalError) {
  Load(false);
  Input input;
  input.Add(GrayWindow(4, 2)).Data(Bytes(8, 9)).Add({"done", "scan done"});
  const auto out = run_.Run(input);
  // The error does not swallow the data: all 4 * 2 = 8 bytes still go on behind it.
  EXPECT_EQ(Folded(out.lines), (GrayWindow(4, 2) + Lines{"error -4725", "data 8", "done", "scan done"}));
}

TEST_F(PreparationTest, AfterAFailureLaterPagesOfTheRunPassUnchangedAndTheNextRunStartsClean) {
  Load(true);
  Input failing;
  // Only the first page has the refused 2400 dpi. The second would be fine by itself, yet keeps
  // its specks because the failure lasts until "scan done".
  failing.Add(GrayWindow(100, 200, 2400)).Data(SpeckledPage());
  failing.Add({"done"}).Add(GrayWindow(100, 200)).Data(SpeckledPage()).Add({"done", "scan done"});
  const auto first = run_.Run(failing);
  Bytes both = SpeckledPage();
  const Bytes page = SpeckledPage();
  both.insert(both.end(), page.begin(), page.end());
  EXPECT_EQ(first.data, both) << "both pages as they came";

  Input next;
  next.Add(GrayWindow(100, 200)).Data(SpeckledPage()).Add({"done", "scan done"});
  // The same filter runs again without a new Load, so the start of a run has to clear the failure.
  const auto second = run_.Run(next);
  EXPECT_EQ(second.data, FlatPage(100, 200, 200));
  EXPECT_EQ(run_.Error(), 0);
}

TEST_F(PreparationTest, DataPastThePagesEndAreAnErrorAndNoPageGoesOn) {
  Load(true);
  Input input;
  // The page holds 4 * 2 = 8 bytes. The first block of 8 fills it and the remaining 4 are too
  // many, so not even the complete page is sent.
  input.Add(GrayWindow(4, 2)).Data(Bytes(12, 9), 8).Add({"done", "scan done"});
  const auto out = run_.Run(input);
  EXPECT_EQ(Folded(out.lines), (GrayWindow(4, 2) + Lines{"error -4501", "done", "scan done"}));
}

TEST_F(PreparationTest, AWindowWithoutDataPassesAsItCame) {
  Load(true);
  Input input;
  input.Add(GrayWindow(4, 2)).Add({"done", "scan done"});
  EXPECT_EQ(run_.Run(input).lines, (GrayWindow(4, 2) + Lines{"done", "scan done"}));
  // A window without data is no failure, so pages after it would still be filtered.
  EXPECT_EQ(run_.Error(), 0);
}

}  // namespace
