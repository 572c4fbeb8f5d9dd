// zefhost devices and zefhost use end to end: the programs list the device
// list of the built module against a simulated scanner on the SCSI bus,
// choose a device by its connection so that the next run opens it, and
// refuse what names no device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "sim/sim.h"
#include "support/temp_root.h"
#include "zefhost_run.h"

namespace {

namespace fs = std::filesystem;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

class DevicesTest : public zeftest::RootTest {
 protected:
  DevicesTest() {
    static std::atomic<int> next{0};
    krvsim::SimSetup setup;
    setup.model = "KR-4400";
    setup.scsiSocket = "@zef-devices-test-" + std::to_string(getpid()) + "-" + std::to_string(next++);
    sim_ = std::make_unique<krvsim::Sim>(setup);
    // The programs this test runs find the scanner as target 2 of the bus.
    setenv("ZEF_SCSI_BUS", ("0:2:0=" + setup.scsiSocket).c_str(), 1);
  }
  ~DevicesTest() override { unsetenv("ZEF_SCSI_BUS"); }

  // The user's settings file, wherever the application-data folder lies.
  std::string SettingsFile() const {
    for (const auto& entry : fs::recursive_directory_iterator(root_.Folder()))
      if (entry.path().filename() == "ridevar.ini") {
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
      }
    return {};
  }

  std::unique_ptr<krvsim::Sim> sim_;
};

TEST_F(DevicesTest, DevicesListsTheScannerUnderEveryModelItsInquiryMatches) {
  const ProgramRun run = RunZefhost("devices");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "TOVAK KR-2400 on SCSI 2\nTOVAK KR-3400 on SCSI 2\nTOVAK KR-4400 on SCSI 2\n");
}

TEST_F(DevicesTest, UseTakesTheConnectionOrAWholeEntryAndKeepsTheModelThatAnswers) {
  for (const char* device : {"'SCSI 2'", "'tovak kr-4400 on scsi 2'"}) {
    const ProgramRun use = RunZefhost(std::string("use ") + device);
    EXPECT_EQ(use.exitCode, 0) << use.output;
    EXPECT_EQ(use.output, "using TOVAK KR-4400 on SCSI 2\n") << device;
    EXPECT_EQ(SettingsFile(), "[KRV400]\r\nModel=TOVAK KR-4400\r\nConnection=SCSI 2\r\n") << device;
  }
}

TEST_F(DevicesTest, TheNextRunOpensTheDeviceInUse) {
  ASSERT_EQ(RunZefhost("use 'SCSI 2'").exitCode, 0);
  const ProgramRun open = RunZefhost("open");
  EXPECT_EQ(open.exitCode, 0) << open.output;
  EXPECT_NE(open.output.find("scanner TOVAK KR-4400 on SCSI 2\n"), std::string::npos) << open.output;
  // Once the model is known, the list a host sees is that model's.
  const ProgramRun devices = RunZefhost("devices");
  EXPECT_EQ(devices.exitCode, 0) << devices.output;
  EXPECT_EQ(devices.output, "TOVAK KR-4400 on SCSI 2\n");
}

TEST_F(DevicesTest, UseRefusesWhatIsNoDeviceAndChangesNothing) {
  struct Case {
    const char* device;
    const char* says;
  } cases[] = {
      {"'SCSI 5:0'", "zefhost: no device in the device list is SCSI 5:0 (zefhost devices lists them)\n"},
      {"1..2", "zefhost: 1..2 is not an IPv4 address\n"},
      {"999.1", "zefhost: 999.1 is not an IPv4 address\n"},
      {"10.0.0.5:80", "zefhost: the scanner's network link is on port 1865, not 80\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunZefhost(std::string("use ") + c.device);
    EXPECT_EQ(run.exitCode, 1) << c.device;
    EXPECT_EQ(run.output, c.says);
    EXPECT_EQ(SettingsFile().find("Network"), std::string::npos) << SettingsFile();
    EXPECT_EQ(SettingsFile().find("Connection=SCSI"), std::string::npos) << SettingsFile();
  }
}

}  // namespace
