// PropertySheetA (commctrl.h): the sheet is a dialog of its own layout,
// the tab control on top, OK, Cancel, Apply and Help right-aligned below
// it, each page a child dialog placed in the tab control's display area.
//
// The sheet's state lives in a Sheet object that its dialog procedure
// finds through a window property. A modal sheet's object is held by
// PropertySheetA, a modeless one's by itself until WM_NCDESTROY. Every
// handler holds the object while it runs and checks after each message to
// a page that the sheet still stands: a page may destroy it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "win32/resource.h"
#include "winui/commctrl.h"
#include "winui/controls.h"
#include "winui/dialog_layout.h"
#include "winui/dialog_state.h"
#include "winui/window_pos.h"

namespace zefwin {
namespace {

// The caller's header and page table are copied into a Sheet, whose dialog procedure then routes
// each message to it. WM_INITDIALOG makes the controls and shows the start page; other pages get a
// window when they are first shown, so notifications skip pages without one. OK, Apply and page
// changes first ask the current page to let go through LeaveCurrent. The flags closed_, applied_
// and failed_ record how the sheet ended, and a modal call's answer is worked out from them.
constexpr const char* kSheetProperty = "ZefPropertySheet";
constexpr const char* kPropertiesFor = "Properties for ";
// A caller may pass the shorter page record that ends before pszHeaderTitle; anything below that
// lacks fields used here.
constexpr DWORD kSmallestPageRecord = offsetof(PROPSHEETPAGEA, pszHeaderTitle);
constexpr DWORD kLargestPageRecord = 0x1000;  // no page record is larger; a bigger size is a damaged table
constexpr DWORD kSheetStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Pixels, not dialog units: these go straight to MoveWindow, while page sizes pass through
// MapDialogRect first.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// The sheet's dialog template: no controls, no size (the sheet makes its
// controls and fits itself to its pages), an empty caption.
struct alignas(4) SheetTemplate {
  // An 18-byte DLGTEMPLATE followed by three zero words for no menu, the default class and an
  // empty title: 18 + 6 = 24. The style is the first field, so it is copied to offset 0.
  uint8_t bytes[24] = {};
  explicit SheetTemplate(DWORD style) { std::memcpy(bytes, &style, sizeof(style)); }
  LPCDLGTEMPLATEA Get() const { return reinterpret_cast<LPCDLGTEMPLATEA>(bytes); }
};

// Null gives an empty string, and so does a string id that cannot be loaded, because the buffer
// starts zeroed. A loaded string is cut at 255 characters.
std::string TextOrString(HINSTANCE instance, LPCSTR text) {
  if (!text) return {};
  // A pointer whose upper bits are all zero is a string id in disguise and must not be read as
  // text.
  if (!IS_INTRESOURCE(text)) return text;
  char loaded[256] = {};
  LoadStringA(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), loaded, sizeof(loaded));
  return loaded;
}

// The layout is read before any window exists, so the sheet can be sized for its largest page
// while the pages themselves are still unmade. The window stays null until the first showing.
struct Page {
  std::vector<uint8_t> record;  // the caller's record; WM_INITDIALOG's lParam points here
  DialogLayout layout;          // of its template: its size and caption
  std::string title;
  HWND window = nullptr;
  bool changed = false;

