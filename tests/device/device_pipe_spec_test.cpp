// The image pipe a page start of the scanner driver asks for: the kit's turn
// for a turned page when the rotation pipe is configured, never image
// processing; with a pipe the image stage follows the device's filters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/krv400.h"
#include "device/started_driver.h"
#include "include/filter.h"
#include "include/newfilt.h"
#include "support/temp_root.h"

namespace {

// The started driver with a page small enough to be turned every way; it
// notes whether a page start put the image stage into its filter group.
class PipeDriver : public zeftest::StartedDriver {
 public:
  PipeDriver() {
    StartWithMakerLibraries();
    PageSize.SetAscii("A6 - 105 x 148 mm");
  }
  ~PipeDriver() override { StopScan(); }

  void AddFilter(std::unique_ptr<CFilter> filter) override {
    lastIsMainFilter = dynamic_cast<CMainFilter*>(filter.get()) != nullptr;
    StartedDriver::AddFilter(std::move(filter));
  }

  bool lastIsMainFilter = false;
};

class DevicePipeSpec : public zeftest::RootTest {
 protected:
  void Set(SDKTagBaseC* tag, long value) {
    ASSERT_NE(tag, nullptr);
    tag->SetLong(0, value);
    ASSERT_EQ(tag->GetLong(0), value) << tag->GetName() << " takes " << value;
  }
  // A page start without a scanner: the run fails, its pipeline was built.
  void StartPage() {
    try {
      driver_.StartPage(true);
    } catch (const SDKErrorC&) {
      // No scanner answers.
    }
  }

  PipeDriver driver_;
};

TEST_F(DevicePipeSpec, AsConfiguredTheDeviceNeverAsksForAPipe) {
  for (const long orientation : {1L, 2L, 3L, 4L}) {
    Set(&driver_.ScanOrientation, orientation);
    EXPECT_EQ(driver_.GetPipeSpec(), nullptr) << "orientation " << orientation;
  }
  Set(&driver_.ScanOrientation, 2);
  StartPage();
  EXPECT_FALSE(driver_.lastIsMainFilter);
}

TEST_F(DevicePipeSpec, TheRotationPipeFollowsTheDevicesOwnRotationFieldNotTheKits) {
  const struct {
    const char* what;
    long kitRotation;   // the kit's rotation capability, which the device does not ask
    long rotationPipe;  // the device's rotation field
    long orientation;
    const char* spec;
  } cases[] = {
      {"upright", 1, 1, 1, nullptr},
      {"turned", 1, 1, 2, "ZEFROT,1"},
      {"turned, no rotation pipe", 1, 0, 3, nullptr},
      {"turned, the kit may not rotate", 0, 1, 2, "ZEFROT,1"},
  };
  for (const auto& c : cases) {
    SDKCapabilitiesC& caps = driver_.GetCapabilities();
    caps.areaFollowsOrientation = c.kitRotation;
    caps.positionUnmirrored = c.rotationPipe;
    Set(&driver_.ScanOrientation, c.orientation);
    const char* spec = driver_.GetPipeSpec();
    if (c.spec)
      EXPECT_STREQ(spec, c.spec) << c.what;
    else
      EXPECT_EQ(spec, nullptr) << c.what << ": " << spec;
  }
}

TEST_F(DevicePipeSpec, WithAPipeThePageStartPutsTheImageStageAfterTheDevicesFilters) {
  driver_.GetCapabilities().positionUnmirrored = 1;
  Set(driver_.FindTagByName("BitsPerSample"), 8);
  Set(driver_.FindTagByName("Compression"), 1);
  for (const long orientation : {1L, 2L}) {
    Set(&driver_.ScanOrientation, orientation);
    driver_.lastIsMainFilter = false;
    StartPage();
    EXPECT_EQ(driver_.lastIsMainFilter, orientation != 1) << "orientation " << orientation;
    driver_.StopScan();
  }
}

}  // namespace
