// The About page: the scanner and its consumable counters, and the reset of
// the roller counter after the roller and pad were replaced. Host thread,
// inside the About dialog or the settings sheet.
#include "device/krv400about.h"

#include <iterator>
#include <optional>
#include <string>

#include "device/krv400.h"
#include "device/krv400hook.h"
#include "framework/sdkkit.h"
#include "framework/sdkridevar.h"
#include "framework/sdktext.h"
#include "winui/commctrl.h"
#include "winui/dialog.h"
#include "winui/msgbox.h"
#include "winui/window.h"

namespace {

// The page alone in a sheet without a "Default" button; "%s" is the
// scanner's name.
constexpr const char* kAboutDialog = "PPG_ABOUT,%s";
constexpr uint32_t kAboutDialogFlags = 0x180;
constexpr UINT kClearConfirmTextId = 1136;
constexpr UINT kChooseRollerRowTextId = 1137;
constexpr const char* kAboutColumns[] = {"Item", "Description"};
// An item text is read with at most 255 characters.
constexpr int kItemTextSize = 256;

// The module's string `id`, translated; empty when the module lacks it.
std::string ModuleText(SDKDriverBaseC& driver, UINT id) {
  char text[SDK_SCRATCH_SIZE] = {};
  if (driver.LoadString(SDKDriverBaseC::GetInstance(), id, text, sizeof text) <= 0) return std::string();
  return SDKTranslate(text);
}

// The list shows the row translated; a caller may also name it as the
// driver does.
bool IsRollerRow(const char* item) {
  return item && (std::string(item) == KRV_ROLLER_ROW || std::string(item) == SDKTranslate(KRV_ROLLER_ROW));
}

void EmptyList(HWND list) {
  ListView_DeleteAllItems(list);
  while (ListView_DeleteColumn(list, 0)) {
  }
}

void AddColumns(HWND list) {
  for (int i = 0; i < static_cast<int>(std::size(kAboutColumns)); ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = KRV_ABOUT_COLUMN_WIDTH;
    column.pszText = const_cast<LPSTR>(kAboutColumns[i]);
    ListView_InsertColumn(list, i, &column);
  }
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
}

// Appends the row; each column is sized to its texts as it gets one.
void AddRow(HWND list, const KRV400AboutRowC& row) {
  std::string item = SDKTranslate(row.item.c_str());
  LVITEMA entry{};
  entry.mask = LVIF_TEXT;
  entry.iItem = ListView_GetItemCount(list);
  entry.pszText = item.data();
  const int at = ListView_InsertItem(list, &entry);
  if (at < 0) return;
  ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE);
  if (!row.description) return;
  std::string description = row.description->empty() ? std::string(KRV_NOT_AVAILABLE) : *row.description;
  ListView_SetItemText(list, at, 1, description.data());
  ListView_SetColumnWidth(list, 1, LVSCW_AUTOSIZE);
}

// The item text of the selected row, the roller row first when several are
// selected; none without a selected row.
std::optional<std::string> SelectedItem(HWND list) {
  std::optional<std::string> chosen;
  for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED)) {
    char text[kItemTextSize] = {};
    ListView_GetItemText(list, i, 0, text, kItemTextSize);
    if (IsRollerRow(text)) return std::string(text);
    if (!chosen) chosen = text;
  }
  return chosen;
}

}  // namespace

long KRV400DriverC::AboutDialog(HWND owner) { return RunDialog(owner, kAboutDialog, kAboutDialogFlags); }

void KRV400DriverC::RunAboutDialog(long p1) { AboutDialog(reinterpret_cast<HWND>(p1)); }

std::vector<KRV400AboutRowC> KRV400DriverC::ReadAboutRows() {
  if (!IsStarted()) {
    SetAboutPageOpen(false);
    return KRV400AboutRowsNotStarted();
  }
  const bool simulated = GetStateFlag() != 0;
  // A running scan owns the scanner's session: the page shows what was
  // read last.
  if (!simulated && !IsScanning()) {
    ReadCounters();
    SendFinish();
  }
  SetAboutPageOpen(!simulated);
  return KRV400AboutRows(scannerModel_, deviceCaps_.firmware, counters_);
}

bool KRV400DriverC::ClearCounterOfRow(HWND owner, const char* selectedItem) {
  const SDKResourceGuardC resources(this);
  const bool rollerRow = IsRollerRow(selectedItem);
  const std::string text = ModuleText(*this, rollerRow ? kClearConfirmTextId : kChooseRollerRowTextId);
  if (text.empty()) return false;
  if (!rollerRow) {
    MessageBoxA(owner, text.c_str(), scannerModel_.c_str(), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (MessageBoxA(owner, text.c_str(), scannerModel_.c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK) return false;
  KRV400ClearRollerCounter(*this);
  // The snoozes counted the worn roller's pages: the new roller starts
  // without any. They are kept in the scanner's section, where the roller
  // check reads them.
  RidevarWriteString(KRV400ScannerSection().c_str(), KRV_KEY_SHOW_AGAIN_LATER, "0");
  return true;
}

void KRV400DriverC::ActivateAboutPage(HWND page) {
  aboutList_ = nullptr;
  const HWND list = GetDlgItem(page, KRV_ABOUT_LIST_ID);
  if (!list) return;
  EmptyList(list);
  AddColumns(list);
  const std::vector<KRV400AboutRowC> rows = ReadAboutRows();
  const SDKResourceGuardC resources(this);
  for (const KRV400AboutRowC& row : rows) AddRow(list, row);
  aboutList_ = list;
}

void KRV400DriverC::LeaveAboutPage(HWND page) {
  if (const HWND list = GetDlgItem(page, KRV_ABOUT_LIST_ID)) EmptyList(list);
  SetAboutPageOpen(false);
  aboutList_ = nullptr;
}

void KRV400DriverC::PressClearCounter(HWND button) {
  const HWND page = GetParent(button);
  bool cleared = false;
  {
    const SDKResourceGuardC resources(this);
    const std::optional<std::string> selected = aboutList_ ? SelectedItem(aboutList_) : std::nullopt;
    cleared = ClearCounterOfRow(page, selected ? selected->c_str() : nullptr);
  }
  if (cleared) ActivateAboutPage(page);
}

namespace {

// A hook or push function whose answer is 0 unless `Step` raised.
template <void (KRV400DriverC::*Step)(HWND)>
long AnswerStep(SDKDriverBaseC* driver, HWND window) {
  return KRV400AnswerHook(driver, [window](KRV400DriverC& d) {
    (d.*Step)(window);
    return 0L;
  });
}

}  // namespace

long WINAPI PPG_ABOUT_activate(SDKDriverBaseC* driver, HWND page) {
  return AnswerStep<&KRV400DriverC::ActivateAboutPage>(driver, page);
}

long WINAPI PPG_ABOUT_killactive(SDKDriverBaseC* driver, HWND page) {
  return AnswerStep<&KRV400DriverC::LeaveAboutPage>(driver, page);
}

long WINAPI cmdClearCounter(SDKDriverBaseC* driver, HWND button) {
  return AnswerStep<&KRV400DriverC::PressClearCounter>(driver, button);
}

long WINAPI PopAboutDialog(SDKDriverBaseC* driver, HWND button) {
  // The dialog's own result ends there: the runner has told the user.
  return KRV400AnswerHook(driver, [button](KRV400DriverC& d) {
    d.AboutDialog(GetParent(button));
    return 0L;
  });
}
