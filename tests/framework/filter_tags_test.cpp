// The filter settings: switching the filters on before any is set up runs
// the configuration, whose end sets the switch and the parameters; the
// configuration hands the manager the filter, bar-code and patch-code
// settings and writes back what the user left; the bar-code type list and
// the manager's enabled types are turned into each other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/sdkfiltertags.h"
#include "include/ipmgr.h"
#include "support/temp_root.h"
#include "test_driver.h"
#include "test_tags.h"
#include "tests/platform/com/com_fixture.h"
#include "win32/module.h"

namespace {

using zeftest::Bstr;
using zeftest::LongTag;
using zeftest::TextTag;

// Stands for a value that is neither 0 nor 1, the two the switch itself knows.
constexpr long kAnyValue = 7;

// The driver's declaration chooses the configuration mode.
class ConfigureTag : public SDKTagFilterConfigureDlgC {
 public:
  using SDKTagFilterConfigureDlgC::SDKTagFilterConfigureDlgC;
  bool IsConfigurationMode() override { return configurationMode; }
  bool configurationMode = false;
};

class ConfiguringDevice : public zeftest::TestDriver {
 public:
  // Bitonal output: the configuration shows the filter chain.
  LongTag samples{*this, {277, "SamplesPerPixel", {}}, {}, {1}};
  LongTag bits{*this, {258, "BitsPerSample", {}}, {}, {1}};
  SDKTagFilterEnabledC filterEnabled{*this};
  SDKTagFilterParametersC filterParameters{*this};
  ConfigureTag configure{*this};
  LongTag barcodeEnabled{*this, {0, "BarcodeEnabled", {}}};
  TextTag barcodeParameters{*this, {0, "BarcodeParameters", {}}};
  // Four places by default.
  LongTag barcodeTypes{*this, {SDK_TAG_BARCODE_TYPES, "BarcodeTypes", {}}, {0, 1, 2, 3, 4, 8}, {0, 0, 0, 0}};
  LongTag patchcodeEnabled{*this, {0, "PatchcodeEnabled", {}}};
  TextTag patchcodeParameters{*this, {0, "PatchcodeParameters", {}}};

  // The dialog is a script: it sees the chain the configuration built and
  // may change it; none is Cancel.
  long RunIPDialog(IImageFilterChain& chain, HWND, long, uint32_t flags, uint8_t) override {
    // Records the chain before the script touches it, so shown holds what the user would see on
    // opening the dialog, not what was left.
    Bstr text;
    chain.GetSettings(text.put());
    shown.push_back(text.Text());
    shownFlags = flags;
    // An empty function stands for Cancel: the chain is left alone and the configuration gets the
    // error code.
    if (!user) return SDK_ERR_CANCELLED;
    user(chain);
    return 0;
  }

  std::function<void(IImageFilterChain&)> user;
  // One entry for each run of the dialog, so its size also tells how often the configuration ran.
  // The flags below are those of the last run.
  std::vector<std::string> shown;
  uint32_t shownFlags = 0;
};

// The user leaves this chain.
std::function<void(IImageFilterChain&)> Leaves(const char* text) {
  // The lambda keeps only the pointer, so the text must outlive it; the callers pass string
  // literals.
  return [text](IImageFilterChain& chain) {
    const Bstr settings(text);
    ASSERT_EQ(chain.SetSettings(settings.get()), S_OK);
  };
}

class FilterTagsTest : public zeftest::RootTest {
 protected:
  FilterTagsTest() { zeftest::StartDriver(device); }
  // The instance is static and one test changes it, so it is reset here for the tests that follow.
  ~FilterTagsTest() override { SDKDriverBaseC::SetInstance(nullptr); }
  CIPManager& Manager() { return *device.GetIPManager(); }
  // Stores the switch as a restore does, without a configuration.
  void StoreFilterSwitch(long v) {
    // While all values are being written, a 1 is stored as it is, even with no filter set up.
    // Without this scope the write could open the dialog and end with another value.
    const SDKAllValuesScopeC allValues(device);
    device.filterEnabled.SetLong(0, v);
  }
  std::vector<long> Types() {
    std::vector<long> values;
    for (long i = 0; i < device.barcodeTypes.GetCount(); ++i) values.push_back(device.barcodeTypes.GetLong(i));
    return values;
  }
  void SetTypes(const std::vector<long>& values) {
    // The count is set first so that each index written below exists.
    device.barcodeTypes.SetCount(static_cast<long>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) device.barcodeTypes.SetLong(static_cast<long>(i), values[i]);
  }

