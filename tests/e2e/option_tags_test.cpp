// The driver's option settings as the host sees them once the driver has
// started against the simulated scanner on the virtual SCSI bus: it offers
// more settings, an extended dialog only as its resources hold one, the
// filters only for bitonal output, and the time-out without paper in
// milliseconds; and the profile buttons are exported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "sim/sim.h"
#include "support/temp_root.h"
#include "win32/module.h"
#include "win32/resource.h"
#include "zefhost_run.h"

namespace {

using zeftest::ProgramRun;
using zeftest::RunZefhost;

class OptionTagsTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    zeftest::RootTest::SetUp();
    const std::string socket = "@optiontags-" + std::to_string(getpid());
    krvsim::SimSetup setup;
    setup.model = "KR-4400";
    setup.scsiSocket = socket;
    sim_ = std::make_unique<krvsim::Sim>(setup);
    setenv("ZEF_SCSI_BUS", ("0:2:0=" + socket + "|TOVAK KR-2400/3400/4400").c_str(), 1);
    const ProgramRun set = RunZefhost("set 'Config_1=TOVAK KR-4400 on SCSI 2:0'");
    ASSERT_EQ(set.exitCode, 0) << set.output;
  }
  void TearDown() override {
    unsetenv("ZEF_SCSI_BUS");
    sim_.reset();
    zeftest::RootTest::TearDown();
  }

  static std::string Started(const std::string& command) {
    const ProgramRun run = RunZefhost(command + " --start");
    EXPECT_EQ(run.exitCode, 0) << command << "\n" << run.output;
    return run.output;
  }

  std::unique_ptr<krvsim::Sim> sim_;
};

TEST_F(OptionTagsTest, TheDialogSwitchesReadWhatTheDriverOffers) {
  // The module's own resources decide the extended dialog.
  HMODULE module = LoadLibraryExA(ZEF_MODULE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  const bool extended = FindResourceExA(module, RT_DIALOG, "EXTENDEDDIALOG", 0x409) != nullptr;
  FreeLibrary(module);
  EXPECT_EQ(Started("get MoreSettings ExtendedDialog"),
            "MoreSettings (1298) = 1\nExtendedDialog (1680) = " + std::string(extended ? "1" : "0") + "\n");
}

TEST_F(OptionTagsTest, FiltersAreOfferedForBitonalOutputOnly) {
  // A filter set-up long enough that switching the filters on does not
  // configure them again.
  const std::string setUp = "FilterParameters=" + std::string(60, 'f');
  struct Case {
    const char* what;
    std::string assignments;
    std::string reads;
  } cases[] = {
      {"bitonal", setUp + " FilterEnabled=1",
       "FilterParameters (5408) = \"" + std::string(60, 'f') + "\"\nFilterEnabled (5409) = 1\n"},
      {"gray", "BitsPerSample=8 FilterEnabled=1", "BitsPerSample (258) = 8\nFilterEnabled (5409) = 0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Started("set " + c.assignments), c.reads) << c.what;
}

TEST_F(OptionTagsTest, TheTimeOutWithoutPaperIsMillisecondsFrom100To32000) {
  const std::string choices = Started("choices NopageTimeout");
  EXPECT_NE(choices.find("100 to 32000"), std::string::npos) << choices;
  EXPECT_EQ(Started("get NopageTimeout"), "NopageTimeout (5361) = 250\n");
  EXPECT_EQ(Started("set NopageTimeout=99"), "NopageTimeout (5361) = 100\n");
}

TEST_F(OptionTagsTest, TheProfileButtonsAndHooksAreFoundByTheirNames) {
  HMODULE module = LoadLibraryA(ZEF_MODULE);
  ASSERT_NE(module, nullptr);
  for (const char* name :
       {"SDKProfileNewFunc", "SDKProfileDeleteFunc", "SDKProfileImportFunc", "PROFILE_NEW_start", "PROFILE_NEW_exit"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  FreeLibrary(module);
}

}  // namespace
