// The configuration run: the manager's settings become the chain the user
// edits in the dialog (or the bar-code filter alone in its own dialog), and
// what the user leaves becomes the settings again.
#include <gtest/gtest.h>

#include <functional>

#include "include/ipmgr.h"
#include "scan_test_support.h"
#include "tests/platform/com/com_fixture.h"
#include "win32/module.h"

namespace {

using zeftest::Bstr;

// A device whose image-processing dialog is a script: it sees the chain as
// the run built it and may change it.
class ConfiguredDevice : public zeftest::ScanDevice {
 public:
  // Records the chain's text before the script touches it, so shown is what the run built. Without
  // a script the call answers like a cancelled dialog and leaves the chain alone.
  long RunIPDialog(IImageFilterChain& chain, HWND, long, uint32_t flags, uint8_t) override {
    ++dialogs;
    shownFlags = flags;
    Bstr text;
    chain.GetSettings(text.put());
    shown = text.Text();
    if (!user) return SDK_ERR_CANCELLED;
    user(chain);
    return 0;
  }

  std::function<void(IImageFilterChain&)> user;  // none: Cancel
  int dialogs = 0;
  uint32_t shownFlags = 0;
  std::string shown;
};

class ConfigurationRun : public zeftest::ScanTestOf<ConfiguredDevice> {
 protected:
  ConfigurationRun() {
    Start();
    device.GetCapabilities().filterFlags = 1;  // filters offered for bitonal output
  }
  // The scripted configurator and the module instance are set outside the fixture's own members,
  // so both are reset after each test.
  ~ConfigurationRun() override {
    ZefComScriptConfigurator(nullptr);
    SDKDriverBaseC::SetInstance(nullptr);
  }
  void Bitonal(bool on) { device.bitsPerSample.SetLong(0, on ? 1 : 8); }
  CIPManager& Manager() { return *device.GetIPManager(); }
  static void SetChain(IImageFilterChain& chain, const char* text) {
    const Bstr settings(text);
    ASSERT_EQ(chain.SetSettings(settings.get()), S_OK);
  }
};

TEST_F(ConfigurationRun, BitonalFiltersOnlyTakeTheUsersChain) {
  Bitonal(true);
  Manager().SetIPSettings("Invert()");
  Manager().SetBarcodeSettings("types=1");
  device.user = [](IImageFilterChain& chain) { SetChain(chain, "Despeckle()|Invert()"); };
  EXPECT_EQ(Manager().Execute(4, nullptr), 0);
  EXPECT_EQ(device.shown, "Invert()");  // no detection, no geometry
  EXPECT_EQ(device.shownFlags, 1u | 8u);
  EXPECT_STREQ(Manager().GetIPSettings(), "Despeckle()|Invert()");
  EXPECT_STREQ(Manager().GetBarcodeSettings(), "types=1");  // mode 4 keeps what it did not show

  // An emptied chain leaves a null pointer as the setting, not an empty text.
  device.user = [](IImageFilterChain& chain) { chain.RemoveAll(); };
  EXPECT_EQ(Manager().Execute(4, nullptr), 0);
  EXPECT_EQ(Manager().GetIPSettings(), nullptr);
}

TEST_F(ConfigurationRun, RemovingDeskewInTheDialogTurnsItOff) {
  Bitonal(true);
  Manager().SetGeometrySettings(1, 1, 2, 0, 97, 100, 70, 100);
  device.user = [](IImageFilterChain& chain) {
    // The chain is indexed from 1 through a VARIANT, so 1 names its first filter, the Deskew that
    // the shown text starts with.
    VARIANT first;
    VariantInit(&first);
    first.vt = VT_I4;
    first.lVal = 1;
    chain.Remove(first);
  };
  EXPECT_EQ(Manager().Execute(0, nullptr), 0);
  EXPECT_EQ(device.shown.rfind("Deskew(", 0), 0u) << device.shown;
  EXPECT_EQ(Manager().GetGeometrySettings().deskew, 0);
}

TEST_F(ConfigurationRun, ChainIsReadBackIntoTheSettings) {
  Bitonal(true);
  Manager().SetBarcodeSettings("types=1");
  Manager().SetPatchcodeSettings(false, "patches=2");
  // The chain's text and the settings use different numbers: fill=0 is read back as fill colour 1,
  // and direction=3 as direction 2. The script replaces the whole chain, so geometry and filters
  // that were not shown before arrive as new settings.
  device.user = [](IImageFilterChain& chain) {
    SetChain(chain,
             "Deskew(fill=0;direction=3)|BlackOverscanRemoval(colourThreshold=-5;greyThreshold=60;colourContrast=90;"
             "greyContrast=80)|Invert()|BinaryBarcodeDetection(types=2080)|BinaryPatchcodeDetection(patches=3)");
  };
  EXPECT_EQ(Manager().Execute(3, nullptr), 0);
  EXPECT_EQ(device.shown, "BinaryBarcodeDetection(types=1)|BinaryPatchcodeDetection(patches=2)");
  EXPECT_STREQ(Manager().GetBarcodeSettings(), "types=2080");
  // The types 2080 also come back as operations, among them 1 and 31, and not just as text.
  EXPECT_TRUE(Manager().HasOperation(1));
  EXPECT_TRUE(Manager().HasOperation(31));
  EXPECT_STREQ(Manager().GetPatchcodeSettings(), "patches=3");
  const IPGeometryC& g = Manager().GetGeometrySettings();
  EXPECT_EQ(g.deskew, 1);
  EXPECT_EQ(g.deskewFillColor, 1);  // black
  EXPECT_EQ(g.deskewDirection, 2);
  EXPECT_EQ(g.blackBorderRemoval, 1);
  EXPECT_EQ(g.colourThreshold, -5);
  EXPECT_EQ(g.greyThreshold, 60);
  EXPECT_EQ(g.colourContrast, 90);
  EXPECT_EQ(g.greyContrast, 80);
  EXPECT_STREQ(Manager().GetIPSettings(), "Invert()");
}

TEST_F(ConfigurationRun, CancelKeepsWhatTheModeDidNotShowAndClearsTheRest) {
  // After a Cancel, modes 0 and 3 end with both detection texts null, while modes 1 and 4 leave
  // them. Execute returns 0 all the same, so the caller cannot tell a Cancel by it.
  const struct {
    long mode;
    bool barcodeKept;
  } cases[] = {{0, false}, {3, false}, {1, true}, {4, true}};
  for (const auto& c : cases) {
    Bitonal(false);  // nor bitonal nor detection offered: the bar-code filter is not shown
    // Set again on each pass, since the pass before may have cleared them.
    Manager().SetBarcodeSettings("types=1");
    Manager().SetPatchcodeSettings(false, "patches=2");
    EXPECT_EQ(Manager().Execute(c.mode, nullptr), 0);
    EXPECT_EQ(Manager().GetBarcodeSettings() != nullptr, c.barcodeKept) << c.mode;
    EXPECT_EQ(Manager().GetPatchcodeSettings() != nullptr, c.barcodeKept) << c.mode;
  }
}

TEST_F(ConfigurationRun, BarcodeOnlyTakesWhatTheFiltersDialogLeaves) {
  Manager().SetBarcodeSettings("types=1");
  // An operation added by hand, to show that enabling no type empties the list as well as the
  // text.
  Manager().AddOperation(4);
  ZefComScriptConfigurator("types=0");  // the user enables no type
  // Mode 2 answers 1 where the other modes answer 0, and goes through the filter's own dialog; the
  // count of the device's dialog stays 0.
  EXPECT_EQ(Manager().Execute(2, nullptr), 1);
  EXPECT_EQ(Manager().GetBarcodeSettings(), nullptr);
  EXPECT_EQ(Manager().GetOperationCount(), 0);
  ZefComScriptConfigurator("types=2304");
  EXPECT_EQ(Manager().Execute(2, nullptr), 1);
  EXPECT_STREQ(Manager().GetBarcodeSettings(), "types=2304");
  // 2304 is 2048 + 256, and the operations give back the same bits as a mask.
  EXPECT_EQ(Manager().GetOperationMask(), 2304u);
  EXPECT_EQ(device.dialogs, 0);
}

TEST_F(ConfigurationRun, WithoutTheDialogTemplateEveryModeButBarcodeOnlyFails) {
  // The instance decides which module the dialog template is looked for in. The error must come
  // before the settings are touched, so "Invert()" is still there after each failed mode.
  SDKDriverBaseC::SetInstance(GetModuleHandleA("LK1.dll"));  // a module without the template
  Manager().SetIPSettings("Invert()");
  for (const long mode : {0L, 1L, 3L, 4L}) {
    EXPECT_EQ(zeftest::RaisedCode([&] { Manager().Execute(mode, nullptr); }), -4501) << mode;
    EXPECT_STREQ(Manager().GetIPSettings(), "Invert()") << mode;
  }
  EXPECT_EQ(device.dialogs, 0);
  EXPECT_EQ(Manager().Execute(2, nullptr), 1);
  // The thread's COM is given back each time.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // CoInitialize gives S_OK only on a thread that has no COM yet and S_FALSE otherwise, so a
  // leftover from a run above would show. This call pairs with it.
  CoUninitialize();
}

}  // namespace
