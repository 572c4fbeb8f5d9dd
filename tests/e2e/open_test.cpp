// zefhost open end to end: the program loads the module, opens the driver,
// prints its version text, opens the configured device and closes it, or
// names what is missing or failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_root.h"
#include "zefhost_run.h"

namespace {

namespace fs = std::filesystem;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

class OpenTest : public zeftest::RootTest {};

TEST_F(OpenTest, OpenPrintsTheVersionTextAndTheModuleName) {
  const ProgramRun run = RunZefhost("open");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "KRV400 Version 1.6.11209.12001\nmodule KRV400\n");
}

TEST_F(OpenTest, OpenTakesTheModuleByPath) {
  const ProgramRun run = RunZefhost(std::string("open --module ") + ZEF_MODULE);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(OpenTest, AMissingModuleOrKitRuntimeFailsWithAClearError) {
  const fs::path folder = root_.HostPath("lonely");
  fs::create_directories(folder);
  fs::copy_file(ZEF_MODULE, folder / "KRV400.ZFN");
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"open --module " + root_.HostPath("none/KRV400.ZFN"), "does not exist"},
      {"open --module " + (folder / "KRV400.ZFN").string(), "the kit runtime LK1.dll is missing"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunZefhost(c.args);
    EXPECT_NE(run.exitCode, 0) << c.args;
    EXPECT_EQ(run.output.rfind("zefhost: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

// No scanner is configured and the configuration dialog answers as
// cancelled: the start fails after offering it.
TEST_F(OpenTest, AStartWithoutAConfiguredScannerFindsNone) {
  const ProgramRun run = RunZefhost("tags --start");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output,
            "zefhost: the driver did not start: No matching scanner was found. Check the scanner selection. "
            "(status 0xEE480000)\n");
}

TEST_F(OpenTest, OpenStartsTheDriverWhenItsSettingsNameADevice) {
  // Choosing a device keeps it in the settings file for the next run.
  const ProgramRun set = RunZefhost("set 'Config_1=TOVAK KR-9000 on SCSI 0:1:0'");
  ASSERT_EQ(set.exitCode, 0) << set.output;
  const ProgramRun run = RunZefhost("open");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output,
            "KRV400 Version 1.6.11209.12001\nmodule KRV400\n"
            "zefhost: the driver did not start: No matching scanner was found. Check the scanner selection. "
            "(status 0xEE480000)\n");
}

TEST_F(OpenTest, AnUnknownCommandShowsTheUsage) {
  const ProgramRun run = RunZefhost("scan-everything");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("usage: zefhost open"), std::string::npos);
}

}  // namespace