  ConfiguringDevice device;
};

TEST_F(FilterTagsTest, SwitchingOnWithoutAFilterRunsTheConfigurationWhichSetsTheSwitch) {
  struct Case {
    const char* what;
    std::function<void(IImageFilterChain&)> user;
    long enabled;
    const char* parameters;
  } cases[] = {
      {"the user sets up a filter", Leaves("Invert()"), 1, "Invert()"},
      {"the user sets up none", Leaves(""), 0, ""},
      {"the user cancels", nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    // Puts both settings back to their starting point. The parameters must be empty, or the write
    // of 1 below would be stored without running the configuration.
    device.filterEnabled.SetLong(0, 0);
    device.filterParameters.SetAscii("");
    device.shown.clear();
    device.user = c.user;
    // The whole configuration runs inside this call. The 1 written here is not what remains: the
    // switch ends as 1 only if the user left a filter, and as 0 after an empty chain or Cancel.
    device.filterEnabled.SetLong(0, 1);
    // A single empty entry proves two things: the chain started empty, and the configuration's own
    // write to the switch did not start a second run.
    EXPECT_EQ(device.shown, std::vector<std::string>{""}) << c.what;
    EXPECT_EQ(device.filterEnabled.GetLong(0), c.enabled) << c.what;
    EXPECT_STREQ(device.filterParameters.GetAscii(), c.parameters) << c.what;
  }
}

TEST_F(FilterTagsTest, AWriteIsStoredWhenFiltersAreSetUpOrAllValuesAreWritten) {
  // The limit is a length in characters: a text of SDK_FILTER_UNCONFIGURED_COUNT characters counts
  // as a set-up, while substr(1), one character shorter, still counts as empty.
  const std::string set(SDK_FILTER_UNCONFIGURED_COUNT, 'x');  // one value more than an empty set-up holds
  struct Case {
    const char* what;
    std::string parameters;
    bool allValues;
    long value;
    bool configures;
  } cases[] = {
      {"on, nothing set up", "", false, 1, true},
      {"on, at the most an empty set-up holds", set.substr(1), false, 1, true},
      {"on, a set-up", set, false, 1, false},
      {"on while all values are written", "", true, 1, false},
      {"off", "", false, 0, false},
      {"another value", "", false, kAnyValue, false},
  };
  for (const Case& c : cases) {
    device.filterParameters.SetAscii(c.parameters.c_str());
    device.filterEnabled.SetLong(0, 0);
    device.shown.clear();
    // With no user the dialog is cancelled, so each case that configures must end with the switch
    // at 0.
    device.user = nullptr;
    {
      const SDKAllValuesScopeC allValues(device);
      // The scope has just turned the mode on; this sets it to what the case asks for, before the
      // write that is tested.
      device.SetAllValuesMode(c.allValues);
      device.filterEnabled.SetLong(0, c.value);
    }
    EXPECT_EQ(device.shown.size(), c.configures ? 1u : 0u) << c.what;
    // A write that does not configure is stored unchanged, even 7; one that does reads 0 because
    // of the Cancel.
    EXPECT_EQ(device.filterEnabled.GetLong(0), c.configures ? 0 : c.value) << c.what;
  }
}

TEST_F(FilterTagsTest, TheConfigurationSwitchStoresNothingAndRunsOnlyForOne) {
  device.configure.SetDefault();
  // Neither the default, 0 nor 2 may open the dialog; only 1 does.
  for (const long v : {0L, 2L}) device.configure.SetLong(0, v);
  EXPECT_TRUE(device.shown.empty());
  device.configure.SetLong(0, 1);
  EXPECT_EQ(device.shown.size(), 1u);
  // The 1 acts as a command and is not kept, so the setting still reads 0 and can be written
  // again.
  EXPECT_EQ(device.configure.GetLong(0), 0);
  const std::unique_ptr<SDKChoiceBaseC> choice = device.configure.FreshChoice();
  ASSERT_EQ(choice->GetCount(), 2);
  EXPECT_EQ(choice->GetLong(0), 0);
  EXPECT_EQ(choice->GetLong(1), 1);
  EXPECT_EQ(choice->GetDefaultLong(0), 0);
}

TEST_F(FilterTagsTest, TheChainShownIsTheParametersOnlyWhileTheFiltersAreOn) {
  device.filterParameters.SetAscii("Despeckle()");
  for (const long on : {1L, 0L}) {
    // Sets the switch without a dialog, so the one entry expected below comes from the configure
    // write alone.
    StoreFilterSwitch(on);
    device.shown.clear();
    device.configure.SetLong(0, 1);
    // The same parameters stay stored in both rounds; with the switch at 0 the dialog opens on an
    // empty chain instead of Despeckle().
    EXPECT_EQ(device.shown, std::vector<std::string>{on ? "Despeckle()" : ""}) << on;
  }
}

TEST_F(FilterTagsTest, TheConfigurationModeHidesTheGeometryRows) {
  constexpr uint32_t kGeometryRowsHidden = 0x8;
  for (const bool mode : {false, true}) {
    device.configure.configurationMode = mode;
    device.configure.SetLong(0, 1);
    // Checked in both modes, so a flag that is set regardless of the mode would fail too.
    EXPECT_EQ((device.shownFlags & kGeometryRowsHidden) != 0, mode) << mode;
  }
}

TEST_F(FilterTagsTest, DetectionsAreHandedOverAndWrittenBackWhenTheDriverHasThem) {
  device.barcodeEnabled.SetLong(0, 1);
  device.barcodeParameters.SetAscii("types=1");
  device.patchcodeEnabled.SetLong(0, 0);
  // Of these four places only 3 becomes an operation: 8 is a marker in the list and 0 an empty
  // place, hence the count of 1 below.
  SetTypes({3, 8, 0, 0});
  // No user is set, so the dialog is cancelled. What the manager holds afterwards was handed over
  // before the dialog and survives the Cancel.
  device.configure.SetLong(0, 1);
  EXPECT_STREQ(Manager().GetBarcodeSettings(), "types=1");
  EXPECT_TRUE(Manager().HasOperation(3));
  EXPECT_EQ(Manager().GetOperationCount(), 1);
  EXPECT_EQ(Manager().GetPatchcodeSettings(), nullptr);

  // The type list still contains 3, yet with bar codes off the next run must clear both the
  // settings and the operations left by the first.
  device.barcodeEnabled.SetLong(0, 0);
  device.configure.SetLong(0, 1);
  EXPECT_EQ(Manager().GetBarcodeSettings(), nullptr);
  EXPECT_EQ(Manager().GetOperationCount(), 0);
}

TEST_F(FilterTagsTest, TheTypeListBecomesTheEnabledTypesAndIsReadBackInTableOrder) {
  SetTypes({3, 8, 0, 0});
  SDKApplyFilterList(device, Manager());
  EXPECT_TRUE(Manager().HasOperation(3));
  EXPECT_EQ(Manager().GetOperationCount(), 1);

  // The list is rebuilt, not edited. For {3, 8, 0, 0} with 3 and 1 enabled, the types come out in
  // table order as 1, 3, then the marker 8 from the old list, then a 0 to fill the four default
  // places. With 1 to 4 enabled all places are taken, so the marker drops out.
  struct Case {
    const char* what;
    std::vector<long> before;
    std::vector<uint32_t> enabled;
    std::vector<long> after;
  } cases[] = {
      {"the marker kept after the types", {3, 8, 0, 0}, {3, 1}, {1, 3, 8, 0}},
      {"no marker", {3, 0, 0, 0}, {4}, {4, 0, 0, 0}},
      {"a list of another length comes back at the default count", {8}, {}, {8, 0, 0, 0}},
      {"types past the default count are dropped", {8, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SetTypes(c.before);
    // The manager is shared by all cases, so the types of the case before must go first.
    Manager().ClearOperations();
    for (const uint32_t id : c.enabled) Manager().AddOperation(id);
    // Reads the old list as well as the manager: whether the marker 8 is kept depends on the
    // values set just above.
    SDKReadFilterListBack(device, Manager());
    EXPECT_EQ(Types(), c.after) << c.what;
  }
}

TEST_F(FilterTagsTest, WithoutTheDialogTemplateTheConfigurationFailsAndChangesNothing) {
  // Points the driver at a module that lacks the dialog template, so the configuration fails
  // before the user can change anything.
  SDKDriverBaseC::SetInstance(GetModuleHandleA("LK1.dll"));
  device.filterParameters.SetAscii("Invert()");
  StoreFilterSwitch(1);
  // The failure is raised, not returned, and must leave both the switch and the parameters as they
  // were.
  EXPECT_EQ(zeftest::RaisedCode([&] { device.configure.SetLong(0, 1); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(device.filterEnabled.GetLong(0), 1);
  EXPECT_STREQ(device.filterParameters.GetAscii(), "Invert()");
  // The switch can be used again.
  SDKDriverBaseC::SetInstance(nullptr);
  // A normal run after the failed one shows that the failure left nothing behind that blocks the
  // configuration: the new chain replaces Invert().
  device.user = Leaves("Despeckle()");
  device.configure.SetLong(0, 1);
  EXPECT_STREQ(device.filterParameters.GetAscii(), "Despeckle()");
}

}  // namespace
