// The image-processing manager: its settings, the enabled bar-code types,
// the window's kit image and the filter chains it builds on the component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/ipmgr.h"
#include "tests/platform/com/com_fixture.h"

namespace {

using zeftest::Bstr;

// Most checks compare the settings text of a whole chain, in which the filters are joined by "|",
// so one string shows which filters are present, their order and their parameters.
class IPManagerTest : public zeftest::ComTest {
 protected:
  // The chain's settings text: its filters in order.
  static std::string Filters(IImageFilterChain& chain) {
    Bstr text;
    EXPECT_EQ(chain.GetSettings(text.put()), S_OK);
    return text.Text();
  }

  // driver_ stands before manager_ because the manager is constructed from it.
  SDKDriverBaseC driver_;
  CIPManager manager_{driver_};
};

TEST_F(IPManagerTest, SettingsTextsKeepACopyOfANonEmptyTextOnly) {
  using Setter = void (*)(CIPManager&, const char*);
  using Getter = const char* (*)(const CIPManager&);
  // Lambdas without captures convert to plain function pointers, so one loop can drive all three
  // setter and getter pairs. The patch-code setter gets false, so that an empty text is not
  // replaced by the filter's default.
  const struct {
    const char* what;
    Setter set;
    Getter get;
  } texts[] = {
      {"filter chain", [](CIPManager& m, const char* t) { m.SetIPSettings(t); },
       [](const CIPManager& m) { return m.GetIPSettings(); }},
      {"bar code", [](CIPManager& m, const char* t) { m.SetBarcodeSettings(t); },
       [](const CIPManager& m) { return m.GetBarcodeSettings(); }},
      {"patch code", [](CIPManager& m, const char* t) { m.SetPatchcodeSettings(false, t); },
       [](const CIPManager& m) { return m.GetPatchcodeSettings(); }},
  };
  for (const auto& t : texts) {
    char text[] = "Invert()";
    t.set(manager_, text);
    // Changing the caller's buffer after the call shows whether the manager kept a copy or only
    // the pointer.
    text[0] = 'X';
    ASSERT_NE(t.get(manager_), nullptr) << t.what;
    EXPECT_STREQ(t.get(manager_), "Invert()") << t.what;
    t.set(manager_, "");
    EXPECT_EQ(t.get(manager_), nullptr) << t.what;
    // A real text is stored again first, so that the null pointer has something to clear.
    t.set(manager_, "types=1");
    t.set(manager_, nullptr);
    EXPECT_EQ(t.get(manager_), nullptr) << t.what;
  }
}

// The default is fetched only when it is asked for and the text is empty or null; a given text
// wins over it. Without the component the setting stays null and no error is raised, unlike when a
// chain is created.
TEST_F(IPManagerTest, PatchcodeSettingsFetchTheFiltersDefaultWhenAsked) {
  const struct {
    bool fetch;
    const char* text;
    bool installed;
    const char* expected;
  } cases[] = {
      {true, "", true, "patches=234"},   {true, nullptr, true, "patches=234"}, {false, "", true, nullptr},
      {true, "patches=2", true, "patches=2"}, {true, "", false, nullptr},
  };
  for (const auto& c : cases) {
    ZefComSetImagingInstalled(c.installed ? TRUE : FALSE);
    manager_.SetPatchcodeSettings(c.fetch, c.text);
    if (c.expected)
      EXPECT_STREQ(manager_.GetPatchcodeSettings(), c.expected);
    else
      EXPECT_EQ(manager_.GetPatchcodeSettings(), nullptr);
  }
}

std::vector<uint32_t> IdList(const CIPManager& manager) {
  std::vector<uint32_t> ids;
  // The list ends with an id of 0, so 0 can never be an operation's id.
  for (const uint32_t* id = manager.GetOperationIdList(); *id; ++id) ids.push_back(*id);
  return ids;
}

TEST_F(IPManagerTest, OperationIdListFollowsTheTableAndStopsEarlyWhenLimited) {
  EXPECT_EQ(IdList(manager_), (std::vector<uint32_t>{1, 2, 3, 4, 8, 12, 13, 14, 15, 18, 21, 22, 31, 33, 17, 6, 34,
                                                     35, 5, 36, 32}));
  // The limited list is the first 12 of the 21 ids and ends before 31. It is a cut in table order,
  // not by value: 17, 6 and 5 are small but stand after the cut.
  manager_.SetLimited(true);
  EXPECT_EQ(IdList(manager_), (std::vector<uint32_t>{1, 2, 3, 4, 8, 12, 13, 14, 15, 18, 21, 22}));
}

TEST_F(IPManagerTest, EnabledTypesComeFromAndGoToTheTypeMask) {
  const struct {
    uint32_t mask;
    std::vector<uint32_t> ids;
  } cases[] = {
      {0x20000820, {1, 31, 32}},
      {0x0000000F, {3, 4, 12, 15}},
      {0, {}},
      {0x40000000, {}},  // a bit of no row
  };
  for (const auto& c : cases) {
    // Setting a mask replaces what was enabled before: the empty case follows one with four ids
    // and has to end with none.
    manager_.SetOperationsFromMask(c.mask);
    // The loop below only finds ids that are there, so the count is what catches an extra one.
    ASSERT_EQ(manager_.GetOperationCount(), long(c.ids.size())) << std::hex << c.mask;
    for (uint32_t id : c.ids) EXPECT_TRUE(manager_.HasOperation(id)) << id;
    // Bits 30 and 31 have no row and are lost on the way: 0x40000000 comes back as 0, the other
    // masks come back whole.
    EXPECT_EQ(manager_.GetOperationMask(), c.mask & 0x3FFFFFFF) << std::hex << c.mask;
  }
  // An id can be enabled without having a bit, so the mask alone does not tell whether the set is
  // empty.
  manager_.ClearOperations();
  manager_.AddOperation(8);
  EXPECT_TRUE(manager_.HasOperation(8));
  EXPECT_EQ(manager_.GetOperationMask(), 0u);  // 8 has no bit
}

TEST_F(IPManagerTest, EnabledTypesHoldAtMost32Ids) {
  // Forty ids are offered and the first 32, 100 to 131, are kept. Later ones are dropped without
  // an error, and none of the earlier ones is pushed out.
  for (uint32_t id = 100; id < 140; ++id) manager_.AddOperation(id);
  EXPECT_EQ(manager_.GetOperationCount(), 32);
  EXPECT_TRUE(manager_.HasOperation(131));
  EXPECT_FALSE(manager_.HasOperation(132));
}

TEST_F(IPManagerTest, KitImageCollectsTheWindow) {
  // Without an image the reads are harmless: a null image and an attribute of 0. The calls then go
  // in the order NewImage, attributes, data, EndImage, ReleaseImage.
  EXPECT_EQ(manager_.GetImage(), nullptr);
  EXPECT_EQ(manager_.GetImageAttribute(277), 0);
  ASSERT_EQ(manager_.NewImage(), 0);
  ASSERT_NE(manager_.GetImage(), nullptr);
  EXPECT_EQ(manager_.SetImageAttribute(277, 3), 0);
  // The value needs more than 16 bits (65836), so reading it back below shows that it is not cut
  // to a short.
  EXPECT_EQ(manager_.SetImageAttribute(282, 0x1012C), 0);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(manager_.WriteImageData(bytes, 4), 0);
  EXPECT_EQ(manager_.EndImage(), 0);
  EXPECT_EQ(manager_.GetImageAttribute(277), 3);
  EXPECT_EQ(manager_.GetImageAttribute(282), 0x1012C);
  EXPECT_EQ(manager_.GetImageAttribute(258), 0);  // never set
  manager_.ReleaseImage();
  EXPECT_EQ(manager_.GetImage(), nullptr);
}

TEST_F(IPManagerTest, ProcessingChainPutsTheGeometryFiltersFirst) {
  manager_.SetIPSettings("Invert()");
  // The first argument turns deskew on and the fourth overscan removal. The last four are colour
  // threshold, colour contrast, grey threshold and grey contrast, while the filter's text names
  // both thresholds before the contrasts.
  manager_.SetGeometrySettings(1, 0, 0, 1, 97, 100, 70, 90);
  const std::string deskew = "Deskew(mode=1;fill=16777215;direction=2)";
  const std::string overscan =
      "BlackOverscanRemoval(colourThreshold=97;greyThreshold=70;colourContrast=100;greyContrast=90;mode=0)";
  EXPECT_EQ(Filters(*manager_.CreateProcessingChain(false).get()), deskew + "|" + overscan + "|Invert()");
  // With true the chain holds the geometry filters only and the stored filter text is left out.
  EXPECT_EQ(Filters(*manager_.CreateProcessingChain(true).get()), deskew + "|" + overscan);
  manager_.SetGeometrySettings(0, 0, 0, 1, 97, 100, 70, 90);
  EXPECT_EQ(Filters(*manager_.CreateProcessingChain(false).get()), overscan + "|Invert()");
  // A text the component refuses leaves the geometry filters alone.
  manager_.SetIPSettings("Sharpen()");
  EXPECT_EQ(Filters(*manager_.CreateProcessingChain(false).get()), overscan);
}

// A fill of 0 gives white, 16777215 or 0xFFFFFF, and the other values tried give 0. Directions 0,
// 1 and 2 become 2, 1 and 3; an unknown one such as 7 leaves the parameter out instead of failing.
TEST_F(IPManagerTest, DeskewFilterTakesTheFillColourAndDirectionCodes) {
  const struct {
    long fill, direction;
    const char* settings;
  } cases[] = {
      {0, 0, "Deskew(mode=1;fill=16777215;direction=2)"},
      {5, 1, "Deskew(mode=1;fill=0;direction=1)"},
      {1, 2, "Deskew(mode=1;fill=0;direction=3)"},
      {0, 7, "Deskew(mode=1;fill=16777215)"},
  };
  for (const auto& c : cases) {
    manager_.SetGeometrySettings(1, c.fill, c.direction, 0, 0, 0, 0, 0);
    EXPECT_EQ(Filters(*manager_.CreateProcessingChain(true).get()), c.settings);
  }
}

TEST_F(IPManagerTest, DetectionChainHoldsTheFiltersOfTheStoredTexts) {
  const struct {
    long version;
    const char* barcode;
    const char* patch;
    const char* filters;
  } cases[] = {
      {1, "types=1", "patches=2", "BinaryBarcodeDetection(types=1)|BinaryPatchcodeDetection(patches=2)"},
      {2, "types=1", nullptr, "BinaryBarcodeDetectionV2(types=1)"},
      {2, nullptr, "patches=3", "BinaryPatchcodeDetection(patches=3)"},
      {1, "types(1)", "patches=2", "BinaryPatchcodeDetection(patches=2)"},  // refused text: left out
  };
  // All three settings are stored anew for each case, so nothing carries over; a null text clears
  // the one before and its filter drops out. The version picks between the two bar-code filters,
  // and the patch-code filter comes last.
  for (const auto& c : cases) {
    manager_.SetBarcodeVersion(c.version);
    manager_.SetBarcodeSettings(c.barcode);
    manager_.SetPatchcodeSettings(false, c.patch);
    EXPECT_EQ(Filters(*manager_.CreateDetectionChain().get()), c.filters);
  }
}

TEST_F(IPManagerTest, FindFilterFindsTheLastOfTheNameExactly) {
  CIPRef<IImageFilterChain> chain = manager_.CreateProcessingChain(false);
  const Bstr text("Invert()|Deskew()|Invert()");
  ASSERT_EQ(chain->SetSettings(text.get()), S_OK);
  long position = -1;
  EXPECT_TRUE(manager_.FindFilter(*chain.get(), "Invert", &position));
  // Positions count from 1, so the second Invert of the three filters is at 3, not 2.
  EXPECT_EQ(position, 3);
  EXPECT_TRUE(manager_.FindFilter(*chain.get(), "Deskew", &position));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(manager_.FindFilter(*chain.get(), "deskew", &position));
  // A failed search writes 0, which is no valid position, over the 2 left by the search before.
  EXPECT_EQ(position, 0);
}

// Creating a chain reports a missing component by throwing, not by a null chain, and the exception
// carries the HRESULT. A normal return therefore counts as a failure here.
TEST_F(IPManagerTest, ComponentNotInstalledRaisesClassNotRegistered) {
  ZefComSetImagingInstalled(FALSE);
  try {
    manager_.CreateProcessingChain(false);
    ADD_FAILURE() << "no component error";
  } catch (const CIPComponentErrorC& e) {
    EXPECT_EQ(e.result, REGDB_E_CLASSNOTREG);
  }
}

}  // namespace
