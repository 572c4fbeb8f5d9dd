// What the driver's settings and more-settings sheets show: their pages,
// their title, their flags and the panels docked beside the pages. Host
// thread only.
#include <iterator>
#include <string>

#include "device/krv400.h"
#include "device/krv400preview.h"
#include "framework/sdktext.h"

namespace {

// The pages of both sheets, in order.
constexpr const char* kPages[] = {"PPG_PROFILE",     "PPG_MAIN",      "PPG_LAYOUT", "PPG_LAYOUT_MORE",
                                  "PPG_MOREEX",      "PPG_MOREEX_ADV", "PPG_ABOUT"};
constexpr const char* kSheetTitle = ",Properties for %1";

// Flags of the dialog request that the sheets read and set.
constexpr uint32_t kWithArea = 0x2;
constexpr uint32_t kPresetTransaction = 0x800;
constexpr uint32_t kWithoutPresets = 0x1000;
constexpr uint32_t kHelpButton = 0x2000;

// The more-settings sheet starts at its own layout page.
constexpr size_t kMoreSheetFirstPage = 3;

// The settings sheet leaves out the more-settings pages, and the layout
// page unless the area is offered; the more-settings sheet leaves out the
// settings sheet's options page.
bool LeftOut(const std::string& page, bool isMain, uint32_t flags) {
  if (!isMain) return page == "PPG_MOREEX";
  return page == "PPG_LAYOUT_MORE" || page == "PPG_MOREEX_ADV" || (page == "PPG_LAYOUT" && !(flags & kWithArea));
}

// The sheet's Help button needs the context help, which the module does
// not have: help counts as off.
bool IsContextHelpOn() { return false; }

}  // namespace

std::string KRV400DriverC::BuildPageList(bool isMain, uint32_t flags) {
  std::string list;
  for (size_t i = isMain ? 0 : kMoreSheetFirstPage; i < std::size(kPages); ++i) {
    const char* page = kPages[i];
    if (LeftOut(page, isMain, flags)) continue;
    if (!list.empty()) list += '|';
    list += page;
  }
  return list;
}

void KRV400DriverC::GetDialogPages(long kind, char* pages, uint8_t* isSheet, uint32_t* flags) {
  GetDialogName(kind, pages, isSheet, flags);
}

void KRV400DriverC::GetDialogName(long kind, char* name, uint8_t* done, uint32_t* flags) {
  const bool isMain = kind == 0;
  CopyStringBounded(name, (BuildPageList(isMain, *flags) + kSheetTitle).c_str(), SDK_DIALOG_PAGES_SIZE);
  if (IsContextHelpOn()) *flags |= kHelpButton;
  if (isMain) {
    if (!(*flags & kWithoutPresets)) *flags |= kPresetTransaction;
    PreviewCallback.SetLongAll(reinterpret_cast<long>(&DevicePreviewCallback));
  }
  if (!(*flags & kWithoutPresets)) {
    AddPanelByName("TOP_TOOLBAR", SDK_PANEL_TOP, nullptr);
    AddPanelByName((*flags & kWithArea) ? "RIGHT_TOOLBAR_PROF_AREA" : "RIGHT_TOOLBAR_PROF", SDK_PANEL_RIGHT, nullptr);
  } else if (*flags & kWithArea) {
    AddPanelByName("RIGHT_TOOLBAR_AREA", SDK_PANEL_RIGHT, nullptr);
  }
  *done = 1;
}
