// The module's own resources: the texts of its About page and roller
// warning, and the two pages' templates with the controls the driver binds
// by id and by text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rc/compiler.h"
#include "template_decoder.h"
#include "win32/resource.h"

namespace {

using zefwin::ResourceName;

// Compiles the module's resource script and checks the strings, dialogs and icon it yields.
// Compiled runs the compiler once and Find searches its items by type and name; String and Dialog
// decode what Find returns, and Controls reduces a decoded dialog to the id, class and text that
// the tests compare. The tests thus read the binary resource data rather than the script's text.
class ModuleResourcesTest : public ::testing::Test {
 protected:
  static const zefwin::ResourceItem* Find(LPCSTR type, const ResourceName& name) {
    // The pointer leads into the static compile result, so it stays valid after the call.
    for (const zefwin::ResourceItem& item : Compiled().items)
      if (item.type == ResourceName::Of(type) && item.name == name) return &item;
    return nullptr;
  }

  // String `id` from its block of sixteen counted UTF-16 texts; empty when
  // the module has none.
  static std::u16string String(uint16_t id) {
    // Blocks are numbered from 1: id 128 lies in block 128 / 16 + 1 = 9 at place 0, and id 1138 in
    // block 72 at place 2.
    const zefwin::ResourceItem* block = Find(RT_STRING, ResourceName::Id(static_cast<uint16_t>(id / 16 + 1)));
    if (!block) return {};
    zeftest::TemplateBytes in(block->data.data(), block->data.size());
    std::u16string text;
    // The texts have no index and differ in length, so the ones before must be read to reach the
    // wanted one. For place 2 three texts are read and the last is kept.
    for (int i = 0; i <= id % 16; ++i) {
      text.clear();
      const auto length = in.Take<uint16_t>();
      for (uint16_t k = 0; k < length; ++k) text.push_back(in.Take<char16_t>());
    }
    return text;
  }

  // A missing dialog is noted as a failure and an empty one returned, so the caller's comparisons
  // can still run.
  static zeftest::TemplateDialog Dialog(const char* name) {
    zeftest::TemplateDialog dialog;
    const zefwin::ResourceItem* item = Find(RT_DIALOG, ResourceName::Text(name));
    if (!item) {
      ADD_FAILURE() << "no dialog " << name;
      return dialog;
    }
    zeftest::DecodeDialog(item->data.data(), item->data.size(), dialog);
    return dialog;
  }

  struct Control {
    uint32_t id;
    std::u16string windowClass;
    std::u16string text;
    bool operator==(const Control&) const = default;
  };
  // The standard static class may be written as its ordinal.
  static std::vector<Control> Controls(const zeftest::TemplateDialog& dialog) {
    constexpr uint16_t kStaticOrdinal = 0x0082;
    std::vector<Control> controls;
    // Another ordinal becomes "?", which matches no class the tests expect, so it shows up as a
    // difference.
    for (const zeftest::TemplateControl& c : dialog.controls) {
      const std::u16string windowClass =
          c.windowClass.ordinal ? (c.windowClass.id == kStaticOrdinal ? u"STATIC" : u"?") : c.windowClass.text;
      controls.push_back({c.id, windowClass, c.title.text});
    }
    return controls;
  }

 private:
  static const zefrc::CompileResult& Compiled() {
    // Built at the first call and shared by the tests; the pointers from Find depend on it staying
    // in place.
    static const zefrc::CompileResult result = zefrc::CompileScripts({ZEF_MODULE_SCRIPT}, {});
    return result;
  }
};

TEST_F(ModuleResourcesTest, TheAboutPageAndRollerWarningTextsAreModuleStrings) {
  struct Case {
    uint16_t id;
    std::u16string text;
  } cases[] = {
      {128, u"KRV400 Version 1.6.11209.12001"},
      {129, u"TOVAK KR-2400/3400/4400"},
      {1136, u"Reset Paper feed roller and Separation pad counter."},
      {1137, u"Please select consumable counter in list view then click [Clear Counter] button."},
      {1138, u"Following counter has over the lifetime.\nPlease replace it to continue scanning."},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.id), c.text) << c.id;
  // Only its presence is checked, since the About page has a control with the text "#130".
  EXPECT_FALSE(String(130).empty());
}

TEST_F(ModuleResourcesTest, ThePagesHoldTheControlsTheDriverBindsByIdAndText) {
  struct Case {
    const char* name;
    std::u16string caption;
    int16_t width, height;
    // Compared as a whole vector, so the order of the controls in the template counts too.
    std::vector<Control> controls;
  } cases[] = {
      {"PPG_ABOUT", u"About", 206, 260,
       {{1047, u"SDKStatic", u"#128"},
        {1048, u"SDKStatic", u"#129"},
        {1049, u"SDKStatic", u"#130"},
        {1050, u"SDKStatic", u"#0"},
        {1000, u"SDKStatic", u"CopyrightInfo"},
        {1131, u"SysListView32", u"List1"},
        {1041, u"SDKPushFunc", u"cmdClearCounter,&Clear Counter,ClearCounter"}}},
      {"PPG_ROLLERDIALOG", u"Consumable Counter", 219, 105,
       {{1000, u"SDKStatic", u"RollerText"},
        {1132, u"STATIC", u"#119"},
        {1041, u"SDKStatic", u"CounterString"},
        {1042, u"SDKCheckBox", u"ShowAgainLater,1,&Warn again after scanning 500 pages"}}},
  };
  for (const Case& c : cases) {
    // Names the page in the failure messages, as both run through the same checks.
    SCOPED_TRACE(c.name);
    const zeftest::TemplateDialog page = Dialog(c.name);
    EXPECT_EQ(page.caption, c.caption);
    EXPECT_EQ(page.cx, c.width);
    EXPECT_EQ(page.cy, c.height);
    EXPECT_EQ(Controls(page), c.controls);
  }
}

TEST_F(ModuleResourcesTest, TheWarningSignTheRollerPageNamesIsTheModules) {
  // Asks only that the icon group exists, not what it shows.
  EXPECT_NE(Find(RT_GROUP_ICON, ResourceName::Id(119)), nullptr);
}

}  // namespace
