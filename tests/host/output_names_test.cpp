// File names of a scan from the user's pattern: the page number with its
// width and padding and the side wherever they stand, and the patterns that
// are refused because they would not name each side once.
#include <gtest/gtest.h>

#include <string>

#include "host/modulehost.h"
#include "host/outputnames.h"

namespace {

using zefhost::OutputNames;
using zefhost::Side;

TEST(OutputNames, PutThePageAndSideWhereThePatternSays) {
  struct Case {
    const char* pattern;
    uint32_t page;
    Side side;
    const char* name;
  } cases[] = {
      {"out/page-%04d-%s.tif", 7, Side::Front, "out/page-0007-front.tif"},
      {"out/page-%04d-%s.tif", 12345, Side::Back, "out/page-12345-back.tif"},
      {"%s/%d.tif", 3, Side::Back, "back/3.tif"},
      {"p%3d_%s_100%%.tif", 42, Side::Front, "p 42_front_100%.tif"},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputNames(c.pattern).For(c.page, c.side), c.name) << c.pattern;
}

TEST(OutputNames, RefuseAPatternThatDoesNotNameEachSideOnce) {
  for (const char* pattern : {"out/page.tif", "out/%d.tif", "out/%s.tif", "%d-%d-%s", "%s-%s-%d", "%x-%s",
                              "%n%d%s", "%d%s%", "%-4d%s", "%04s%d", "%10d%s", "%ld%s", "%d%s%5"}) {
    EXPECT_THROW(OutputNames{pattern}, zefhost::HostError) << pattern;
  }
}

}  // namespace
