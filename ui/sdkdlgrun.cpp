// The modal dialog runner and the dialog requests of the host's messages.
// Host thread only.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "ui/sdkdlghook.h"
#include "ui/sdkdlgparams.h"
#include "winui/winui.h"

namespace {

// Turns the host's dialog requests into running dialogs. Modal requests end in RunDialog, which
// snapshots values unless told not to, runs the template and keeps or restores the values by the
// result. The settings and "more" requests pass through RunSettingsKind first, which asks
// GetDialogPages for the template name and wraps the run in dialog state and, if flagged, a preset
// transaction. Extended and WIA requests go to the modeless runner instead. The nesting count,
// outer window and running state are put back even when a dialog raises.
constexpr const char* kConfigureDialog = "CONFIGUREDIALOG";
constexpr uint32_t kConfigureDialogFlags = SDK_DLG_NO_SNAPSHOT | SDK_DLG_CANCEL_ANSWERS;
constexpr const char* kAboutDialog = "ABOUTDIALOG";
constexpr const char* kAreaDialog = "AREADIALOG";
constexpr const char* kWiaDialog = "WIADIALOG";
// Of the device-list text, this much is applied after the dialog.
constexpr size_t kAppliedTextLength = 511;
// The kit's one dialog per kind of GetDialogPages.
constexpr const char* kKindDialogs[] = {"SETDIALOG", "MOREDIALOG", "EXTENDEDDIALOG"};
// The kinds index kKindDialogs, so their values must follow its order: 0 picks SETDIALOG, 2 picks
// EXTENDEDDIALOG.
constexpr long kSettingsKind = 0;
constexpr long kMoreKind = 1;
constexpr long kExtendedKind = 2;

// Shift and Ctrl held down together while the About dialog opens.
bool DeveloperKeysHeld() {
  // The high bit of GetAsyncKeyState means the key is down now; the low bit is masked out.
  return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0 && (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
}

HWND OwnerOf(long p1) { return reinterpret_cast<HWND>(p1); }

// The pointer carries a flag word, not an address. It goes through uintptr_t because a wider
// pointer cannot be cast straight to 32 bits.
uint32_t FlagsOf(void* p2) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p2)); }

// Runs `body` and then `after`, also when the body raises.
template <class Body, class After>
auto Finally(Body body, After after) {
  try {
    // The result is held before `after` runs, so `body` must return a value, even where the caller
    // ignores it.
    auto result = body();
    after();
    return result;
  } catch (...) {
    after();
    throw;
  }
}

}  // namespace

// Tries the model's own template first, then the plain one: for model 7, ABOUTDIALOG_7 before
// ABOUTDIALOG. `loaded` receives the name last tried, which the exit hook needs. `params` can live
// on the stack because DialogBoxParamA returns after the dialog has ended.
long SDKDriverBaseC::RunModalTemplate(HWND owner, const char* name, std::string& loaded) {
  SDKDlgParamsC params(this, name);
  const std::string model = SDKModelTemplateName(*this, name);
  loaded = model;
  INT_PTR result =
      DialogBoxParamA(GetInstance(), model.c_str(), owner, SDKDialogFunc, reinterpret_cast<LPARAM>(&params));
  if (result == -1) {
    loaded = name;
    result = DialogBoxParamA(GetInstance(), name, owner, SDKDialogFunc, reinterpret_cast<LPARAM>(&params));
  }
  return result;
}

long SDKDriverBaseC::RunDialog(HWND owner, const char* dialog, uint32_t flags) {
  const SDKResourceGuardC resources(this);
  SDKSetCurrentDriver(this);
  // A property sheet needs the sheet runner, which the module lacks.
  if (flags & SDK_DLG_SHEET) return SDK_ERR_NOT_SUPPORTED;
  const char* name = dialog ? dialog : "";
  // A dialog can open from within another, so the outer window is remembered and becomes current
  // again afterwards.
  const HWND outer = dialogWindow_;
  if (std::strcmp(name, kAboutDialog) == 0 && DeveloperKeysHeld()) developerDisplay_ = true;
  StoreDialogFlags(flags);
  const bool snapshot = !(flags & SDK_DLG_NO_SNAPSHOT);
  ++dialogNesting_;
  std::string loaded;
  DWORD lastError = ERROR_SUCCESS;
  return Finally(
      [&] {
        if (snapshot) SaveValue(0);
        // Cleared so that an error left by earlier calls is not shown as this dialog's, and read
        // straight after the run, before other calls can change it.
        SetLastError(ERROR_SUCCESS);
        long result = RunModalTemplate(owner, name, loaded);
        lastError = GetLastError();
        // Put back before the values are flushed or restored and the hook runs; the clean-up
        // repeats it for a run that raised.
        dialogWindow_ = outer;
        if (result == 0) {
          if (snapshot) FlushValue(0);
          return result;
        }
        if (snapshot) RestoreValue(0);
        if (result == SDK_ERR_CANCELLED) {
          CallExitCancelHook(loaded.c_str());
          // Without the flag a cancel answers 0, the same as OK.
          return (flags & SDK_DLG_CANCEL_ANSWERS) ? result : 0L;
        }
        SDKShowDialogError(*this, lastError);
        return result;
      },
      [&] {
        dialogWindow_ = outer;
        --dialogNesting_;
      });
}