  // The cast needs a full PROPSHEETPAGEA behind it; ReadPage pads short records for this reason.
  const PROPSHEETPAGEA& Record() const { return *reinterpret_cast<const PROPSHEETPAGEA*>(record.data()); }
  // The address must hold for the page's lifetime. It does because neither the record nor the page
  // list is resized once the Sheet has them, and moving the vectors keeps their storage.
  LPARAM Param() { return reinterpret_cast<LPARAM>(record.data()); }
};

// Reads the page at `at` of the caller's table; false for a damaged record
// or a template that cannot be read.
bool ReadPage(const uint8_t* at, Page& page) {
  // The record's size is its first field. It is copied out because the records' sizes are the
  // caller's, so the next one need not be aligned.
  DWORD size = 0;
  std::memcpy(&size, at, sizeof(size));
  if (size < kSmallestPageRecord || size > kLargestPageRecord) return false;
  // Fields missing from a short record read as zero; a longer record keeps its extra bytes for the
  // page's own WM_INITDIALOG.
  page.record.assign(std::max<size_t>(size, sizeof(PROPSHEETPAGEA)), 0);
  std::memcpy(page.record.data(), at, size);
  const PROPSHEETPAGEA& record = page.Record();
  std::span<const uint8_t> bytes;
  if (record.dwFlags & PSP_DLGINDIRECT) {
    if (!record.pResource) return false;
    // A template in memory comes without a size, so the reader gets an upper limit instead.
    bytes = {reinterpret_cast<const uint8_t*>(record.pResource), kIndirectTemplateLimit};
  } else {
    bytes = ResourceBytes(record.hInstance, RT_DIALOG, record.pszTemplate);
  }
  if (bytes.empty() || !ReadDialogLayout(bytes.data(), bytes.size(), page.layout)) return false;
  // Without PSP_USETITLE the tab shows the caption of the page's dialog template.
  page.title = (record.dwFlags & PSP_USETITLE) ? TextOrString(record.hInstance, record.pszTitle) : page.layout.caption;
  return true;
}

// Shared ownership lets the dialog procedure turn the raw pointer from the window property into a
// reference that outlasts the message being handled.
class Sheet : public std::enable_shared_from_this<Sheet> {
 public:
  // The header is copied, but its pointers still lead to the caller's memory. The caption is read
  // only during WM_INITDIALOG.
  Sheet(const PROPSHEETHEADERA& header, std::vector<Page> pages) : header_(header), pages_(std::move(pages)) {}

  INT_PTR Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The modal answer once the loop is over: a sheet ended any other way
  // than by its own OK or Cancel counts as cancelled.
  INT_PTR Result() const { return failed_ ? -1 : closed_ ? result_ : applied_ ? 1 : 0; }
  bool Failed() const { return failed_; }
  // Makes a deliberate cycle: the object lives until WM_NCDESTROY clears self_.
  void KeepAlive(std::shared_ptr<Sheet> self) { self_ = std::move(self); }

 private:
  bool Modeless() const { return (header_.dwFlags & PSH_MODELESS) != 0; }
  // destroyed_ is needed beside IsWindow, since the handle is still valid while WM_DESTROY is
  // being handled.
  bool Standing() const { return !destroyed_ && IsWindow(window_); }
  bool HasPage(int index) const { return index >= 0 && static_cast<size_t>(index) < pages_.size(); }
  // Null until the first page is shown. A page returned here has a window, because ShowPage sets
  // current_ only after making it.
  Page* Current() { return HasPage(current_) ? &pages_[static_cast<size_t>(current_)] : nullptr; }

  void OnInitDialog(HWND window);
  void MakeControls();
  bool MakePage(Page& page);
  bool ShowPage(int index);
  bool LeaveCurrent();
  LRESULT Notify(const Page& page, UINT code, LPARAM lParam);
  bool Apply(bool closing);
  void OnCommand(int id);
  void OnOk();
  void OnCancel();
  void Close(INT_PTR result);
  void OnTabNotify(UINT code);
  void MarkChanged(HWND page, bool changed);
  LRESULT SetCurSel(int index);
  LRESULT PressButton(int button);
  void SetTitle(DWORD flags, LPCSTR text);
  LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
  INT_PTR Answer(LRESULT result);

