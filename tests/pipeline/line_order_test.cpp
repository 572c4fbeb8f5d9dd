// The line order stage: colour planes into line order; lines of the back
// side and of further sides kept for the window that has no data of its
// own; nothing of a run's held lines reaches the next run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

struct Case {
  // Printed when a case fails, since all cases share one test body.
  const char* name;
  std::vector<SDKMsgC*> input;
  // A data line shows the plane code after the @ and then the bytes in hex; code 0 is written
  // without an @.
  std::vector<std::string> output;
};

// Codes 1 to 3 wait until a line has all three planes, while 0, 4 and 13 pass at once. Lines of
// other sides are set aside and come out with a code of the window's own: -1 becomes 1, -4 becomes
// 4, 5 becomes 1, 8 becomes 4 and 10 becomes 2.
TEST(LineOrder, PlanesComeOutInLineOrderAndOtherSidesInTheWindowWithoutData) {
  // Cases about dropped lines go on into a second window, because lines wrongly kept would show
  // only there. In the case of further sides, codes 5 and 8 fill window 2, code 10 window 3 and
  // code -1 window 4, so window 5 stays empty. SDK_ERR_SIDE_ENDED is the one error here after
  // which set-aside lines survive.
  Case cases[] = {
      {"planes of two lines, each plane twice in a row",
       {Start(), Data({0x11}, 1), Data({0x12}, 1), Data({0x21}, 2), Data({0x22}, 2), Data({0x31}, 3), Data({0x32}, 3),
        Done(), ScanEnd()},
       {"start 1", "data@1 11", "data@2 21", "data@3 31", "data@1 12", "data@2 22", "data@3 32", "done", "scan done"}},
      {"planes in reverse order",
       {Start(), Data({3}, 3), Data({2}, 2), Data({1}, 1), Done(), ScanEnd()},
       {"start 1", "data@1 01", "data@2 02", "data@3 03", "done", "scan done"}},
      {"an incomplete line is dropped at the window's end",
       {Start(), Data({1}, 1), Data({2}, 2), Done(), Start(2), Data({3}, 3), Data({4}, 0), Done(), ScanEnd()},
       {"start 1", "done", "start 2", "data 04", "done", "scan done"}},
      {"whole lines pass at once",
       {Start(), Data({1}, 0), Data({4}, 4), Data({13}, 13), Done(), ScanEnd()},
       {"start 1", "data 01", "data@4 04", "data@13 0d", "done", "scan done"}},
      {"back side lines go into the back window",
       {Start(), Data({1}, 0), Data({0xB1}, -1), Data({2}, 0), Data({0xB2}, -4), Done(), Next(), Start(2), Tag(256, 9),
        Done(), ScanEnd()},
       {"start 1", "data 01", "data 02", "done", "next page", "start 2", "tag 256=9", "data@1 b1", "data@4 b2", "done",
        "scan done"}},
      {"further sides before the back side, one window each",
       {Start(), Data({0xB1}, -1), Data({0x51}, 5), Data({0x91}, 10), Data({0x52}, 8), Data({0}, 0), Done(), Start(2),
        Done(), Start(3), Done(), Start(4), Done(), Start(5), Done(), ScanEnd()},
       {"start 1", "data 00", "done", "start 2", "data@1 51", "data@4 52", "done", "start 3", "data@2 91", "done",
        "start 4", "data@1 b1", "done", "start 5", "done", "scan done"}},
      {"a side that ended early keeps the lines set aside",
       {Start(), Data({0xB1}, -1), Error(SDK_ERR_SIDE_ENDED), Start(2), Done(), ScanEnd()},
       {"start 1", "error -4464", "start 2", "data@1 b1", "done", "scan done"}},
      {"an error drops the lines set aside",
       {Start(), Data({0xB1}, -1), Data({0x51}, 5), Data({1}, 1), Error(-4401), Start(2), Done(), ScanEnd()},
       {"start 1", "error -4401", "start 2", "done", "scan done"}},
      {"scan done drops the lines set aside",
       {Start(), Data({0xB1}, -2), Data({0x91}, 12), ScanEnd(), Start(2), Done(), ScanEnd()},
       {"start 1", "scan done", "start 2", "done", "scan done"}},
  };
  for (Case& c : cases) {
    // Each case gets its own stage, so lines held by one case can't leak into the next; a case
    // that tests two runs puts both into one input.
    FixupQueue fixup;
    fixup.Put(c.input);
    EXPECT_EQ(fixup.Read(), c.output) << c.name;
  }
}

}  // namespace