long SDKDriverBaseC::RunSettingsKind(long kind, HWND owner, uint32_t flags, bool settings) {
  SDKTagBaseC* window = GetWindowTag();
  const long oldWindow = window ? window->GetLong(0) : 0;
  SetDialogRunning(true);
  uint32_t pageFlags = flags;
  bool transaction = false;
  return Finally(
      [&] {
        // The window tag's value is 0 while the dialog runs; the clean-up writes the old one back.
        if (window) window->SetLong(0, 0);
        std::vector<char> pages(SDK_DIALOG_PAGES_SIZE, '\0');
        uint8_t isSheet = 0;
        GetDialogPages(kind, pages.data(), &isSheet, &pageFlags);
        transaction = (pageFlags & SDK_DLG_PRESET_TRANSACTION) != 0;
        if (transaction) {
          presetTransaction_ = true;
          if (settings) BackupPresets();
        }
        const uint32_t sheet = isSheet ? SDK_DLG_SHEET : 0;
        // A settings run always asks RunDialog to report a cancel, because the preset rollback
        // below depends on telling it from OK.
        const uint32_t dialogFlags =
            settings ? (pageFlags | sheet | SDK_DLG_CANCEL_ANSWERS) : (isSheet ? pageFlags | sheet : 0);
        const long result = RunDialog(owner, pages.data(), dialogFlags);
        if (settings && transaction) {
          if (result == 0) {
            DeletePresetsBackup();
            SaveSelectedPreset(0);
          } else {
            // The restore reads the backup, so it must come before the delete.
            RestorePresetsBackup();
            DeletePresetsBackup();
          }
        }
        // From here the clean-up must not roll back again; it does so while this is still true,
        // after a raise.
        transaction = false;
        // The caller sees the outcome if the page flags asked for cancel answers; otherwise the
        // answer is 0.
        if (settings && !(pageFlags & SDK_DLG_CANCEL_ANSWERS)) return 0L;
        return result;
      },
      [&] {
        // A dialog that failed undoes the preset changes as a cancel does.
        if (settings && transaction) {
          RestorePresetsBackup();
          DeletePresetsBackup();
        }
        presetTransaction_ = false;
        if (window) window->SetLong(0, oldWindow);
        SetDialogRunning(false);
      });
}

long SDKDriverBaseC::RunSettingsDialog(long p1, void* p2) {
  return RunSettingsKind(kSettingsKind, OwnerOf(p1), FlagsOf(p2), true);
}

long SDKDriverBaseC::RunMoreDialog(long p1) { return RunSettingsKind(kMoreKind, OwnerOf(p1), 0, false); }

void SDKDriverBaseC::RunAboutDialog(long p1) { RunDialog(OwnerOf(p1), kAboutDialog, 0); }

void SDKDriverBaseC::RunAreaDialog(long p1, void* p2) {
  SetDialogRunning(true);
  Finally([&] { return RunDialog(OwnerOf(p1), kAreaDialog, FlagsOf(p2)); }, [&] { SetDialogRunning(false); });
}

long SDKDriverBaseC::RunExtendedDialog(long p1, void* p2) {
  std::vector<char> pages(SDK_DIALOG_PAGES_SIZE, '\0');
  uint8_t isSheet = 0;
  uint32_t flags = 0;
  GetDialogPages(kExtendedKind, pages.data(), &isSheet, &flags);
  // A modeless sheet needs the sheet runner, which the module lacks; its
  // preset transaction is not begun.
  if (isSheet) return SDK_ERR_NOT_SUPPORTED;
  // Here p2 is the host's record, not flags as in RunSettingsDialog. The call returns while the
  // dialog is still open.
  return RunModelessDialog(OwnerOf(p1), pages.data(), static_cast<SDKModelessDialogRecord*>(p2), 0);
}

long SDKDriverBaseC::RunWiaDialog(long p1, void* p2) {
  return RunModelessDialog(OwnerOf(p1), kWiaDialog, static_cast<SDKModelessDialogRecord*>(p2), 0);
}

// The device list is reset before the dialog, and its text is applied whatever the result, also
// after a cancel. A text of 600 characters keeps its first 511.
long SDKDriverBaseC::RunConfigureDialog(HWND owner) {
  ConfigListTagBaseC* deviceList = GetDeviceListTag();
  if (deviceList) deviceList->ResetDeviceList();
  const long result = RunDialog(owner, kConfigureDialog, kConfigureDialogFlags);
  // The text the dialog left is applied: its model and connection reach
  // the settings file.
  if (deviceList) deviceList->SetAsciiValue(std::string(deviceList->GetAsciiValue()).substr(0, kAppliedTextLength).c_str());
  return result;
}

void SDKDriverBaseC::GetDialogPages(long kind, char* pages, uint8_t* isSheet, uint32_t*) {
  // Kinds 0 to 2 pass; -1 or 3 raises before the table is read. The caller's flags are left
  // unchanged.
  if (kind < 0 || kind >= static_cast<long>(std::size(kKindDialogs))) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  CopyStringBounded(pages, kKindDialogs[kind], SDK_DIALOG_PAGES_SIZE);
  *isSheet = 0;
}