  PROPSHEETHEADERA header_;
  std::vector<Page> pages_;
  HWND window_ = nullptr;
  HWND tab_ = nullptr;
  // In the sheet's client coordinates; MakeControls sets it and MakePage places each page by it.
  RECT pageArea_{};
  int current_ = -1;
  bool closed_ = false;     // ended by OK or Cancel
  bool applied_ = false;    // every page took an Apply
  bool failed_ = false;     // the first page could not be made
  bool destroyed_ = false;  // WM_DESTROY came
  // Counts only once closed_ is set.
  INT_PTR result_ = 0;
  std::shared_ptr<Sheet> self_;  // a modeless sheet holds itself
};

// A dialog procedure's return value only says whether it handled the message; the sender's answer
// travels in DWL_MSGRESULT, and TRUE makes it stand.
INT_PTR Sheet::Answer(LRESULT result) {
  SetWindowLongA(window_, DWL_MSGRESULT, static_cast<LONG>(result));
  return TRUE;
}

void Sheet::OnInitDialog(HWND window) {
  window_ = window;
  // Set before anything else, because later messages find the Sheet only through this property;
  // without it SheetProcedure would ignore them.
  SetPropA(window_, kSheetProperty, this);
  SetTitle(header_.dwFlags & PSH_PROPTITLE, header_.pszCaption);
  MakeControls();
  // Called after the controls are made, so the callback can find them. It may also destroy the
  // sheet, hence the check that follows.
  if ((header_.dwFlags & PSH_USECALLBACK) && header_.pfnCallback) header_.pfnCallback(window_, PSCB_INITIALIZED, 0);
  if (!Standing()) return;
  // A start page out of range falls back to the first: 5 with three pages gives 0. Page 0 exists
  // because ReadSheet refuses an empty table.
  const int start = HasPage(static_cast<int>(header_.nStartPage)) ? static_cast<int>(header_.nStartPage) : 0;
  // ShowPage also fails when the page destroyed the sheet while being made; only a sheet that
  // still stands is marked failed and ended here.
  if (!ShowPage(start) && Standing()) {
    failed_ = true;
    if (Modeless()) {
      DestroyWindow(window_);
    } else {
      EndDialog(window_, -1);
    }
  }
}

void Sheet::MakeControls() {
  // Controls start without a size, since their places depend on all pages and buttons. The id goes
  // in the menu argument, as for any child window, and GetDlgItem finds it there.
  const auto make = [this](const char* className, const char* text, DWORD style, int id) {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), header_.hInstance, nullptr);
  };
  tab_ = make(WC_TABCONTROLA, "", WS_TABSTOP, IDD_PROPSHEET_TABCONTROL);
  // The display area fits the largest page.
  RECT area{};
  // Takes the largest width and the largest height separately, possibly from different pages. Tabs
  // are appended in page order, so a tab's index is also its page's index; ShowPage and
  // OnTabNotify rely on that.
  for (Page& page : pages_) {
    RECT units{0, 0, page.layout.cx, page.layout.cy};
    MapDialogRect(window_, &units);
    area.right = std::max(area.right, units.right);
    area.bottom = std::max(area.bottom, units.bottom);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = page.title.data();
    TabCtrl_InsertItem(tab_, TabCtrl_GetItemCount(tab_), &item);
  }
  // With TRUE, the display area is grown to the whole control's rectangle, so left and top usually
  // turn negative.
  RECT frame = area;
  TabCtrl_AdjustRect(tab_, TRUE, &frame);
  const int tabWidth = frame.right - frame.left, tabHeight = frame.bottom - frame.top;
  MoveWindow(tab_, kMargin, kMargin, tabWidth, tabHeight, FALSE);
  // Shifts the display area to where the tab control now sits. If a 200 by 100 area grew to (-4,
  // -24, 204, 104), the control is 208 by 128 at (7, 7) and pages go to (11, 31, 211, 131).
  pageArea_ = RECT{kMargin - frame.left, kMargin - frame.top, kMargin - frame.left + area.right,
                   kMargin - frame.top + area.bottom};

  std::vector<HWND> buttons{make("BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK),
                            make("BUTTON", "Cancel", WS_TABSTOP, IDCANCEL)};
  if (!(header_.dwFlags & PSH_NOAPPLYNOW)) {
    // Disabled until a page reports a change through PSM_CHANGED.
    buttons.push_back(make("BUTTON", "&Apply", WS_TABSTOP | WS_DISABLED, ID_APPLY_NOW));
  }
  if (header_.dwFlags & PSH_HASHELP) buttons.push_back(make("BUTTON", "Help", WS_TABSTOP, IDHELP));
  // Each button counts with a gap, less the one after the last: three buttons take 3 * 81 - 6 =
  // 237.
  const int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  const int width = std::max(tabWidth, rowWidth) + 2 * kMargin;
  const int top = kMargin + tabHeight + kMargin;
  // Right-aligns the row. With a tab control 300 wide, width is 314 and x is 314 - 7 - 237 = 70,
  // so the row ends at 307, one margin from the edge.
  int x = width - kMargin - rowWidth;
  for (HWND button : buttons) {
    MoveWindow(button, x, top, kButtonWidth, kButtonHeight, FALSE);
    x += kButtonWidth + kButtonGap;
  }
  SetWindowPos(window_, nullptr, 0, 0, width, top + kButtonHeight + kMargin,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Sheet::MakePage(Page& page) {
  const PROPSHEETPAGEA& record = page.Record();
  page.window =
      (record.dwFlags & PSP_DLGINDIRECT)
          ? CreateDialogIndirectParamA(record.hInstance, record.pResource, window_, record.pfnDlgProc, page.Param())
          : CreateDialogParamA(record.hInstance, record.pszTemplate, window_, record.pfnDlgProc, page.Param());
  if (!page.window) return false;
  // Overrides the template's own size, so every page fills the same area.
  SetWindowPos(page.window, nullptr, pageArea_.left, pageArea_.top, pageArea_.right - pageArea_.left,
               pageArea_.bottom - pageArea_.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// Makes the page on its first showing; PSN_SETACTIVE tells it it is shown.
bool Sheet::ShowPage(int index) {
  // The index must be valid; callers check it with HasPage or take it from the page list.
  Page& page = pages_[static_cast<size_t>(index)];
  // The new page is made before the old one is hidden, so a failure leaves the current page on
  // view.
  if (!page.window && (!MakePage(page) || !Standing())) return false;
  if (Page* before = Current(); before && before != &page) ShowWindow(before->window, SW_HIDE);
  current_ = index;
  // Keeps the tab in step when the change came from PSM_SETCURSEL or a refused Apply rather than a
  // click.
  TabCtrl_SetCurSel(tab_, index);
  ShowWindow(page.window, SW_SHOW);
  if (const HWND help = GetDlgItem(window_, IDHELP)) EnableWindow(help, (page.Record().dwFlags & PSP_HASHELP) != 0);
  // Sent last, when current_ already names this page, so a page that asks the sheet from its
  // handler sees itself as current. It may destroy the sheet even though TRUE follows.
  Notify(page, PSN_SETACTIVE, 0);
  return true;
}

// The page must have a window. The notification can live on the stack because SendMessageA returns
// only after the page has handled it.
LRESULT Sheet::Notify(const Page& page, UINT code, LPARAM lParam) {
  PSHNOTIFY notification{{window_, 0, code}, lParam};
  return SendMessageA(page.window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notification));
}

// PSN_KILLACTIVE: a page that answers TRUE keeps the sheet on it.
bool Sheet::LeaveCurrent() {
  const Page* page = Current();
  if (!page) return true;
  const bool refused = Notify(*page, PSN_KILLACTIVE, 0) != 0;
  return !refused && Standing();
}

// The current page is left, then every page made so far applies, in order.
bool Sheet::Apply(bool closing) {
  if (!LeaveCurrent()) return false;
  for (size_t at = 0; at < pages_.size(); ++at) {
    // A page never shown holds no edits to apply.
    if (!pages_[at].window) continue;
    const LRESULT answer = Notify(pages_[at], PSN_APPLY, closing);
    if (!Standing()) return false;
    // PSNRET_INVALID brings the refusing page to the front; PSNRET_INVALID_NOCHANGEPAGE leaves the
    // view alone. Pages before it have already applied and are not undone.
    if (answer == PSNRET_INVALID) ShowPage(static_cast<int>(at));
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  // Reached only when no page refused. From here on, even Cancel reports 1.
  applied_ = true;
  for (Page& page : pages_) page.changed = false;
  if (const HWND apply = GetDlgItem(window_, ID_APPLY_NOW)) EnableWindow(apply, FALSE);
  return true;
}

void Sheet::OnOk() {
  if (Apply(true)) Close(1);
}

// PSN_QUERYCANCEL: TRUE keeps the sheet open; then every page made is reset.
void Sheet::OnCancel() {
  if (const Page* page = Current()) {
    if (Notify(*page, PSN_QUERYCANCEL, 0) || !Standing()) return;
  }
  for (const Page& page : pages_) {
    if (page.window) Notify(page, PSN_RESET, TRUE);
    // Checked after each page, since the handle and the remaining pages are gone once one of them
    // destroys the sheet.
    if (!Standing()) return;
  }
  // Changes saved by an earlier Apply stay, so the caller must still hear of them.
  Close(applied_ ? 1 : 0);
}

// A modeless sheet stays until its owner destroys it; PSM_GETCURRENTPAGEHWND
// tells it when.
void Sheet::Close(INT_PTR result) {
  closed_ = true;
  result_ = result;
  if (!Modeless()) EndDialog(window_, result);
}

void Sheet::OnCommand(int id) {
  switch (id) {
    case IDOK:
      OnOk();
      break;
    case IDCANCEL:
      OnCancel();
      break;
    case ID_APPLY_NOW:
      // The page left for the Apply is the current one again.
      if (Apply(false) && Standing()) {
        if (const Page* page = Current()) Notify(*page, PSN_SETACTIVE, 0);
      }
      break;
    case IDHELP:
      if (const Page* page = Current()) Notify(*page, PSN_HELP, 0);
      break;
    default:
      break;
  }
}

void Sheet::OnTabNotify(UINT code) {
  if (code == TCN_SELCHANGING) {
    // TRUE stops the tab control from switching, so a refused or destroyed sheet answers TRUE.
    Answer(!LeaveCurrent());
  } else if (code == TCN_SELCHANGE) {
    const int wanted = TabCtrl_GetCurSel(tab_);
    // The tab has already moved by now; if its page cannot be made, the selection goes back to the
    // page still shown.
    if (HasPage(wanted) && !ShowPage(wanted) && Standing()) TabCtrl_SetCurSel(tab_, current_);
  }
}

void Sheet::MarkChanged(HWND window, bool changed) {
  for (Page& page : pages_) {
    // The null check keeps a null handle from matching pages that have no window yet.
    if (page.window && page.window == window) page.changed = changed;
  }
  // Apply stays enabled while another page has changes: with two changed pages, PSM_UNCHANGED from
  // one leaves it on.
  const bool any = std::any_of(pages_.begin(), pages_.end(), [](const Page& page) { return page.changed; });
  if (const HWND apply = GetDlgItem(window_, ID_APPLY_NOW)) EnableWindow(apply, any);
}

LRESULT Sheet::SetCurSel(int index) {
  if (!HasPage(index)) return FALSE;
  // Already there: no page is asked to leave or told it is active.
  if (index == current_) return TRUE;
  return LeaveCurrent() && ShowPage(index);
}

LRESULT Sheet::PressButton(int button) {
  int id = 0;
  switch (button) {
    case PSBTN_OK:
      id = IDOK;
      break;
    case PSBTN_APPLYNOW:
      id = ID_APPLY_NOW;
      break;
    case PSBTN_CANCEL:
      id = IDCANCEL;
      break;
    case PSBTN_HELP:
      id = IDHELP;
      break;
    default:
      return FALSE;
  }
  // Clicks the real button, so the request takes the same path as a user's. A button the sheet was
  // made without, such as Apply under PSH_NOAPPLYNOW, gives FALSE.
  const HWND pressed = GetDlgItem(window_, id);
  if (!pressed) return FALSE;
  SendMessageA(pressed, BM_CLICK, 0, 0);
  return TRUE;
}

void Sheet::SetTitle(DWORD flags, LPCSTR text) {
  const std::string title = TextOrString(header_.hInstance, text);
  // With PSH_PROPTITLE, "Disk" becomes "Properties for Disk".
  SetWindowTextA(window_, ((flags & PSH_PROPTITLE) ? kPropertiesFor + title : title).c_str());
}

// The first page that answers non-zero ends the round.
LRESULT Sheet::QuerySiblings(WPARAM wParam, LPARAM lParam) {
  for (const Page& page : pages_) {
    if (!page.window) continue;
    if (const LRESULT answer = SendMessageA(page.window, PSM_QUERYSIBLINGS, wParam, lParam)) return answer;
    if (!Standing()) break;
  }
  return 0;
}

INT_PTR Sheet::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(window);
      // FALSE tells the dialog manager not to set the default focus.
      return FALSE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->hwndFrom != tab_) return FALSE;
      // Clears any earlier answer, so that notifications OnTabNotify does not answer give 0.
      SetWindowLongA(window_, DWL_MSGRESULT, 0);
      OnTabNotify(header->code);
      return TRUE;
    }
    case PSM_SETCURSEL:
      return Answer(SetCurSel(static_cast<int>(wParam)));
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      MarkChanged(reinterpret_cast<HWND>(wParam), message == PSM_CHANGED);
      return Answer(0);
    case PSM_CANCELTOCLOSE:
      SetDlgItemTextA(window_, IDCANCEL, "Close");
      return Answer(0);
    case PSM_PRESSBUTTON:
      return Answer(PressButton(static_cast<int>(wParam)));
    case PSM_SETTITLEA:
      SetTitle(static_cast<DWORD>(wParam), reinterpret_cast<LPCSTR>(lParam));
      return Answer(0);
    case PSM_QUERYSIBLINGS:
      return Answer(QuerySiblings(wParam, lParam));
    case PSM_APPLY:
      return Answer(Apply(false));
    case PSM_ISDIALOGMESSAGE:
      return Answer(IsDialogMessageA(window_, reinterpret_cast<LPMSG>(lParam)));
    case PSM_GETTABCONTROL:
      return Answer(reinterpret_cast<LRESULT>(tab_));
    case PSM_GETCURRENTPAGEHWND: {
      const Page* page = Current();
      return Answer(closed_ || !page ? 0 : reinterpret_cast<LRESULT>(page->window));
    }
    case WM_DESTROY:
      // Comes before the child windows are destroyed, so work still in progress in a page's
      // handler sees Standing fail.
      destroyed_ = true;
      return FALSE;
    case WM_NCDESTROY:
      RemovePropA(window_, kSheetProperty);
      // May drop a modeless sheet's last lasting reference; SheetProcedure's own keeps the object
      // alive until this call returns.
      self_.reset();
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK SheetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_INITDIALOG brings the Sheet in lParam because the property is not set yet. Messages before
  // it find no property and are left unhandled.
  Sheet* sheet = message == WM_INITDIALOG ? reinterpret_cast<Sheet*>(lParam)
                                          : static_cast<Sheet*>(GetPropA(window, kSheetProperty));
  if (!sheet) return FALSE;
  const std::shared_ptr<Sheet> held = sheet->shared_from_this();
  return held->Handle(window, message, wParam, lParam);
}

std::shared_ptr<Sheet> ReadSheet(const PROPSHEETHEADERA& caller) {
  if (caller.dwSize < kPropSheetHeaderSmallSize || !(caller.dwFlags & PSH_PROPSHEETPAGE) || !caller.ppsp ||
      caller.nPages == 0) {
    return nullptr;
  }
  PROPSHEETHEADERA header{};
  // Copies no more than either side holds, so fields missing from an older, shorter header stay
  // zero.
  std::memcpy(&header, &caller, std::min<size_t>(caller.dwSize, sizeof(header)));
  std::vector<Page> pages(header.nPages);
  const auto* at = reinterpret_cast<const uint8_t*>(header.ppsp);
  for (Page& page : pages) {
    if (!ReadPage(at, page)) return nullptr;
    // Steps by the caller's record size, not by the padded size of the copy.
    at += page.Record().dwSize;
  }
  return std::make_shared<Sheet>(header, std::move(pages));
}

INT_PTR RunSheet(const PROPSHEETHEADERA& caller) {
  const std::shared_ptr<Sheet> sheet = ReadSheet(caller);
  const bool modeless = (caller.dwFlags & PSH_MODELESS) != 0;
  if (!sheet) return modeless ? 0 : -1;
  SheetTemplate made(kSheetStyle);
  if ((caller.dwFlags & PSH_USECALLBACK) && caller.pfnCallback) {
    // The callback may alter the template, for example its style, so it runs before the dialog is
    // created.
    caller.pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(made.bytes));
  }
  const auto param = reinterpret_cast<LPARAM>(sheet.get());
  if (modeless) {
    const HWND window =
        CreateDialogIndirectParamA(caller.hInstance, made.Get(), caller.hwndParent, SheetProcedure, param);
    if (!window) return 0;
    // Until here the local pointer owns the sheet. Taking the self-reference only after success
    // means a failed creation leaves no cycle behind.
    sheet->KeepAlive(sheet);
    return reinterpret_cast<INT_PTR>(window);
  }
  if (DialogBoxIndirectParamA(caller.hInstance, made.Get(), caller.hwndParent, SheetProcedure, param) == -1 &&
      !sheet->Failed()) {
    return -1;
  }
  // Asks the sheet rather than using the dialog's return value, so one destroyed by a page after a
  // successful Apply still gives 1.
  return sheet->Result();
}

}  // namespace
}  // namespace zefwin

INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA header) {
  if (!header) return -1;
  try {
    // An exception must not leave through the Windows calling interface; it becomes an error code
    // and the failure value for the sheet's kind.
    return zefwin::RunSheet(*header);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return (header->dwFlags & PSH_MODELESS) ? 0 : -1;
  }
}
