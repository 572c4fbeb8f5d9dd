// A window's kit image is described by the window's own attributes, the
// resolution as whole dots per inch over 1 for both directions; attributes
// no tag gave are left out. A subclass's window-end step sees the complete
// image, and its failure ends the run.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit_pipe_test_support.h"

namespace {

using namespace zeftest::kitpipe;
using zeftest::filtertest::FilterList;
using zeftest::filtertest::GroupRun;

// Reads the image's attributes at the window's end, and answers `answer`.
class ImageProbe : public CZefmFilter {
 public:
  // Keeps a reference to the caller's map, so the map has to outlive the run that owns this
  // filter; the tests declare it before their GroupRun.
  ImageProbe(CLockManager& lock, long answer, std::map<long, std::optional<long>>& seen)
      : CZefmFilter(lock), answer_(answer), seen_(seen) {}

  // Fills the map while the group runs, so a test reads it only after RunGroup has joined the
  // group.
  long PrepareWindowEnd() override {
    for (long tag : {256L, 257L, 258L, 259L, 262L, 277L, 282L, 283L, 284L, 0x500L}) {
      long value = 0;
      // A failed read is stored as nullopt and not as 0, which keeps an attribute that is absent
      // apart from one that is present with value 0: in the test below 284 is the first kind and
      // 0x500 the second.
      seen_[tag] = LkGetImageAttribute(WindowImage(), tag, &value) == 0 ? std::optional<long>(value) : std::nullopt;
    }
    // 0 lets the run go on; a negative answer becomes the code of the error message and of the
    // group's error word.
    return answer_;
  }

 private:
  long answer_;
  std::map<long, std::optional<long>>& seen_;
};

struct ResolutionCase {
  const char* rational;
  // The 1 sits in the high 16 bits and the dots per inch in the low 16: 300 is 0x12C, so 300/1
  // packs to 0x1012C.
  long packed;
};

class KitPipeImage : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(KitPipeImage, CarriesTheWindowsAttributes) {
  Input input;
  // The vertical resolution of 77 is unlike any horizontal one in the cases, so the expected map
  // shows which of the two tags the image used for 283. Width 3 and length 2 at one byte a sample
  // match the six data bytes.
  input.Add({"start 1", "tag 277=1", "tag 258=8", "tag 259=1", "tag 262=1", "tag 256=3", "tag 257=2",
             std::string("rat 282=") + GetParam().rational, "rat 283=77/1"});
  input.Data({1, 2, 3, 4, 5, 6}).Add({"done", "scan done"});
  RecordingLock lock;
  std::map<long, std::optional<long>> seen;
  GroupRun run(FilterList(std::make_unique<ImageProbe>(lock, 0, seen)));

  RunGroup(run, input);

  const std::map<long, std::optional<long>> expected = {{256, 3},
                                                        {257, 2},
                                                        {258, 8},
                                                        {259, 1},
                                                        {262, 1},
                                                        {277, 1},
                                                        {282, GetParam().packed},
                                                        {283, GetParam().packed},
                                                        {284, std::nullopt},
                                                        {0x500, 0}};
  EXPECT_EQ(seen, expected) << "the vertical resolution is the horizontal one; no PlanarConfiguration came";
}

// The quotient is cut to a whole number, so 401/2 gives 200 (0xC8), and a zero denominator counts
// as 1, so 150/0 gives 150 (0x96). 65535 is the largest value that fills the low 16 bits without
// touching the 1 above them.
INSTANTIATE_TEST_SUITE_P(Resolutions, KitPipeImage,
                         ::testing::Values(ResolutionCase{"300/1", 0x1012C}, ResolutionCase{"600/2", 0x1012C},
                                           ResolutionCase{"401/2", 0x100C8}, ResolutionCase{"150/0", 0x10096},
                                           ResolutionCase{"65535/1", 0x1FFFF}),
                         [](const auto& testCase) {
                           std::string name = std::string("Dpi") + testCase.param.rational;
                           // A gtest parameter name may hold only letters, digits and underscores,
                           // so 300/1 becomes Dpi300_1.
                           name[name.find('/')] = '_';
                           return name;
                         });

// 65536 is one more than the low 16 bits can hold. The window's start and tags are already
// downstream when the error takes the place of its data, done and the scan's end.
TEST(KitPipeImage, AResolutionTooLargeForTheKitEndsTheRun) {
  Input input;
  input.Add({"start 1", "tag 259=1", "rat 282=65536/1"}).Data({1, 2, 3}).Add({"done", "scan done"});
  RecordingLock lock;
  std::map<long, std::optional<long>> seen;
  GroupRun run(FilterList(std::make_unique<ImageProbe>(lock, 0, seen)));

  const Output out = RunGroup(run, input);

  EXPECT_EQ(out.lines, (Lines{"start 1", "tag 259=1", "rat 282=65536/1", "error -4501"}));
  EXPECT_TRUE(seen.empty()) << "no window end without an image";
  EXPECT_TRUE(lock.TakenInTurns());
}

TEST(KitPipeImage, AFailedWindowEndStepEndsTheRunWithItsCode) {
  Input input;
  input.Add({"start 1", "tag 259=1", "tag 256=3"}).Data({1, 2, 3}).Add({"done", "scan done"});
  RecordingLock lock;
  std::map<long, std::optional<long>> seen;
  GroupRun run(FilterList(std::make_unique<ImageProbe>(lock, -4433, seen)));

  const Output out = RunGroup(run, input);

  // The error stands where the window's done would have been, and the scan done after it is
  // swallowed too.
  EXPECT_EQ(out.lines, (Lines{"start 1", "tag 259=1", "tag 256=3", "error -4433"}));
  EXPECT_EQ(run.group.GetError(), -4433);
  EXPECT_TRUE(lock.TakenInTurns());
}

}  // namespace
