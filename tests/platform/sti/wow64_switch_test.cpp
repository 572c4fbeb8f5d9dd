// The answer of IsWow64Process that a test decides, so that both the
// worker path and the direct path of the Still Image callers are reached.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstring>

#include "win32/process.h"

namespace {

TEST(Wow64Switch, ATestDecidesTheAnswerUntilItGivesItBack) {
  utsname name;
  ASSERT_EQ(uname(&name), 0);
  const BOOL kernel = std::strcmp(name.machine, "x86_64") == 0;
  struct Case {
    std::optional<bool> decided;
    BOOL answer;
  } cases[] = {{true, TRUE}, {false, FALSE}, {std::nullopt, kernel}};
  for (const Case& c : cases) {
    zefwin::SetWow64ForTests(c.decided);
    BOOL wow64 = 7;
    EXPECT_EQ(IsWow64Process(GetCurrentProcess(), &wow64), TRUE);
    EXPECT_EQ(wow64, c.answer);
  }
}

}  // namespace
