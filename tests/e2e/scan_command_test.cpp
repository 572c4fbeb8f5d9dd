// zefhost scan end to end as a user runs it: options and output patterns it
// refuses before touching a scanner, and a scanner that cannot start the
// scan (an empty feeder, a jam, an open cover, a double feed reported by its
// status) reaching the user as the module's own text for the code, with a
// non-zero exit and the summary of what was scanned.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_root.h"
#include "zefhost_run.h"

namespace {

namespace fs = std::filesystem;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

class ScanCommandTest : public zeftest::RootTest {
 protected:
  std::string Out() { return root_.HostPath("out"); }
};

TEST_F(ScanCommandTest, RefusesOptionsAndPatternsBeforeScanning) {
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"scan --mode sepia", "--mode does not take sepia"},
      {"scan --format gif", "--format does not take gif"},
      {"scan --sheets many", "--sheets takes a number"},
      {"scan --resolution", "--resolution needs a value"},
      {"scan --everything", "scan does not take --everything"},
      {"scan -o 'out/page.tif'", "needs one page number (%d) and one side (%s)"},
      {"scan -o 'out/%n-%d-%s.tif'", "may hold only"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunZefhost(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << ": " << run.output;
  }
}

TEST_F(ScanCommandTest, AScannerThatCannotStartTheScanReportsTheModulesText) {
  struct Case {
    std::string options;
    const char* code;
  } cases[] = {
      {"--sheets 0", "-4401"},
      {"--sim-fault stat=jam,0", "-4426"},
      {"--sim-fault stat=open,0", "-4429"},
      {"--sim-fault stat=doublefeed,0", "-4619"},
  };
  for (const Case& c : cases) {
    const ProgramRun errors = RunZefhost(std::string("errors ") + c.code);
    ASSERT_EQ(errors.exitCode, 0) << errors.output;
    // "CODE: TEXT" and the line's end.
    const size_t colon = errors.output.find(": ");
    ASSERT_NE(colon, std::string::npos) << errors.output;
    const std::string text = errors.output.substr(colon + 2, errors.output.find('\n') - colon - 2);
    const ProgramRun run = RunZefhost("scan --scsi " + c.options + " -o '" + Out() + "/page-%04d-%s.tif'");
    EXPECT_EQ(run.exitCode, 1) << c.options << ": " << run.output;
    EXPECT_NE(run.output.find("zefhost: the scan failed: " + text), std::string::npos)
        << c.options << ": " << run.output << " (the module's text: " << text << ")";
    EXPECT_NE(run.output.find("scanned 0 pages, 0 sides, 0 bytes"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(Out()) && !fs::is_empty(Out())) << c.options;
  }
}

}  // namespace
