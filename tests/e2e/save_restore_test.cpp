// zefhost save and restore end to end: one run saves the settings, lengths
// typed with their units among them, into the settings file, the next run
// restores them from it, and a value edited into the file by hand is
// refused alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_root.h"
#include "zefhost_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

class SaveRestoreTest : public zeftest::RootTest {
 protected:
  static ProgramRun Run(const std::string& args) {
    return RunZefhost(args + " --module " + std::string(ZEF_SETTINGS_MODULE));
  }

  // The user's settings file, wherever the application-data folder lies.
  fs::path SettingsFile() const {
    for (const auto& entry : fs::recursive_directory_iterator(root_.Folder()))
      if (entry.path().filename() == "ridevar.ini") return entry.path();
    return {};
  }

  std::string Contents() const {
    std::ifstream in(SettingsFile());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SaveRestoreTest, TheNextRunRestoresWhatARunSaved) {
  const ProgramRun saved = Run("save Units=2 XPosition=1in ImageWidth=15cm Brightness=-3");
  EXPECT_EQ(saved.exitCode, 0) << saved.output;
  EXPECT_EQ(saved.output,
            "Units (296) = 2\nXPosition (286) = 300\nImageWidth (256) = 1772\nBrightness (1282) = -3\n"
            "settings saved\n");
  // The area is kept in inches, in settings the host does not see.
  const std::string file = Contents();
  EXPECT_THAT(file, HasSubstr("[SETTINGS-]"));
  EXPECT_THAT(file, HasSubstr("XPositionInch(0)(0)=1\r\n"));
  EXPECT_THAT(file, HasSubstr("ImageWidthInch(0)(0)=443/75\r\n"));
  EXPECT_THAT(file, HasSubstr("BrightnessAuto=1\r\n"));

  const ProgramRun fresh = RunZefhost("get Units --start --module " + std::string(ZEF_SETTINGS_MODULE));
  EXPECT_EQ(fresh.output, "Units (296) = 1\n");
  const ProgramRun restored = Run("restore Units XPosition ImageWidth Brightness");
  EXPECT_EQ(restored.exitCode, 0) << restored.output;
  EXPECT_EQ(restored.output,
            "Units (296) = 2\nXPosition (286) = 300\nImageWidth (256) = 1772\nBrightness (1282) = -3\n"
            "settings restored\n");
}

TEST_F(SaveRestoreTest, AValueEditedIntoTheFileIsRefusedAlone) {
  ASSERT_EQ(Run("save Units=3 XPosition=2in").exitCode, 0);
  std::string file = Contents();
  const size_t units = file.find("Units=3");
  ASSERT_NE(units, std::string::npos);
  file.replace(units, 7, "Units=points");
  std::ofstream(SettingsFile()) << file;

  const ProgramRun restored = Run("restore Units XPosition");
  EXPECT_EQ(restored.exitCode, 1);
  EXPECT_THAT(restored.output, HasSubstr("Units (296) = 1\nXPosition (286) = 600\n"));
  EXPECT_THAT(restored.output, HasSubstr("zefhost: a saved setting was refused: "));
}

TEST_F(SaveRestoreTest, TheScannerDriverSavesOnlyOnceItHasStarted) {
  const ProgramRun run = RunZefhost("save Units=2");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.output, HasSubstr("zefhost: the driver did not start: No matching scanner was found."));
}

}  // namespace
