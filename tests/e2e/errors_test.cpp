// zefhost errors end to end: the program prints the driver's text of each
// code it is given, as decimal codes and as status words.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_root.h"
#include "zefhost_run.h"

namespace {

using zeftest::ProgramRun;
using zeftest::RunZefhost;

// Runs the program with a list of codes and checks its exit status and output: 0 with a line for
// each code, or 2 when a word is no code or none is given.
class ErrorsTest : public zeftest::RootTest {};

TEST_F(ErrorsTest, EachCodeGetsItsTextOnALineOfItsOwn) {
  // 0xEE6C0007 holds -4500 in its upper half, 0xEE6C as a signed 16-bit number. 0xffffee6c and
  // 4294962796, which is 2^32 - 4500, are -4500 in 32 bits, so all three give the same text.
  const ProgramRun run = RunZefhost("errors -4715 0xEE6C0007 0xffffee6c -4401 -1 4294962796");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output,
            "-4715: You must download a gamma table before scanning with 'User Download' selected.\n"
            "0xEE6C0007: Out of memory.\n"
            "0xffffee6c: Out of memory.\n"
            "-4401: The feeder is out of paper.\n"
            "-1: (no text)\n"
            "4294962796: Out of memory.\n");
}

// 0x100000000 needs a 33rd bit, and -2147483649 is one below the smallest signed 32-bit number.
TEST_F(ErrorsTest, AWordThatIsNoCodeIsRefusedBeforeTheDriverOpens) {
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"errors -4401 x12", "zefhost: x12 is not an error code\n"},
      {"errors 0x", "zefhost: 0x is not an error code\n"},
      {"errors 0x-12", "zefhost: 0x-12 is not an error code\n"},
      {"errors 0x100000000", "zefhost: 0x100000000 is not an error code\n"},
      {"errors -2147483649", "zefhost: -2147483649 is not an error code\n"},
      {"errors 12abc", "zefhost: 12abc is not an error code\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunZefhost(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args;
    // The first line must already be the refusal, so the valid -4401 ahead of x12 has printed
    // nothing.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), c.says) << c.args;
  }
}

TEST_F(ErrorsTest, WithoutCodesTheUsageIsShown) {
  const ProgramRun run = RunZefhost("errors");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("zefhost errors CODE..."), std::string::npos) << run.output;
}

}  // namespace
